// Rows of the grade register to and from their record images, their link check, and the
// recording of a grade with the member record's belt following it.
#include "club/grade_register.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "platform/codepage.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// The constructor looks the columns up by these names, so a renamed field must be changed in both
// places. EXAMINATEU stops at ten letters, the limit of a dBASE field name. The MEMBRE tag sorts a
// member's rows by date, the OBTENU tag sorts the whole table by date.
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

// A grade is its position in this list: 0 is Blanches, 10 Noires, 11 1er dan, 20 10e dan. The
// names are also what the table stores, so changing one here makes GradeOf fail on rows already
// written with it, and moving one changes which grade counts as higher.
constexpr const char* kGradeNames[kGradeCount] = {
    "Blanches", "Blanches jaunes", "Jaunes",  "Jaunes oranges", "Oranges", "Oranges vertes", "Vertes",
    "Vertes bleues", "Bleues", "Marrons", "Noires", "1er dan", "2e dan", "3e dan", "4e dan", "5e dan",
    "6e dan", "7e dan", "8e dan", "9e dan", "10e dan"};

// Removes spaces at both ends; text that is blank throughout gives an empty string.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// "20240315" gives "15/03/2024". Text of any length other than 8 gives "?".
std::string DisplayDate(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return "?";
  return yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4);
}

// The row's number must lead to a filled slot that still carries the same fingerprint. The range
// tests come first because the later ones index the vector with that number.
bool LinkHolds(const GradeRow& row, const std::vector<MemberFacts>& members) {
  return row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
         members[row.member].recNo == row.member && members[row.member].fingerprint == row.fingerprint;
}

// Dates are YYYYMMDD text, so text order is time order; on equal dates the lower grade comes
// first.
bool Older(const GradeRow& a, const GradeRow& b) {
  return a.obtained != b.obtained ? a.obtained < b.obtained : a.grade < b.grade;
}

}  // namespace

const CompanionSchema& GradeSchema() { return kGradeSchema; }

const char* GradeName(int grade) { return grade >= 0 && grade < kGradeCount ? kGradeNames[grade] : ""; }

// Apart from spaces at the ends, the name must match exactly, capitals included. Anything else
// gives no grade.
std::optional<int> GradeOf(std::string_view name) {
  const std::string trimmed = Trimmed(name);
  for (int i = 0; i < kGradeCount; ++i)
    if (trimmed == kGradeNames[i]) return i;
  return std::nullopt;
}

// Dans have no belt name of their own here: each gives the last of the belts, while a lower grade
// gives its own name.
std::string BeltForGrade(int grade) { return IsDan(grade) ? kGradeNames[kBeltCount - 1] : GradeName(grade); }

// Column positions, found once by name when the register is opened, so that Decode and Encode need
// not search for them at each record.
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

// A grade name the list does not have becomes -1. The row is still returned, so CheckGradeRows can
// report it while GradesOf passes over it.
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
  r.units = t.Whole(record, f.units);
  r.note = t.Text(record, f.note);
  r.override = t.Text(record, f.override);
  return r;
}

// Writes the name and RANG together from the one grade, which brings a RANG left out of step back
// in line: grade 0 is stored as Blanches with RANG 1. The grade must be a known one, as callers
// ensure through CheckRow or by skipping negative grades.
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
  // A negative count would turn into a huge size once cast, hence the floor at 0.
  rows.reserve(static_cast<size_t>(std::max(0, table_->Count())));
  table_->ForEach([&](int32_t recNo, const uint8_t* record) { rows.push_back(Decode(recNo, record)); });
  return rows;
}

void GradeRegister::Delete(int32_t recNo) {
  dbf::DbfFile& file = table_->File();
  // As the member table's deletion: the flag under the record's lock, the keys told, one post.
  table_->Update(recNo, [&](uint8_t* record) {
    // A row already marked is left alone, so its keys are not reported as deleted twice.
    if (dbf::DbfFile::IsDeleted(record)) return;
    // In a dBASE record the first byte is the deletion flag, and '*' means deleted.
    record[0] = '*';
    file.NotifyRecordDeleted(recNo, record);
  });
}

