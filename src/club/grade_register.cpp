// Rows of the grade register to and from their record images, their link check, and the
// recording of a grade with the member record's belt following it.
#include "club/grade_register.h"

#include <algorithm>

#include "platform/codepage.h"

namespace club {
namespace {

namespace fs = std::filesystem;

const CompanionSchema kGradeSchema = {
    kGradeTableFile,
    LinkedFields({
        {"GRADE", 'C', 20, 0, "the grade: a belt as the belt list writes it, or 1er dan ... 10e dan"},
        {"RANG", 'N', 2, 0, "the grade's order: 1 Blanches ... 11 Noires, 12 1er dan ... 21 10e dan"},
        {"OBTENU", 'D', 8, 0, "date obtained"},
        {"EXAMEN", 'C', 100, 0, "where and how: club exam, departmental or federal session, equivalence"},
        {"EXAMINATEU", 'C', 100, 0, "examiners"},
        {"UNITES", 'N', 2, 0, "dan exam units passed toward the next dan"},
        {"NOTE", 'C', 254, 0, "note"},
        {"DEROGATION", 'C', 254, 0, "the rules unmet when it was recorded (the teacher's decision)"},
    }),
    {
        {"MEMBRE", "STR(MEMBRE,10)+DTOS(OBTENU)"},
        {"OBTENU", "DTOS(OBTENU)+STR(MEMBRE,10)"},
    },
};

constexpr const char* kGradeNames[kGradeCount] = {
    "Blanches", "Blanches jaunes", "Jaunes",  "Jaunes oranges", "Oranges", "Oranges vertes", "Vertes",
    "Vertes bleues", "Bleues", "Marrons", "Noires", "1er dan", "2e dan", "3e dan", "4e dan", "5e dan",
    "6e dan", "7e dan", "8e dan", "9e dan", "10e dan"};

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string DisplayDate(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return "?";
  return yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4);
}

bool LinkHolds(const GradeRow& row, const std::vector<MemberFacts>& members) {
  return row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
         members[row.member].recNo == row.member && members[row.member].fingerprint == row.fingerprint;
}

bool Older(const GradeRow& a, const GradeRow& b) {
  return a.obtained != b.obtained ? a.obtained < b.obtained : a.grade < b.grade;
}

}  // namespace

const CompanionSchema& GradeSchema() { return kGradeSchema; }

const char* GradeName(int grade) { return grade >= 0 && grade < kGradeCount ? kGradeNames[grade] : ""; }

std::optional<int> GradeOf(std::string_view name) {
  const std::string trimmed = Trimmed(name);
  for (int i = 0; i < kGradeCount; ++i)
    if (trimmed == kGradeNames[i]) return i;
  return std::nullopt;
}

std::string BeltForGrade(int grade) { return IsDan(grade) ? kGradeNames[kBeltCount - 1] : GradeName(grade); }

struct GradeRegister::Fields {
  LinkColumns link;
  int grade, rank, obtained, exam, examiners, units, note, override;
};

GradeRegister::GradeRegister(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kGradeSchema, create, write)) {
  auto f = std::make_shared<Fields>();
  const CompanionTable& t = *table_;
  f->link = LinkColumns::Of(t);
  f->grade = t.Field("GRADE");
  f->rank = t.Field("RANG");
  f->obtained = t.Field("OBTENU");
  f->exam = t.Field("EXAMEN");
  f->examiners = t.Field("EXAMINATEU");
  f->units = t.Field("UNITES");
  f->note = t.Field("NOTE");
  f->override = t.Field("DEROGATION");
  fields_ = f;
}

bool GradeRegister::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kGradeSchema); }

GradeRow GradeRegister::Decode(int32_t recNo, const uint8_t* record) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  GradeRow r;
  r.row = recNo;
  r.member = f.link.Member(t, record);
  r.fingerprint = f.link.Print(t, record);
  // The name decides: another program may have left RANG out of step with it.
  r.grade = GradeOf(t.Text(record, f.grade)).value_or(-1);
  r.obtained = t.Text(record, f.obtained);
  r.exam = t.Text(record, f.exam);
  r.examiners = t.Text(record, f.examiners);
  r.units = static_cast<int>(t.Number(record, f.units));
  r.note = t.Text(record, f.note);
  r.override = t.Text(record, f.override);
  return r;
}

