// Balances from one reading of the club: the member table's TOTAL bytes and the season
// register's TOTAL bytes read as cents, the payments summed in cents.
#include "club/payment_balance.h"

#include <algorithm>

#include "club/money.h"
#include "club/season_register.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// Tells whether a row's link still names the same member. The recNo test rejects slots that
// ReadClubPayments never filled, which keep recNo 0. A record marked deleted still matches, since
// live is not looked at.
bool Holds(const ClubPayments& club, int32_t member, const Fingerprint& print) {
  return member >= 1 && static_cast<size_t>(member) < club.members.size() && club.members[member].recNo == member &&
         club.members[member].fingerprint == print;
}

// A member belongs to a season through its live record or through a row kept in frozenTotals. The
// second way still counts members whose record has moved on to another season or been deleted.
bool OfSeason(const ClubPayments& club, int32_t member, int season) {
  if (member < 1 || static_cast<size_t>(member) >= club.members.size()) return false;
  const MemberFacts& m = club.members[member];
  if (m.recNo == member && m.live && m.season == season) return true;
  return club.frozenTotals.contains({member, season});
}

// For every member, its family (nullptr when none) and its place among the family's members
// of `season` (from 1; 0 when the member is not of the season).
struct FamilyPlaces {
  std::vector<const Family*> family;
  std::vector<int> nth;
};

// Places follow the order of family.members and count only those of the season: if the second of
// three is not in it, the places are 1, 0 and 2. Members whose fingerprint no longer matches are
// passed over without using up a place. A member found in two families keeps the later family.
FamilyPlaces PlacesIn(const ClubPayments& club, int season) {
  FamilyPlaces places;
  places.family.assign(club.members.size(), nullptr);
  places.nth.assign(club.members.size(), 0);
  for (const Family& family : club.families) {
    int nth = 0;
    for (const FamilyMember& m : family.members) {
      if (!Holds(club, m.member, m.fingerprint)) continue;
      places.family[m.member] = &family;
      if (OfSeason(club, m.member, season)) places.nth[m.member] = ++nth;
    }
  }
  return places;
}

// `places` must come from PlacesIn for the same club and season, since it is indexed by member
// without a check of its own. A number outside the table returns a balance holding only what was
// paid.
Balance Compute(const ClubPayments& club, const FamilyPlaces& places, int32_t member, int season, int64_t paid) {
  Balance b;
  b.member = member;
  b.season = season;
  b.paid = paid;
  if (member < 1 || static_cast<size_t>(member) >= club.members.size()) return b;
  const MemberFacts& m = club.members[member];
  // The record comes first and frozenTotals serves only when the record is in another season. With
  // neither, due stays 0 and dueKnown stays true: nothing was unreadable, there is simply no
  // amount.
  if (m.recNo == member && m.season == season) {
    b.dueKnown = club.recordTotals[member].has_value();
    b.due = club.recordTotals[member].value_or(0);
  } else if (auto at = club.frozenTotals.find({member, season}); at != club.frozenTotals.end()) {
    b.due = at->second;
  }
  if (const Family* family = places.family[member]) {
    b.family = family->id;
    b.discount = family->rule.On(b.due, places.nth[member]);
  }
  return b;
}

}  // namespace

