// documents: the papers of each season. `add` records a document handed in (with its scan,
// the member record's box following), `missing` lists per member the documents missing or
// expiring (for a cron job before the first class or a competition), `practice` says who
// competes and in which disciplines.
#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <ostream>

#include "admin/admin_command.h"
#include "club/document_register.h"
#include "club/grade_rules.h"
#include "platform/codepage.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

// Runs three subcommands that share one option table: RunDocuments picks the handler from the
// first operand, and the handler refuses options meant for the others, turns its own into checked
// values, calls the club functions and prints JSON, one object per line. A wrong argument ends as
// UsageError, a general ClubError as AdminError. OnlyOptions goes through this array, so an option
// added to kOptions must be added here too, or the subcommands that do not take it will ignore it
// in silence; --data is left out because all three take it.
constexpr std::string_view kAllOptions[] = {"--member", "--kind", "--date", "--file", "--note",
                                            "--season", "--days", "--competitor", "--disciplines"};

// Reads the first operand for its message, so RunDocuments must have found one. That operand is
// the subcommand itself, which is why operands are refused from the second on.
void OnlyOptions(const Args& args, std::initializer_list<std::string_view> taken) {
  for (std::string_view option : kAllOptions)
    if (args.Value(option) && std::find(taken.begin(), taken.end(), option) == taken.end())
      throw UsageError("documents " + args.Operands().front() + " does not take " + std::string(option));
  if (args.Operands().size() > 1) throw UsageError("unexpected argument " + args.Operands()[1]);
}

// The length limit comes before std::stoll, so at most ten digits are converted and cannot
// overflow it; the result is then held to 1 to 2147483647, which fits the returned int32_t. Signs
// and blanks are refused, and 0012 is read as 12.
int32_t MemberOption(const std::optional<std::string>& text) {
  if (!text) throw UsageError("--member RECNO is needed");
  if (text->empty() || text->size() > 10 || text->find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(*text) < 1 || std::stoll(*text) > 2147483647)
    throw UsageError("--member takes a record number, not \"" + *text + "\"");
  return static_cast<int32_t>(std::stoll(*text));
}

// The caller must have checked that a value is there. 2026-09-14 becomes 20260914; a text of
// another shape leaves compact empty for IsDate to judge.
std::string DateOption(const std::optional<std::string>& text) {
  std::string compact;
  if (text->size() == 10 && (*text)[4] == '-' && (*text)[7] == '-')
    compact = text->substr(0, 4) + text->substr(5, 2) + text->substr(8, 2);
  if (!club::IsDate(compact)) throw UsageError("--date takes a date YYYY-MM-DD, not \"" + *text + "\"");
  return compact;
}

// An empty text, more than four characters or a non-digit gives -1, which lies below the least
// value of the calls here (0 or 1900), so one range test refuses bad text and bad numbers alike.
// least must therefore not be negative.
int NumberOption(const std::optional<std::string>& text, const char* option, int least, int most) {
  const bool digits = !text->empty() && text->size() <= 4 && text->find_first_not_of("0123456789") == std::string::npos;
  const int value = digits ? std::stoi(*text) : -1;
  if (value < least || value > most)
    throw UsageError(std::string(option) + " takes a number from " + std::to_string(least) + " to " +
                     std::to_string(most) + ", not \"" + *text + "\"");
  return value;
}

// Returns finished JSON, with its quotes or as a bare null, so callers add none: 20260914 gives
// "2026-09-14".
std::string Date(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return "null";
  return JsonString(yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2));
}

std::string Name(int cp, const club::Fingerprint& f) {
  return JsonString(platform::ToUtf8(cp, f.surname) + " " + platform::ToUtf8(cp, f.firstName));
}

// A load error is printed to stderr and the returned rules are used all the same, so the JSON on
// stdout stays undisturbed.
club::DocumentRules Rules(const fs::path& folder) {
  std::string error;
  club::DocumentRules rules = club::LoadDocumentRules(folder, &error);
  if (!error.empty()) std::cerr << "tatamix-admin: " << error << std::endl;
  return rules;
}

std::string KindNames(const club::DocumentRules& rules) {
  std::string names;
  for (const club::DocumentRule& r : rules.kinds) names += (names.empty() ? "" : ", ") + r.kind;
  return names;
}