// Fills in row.row with the number the table gave, which callers need to name the row later.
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
    // Without a known grade the later messages would have no name to show, so such a row gets this
    // one problem only. Other rows can get two: a missing date and a broken link.
    if (row.grade < 0) {
      problems.push_back(head + " holds no grade the program knows; correct GRADE or delete the row");
      continue;
    }
    if (row.obtained.size() != 8) problems.push_back(head + " (" + GradeName(row.grade) + ") has no date obtained");
    if (LinkHolds(row, members)) continue;
    std::string text = head + " (" + GradeName(row.grade) + ") is " + row.fingerprint.Describe(codePage) +
                       " but member record " + std::to_string(row.member);
    // Tells a record that now belongs to someone else from one that is not there. The test also
    // guards the members[row.member] lookup in the next statement.
    const bool inTable = row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
                         members[row.member].recNo == row.member;
    problems.push_back(inTable ? text + " is " + members[row.member].fingerprint.Describe(codePage) : text + " is gone");
  }
  return problems;
}

// Comparing the fingerprint as well as the number keeps out rows left by another person who once
// had this record number. Rows with an unknown grade are dropped, so callers can take the highest
// grade without checking for -1.
std::vector<GradeRow> GradesOf(const std::vector<GradeRow>& rows, const MemberFacts& member) {
  std::vector<GradeRow> mine;
  for (const GradeRow& row : rows)
    if (row.member == member.recNo && row.grade >= 0 && row.fingerprint == member.fingerprint) mine.push_back(row);
  std::stable_sort(mine.begin(), mine.end(), Older);
  return mine;
}

namespace {

// The belt the record shows once `mine` are the member's rows: the highest grade's, or the
// belt as it is when no row is left (a belt typed without a grade row is the club's).
bool FollowBelt(MemberTable& members, uint8_t* record, const MemberFacts& facts, const std::vector<GradeRow>& mine) {
  // Starts below every real grade, so -1 after the loop means the member has no rows and the belt
  // stays as typed.
  int highest = -1;
  for (const GradeRow& other : mine) highest = std::max(highest, other.grade);
  if (highest < 0) return false;
  const std::string belt = BeltForGrade(highest);
  // The stored belt may be padded with spaces, so it is trimmed before comparing. The result is
  // true only when the record was really altered.
  if (Trimmed(facts.belt) == belt) return false;
  members.SetText(record, "CEINTURES", belt);
  return true;
}

// Runs before any lock is taken, so a bad row is refused with nothing touched. The limit of 99 is
// what the two digits of UNITES can hold. Only the length of the date is tested.
void CheckRow(const GradeRow& row) {
  if (row.grade < 0 || row.grade >= kGradeCount) throw ClubError("no such grade");
  if (row.obtained.size() != 8) throw ClubError("a grade needs the date it was obtained");
  if (row.units < 0 || row.units > 99) throw ClubError("dan units go from 0 to 99");
}

// Runs `change` under member `recNo`'s record lock with the member's facts and an open
// register; `change` returns the member's rows once it is done, the belt then follows them.
void UnderMemberLock(const fs::path& folder, int32_t recNo,
                     const std::function<std::vector<GradeRow>(const MemberFacts&, GradeRegister&)>& change) {
  MemberTable members(folder, true);
  // Checked before asking for the lock, so a number outside the table gets a clear message.
  if (recNo < 1 || recNo > members.File().RecordCount())
    throw ClubError("no member record " + std::to_string(recNo) + " in " + members.File().FileName().string());
  members.Update(
      recNo,
      [&](uint8_t* record) {
        // The facts are read from the record image obtained under the lock, not from an earlier
        // reading, so the fingerprint and belt used below are current.
        const MemberFacts facts = members.Facts(recNo, record);
        if (!facts.live) throw ClubError("member record " + std::to_string(recNo) + " is deleted; restore it first");
        // Opened with create set, so the first grade recorded in a club also makes the register.
        GradeRegister reg(folder, true, true);
        // The change is an argument, so it finishes before FollowBelt starts: the grade row is
        // written first and the belt after. When the change throws, the belt is not touched. A
        // stop between the two leaves a row with the belt behind, which Record knows how to
        // complete.
        return FollowBelt(members, record, facts, change(facts, reg));
      },
      20000, "do it again: it completes what was written");
}

std::string Refusal(const MemberFacts& facts, int cp, const GradeRow& other) {
  return facts.fingerprint.Describe(cp) + " already has " + GradeName(other.grade) + " (obtained " +
         DisplayDate(other.obtained) + ", row " + std::to_string(other.row) + " of " + kGradeTableFile +
         "); nothing recorded";
}

// Records `row`; with `again`, the same grade on the same date already there counts as
// recorded (a batch run again after a crash), and `*already` says so.
GradeRow Record(const fs::path& folder, GradeRow row, bool again, bool* already) {
  CheckRow(row);
  const int cp = MemberTable(folder, false).CodePage();
  if (already) *already = false;
  // The member's record lock covers the duplicate check, the append and the belt, so two
  // workstations recording for one member cannot both add the same grade.
  UnderMemberLock(folder, row.member, [&](const MemberFacts& facts, GradeRegister& reg) {
    // The fingerprint comes from the member record, whatever the caller put in the row.
    row.fingerprint = facts.fingerprint;
    std::vector<GradeRow> mine = GradesOf(reg.Rows(), facts);
    int highest = -1;
    for (const GradeRow& other : mine) highest = std::max(highest, other.grade);
    // True when the belt on the record is not the one the highest grade calls for. Take a member
    // with a Vertes row whose record still shows Oranges: recording Vertes again with the same
    // date completes the belt, while another date is refused.
    const bool beltBehind = highest >= 0 && Trimmed(facts.belt) != BeltForGrade(highest);
    for (const GradeRow& other : mine) {
      if (other.grade != row.grade) continue;
      // The same grade on the same date with the belt not yet following: a recording
      // stopped between the row and the member record (a full disk, a crash). It is
      // completed rather than refused.
      const bool completes = other.obtained == row.obtained && (again || (beltBehind && other.grade == highest));
      if (!completes) throw ClubError(Refusal(facts, cp, other));
      // The caller gets the row already on disk, with its number; its other details win over those
      // passed in. Returning the unchanged rows still lets the belt catch up.
      row = other;
      if (already) *already = true;
      return mine;
    }
    reg.Append(row);
    // The new row must be in the list returned, or the belt would be worked out without the grade
    // just added.
    mine.push_back(row);
    return mine;
  });
  return row;
}

}  // namespace

