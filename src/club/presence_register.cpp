// Presences: rows to and from their records, the seeks on the two tags, and the one-presence
// rule kept under the append lock (an append elsewhere holds it from its record to its keys,
// so a seek made while holding it sees every row another workstation added).
#include "club/presence_register.h"

#include <algorithm>
#include <map>
#include <set>

#include "club/class_register.h"
#include "dbf/index/index_cursor.h"
#include "dbf/index/table_indexes.h"
#include "platform/codepage.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// DTOS writes a day as yyyymmdd and STR pads the number to ten places, so the text order of the
// keys is the order of days and record numbers. Seek rebuilds both keys by hand to check the rows,
// and OfDay, OfMember and Between build their bounds the same way: a change to a tag's expression
// must be made there as well.
const CompanionSchema kPresenceSchema = {
    kPresenceTableFile,
    LinkedFields({
        {"COURS", 'C', 50, 0, "the class's name as Cours.dbf holds it"},
        {"JOUR", 'D', 8, 0, "the day"},
        {"HEURE", 'C', 5, 0, "when the member was ticked, HH:MM"},
    }),
    {
        {"JOUR", "DTOS(JOUR)+STR(MEMBRE,10)"},
        {"MEMBRE", "STR(MEMBRE,10)+DTOS(JOUR)"},
    },
};

// STR(n,10): right-aligned in ten characters.
std::string Str10(int32_t n) {
  // The largest int32_t, 2147483647, has exactly ten digits. The min keeps the subtraction from
  // wrapping round for a longer text such as -2147483648.
  std::string digits = std::to_string(n);
  return std::string(10 - std::min<size_t>(10, digits.size()), ' ') + digits;
}

// Class names are compared through this form, so "Adultes" and "ADULTES" count as one class.
std::string Upper(std::string_view utf8) { return platform::AnsiUpperCase(platform::Utf8ToAnsi(utf8)); }

}  // namespace

const CompanionSchema& PresenceSchema() { return kPresenceSchema; }

PresenceRegister::PresenceRegister(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kPresenceSchema, create, write)) {
  // The field positions are looked up once here and reused for the records that Decode reads and
  // AddOnce writes; the table is already open, being set in the initializer list.
  link_ = LinkColumns::Of(*table_);
  class_ = table_->Field("COURS");
  day_ = table_->Field("JOUR");
  time_ = table_->Field("HEURE");
}

bool PresenceRegister::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kPresenceSchema); }

PresenceRow PresenceRegister::Decode(int32_t recNo, const uint8_t* record) const {
  const CompanionTable& t = *table_;
  PresenceRow r;
  r.row = recNo;
  r.member = link_.Member(t, record);
  r.fingerprint = link_.Print(t, record);
  r.className = platform::ToUtf8(kClassCodePage, t.Text(record, class_));
  r.day = t.Text(record, day_);
  r.time = t.Text(record, time_);
  return r;
}

std::vector<PresenceRow> PresenceRegister::Rows() {
  std::vector<PresenceRow> rows;
  // A negative count would become a huge size_t, hence the floor at zero.
  rows.reserve(static_cast<size_t>(std::max(0, table_->Count())));
  table_->ForEach([&](int32_t recNo, const uint8_t* record) { rows.push_back(Decode(recNo, record)); });
  return rows;
}

