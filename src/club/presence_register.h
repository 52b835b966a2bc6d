// The attendance Presences.dbf (+ Presences.mdx): one row per member, class and day the
// member came. Fields (docs/CLUB_REGISTER.md):
//   MEMBRE N(10) NOM C(100) PRENOM C(100) NAISSANCE D   the member link
//   COURS C(50) the class's name as Cours.dbf holds it    JOUR D the day    HEURE C(5) when
//   the member was ticked (HH:MM)
// Tags: JOUR (DTOS(JOUR)+STR(MEMBRE,10)) for a day's presences and the one-presence rule,
// MEMBRE (STR(MEMBRE,10)+DTOS(JOUR)) for a member's. A member has at most one row per class
// and day: the seek and the append are one step under the table's append lock.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "club/companion_table.h"
#include "club/member_link.h"

namespace club {

inline constexpr const char* kPresenceTableFile = "Presences.dbf";
const CompanionSchema& PresenceSchema();

struct PresenceRow {
  int32_t row = 0;     // record number in Presences.dbf (0 before it is added)
  int32_t member = 0;  // record number in Tatamix.dbf
  Fingerprint fingerprint;
  std::string className;  // UTF-8
  std::string day;        // "yyyymmdd"
  std::string time;       // "HH:MM" or ""
};

class PresenceRegister {
 public:
  // Opens Presences.dbf of `folder`; `create` makes it when missing. Throws ClubError.
  PresenceRegister(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);

  CompanionTable& Table() { return *table_; }
  // Every row in record order.
  std::vector<PresenceRow> Rows();
  // The rows of `day` ("yyyymmdd"), by an index seek; of one member when `member` > 0.
  std::vector<PresenceRow> OfDay(std::string_view day, int32_t member = 0);
  // The rows naming record `member`, oldest first, by an index seek (the link not checked).
  std::vector<PresenceRow> OfMember(int32_t member);
  // The rows of days `from` to `to` (both "yyyymmdd", inclusive), by an index seek.
  std::vector<PresenceRow> Between(std::string_view from, std::string_view to);

  // Adds `row` unless its member (same record and fingerprint) is already present in that
  // class that day; either way returns the row that holds the presence and whether it is new.
  // The seek and the append happen under the append lock, so two workstations ticking one
  // member at once keep one row. Throws ClubError when the row cannot be written.
  struct Added {
    PresenceRow row;
    bool added = false;
  };
  Added AddOnce(PresenceRow row);
  // Removes a presence ticked by mistake.
  void Remove(int32_t row);

 private:
  std::vector<PresenceRow> Seek(const char* tag, const std::string& low, const std::string& high);
  PresenceRow Decode(int32_t recNo, const uint8_t* record) const;

  std::unique_ptr<CompanionTable> table_;
  LinkColumns link_;
  int class_, day_, time_;
};

// The rows that do not name a live member's record with its fingerprint, or hold no date:
// "Presences.dbf: row 3 (Adultes, 04/01/2027) is DUPONT Jean (12/03/1990) but member record 7
// is …".
std::vector<std::string> CheckPresenceRows(const std::vector<PresenceRow>& rows, const std::vector<MemberFacts>& members,
                                           int codePage);

// How many days member `facts` attended after `since` ("yyyymmdd"; "" counts every one)
// up to `until` inclusive: one per class and day, rows whose link does not hold left out.
int AttendedBetween(const std::vector<PresenceRow>& rows, const MemberFacts& facts, std::string_view since,
                    std::string_view until);

// Per class, for the statistics: the presences of days `from` to `to` (inclusive, "yyyymmdd"),
// the members who came at least once, and the days it was held (a day with a presence).
struct ClassAttendance {
  std::string className;  // UTF-8, as first met
  int presences = 0, members = 0, days = 0;
  std::vector<int32_t> who;  // the record numbers of the members who came, ascending
};
// Classes by name, whatever the case; rows whose link does not hold against `members` (by
// record number) are left out.
std::vector<ClassAttendance> CountAttendance(const std::vector<PresenceRow>& rows,
                                             const std::vector<MemberFacts>& members, std::string_view from,
                                             std::string_view to);

}  // namespace club