GradeRow RecordGrade(const fs::path& folder, GradeRow row) { return Record(folder, std::move(row), false, nullptr); }

GradeRow UpdateGrade(const fs::path& folder, GradeRow row) {
  CheckRow(row);
  const int cp = MemberTable(folder, false).CodePage();
  UnderMemberLock(folder, row.member, [&](const MemberFacts& facts, GradeRegister& reg) {
    std::vector<GradeRow> mine = GradesOf(reg.Rows(), facts);
    // The row is looked for among this member's own grades, so a row number belonging to someone
    // else cannot be edited through this member.
    auto it = std::find_if(mine.begin(), mine.end(), [&](const GradeRow& r) { return r.row == row.row; });
    if (it == mine.end())
      throw ClubError("row " + std::to_string(row.row) + " of " + kGradeTableFile + " is not a grade of " +
                      facts.fingerprint.Describe(cp) + " (deleted meanwhile?); nothing changed");
    // The edit may not give the member the same grade twice. The row itself is left out of the
    // comparison, so changing only its date or note passes.
    for (const GradeRow& other : mine)
      if (other.row != row.row && other.grade == row.grade) throw ClubError(Refusal(facts, cp, other));
    row.fingerprint = facts.fingerprint;
    // The row's lock is taken inside the member's record lock. Code that needs both should keep
    // this order, since two workstations taking them in opposite orders could block each other.
    reg.Table().Update(row.row, [&](uint8_t* record) {
      // Another workstation may have deleted it between the read and the lock.
      if (dbf::DbfFile::IsDeleted(record)) throw ClubError("the grade row was deleted meanwhile; nothing changed");
      reg.Encode(row, record);
    });
    *it = row;
    // The list now holds the edited row, so the belt can go down as well as up: correcting a
    // highest grade from Vertes to Oranges brings the belt back to Oranges.
    return mine;
  });
  return row;
}