// Walks the tag from low to high, both included, and decodes the live records it leads to. The
// bounds may be shorter than a full key: only as many characters as the bound has are compared.
std::vector<PresenceRow> PresenceRegister::Seek(const char* tag, const std::string& low, const std::string& high) {
  dbf::DbfFile& file = table_->File();
  dbf::TableIndexes* owner = dbf::TableIndexes::Of(file);
  dbf::IndexFile* index = owner ? owner->Production() : nullptr;
  // A missing index or tag is an error rather than an empty answer, since AddOnce would take an
  // empty answer for "not present yet" and add a second row.
  if (index == nullptr || !index->SelectTagByName(tag))
    throw ClubError((table_->Path().parent_path() / "Presences.mdx").string() + " has no tag " + tag +
                    "; run tatamix-admin reindex");
  dbf::IndexCursor cursor(*index);
  cursor.SetKeyRange(cursor.KeyFromValue(low), cursor.KeyFromValue(high));
  std::vector<PresenceRow> rows;
  std::vector<uint8_t> record;
  std::set<int32_t> seen;
  cursor.First();
  while (cursor.Next()) {
    const int32_t recNo = cursor.RecNo();
    // A record number that comes up twice in the index gives one row.
    if (recNo < 1 || !seen.insert(recNo).second) continue;
    // Rows flagged by Remove are passed over here, so a member whose tick was taken back can be
    // ticked again.
    if (!table_->Read(recNo, record) || dbf::DbfFile::IsDeleted(record.data())) continue;
    PresenceRow row = Decode(recNo, record.data());
    // The key is checked against the record it leads to: a damaged index lends nothing.
    const std::string key = std::string(tag) == "JOUR" ? row.day + Str10(row.member) : Str10(row.member) + row.day;
    if (key.compare(0, low.size(), low) < 0 || key.compare(0, high.size(), high) > 0) continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<PresenceRow> PresenceRegister::OfDay(std::string_view day, int32_t member) {
  const std::string d(day);
  // With a member the two bounds are the same full key: day 20270104 and member 7 give "20270104"
  // followed by nine blanks and "7".
  if (member > 0) return Seek("JOUR", d + Str10(member), d + Str10(member));
  // A blank and every digit sort at or below 9, so ten nines after the day close the range behind
  // the last member number.
  return Seek("JOUR", d, d + "9999999999");
}

std::vector<PresenceRow> PresenceRegister::OfMember(int32_t member) {
  std::vector<PresenceRow> rows = Seek("MEMBRE", Str10(member), Str10(member) + "99999999");
  // Rows of the same day keep the order in which the index gave them.
  std::stable_sort(rows.begin(), rows.end(), [](const PresenceRow& a, const PresenceRow& b) { return a.day < b.day; });
  return rows;
}

std::vector<PresenceRow> PresenceRegister::Between(std::string_view from, std::string_view to) {
  return Seek("JOUR", std::string(from), std::string(to) + "9999999999");
}

PresenceRegister::Added PresenceRegister::AddOnce(PresenceRow row) {
  dbf::DbfFile& file = table_->File();
  // Taken before the seek and kept until the row is written: if it were taken only for the append,
  // another workstation could add the same presence in between. It stands outside the try, so the
  // release below is reached only once the hold was obtained.
  file.HoldAppends();
  Added result;
  try {
    const std::string wanted = Upper(row.className);
    for (PresenceRow& other : OfDay(row.day, row.member)) {
      // The fingerprint is compared as well as the record number, so a row left by someone else
      // who held that record does not count as this member's presence.
      if (other.fingerprint == row.fingerprint && Upper(other.className) == wanted) {
        result.row = std::move(other);
        break;
      }
    }
    // Record numbers start at 1, so 0 means that the loop above found no row.
    if (result.row.row == 0) {
      std::vector<uint8_t> record = table_->NewRecord();
      const CompanionTable& t = *table_;
      link_.Set(t, record.data(), row.member, row.fingerprint);
      t.SetText(record.data(), class_, platform::FromUtf8(kClassCodePage, row.className));
      t.SetDate(record.data(), day_, row.day);
      t.SetText(record.data(), time_, row.time);
      // The number is stored before the row is moved into the result, so the caller gets it with
      // its place in the table.
      row.row = table_->Append(record);
      result.row = std::move(row);
      result.added = true;
    }
  } catch (...) {
    file.ReleaseAppends();
    throw;
  }
  file.ReleaseAppends();
  return result;
}

void PresenceRegister::Remove(int32_t row) {
  // An asterisk in the first byte is the dBASE deletion flag: the record stays in place and the
  // other rows keep their numbers.
  table_->Update(row, [](uint8_t* record) { record[0] = '*'; });
}

std::vector<std::string> CheckPresenceRows(const std::vector<PresenceRow>& rows, const std::vector<MemberFacts>& members,
                                           int codePage) {
  std::vector<std::string> problems;
  for (const PresenceRow& row : rows) {
    const std::string date =
        row.day.size() == 8 ? row.day.substr(6, 2) + "/" + row.day.substr(4, 2) + "/" + row.day.substr(0, 4) : "no date";
    const std::string head =
        std::string(kPresenceTableFile) + ": row " + std::to_string(row.row) + " (" + row.className + ", " + date + ")";
    if (row.day.size() != 8) {
      problems.push_back(head + " has no day; correct JOUR or delete the row");
      continue;
    }
    // members is indexed by record number, and an entry counts only when it carries its own
    // number; otherwise the row is reported as naming a record that is gone.
    const bool inTable = row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
                         members[row.member].recNo == row.member;
    if (inTable && members[row.member].fingerprint == row.fingerprint) continue;
    const std::string text = head + " is " + row.fingerprint.Describe(codePage) + " but member record " +
                             std::to_string(row.member);
    problems.push_back(inTable ? text + " is " + members[row.member].fingerprint.Describe(codePage) : text + " is gone");
  }
  return problems;
}

// since is left out and until is counted: from 20270104 to 20270111, a presence on the 4th does
// not count and one on the 11th does. Two classes on one day count as two, a doubled row as one. A
// row without a day never counts, as "" is not greater than "".
int AttendedBetween(const std::vector<PresenceRow>& rows, const MemberFacts& facts, std::string_view since,
                    std::string_view until) {
  std::set<std::pair<std::string, std::string>> days;
  for (const PresenceRow& r : rows)
    if (r.member == facts.recNo && r.fingerprint == facts.fingerprint && r.day > since && r.day <= until)
      days.insert({r.day, Upper(r.className)});
  return static_cast<int>(days.size());
}

std::vector<ClassAttendance> CountAttendance(const std::vector<PresenceRow>& rows,
                                             const std::vector<MemberFacts>& members, std::string_view from,
                                             std::string_view to) {
  struct Tally {
    ClassAttendance out;
    std::set<std::pair<int32_t, std::string>> ticks;  // member and day: one presence each
    std::set<int32_t> who;
    std::set<std::string> days;
  };
  // Keyed by the upper-case name, which also sets the order of the result. The sets absorb doubled
  // rows: member 7 ticked on 20270104 under "Adultes" and again under "ADULTES" gives one
  // presence, one member and one day, shown as "Adultes" if that row came first.
  std::map<std::string, Tally> byClass;
  for (const PresenceRow& r : rows) {
    if (r.day < from || r.day > to) continue;
    if (r.member < 1 || static_cast<size_t>(r.member) >= members.size() ||
        members[static_cast<size_t>(r.member)].fingerprint != r.fingerprint)
      continue;
    Tally& t = byClass[Upper(r.className)];
    if (t.out.className.empty()) t.out.className = r.className;
    t.ticks.insert({r.member, r.day});
    t.who.insert(r.member);
    t.days.insert(r.day);
  }
  std::vector<ClassAttendance> out;
  for (auto& [key, t] : byClass) {
    t.out.presences = static_cast<int>(t.ticks.size());
    t.out.members = static_cast<int>(t.who.size());
    t.out.days = static_cast<int>(t.days.size());
    t.out.who.assign(t.who.begin(), t.who.end());
    out.push_back(std::move(t.out));
  }
  return out;
}

}  // namespace club
