// How long the club keeps former members, and who is past it. The club's choice lies in the
// data folder, so every workstation applies the same (`Conservation.txt`, text):
//     saisons N      former members are listed once their last season is more than N old (3)
//     paiements N    years payments are kept for the accounts once a member is erased (6)
// `#` starts a comment. A member's last season is the latest of the member record's SAISON and
// the season register's rows in which the member was new or renewed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "club/member_link.h"

namespace club {

inline constexpr const char* kRetentionFile = "Conservation.txt";

struct RetentionSettings {
  int seasons = 3;
  int paymentYears = 6;
};

// The folder's settings, the defaults when it has none. Throws ClubError for a file that does
// not read (a bad number, an unknown line), naming the line.
RetentionSettings ReadRetentionSettings(const std::filesystem::path& folder);
// Writes them aside and puts them in place. Throws ClubError.
void WriteRetentionSettings(const std::filesystem::path& folder, const RetentionSettings& settings);

// The season under way on `yyyymmdd` (from 1 September): 2026 for 15/03/2027.
int SeasonOn(const std::string& yyyymmdd);

struct FormerMember {
  int32_t recNo = 0;
  Fingerprint fingerprint;
  int lastSeason = 0;
};

// The live members whose last season is more than `seasons` before `current`, by record
// number. Members with no season at all are not judged (a new record not yet registered).
std::vector<FormerMember> FormerMembers(const std::filesystem::path& folder, int seasons, int current);

}  // namespace club
