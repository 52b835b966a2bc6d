// The classes: rows to and from their records, names unique under the append lock.
#include "club/class_register.h"

#include <algorithm>

#include "club/class_members.h"
#include "platform/codepage.h"
#include "platform/locale.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// The widths of NOM and CATEGORIES, 50 and 254, are repeated as limits in Validate and must be
// changed in both places.
const CompanionSchema kClassSchema = {
    kClassTableFile,
    {
        {"NOM", 'C', 50, 0, "the class's name, unique whatever the case"},
        {"JOUR", 'N', 1, 0, "weekday: 1 Monday ... 7 Sunday"},
        {"HEURE", 'C', 5, 0, "start time HH:MM"},
        {"DUREE", 'N', 3, 0, "length in minutes"},
        {"CATEGORIES", 'C', 254, 0, "the age categories it is for, separated by commas (blank: every member)"},
    },
    {{"NOM", "UPPER(NOM)"}},
};

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// The one rule for equal names, used for classes and categories alike: blanks around and case are
// ignored, so " cadets" equals "Cadets".
bool SameName(std::string_view a, std::string_view b) {
  return platform::AnsiCompare(platform::Utf8ToAnsi(Trim(a)), platform::Utf8ToAnsi(Trim(b)), true) == 0;
}

}  // namespace

const CompanionSchema& ClassSchema() { return kClassSchema; }

// Accepts exactly five characters from "00:00" to "23:59": "24:00" fails on the hour, "18:60" on
// the first minute digit and "9:30" on its length. The length is tested first because the rest
// indexes the text directly.
bool IsClassTime(std::string_view t) {
  if (t.size() != 5 || t[2] != ':') return false;
  for (size_t i : {0u, 1u, 3u, 4u})
    if (t[i] < '0' || t[i] > '9') return false;
  return (t[0] - '0') * 10 + (t[1] - '0') < 24 && t[3] < '6';
}

// `t` must hold at least eight digits, yyyymmdd; they are read without a check.
int WeekdayOf(std::string_view t) {
  // Zeller's congruence, turned to 1 Monday … 7 Sunday.
  int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
  int m = (t[4] - '0') * 10 + (t[5] - '0');
  const int d = (t[6] - '0') * 10 + (t[7] - '0');
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (m < 3) {
    m += 12;
    --y;
  }
  // For 20260901 the sum is 1 + 26 + 2026 + 506 - 20 + 5 = 2544, and 2544 % 7 = 3, a Tuesday when
  // Saturday is 0. The divisions must stay whole-number ones.
  const int h = (d + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;  // 0 Saturday
  // Shifts the count so that Monday comes first: Saturday 0 becomes 6, Sunday 1 becomes 7, Monday
  // 2 becomes 1, and the 3 of the example becomes 2.
  return (h + 5) % 7 + 1;
}

ClassRegister::ClassRegister(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kClassSchema, create, write)) {
  name_ = table_->Field("NOM");
  weekday_ = table_->Field("JOUR");
  time_ = table_->Field("HEURE");
  minutes_ = table_->Field("DUREE");
  categories_ = table_->Field("CATEGORIES");
}

bool ClassRegister::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kClassSchema); }

// Turns a record into UTF-8 text and numbers, the reverse of Encode.
ClassRow ClassRegister::Decode(int32_t recNo, const uint8_t* record) const {
  const CompanionTable& t = *table_;
  ClassRow r;
  r.row = recNo;
  r.name = platform::ToUtf8(kClassCodePage, t.Text(record, name_));
  r.weekday = t.Whole(record, weekday_);
  r.time = t.Text(record, time_);
  r.minutes = t.Whole(record, minutes_);
  const std::string list = platform::ToUtf8(kClassCodePage, t.Text(record, categories_));
  // Splits at commas and drops blank parts, so "Cadets, , Juniors" gives two categories and a
  // blank field none. After the last part `at` becomes size + 1, which ends the loop.
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string one = Trim(std::string_view(list).substr(at, end - at));
    if (!one.empty()) r.categories.push_back(std::move(one));
    at = end + 1;
  }
  return r;
}

// Writes the fields without checking them; Add and Rewrite call Validate first.
void ClassRegister::Encode(const ClassRow& r, uint8_t* record) const {
  const CompanionTable& t = *table_;
  t.SetText(record, name_, platform::FromUtf8(kClassCodePage, Trim(r.name)));
  t.SetNumber(record, weekday_, r.weekday);
  t.SetText(record, time_, r.time);
  t.SetNumber(record, minutes_, r.minutes);
  std::string list;
  // Joined just as in Validate, so the length checked there is the length written here.
  for (const std::string& c : r.categories) list += (list.empty() ? "" : ", ") + Trim(c);
  t.SetText(record, categories_, platform::FromUtf8(kClassCodePage, list));
}

