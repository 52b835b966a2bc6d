// The grade register Grades.dbf (+ Grades.mdx): one row per grade a member obtained, belts
// then dans. Fields (docs/CLUB_REGISTER.md):
//   MEMBRE N(10) NOM C(100) PRENOM C(100) NAISSANCE D   the member link
//   GRADE C(20) as the belt list writes it, or "1er dan"…"10e dan"   RANG N(2) its order (1…21)
//   OBTENU D date obtained       EXAMEN C(100) where and how       EXAMINATEU C(100) examiners
//   UNITES N(2) dan units passed toward the next dan   NOTE C(254)   DEROGATION C(254) the
//   rules that were unmet when it was recorded (the teacher's decision)
// Tags: MEMBRE (STR(MEMBRE,10)+DTOS(OBTENU)) and OBTENU (DTOS(OBTENU)+STR(MEMBRE,10)).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "club/companion_table.h"
#include "club/member_link.h"

namespace club {

inline constexpr const char* kGradeTableFile = "Grades.dbf";
const CompanionSchema& GradeSchema();

// The grades in order: the eleven belts (0 "Blanches" … 10 "Noires"), then 11 "1er dan" …
// 20 "10e dan". Names are ASCII, so the same bytes in every code page.
inline constexpr int kBeltCount = 11;
inline constexpr int kGradeCount = 21;
const char* GradeName(int grade);
// The grade of `name` (blanks around it ignored, case as written), or nullopt.
std::optional<int> GradeOf(std::string_view name);
inline bool IsDan(int grade) { return grade >= kBeltCount; }

struct GradeRow {
  int32_t row = 0;     // record number in Grades.dbf (0 before it is appended)
  int32_t member = 0;  // record number in Tatamix.dbf
  Fingerprint fingerprint;
  int grade = 0;
  std::string obtained;  // "yyyymmdd"
  std::string exam, examiners, note, override;  // table bytes
  int units = 0;
};

class GradeRegister {
 public:
  // Opens the register of `folder`; `create` makes it when missing. Throws ClubError.
  GradeRegister(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);

  CompanionTable& Table() { return *table_; }
  // Every row; a row whose GRADE is not a grade gets -1 (the check lists it).
  std::vector<GradeRow> Rows();
  GradeRow Decode(int32_t recNo, const uint8_t* record) const;
  void Encode(const GradeRow& row, uint8_t* record) const;
  void Append(GradeRow& row);
  // Marks record `recNo` deleted under its lock (its keys told); a deleted one is left.
  void Delete(int32_t recNo);

 private:
  std::unique_ptr<CompanionTable> table_;
  struct Fields;
  std::shared_ptr<const Fields> fields_;
};

// The rows that do not name a live member's record with its fingerprint, or hold no grade:
// "Grades.dbf: row 3 (Jaunes) is DUPONT Jean (12/03/1990) but member record 7 is …".
std::vector<std::string> CheckGradeRows(const std::vector<GradeRow>& rows, const std::vector<MemberFacts>& members,
                                        int codePage);

// The rows of member `recNo` whose link holds, oldest first (equal dates by grade).
std::vector<GradeRow> GradesOf(const std::vector<GradeRow>& rows, const MemberFacts& member);

// The belt the member record shows for `grade`: the belt itself, "Noires" for a dan.
std::string BeltForGrade(int grade);

// Records `row` for its member (row.member; the fingerprint is taken from the record) in
// `folder`, the register made when missing. Under the member record's lock, so two
// workstations recording for one member take turns: a grade the member already has is
// refused (ClubError naming the member, the grade and its date), the row is appended, and
// CEINTURES follows the member's latest grade (the highest held: a
// grade recorded late for an earlier date does not lower it). Recording again a grade that
// was stopped between its row and the member record completes it. Returns the row as written.
GradeRow RecordGrade(const std::filesystem::path& folder, GradeRow row);

// Writes `row` over its record (row.row, a row of member row.member), under the member
// record's lock then the row's: a grade the member has in another row is refused, and
// CEINTURES follows the member's highest grade. Throws ClubError. Returns the row written.
GradeRow UpdateGrade(const std::filesystem::path& folder, GradeRow row);
// Deletes row `rowNo` of member `member` (marked deleted, its keys told), under the member
// record's lock; CEINTURES follows the highest grade left, and stays as it is when none is
// left. A row already deleted is done. Throws ClubError.
void DeleteGrade(const std::filesystem::path& folder, int32_t member, int32_t rowNo);

// Re-links the grade rows whose link does not hold, as the season register's Relink does:
// to the one live member with the row's fingerprint, or, when nobody has it, to the member
// the row names if two of the three parts agree (the row takes the new fingerprint). Each
// row is rewritten under its record's lock; the belts are not touched (they moved with their
// records). Rows matching nobody or several members are left and described.
struct GradeRelinkResult {
  int relinked = 0;
  int renamed = 0;
  std::vector<GradeRow> unmatched;
  std::vector<std::string> problems;  // one per unmatched row, as CheckGradeRows says it
};
GradeRelinkResult RelinkGrades(const std::filesystem::path& folder);

// The results of an exam recorded for many members, one RecordGrade each: a row whose member
// already has the same grade on the same date counts as recorded, so a run stopped midway (a
// crash, a full disk) is completed by running it again with the same rows. A member whose
// recording is refused (the grade held on another date, the record deleted) is listed and
// the others are recorded.
struct ExamFailure {
  int32_t member = 0;
  std::string reason;  // English, as ClubError says it
};
struct ExamResults {
  int recorded = 0;
  int already = 0;
  std::vector<ExamFailure> failures;
};
ExamResults RecordExamResults(const std::filesystem::path& folder, const std::vector<GradeRow>& rows,
                              const std::function<void(int done, int total)>& progress = {});

}  // namespace club
