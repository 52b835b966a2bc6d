// What each member owes for a season: due (the member record's TOTAL for the season it is in,
// the TOTAL the season register froze for a closed one), the family discount, what was paid
// (the payment register's complete rows), and the rest. Everything is read once into
// ClubPayments, so a window over the whole club computes from memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "club/family_register.h"
#include "club/member_link.h"
#include "club/payment_register.h"

namespace club {

struct ClubPayments {
  int codePage = 0;
  std::vector<MemberFacts> members;  // by record number (entry 0 unused)
  std::vector<std::optional<int64_t>> recordTotals;  // the member record's TOTAL, nullopt when unreadable
  std::map<std::pair<int32_t, int>, int64_t> frozenTotals;  // (member, season) -> TOTAL of Saisons.dbf
  std::vector<PaymentRow> payments;  // complete rows whose link holds
  std::vector<Family> families;
};

// Reads the member table, the season register, the payments and the families of `folder`
// (the register's tables that are missing read as empty). Throws ClubError.
ClubPayments ReadClubPayments(const std::filesystem::path& folder);

struct Balance {
  int32_t member = 0;
  int season = 0;
  int64_t due = 0;
  int64_t discount = 0;  // the family's
  int64_t paid = 0;
  int32_t family = 0;
  bool dueKnown = true;  // false: the TOTAL field could not be read (counted as 0)
  int64_t Owed() const { return due - discount - paid; }
};

// The member's balance for `season`.
Balance BalanceOf(const ClubPayments& club, int32_t member, int season);

// The balances of every member of `season` (its record in that season, or a new or renewed
// row of the season register), and of anyone who paid for it, by record number.
std::vector<Balance> SeasonBalances(const ClubPayments& club, int season);

// The members of `season` who still owe something (Owed() > 0), by record number.
std::vector<Balance> StillOwing(const ClubPayments& club, int season);

// The season most member records are in (the season under way), or 0 for none.
int CurrentSeason(const ClubPayments& club);

}  // namespace club
