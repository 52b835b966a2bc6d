// retention: the former members past the club's keeping time (club/retention.h), one JSON line
// each, then a summary line. Reads only; erase erases them.
#include <cstdio>
#include <ostream>

#include "admin/admin_command.h"
#include "club/companion_table.h"
#include "club/retention.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace admin {

namespace {

// Gives today as eight digits, such as 20270102, the text SeasonOn is called with; the zero
// padding keeps the width fixed.
std::string TodayText() {
  const platform::Date d = platform::DecodeDate(platform::Today());
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// Settings come from the data folder first, and --seasons then replaces their number for this run
// only.
int RunRetention(const Args& args, std::ostream& out) {
  RejectOperands(args);
  const std::filesystem::path folder = DataFolder(args);
  try {
    club::RetentionSettings settings = club::ReadRetentionSettings(folder);
    if (const auto seasons = args.Value("--seasons")) {
      // The length and digit tests come before std::stoi so that it cannot throw: "abc" and "1000"
      // stop there, "0" and "101" fail the range, and "007" passes as 7.
      if (seasons->empty() || seasons->size() > 3 || seasons->find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(*seasons) < 1 || std::stoi(*seasons) > 100)
        throw UsageError("--seasons takes a number of seasons from 1 to 100, not \"" + *seasons + "\"");
      settings.seasons = std::stoi(*seasons);
    }
    // The same current season selects the members and gives seasons_since, so a last season of
    // 2022 seen from 2026 prints 4.
    const int current = club::SeasonOn(TodayText());
    const club::MemberTable table(folder, false);
    const int codePage = table.CodePage();
    const std::vector<club::FormerMember> former = club::FormerMembers(folder, settings.seasons, current);
    for (const club::FormerMember& m : former) {
      // A birth date that is not eight characters long prints as a bare JSON null instead of being
      // cut into a malformed date.
      const std::string& b = m.fingerprint.birth;
      out << "{\"member\":" << m.recNo << ",\"name\":"
          << JsonString(platform::ToUtf8(codePage, m.fingerprint.surname) + " " +
                        platform::ToUtf8(codePage, m.fingerprint.firstName))
          << ",\"birth\":" << (b.size() == 8 ? JsonString(b.substr(0, 4) + "-" + b.substr(4, 2) + "-" + b.substr(6, 2)) : "null")
          << ",\"last_season\":" << m.lastSeason << ",\"seasons_since\":" << current - m.lastSeason << "}\n";
    }
    // Printed even when nobody is listed, so a reader can tell an empty result from a run that
    // failed.
    out << "{\"current_season\":" << current << ",\"seasons\":" << settings.seasons << ",\"former\":" << former.size()
        << "}" << std::endl;
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  return kExitOk;
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--seasons", "N", "seasons a former member is kept (default: the data folder's Conservation.txt, else 3)"},
};

}  // namespace

const Command kRetentionCommand = {
    "retention", "retention [--data DIR] [--seasons N]",
    "Lists the former members whose last season is more than N seasons old, for erasure.",
    "retention --data ~/Tatamix --seasons 3", kOptions, RunRetention};

}  // namespace admin