// The belt falls back to the highest grade left. When the last row goes, FollowBelt has nothing to
// go by and leaves the belt as it is.
void DeleteGrade(const fs::path& folder, int32_t member, int32_t rowNo) {
  UnderMemberLock(folder, member, [&](const MemberFacts& facts, GradeRegister& reg) {
    std::vector<GradeRow> mine = GradesOf(reg.Rows(), facts);
    auto it = std::find_if(mine.begin(), mine.end(), [&](const GradeRow& r) { return r.row == rowNo; });
    if (it == mine.end()) return mine;  // already deleted: done
    reg.Delete(rowNo);
    mine.erase(it);
    return mine;
  });
}

// Repairs rows whose member link no longer holds, in one of two ways: the row is pointed at the
// member who has its fingerprint, or it takes the new fingerprint of the record it already points
// to. Whatever fits neither is reported and left unchanged. Belts are not touched here.
GradeRelinkResult RelinkGrades(const fs::path& folder) {
  GradeRelinkResult result;
  if (!GradeRegister::Exists(folder)) return result;
  MemberTable members(folder, false);
  const int cp = members.CodePage();
  const std::vector<MemberFacts> facts = members.ReadAll();
  GradeRegister reg(folder, false, true);
  // Live members grouped by surname, first name and birth date. The value is a list because two
  // records can share all three, and such a match is too uncertain to relink.
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<int32_t>> byPrint;
  for (const MemberFacts& m : facts)
    if (m.live) byPrint[{m.fingerprint.surname, m.fingerprint.firstName, m.fingerprint.birth}].push_back(m.recNo);
  // Gives nullptr when no live member has the fingerprint, so a list returned holds at least one
  // number.
  auto owners = [&](const Fingerprint& f) -> const std::vector<int32_t>* {
    auto found = byPrint.find({f.surname, f.firstName, f.birth});
    return found == byPrint.end() ? nullptr : &found->second;
  };
  for (GradeRow row : reg.Rows()) {
    if (row.grade < 0 || LinkHolds(row, facts)) continue;
    const std::vector<int32_t>* same = owners(row.fingerprint);
    const bool inTable = row.member >= 1 && static_cast<size_t>(row.member) < facts.size() &&
                         facts[row.member].recNo == row.member && facts[row.member].live;
    if (same && same->size() == 1) {
      // Exactly one live member has this fingerprint, so the row follows that person to the
      // present record number, as when records have been renumbered.
      row.member = same->front();
      ++result.relinked;
    } else if (!same && inTable && facts[row.member].fingerprint.Agreement(row.fingerprint) == 2 &&
               owners(facts[row.member].fingerprint)->size() == 1) {
      // Nobody has the old fingerprint any more, the record pointed to is live, its agreement with
      // the row is 2, and no other live member shares its fingerprint. It is taken as the same
      // person with one detail corrected, so the number stays and the fingerprint is renewed.
      row.fingerprint = facts[row.member].fingerprint;
      ++result.renamed;
    } else {
      const std::vector<std::string> problem = CheckGradeRows({row}, facts, cp);
      result.problems.push_back(problem.empty() ? std::string() : problem.front());
      // The row is moved away here, so it must not be used after this point; the continue also
      // skips the write below.
      result.unmatched.push_back(std::move(row));
      continue;
    }
    // Reached only by rows relinked or renamed above.
    reg.Table().Update(row.row, [&](uint8_t* record) { reg.Encode(row, record); });
  }
  return result;
}

// Each row is recorded under its own lock and stands by itself: a ClubError is noted against the
// member and the next row goes on. Rows written before an interruption stay, and a second run
// counts them as already there instead of failing.
ExamResults RecordExamResults(const fs::path& folder, const std::vector<GradeRow>& rows,
                              const std::function<void(int done, int total)>& progress) {
  ExamResults out;
  int done = 0;
  for (const GradeRow& row : rows) {
    try {
      bool already = false;
      Record(folder, row, true, &already);
      ++(already ? out.already : out.recorded);
    } catch (const ClubError& e) {
      out.failures.push_back({row.member, e.what()});
    }
    // Called after failed rows too, so the count reaches the total at the end.
    if (progress) progress(++done, static_cast<int>(rows.size()));
  }
  return out;
}

}  // namespace club