// The member table is read first because every row taken from the season and payment registers is
// checked against club.members by Holds. The inner block closes that table before the registers
// are opened.
ClubPayments ReadClubPayments(const fs::path& folder) {
  ClubPayments club;
  {
    MemberTable members(folder, false);
    club.codePage = members.CodePage();
    dbf::DbfFile& file = members.File();
    const int total = file.FieldIndex("TOTAL");
    const int32_t count = file.RecordCount();
    const int32_t size = file.RecordSize();
    // One more than the count, so that a record number is its own index.
    club.members.resize(static_cast<size_t>(count) + 1);
    club.recordTotals.resize(static_cast<size_t>(count) + 1);
    constexpr int32_t kBatch = 256;
    std::vector<uint8_t> batch(static_cast<size_t>(size) * kBatch);
    for (int32_t first = 1; first <= count;) {
      // A read may return fewer records than asked for, so `first` moves on by what was really
      // read. With 300 records and full reads, the batches are 256 and 44. Stopping at zero or
      // less prevents an endless loop, and the slots not reached keep recNo 0.
      const int32_t read = file.ReadRecords(first, std::min(kBatch, count - first + 1), batch.data());
      if (read <= 0) break;
      for (int32_t i = 0; i < read; ++i) {
        const uint8_t* record = batch.data() + static_cast<size_t>(i) * size;
        club.members[first + i] = members.Facts(first + i, record);
        club.recordTotals[first + i] = CentsOfField(file.FieldBytes(total, record));
      }
      first += read;
    }
  }
  if (SeasonRegister::Exists(folder)) {
    SeasonRegister seasons(folder, false, false);
    CompanionTable& t = seasons.Table();
    const LinkColumns link = LinkColumns::Of(t);
    const int season = t.Field("SAISON"), status = t.Field("STATUT"), total = t.Field("TOTAL");
    t.ForEach([&](int32_t, const uint8_t* record) {
      const int32_t member = link.Member(t, record);
      if (!Holds(club, member, link.Print(t, record))) return;
      // A lapsed row is left out of frozenTotals, and with it out of OfSeason: it gives neither an
      // amount due nor a place in the family.
      if (t.Text(record, status) == std::string(1, static_cast<char>(Status::kLapsed))) return;
      // A later row for the same member and season replaces the earlier one.
      club.frozenTotals[{member, t.Whole(record, season)}] = t.Cents(record, total).value_or(0);
    });
  }
  if (PaymentRegister::Exists(folder)) {
    PaymentRegister reg(folder, false, false);
    PaymentRows rows = reg.Rows();
    for (PaymentRow& row : rows.rows)
      if (Holds(club, row.member, row.fingerprint)) club.payments.push_back(std::move(row));
  }
  if (FamilyRegister::Exists(folder)) club.families = FamilyRegister(folder, false, false).Families();
  return club;
}

// Goes through all the payments and rebuilds the family places at each call. For many members,
// SeasonBalances does both once.
Balance BalanceOf(const ClubPayments& club, int32_t member, int season) {
  int64_t paid = 0;
  for (const PaymentRow& row : club.payments)
    if (row.member == member && row.season == season) paid += row.cents;
  return Compute(club, PlacesIn(club, season), member, season, paid);
}

std::vector<Balance> SeasonBalances(const ClubPayments& club, int season) {
  std::vector<int64_t> paid(club.members.size(), 0);
  // Kept apart from the sums because they can cancel out: 5000 cents paid and -5000 refunded leave
  // 0, yet the member must still be listed.
  std::vector<bool> paying(club.members.size(), false);
  for (const PaymentRow& row : club.payments) {
    if (row.season != season) continue;
    // Indexed without a bounds check: ReadClubPayments keeps only payments that pass Holds, so
    // row.member lies within club.members.
    paid[row.member] += row.cents;
    paying[row.member] = true;
  }
  const FamilyPlaces places = PlacesIn(club, season);
  std::vector<Balance> out;
  for (int32_t member = 1; static_cast<size_t>(member) < club.members.size(); ++member)
    if (paying[member] || OfSeason(club, member, season))
      out.push_back(Compute(club, places, member, season, paid[member]));
  return out;
}

std::vector<Balance> StillOwing(const ClubPayments& club, int season) {
  std::vector<Balance> all = SeasonBalances(club, season);
  // Zero or less covers those who paid exactly or too much. Due 20000, discount 2000 and paid
  // 10000 leave 8000, so that member stays.
  std::erase_if(all, [](const Balance& b) { return b.Owed() <= 0; });
  return all;
}

int CurrentSeason(const ClubPayments& club) {
  std::map<int, int> counts;
  for (const MemberFacts& m : club.members)
    if (m.live && m.season != 0) ++counts[m.season];
  int best = 0, most = 0;
  for (const auto& [season, n] : counts)
    if (n >= most) best = season, most = n;
  return best;
}

}  // namespace club
