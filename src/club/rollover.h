// Re-registration: last season's members carried into the next season in one go. Before any
// change a journal (Saisons.jnl beside the tables: the seasons, the fee choice, the date and
// the members in each role) is put in place whole; every step after it can be redone and is
// skipped once done, so a re-registration ended midway (a crash, a kill, a full disk) is
// completed by running it again, and the journal is removed only when every member is done.
//
// Per member, in record order: last season's row is written (brought up to date with the
// fees and papers the member record holds, or added when the register has none yet); then the
// new season's row; then, for a member who renews, the member record (SAISON, CATEGORIE
// recomputed, fees reset when asked), under its record lock and on its image as it is on
// disk, so an edit made meanwhile on another workstation is kept. A new season's row present
// means the steps before it were done; a member record in the new season means all were.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "club/member_link.h"

namespace club {

std::filesystem::path RolloverJournalPath(const std::filesystem::path& folder);

// The season year given as text: four digits, 2000 to 9998; nullopt otherwise.
std::optional<int> ParseSeasonYear(std::string_view text);

enum class Role : char { kRenew = 'R', kLapse = 'L', kJoin = 'N' };

struct RolloverRequest {
  int to = 0;                  // the new season's first year
  std::vector<int32_t> drop;   // last season's members who do not come back
  bool resetFees = false;      // the renewing members' fees set to 0 (else kept)
  std::string date;            // registration date "yyyymmdd" (today when empty)
};

struct RolloverEntry {
  int32_t member = 0;
  Fingerprint fingerprint;
  Role role = Role::kRenew;
  std::string categoryBefore, categoryAfter;  // table bytes
  int season = 0;                             // the member record's season now
};

struct RolloverPlan {
  int from = 0, to = 0;
  bool resetFees = false;
  std::string date;
  bool resumed = false;  // an interrupted re-registration taken up again, with its own choices
  std::vector<RolloverEntry> entries;
  int Count(Role role) const;
};

// An interrupted re-registration's journal, or nullopt. Throws ClubError for a journal that
// cannot be read.
std::optional<RolloverPlan> PendingRollover(const std::filesystem::path& folder);

// What a re-registration would do, writing nothing. Throws ClubError: a year outside 2000 to
// 9998, a season already in the register, another season's interrupted re-registration,
// rows whose link does not hold, a dropped record that is not one of last season's members,
// no member in last season. An interrupted one into the same season is planned as the
// journal says (`resumed`), whatever the request's other choices.
RolloverPlan PlanRollover(const std::filesystem::path& folder, const RolloverRequest& request);

// Runs it (or completes the interrupted one); `progress` sees members done out of all.
RolloverPlan RunRollover(const std::filesystem::path& folder, const RolloverRequest& request,
                         const std::function<void(int done, int total)>& progress = {});

}  // namespace club