// The options are parsed before RecordDocument is called, and row is then replaced by what it
// returns, so the output shows the row as recorded.
int Add(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member", "--kind", "--date", "--file", "--note", "--season"});
  const fs::path folder = DataFolder(args);
  club::DocumentRow row;
  row.member = MemberOption(args.Value("--member"));
  const std::optional<std::string> kind = args.Value("--kind");
  if (!kind) throw UsageError("--kind KIND is needed");
  if (!args.Value("--date")) throw UsageError("--date YYYY-MM-DD is needed");
  row.date = DateOption(args.Value("--date"));
  // The known kinds come from the data folder, so --kind can be judged once the rules are loaded
  // and no sooner.
  const club::DocumentRules rules = Rules(folder);
  if (!rules.Find(*kind)) throw UsageError("--kind takes one of " + KindNames(rules) + ", not \"" + *kind + "\"");
  row.kind = *kind;
  row.season = args.Value("--season") ? NumberOption(args.Value("--season"), "--season", 1900, 9998)
                                      : club::SeasonOfDate(row.date);
  // Notes are held in code page 850, whatever the member table uses; the output below converts
  // back from the same page.
  if (auto note = args.Value("--note")) row.note = platform::FromUtf8(850, *note);
  fs::path scan;
  if (auto file = args.Value("--file")) {
    // An empty path is what RecordDocument gets when no scan is given, so it is refused here
    // instead of being taken for that.
    if (file->empty()) throw UsageError("--file takes the scan's path");
    scan = *file;
  }
  try {
    row = club::RecordDocument(folder, row, rules, scan);
  } catch (const club::ScanError& e) {
    throw UsageError(e.what());
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  const int cp = club::MemberTable(folder, false).CodePage();
  out << "{\"row\":" << row.row << ",\"member\":" << row.member << ",\"name\":" << Name(cp, row.fingerprint)
      << ",\"season\":" << row.season << ",\"kind\":" << JsonString(row.kind) << ",\"date\":" << Date(row.date)
      << ",\"file\":" << (row.file.empty() ? std::string("null") : JsonString(row.file))
      << ",\"note\":" << JsonString(platform::ToUtf8(850, row.note)) << "}" << std::endl;
  return kExitOk;
}

int Missing(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--season", "--days", "--date"});
  const fs::path folder = DataFolder(args);
  // Dates are YYYYMMDD strings of equal length, so they compare as dates do. The clamp below keeps
  // the day inside the season: 20260914 with --season 2024 becomes 20250831.
  std::string date = args.Value("--date") ? DateOption(args.Value("--date")) : club::TodayYmd();
  // The limit 9998 keeps season + 1 at four digits in the clamp below.
  const int season = args.Value("--season") ? NumberOption(args.Value("--season"), "--season", 1900, 9998)
                                            : club::SeasonOfDate(date);
  const int days = args.Value("--days") ? NumberOption(args.Value("--days"), "--days", 0, 3660) : 30;
  // Another season than today's is looked at from its nearest day.
  date = std::clamp(date, std::to_string(season) + "0901", std::to_string(season + 1) + "0831");
  const club::DocumentRules rules = Rules(folder);
  club::ClubPapers club;
  try {
    club = club::ReadClubPapers(folder);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  // Indexed by the numeric value of d.state, so the order must follow that enum.
  static constexpr const char* kStates[] = {"missing", "expired", "expiring"};
  // A line is printed per due document, so a member with two appears twice and one with none not
  // at all. one.member is the printed number and also the index into club.members.
  for (const club::MemberPapers& one : club::MissingPapers(club, rules, season, date, days))
    for (const club::PaperDue& d : one.due)
      out << "{\"member\":" << one.member << ",\"name\":" << Name(club.codePage, club.members[one.member].fingerprint)
          << ",\"season\":" << season << ",\"kind\":" << JsonString(d.rule->kind)
          << ",\"label\":" << JsonString(d.rule->label) << ",\"state\":\"" << kStates[static_cast<int>(d.state)]
          << "\",\"until\":" << Date(d.until) << ",\"reason\":" << JsonString(d.reason)
          << ",\"blocks_competition\":" << (d.rule->blocksCompetition ? "true" : "false") << "}\n";
  out.flush();
  return kExitOk;
}

int Practice(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member", "--season", "--competitor", "--disciplines"});
  const fs::path folder = DataFolder(args);
  const int32_t member = MemberOption(args.Value("--member"));
  const int season = args.Value("--season") ? NumberOption(args.Value("--season"), "--season", 1900, 9998)
                                            : club::SeasonOfDate(club::TodayYmd());
  // No default here: leaving the option out is an error rather than a silent no.
  const std::optional<std::string> competitor = args.Value("--competitor");
  if (!competitor || (*competitor != "yes" && *competitor != "no"))
    throw UsageError("--competitor yes|no is needed");
  const std::string disciplines = args.Value("--disciplines").value_or("");
  try {
    club::SetPractice(folder, member, season, *competitor == "yes", disciplines);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  out << "{\"member\":" << member << ",\"season\":" << season << ",\"competitor\":"
      << (*competitor == "yes" ? "true" : "false") << ",\"disciplines\":" << JsonString(disciplines) << "}"
      << std::endl;
  return kExitOk;
}

int RunDocuments(const Args& args, std::ostream& out) {
  // front() on an empty list is undefined, so this test comes first.
  if (args.Operands().empty()) throw UsageError("documents needs add, missing or practice");
  const std::string what = args.Operands().front();
  if (what == "add") return Add(args, out);
  if (what == "missing") return Missing(args, out);
  if (what == "practice") return Practice(args, out);
  throw UsageError("unknown documents command \"" + what + "\"");
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--member", "RECNO", "add, practice: the member's record number"},
    {"--kind", "KIND", "add: certificat, questionnaire, autorisation-parentale, autorisation-competition, assurance, "
                       "photos, or a kind the club added"},
    {"--date", "YYYY-MM-DD", "add: the document's date; missing: the day looked from (default today)"},
    {"--file", "PATH", "add: the scan (PDF, JPEG or PNG, 10 MB at most), copied into the documents folder"},
    {"--note", "TEXT", "add: a note"},
    {"--season", "YYYY", "add: the season it is for (default the date's); missing, practice: the season "
                         "(default the current one)"},
    {"--days", "N", "missing: also the documents expiring within N days (default 30)"},
    {"--competitor", "yes|no", "practice: whether the member competes that season"},
    {"--disciplines", "LIST", "practice: the disciplines practised, comma separated"},
};

}  // namespace

const Command kDocumentsCommand = {
    "documents",
    "documents add|missing|practice [--data DIR] [--member RECNO] [--kind KIND] [--date YYYY-MM-DD] [--file PATH] "
    "[--note TEXT] [--season YYYY] [--days N] [--competitor yes|no] [--disciplines LIST]",
    "The papers of each season: record a document, list what is missing or expiring, who competes.",
    "documents add --data ~/Tatamix --member 12 --kind certificat --date 2026-09-14 --file scan.pdf",
    kOptions, RunDocuments};

}  // namespace admin
