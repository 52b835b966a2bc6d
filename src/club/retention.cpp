/*
 * Reads and writes the small text file that says how long former members are kept, works out the
 * season a date falls in, and lists the live members whose last season is too old. The settings do
 * not reach that listing by themselves: the caller passes it the number of seasons and the current
 * season. File errors met while reading or writing the settings come out as ClubError.
 */
#include "club/retention.h"

#include <sstream>

#include "club/companion_table.h"
#include "club/season_register.h"
#include "platform/file.h"
#include "platform/file_place.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// The length limit comes before the conversion, so std::stoi cannot overflow: "007" gives 7, while
// "0", "101" and "1000" are refused.
bool ParseSmall(const std::string& word, int& value) {
  if (word.empty() || word.size() > 3 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(word);
  return value >= 1 && value <= 100;
}

}  // namespace

RetentionSettings ReadRetentionSettings(const fs::path& folder) {
  RetentionSettings settings;
  const fs::path path = folder / kRetentionFile;
  if (!platform::FileExists(path)) return settings;
  std::string text;
  try {
    platform::File file = platform::File::Open(path, platform::Access::ReadOnly, platform::Share::DenyNone);
    if (file.Size() > 65536) throw ClubError(path.string() + " is far too large: correct it or remove it");
    text.resize(file.Size());
    // Cut to the bytes really read, in case the file shrank after its size was taken.
    text.resize(file.ReadAt(text.data(), text.size(), 0));
  } catch (const platform::FileError& e) {
    throw ClubError(e.what());
  }
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The comment goes before the words are split, so "saisons 5 # note" reads as "saisons 5". A
    // line left empty is skipped but still counted in the number an error names.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string key, value, more;
    words >> key >> value >> more;
    if (key.empty()) continue;
    int n = 0;
    if (!more.empty() || !ParseSmall(value, n) || (key != "saisons" && key != "paiements"))
      throw ClubError(path.string() + " line " + std::to_string(number) +
                      ": expected \"saisons N\" or \"paiements N\" (N from 1 to 100)");
    (key == "saisons" ? settings.seasons : settings.paymentYears) = n;
  }
  return settings;
}

void WriteRetentionSettings(const fs::path& folder, const RetentionSettings& settings) {
  std::ostringstream out;
  out << "# How long the club keeps former members (tatamix)\nsaisons " << settings.seasons << "\npaiements "
      << settings.paymentYears << "\n";
  try {
    platform::WriteFileAside(folder / kRetentionFile, out.str());
  } catch (const platform::FileError& e) {
    throw ClubError(std::string(e.what()) + "; the earlier choice is kept");
  }
}

// 20260831 gives 2025 and 20260901 gives 2026. Text that is not eight characters long gives 0; the
// eight are expected to be digits.
int SeasonOn(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return 0;
  const int year = std::stoi(yyyymmdd.substr(0, 4));
  const int month = std::stoi(yyyymmdd.substr(4, 2));
  return month >= 9 ? year : year - 1;
}

std::vector<FormerMember> FormerMembers(const fs::path& folder, int seasons, int current) {
  std::vector<MemberFacts> members = MemberTable(folder, false).ReadAll();
  std::vector<int> last(members.size(), 0);
  for (size_t i = 1; i < members.size(); ++i) last[i] = members[i].live ? members[i].season : 0;
  if (SeasonRegister::Exists(folder)) {
    SeasonRegister reg(folder, false, false);
    for (const SeasonRow& row : reg.Rows()) {
      // A lapsed row records a season the member did not take up, so it must not push their last
      // season forward.
      if (row.status == Status::kLapsed || row.member < 1 || static_cast<size_t>(row.member) >= members.size()) continue;
      const MemberFacts& m = members[static_cast<size_t>(row.member)];
      // A row another program's packing left on someone else says nothing of this member.
      if (!m.live || row.fingerprint.Agreement(m.fingerprint) < 2) continue;
      last[static_cast<size_t>(row.member)] = std::max(last[static_cast<size_t>(row.member)], row.season);
    }
  }
  std::vector<FormerMember> former;
  for (size_t i = 1; i < members.size(); ++i) {
    if (!members[i].live || last[i] == 0) continue;
    // With `current` 2026 and `seasons` 3, a last season of 2023 is 3 old and not listed; 2022 is
    // 4 old and is.
    if (current - last[i] > seasons) former.push_back({static_cast<int32_t>(i), members[i].fingerprint, last[i]});
  }
  return former;
}

}  // namespace club