std::vector<ClassRow> ClassRegister::Rows() {
  std::vector<ClassRow> rows;
  table_->ForEach([&](int32_t recNo, const uint8_t* record) { rows.push_back(Decode(recNo, record)); });
  // Orders by weekday, start time, then name. Times compare correctly as text because HH:MM has a
  // fixed width: "09:30" sorts before "18:00".
  std::stable_sort(rows.begin(), rows.end(), [](const ClassRow& a, const ClassRow& b) {
    if (a.weekday != b.weekday) return a.weekday < b.weekday;
    if (a.time != b.time) return a.time < b.time;
    return platform::AnsiCompare(platform::Utf8ToAnsi(a.name), platform::Utf8ToAnsi(b.name), true) < 0;
  });
  return rows;
}

std::optional<ClassRow> ClassRegister::Find(std::string_view name) {
  for (ClassRow& row : Rows())
    if (SameName(row.name, name)) return std::move(row);
  return std::nullopt;
}

// Throws ClubError at the first rule broken. `except` is the row being rewritten, which may keep
// its own name; Add passes 0, which is no record's number as dBASE records count from 1. Callers
// hold the append lock, so that no equal name can slip in between this check and their write.
void ClassRegister::Validate(const ClassRow& row, int32_t except) {
  const std::string name = Trim(row.name);
  if (name.empty()) throw ClubError("a class needs a name");
  // Measured after conversion to the table's code page, since the field's width counts stored
  // bytes and not those of the UTF-8 text.
  if (platform::FromUtf8(kClassCodePage, name).size() > 50) throw ClubError("a class's name has at most 50 characters");
  if (row.weekday < 1 || row.weekday > 7) throw ClubError("a class's weekday is 1 (Monday) to 7 (Sunday)");
  if (!IsClassTime(row.time)) throw ClubError("a class's time is HH:MM, not \"" + row.time + "\"");
  if (row.minutes < 1 || row.minutes > 999) throw ClubError("a class lasts 1 to 999 minutes");
  std::string list;
  for (const std::string& c : row.categories) list += (list.empty() ? "" : ", ") + Trim(c);
  if (platform::FromUtf8(kClassCodePage, list).size() > 254) throw ClubError("too many categories for one class");
  for (const ClassRow& other : Rows())
    if (other.row != except && SameName(other.name, name))
      throw ClubError("there is already a class named \"" + other.name + "\"");
}

void ClassRegister::Add(ClassRow& row) {
  dbf::DbfFile& file = table_->File();
  // The name check and the append as one step for every workstation.
  file.HoldAppends();
  try {
    Validate(row, 0);
    std::vector<uint8_t> record = table_->NewRecord();
    Encode(row, record.data());
    // The caller's row receives its number only once the append has succeeded.
    row.row = table_->Append(record);
  } catch (...) {
    file.ReleaseAppends();
    throw;
  }
  file.ReleaseAppends();
}

void ClassRegister::Rewrite(const ClassRow& row) {
  dbf::DbfFile& file = table_->File();
  // A rewrite appends nothing, but it can change the name; holding the same lock as Add keeps both
  // from taking one name at the same time.
  file.HoldAppends();
  try {
    Validate(row, row.row);
    // The old name must be read before the update overwrites it, as it is the key to the
    // enrolments. If the row cannot be read it stays empty and no enrolment is renamed.
    std::vector<uint8_t> before;
    const std::string oldName =
        table_->Read(row.row, before) ? platform::ToUtf8(kClassCodePage, table_->Text(before.data(), name_)) : std::string();
    bool gone = false;
    table_->Update(row.row, [&](uint8_t* record) {
      // The deleted mark is tested inside the update, on the record as it is then, so a class
      // removed by another workstation is not written over. The error is thrown after Update has
      // returned.
      gone = dbf::DbfFile::IsDeleted(record);
      if (!gone) Encode(row, record);
    });
    if (gone) throw ClubError("the class was removed meanwhile");
    // Its enrolled members follow it; its presences keep the name they were ticked under.
    const fs::path folder = table_->Path().parent_path();
    // The enrolment table is opened for writing but not created: without one there is nothing to
    // rename.
    if (!oldName.empty() && oldName != row.name && ClassMembers::Exists(folder))
      ClassMembers(folder, false, true).Rename(oldName, row.name);
  } catch (...) {
    file.ReleaseAppends();
    throw;
  }
  file.ReleaseAppends();
}

// Sets the dBASE deletion mark and leaves the record in place, so the row numbers of the other
// classes stay valid.
void ClassRegister::Remove(int32_t row) {
  table_->Update(row, [](uint8_t* record) { record[0] = '*'; });
}

bool ClassTakes(const ClassRow& row, std::string_view category) {
  if (row.categories.empty()) return true;
  for (const std::string& c : row.categories)
    if (SameName(c, category)) return true;
  return false;
}

}  // namespace club
