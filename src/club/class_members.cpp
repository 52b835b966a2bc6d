// Enrolments: rows to and from their records, one per member and class under the append lock.
#include "club/class_members.h"

#include "platform/codepage.h"
#include "platform/locale.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// Both opening and the existence test use this one description. Column names are looked up by text
// in the constructor, so a name changed here must change there too.
const CompanionSchema kClassMemberSchema = {
    kClassMemberTableFile,
    LinkedFields({
        {"COURS", 'C', 50, 0, "the class's name as Cours.dbf holds it"},
    }),
    {{"MEMBRE", "STR(MEMBRE,10)"}},
};

// The form in which class names are compared: converted to ANSI, blanks cut, upper case. " Judo "
// and "JUDO" both give "JUDO"; a blank name gives an empty key.
std::string Key(std::string_view utf8) {
  std::string ansi = platform::Utf8ToAnsi(utf8);
  const size_t first = ansi.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return platform::AnsiUpperCase(ansi.substr(first, ansi.find_last_not_of(" \t") - first + 1));
}

}  // namespace

const CompanionSchema& ClassMemberSchema() { return kClassMemberSchema; }

// Looks up the column positions once, so that decoding a row needs no search by name.
ClassMembers::ClassMembers(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kClassMemberSchema, create, write)) {
  link_ = LinkColumns::Of(*table_);
  class_ = table_->Field("COURS");
}

bool ClassMembers::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kClassMemberSchema); }

Enrolment ClassMembers::Decode(int32_t recNo, const uint8_t* record) const {
  return {recNo, link_.Member(*table_, record), link_.Print(*table_, record),
          platform::ToUtf8(kClassCodePage, table_->Text(record, class_))};
}

std::vector<Enrolment> ClassMembers::Rows() {
  std::vector<Enrolment> rows;
  table_->ForEach([&](int32_t recNo, const uint8_t* record) { rows.push_back(Decode(recNo, record)); });
  return rows;
}

// Reads the whole table and keeps the rows whose key matches, in table order. Each keeps its
// record number, which Drop and Rename need for their updates.
std::vector<Enrolment> ClassMembers::Of(std::string_view className) {
  const std::string wanted = Key(className);
  std::vector<Enrolment> rows;
  for (Enrolment& e : Rows())
    if (Key(e.className) == wanted) rows.push_back(std::move(e));
  return rows;
}

bool ClassMembers::Enrol(std::string_view className, int32_t member, const Fingerprint& print) {
  dbf::DbfFile& file = table_->File();
  // The lock is taken before the search, not just before the append; otherwise two workstations
  // could both find no row and each add one.
  file.HoldAppends();
  bool added = false;
  try {
    bool there = false;
    // Both number and fingerprint must match, so a row left by a former holder of the record
    // number does not stop the new person's enrolment.
    for (const Enrolment& e : Of(className)) there = there || (e.member == member && e.fingerprint == print);
    if (!there) {
      std::vector<uint8_t> record = table_->NewRecord();
      link_.Set(*table_, record.data(), member, print);
      table_->SetText(record.data(), class_, platform::FromUtf8(kClassCodePage, className));
      table_->Append(record);
      added = true;
    }
  } catch (...) {
    // The lock must be given back on the failing path too, or other workstations could not append.
    file.ReleaseAppends();
    throw;
  }
  file.ReleaseAppends();
  return added;
}

// Goes by the record number alone, unlike Enrol, so it marks every row of the class with that
// number, whatever the fingerprint.
bool ClassMembers::Drop(std::string_view className, int32_t member) {
  bool dropped = false;
  for (const Enrolment& e : Of(className)) {
    if (e.member != member) continue;
    // '*' in the first byte is the dBASE deletion mark; the record stays in the file and the other
    // row numbers do not shift.
    table_->Update(e.row, [](uint8_t* record) { record[0] = '*'; });
    dropped = true;
  }
  return dropped;
}

void ClassMembers::Rename(std::string_view from, std::string_view to) {
  const std::string bytes = platform::FromUtf8(kClassCodePage, to);
  for (const Enrolment& e : Of(from))
    table_->Update(e.row, [&](uint8_t* record) {
      // Another workstation may have deleted the row since Of read it, so the mark is looked at
      // again inside the update.
      if (!dbf::DbfFile::IsDeleted(record)) table_->SetText(record, class_, bytes);
    });
}

bool ClassTakes(const ClassRow& lesson, const std::vector<Enrolment>& enrolled, const MemberFacts& facts,
                std::string_view categoryUtf8) {
  for (const Enrolment& e : enrolled)
    if (e.member == facts.recNo && e.fingerprint == facts.fingerprint) return true;
  // Without categories, a class nobody is enrolled in takes everyone, but a single enrolment
  // limits it to the enrolled. This test must precede the call below, whose overload accepts every
  // member when the list is empty.
  if (lesson.categories.empty()) return enrolled.empty();
  return ClassTakes(lesson, categoryUtf8);
}

}  // namespace club