void GradeRegister::Encode(const GradeRow& r, uint8_t* record) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  f.link.Set(t, record, r.member, r.fingerprint);
  t.SetText(record, f.grade, GradeName(r.grade));
  t.SetNumber(record, f.rank, r.grade + 1);
  t.SetDate(record, f.obtained, r.obtained);
  t.SetText(record, f.exam, r.exam);
  t.SetText(record, f.examiners, r.examiners);
  t.SetNumber(record, f.units, r.units);
  t.SetText(record, f.note, r.note);
  t.SetText(record, f.override, r.override);
}

std::vector<GradeRow> GradeRegister::Rows() {
  std::vector<GradeRow> rows;
  rows.reserve(static_cast<size_t>(std::max(0, table_->Count())));
  table_->ForEach([&](int32_t recNo, const uint8_t* record) { rows.push_back(Decode(recNo, record)); });
  return rows;
}

void GradeRegister::Append(GradeRow& row) {
  std::vector<uint8_t> record = table_->NewRecord();
  Encode(row, record.data());
  row.row = table_->Append(record);
}

std::vector<std::string> CheckGradeRows(const std::vector<GradeRow>& rows, const std::vector<MemberFacts>& members,
                                        int codePage) {
  std::vector<std::string> problems;
  for (const GradeRow& row : rows) {
    const std::string head = std::string(kGradeTableFile) + ": row " + std::to_string(row.row);
    if (row.grade < 0) {
      problems.push_back(head + " holds no grade the program knows; correct GRADE or delete the row");
      continue;
    }
    if (row.obtained.size() != 8) problems.push_back(head + " (" + GradeName(row.grade) + ") has no date obtained");
    if (LinkHolds(row, members)) continue;
    std::string text = head + " (" + GradeName(row.grade) + ") is " + row.fingerprint.Describe(codePage) +
                       " but member record " + std::to_string(row.member);
    const bool inTable = row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
                         members[row.member].recNo == row.member;
    problems.push_back(inTable ? text + " is " + members[row.member].fingerprint.Describe(codePage) : text + " is gone");
  }
  return problems;
}

std::vector<GradeRow> GradesOf(const std::vector<GradeRow>& rows, const MemberFacts& member) {
  std::vector<GradeRow> mine;
  for (const GradeRow& row : rows)
    if (row.member == member.recNo && row.grade >= 0 && row.fingerprint == member.fingerprint) mine.push_back(row);
  std::stable_sort(mine.begin(), mine.end(), Older);
  return mine;
}

GradeRow RecordGrade(const fs::path& folder, GradeRow row) {
  if (row.grade < 0 || row.grade >= kGradeCount) throw ClubError("no such grade");
  if (row.obtained.size() != 8) throw ClubError("a grade needs the date it was obtained");
  MemberTable members(folder, true);
  const int cp = members.CodePage();
  if (row.member < 1 || row.member > members.File().RecordCount())
    throw ClubError("no member record " + std::to_string(row.member) + " in " + members.File().FileName().string());
  const std::string again = "record the grade again: it completes what was written";
  // The member's record lock covers the duplicate check, the append and the belt, so two
  // workstations recording for one member cannot both add the same grade.
  members.Update(
      row.member,
      [&](uint8_t* record) {
        const MemberFacts facts = members.Facts(row.member, record);
        if (!facts.live)
          throw ClubError("member record " + std::to_string(row.member) + " is deleted; restore it first");
        row.fingerprint = facts.fingerprint;
        GradeRegister reg(folder, true, true);
        const std::vector<GradeRow> mine = GradesOf(reg.Rows(), facts);
        int highest = -1;
        for (const GradeRow& other : mine) highest = std::max(highest, other.grade);
        const bool beltBehind = highest >= 0 && Trimmed(facts.belt) != BeltForGrade(highest);
        bool done = false;
        for (const GradeRow& other : mine) {
          if (other.grade != row.grade) continue;
          // The same grade on the same date with the belt not yet following: a recording
          // stopped between the row and the member record (a full disk, a crash). It is
          // completed rather than refused.
          if (beltBehind && other.grade == highest && other.obtained == row.obtained) {
            row = other;
            done = true;
            break;
          }
          throw ClubError(facts.fingerprint.Describe(cp) + " already has " + GradeName(row.grade) + " (obtained " +
                          DisplayDate(other.obtained) + ", row " + std::to_string(other.row) + " of " +
                          kGradeTableFile + "); nothing recorded");
        }
        if (!done) reg.Append(row);
        const std::string belt = BeltForGrade(std::max(highest, row.grade));
        if (Trimmed(facts.belt) == belt) return false;
        members.SetText(record, "CEINTURES", belt);
        return true;
      },
      20000, again);
  return row;
}

}  // namespace club
