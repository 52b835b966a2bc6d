// Who may sit the next grade: the rules per grade (minimum age on the exam date, minimum time
// since the previous grade, minimum seasons licensed, papers needed, units of a dan exam),
// read from a text file the club may change, and their evaluation for one member, a pure
// function of the member's facts and the exam date.
//
// The rules file: '#' starts a comment; one line per grade,
//   GRADE; MIN AGE (years); MONTHS SINCE PREVIOUS GRADE; SEASONS LICENSED; PAPERS; DAN UNITS[; CLASSES]
// CLASSES, which may be left out, is the classes attended since the previous grade.
// PAPERS is a list of licence, certificat, photos, autorisation, competition, mutuelle
// separated by commas (or empty). A grade without a line has no conditions.
#pragma once

#include <array>
#include <initializer_list>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "club/grade_register.h"

namespace club {

inline constexpr const char* kGradeRulesFile = "Grades.regles";  // in the data folder

// The papers a rule may ask for: a licence of the exam's season, and the member record's
// papers of the exam's season.
enum class Paper { kLicence, kCertificate, kPhotos, kParental, kCompetition, kInsurance };

struct GradeRule {
  int minAge = 0;      // years on the exam date
  int minMonths = 0;   // since the previous grade was obtained
  int minSeasons = 0;  // seasons licensed, the exam's included
  std::vector<Paper> papers;
  int units = 0;  // units of this dan's exam (0 for a belt)
  int minClasses = 0;  // classes attended since the previous grade
  friend bool operator==(const GradeRule&, const GradeRule&) = default;
};

struct GradeRules {
  std::array<GradeRule, kGradeCount> rules{};
  std::string written;  // the date the file says it was written ("" when it says none)
  friend bool operator==(const GradeRules&, const GradeRules&) = default;
};

class RulesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rules shipped with the program: a club's usual practice, not the federation's text.
const GradeRules& DefaultRules();
// The shipped rules file's text (installed as an example to copy into the data folder).
std::string_view DefaultRulesText();
// Throws RulesError "line N: …" for an unknown grade, a negative or non-numeric duration or
// count, an unknown paper.
GradeRules ParseRules(std::string_view text);

// The rules as a rules file, "# written `writtenIso`" (YYYY-MM-DD) in its heading; ParseRules
// reads it back equal.
std::string RulesText(const GradeRules& rules, std::string_view writtenIso);
// Writes `rules` as `folder`'s Grades.regles: the whole file written aside, then put in place,
// so a crash or a full disk leaves the old file. Throws RulesError saying what failed.
void SaveRules(const std::filesystem::path& folder, const GradeRules& rules, std::string_view writtenIso);

// The rule of `grade` from the texts of the rules window's cells (blank counts are 0; papers
// by their names, comma separated). Throws RulesError in French naming the grade and the cell.
GradeRule RuleFromCells(int grade, std::string_view age, std::string_view months, std::string_view seasons,
                        std::string_view papers, std::string_view units);
// The names of a rule's papers as the rules file writes them: "licence,certificat".
std::string PaperNames(const std::vector<Paper>& papers);
// The French name of a paper, as the windows and papers show it: "certificat médical".
const char* PaperCaption(Paper paper);

// `pattern` with %1, %2… replaced by `values` (UTF-8).
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

// The rules of `folder` (its Grades.regles, else the defaults). A file that does not parse
// gives the defaults and `error` says why ("Grades.regles line 4: …; the usual rules are used").
GradeRules LoadRules(const std::filesystem::path& folder, std::string* error);

// What the evaluation needs of one member.
struct Candidate {
  std::string birth;            // "yyyymmdd" or ""
  std::string belt;             // CEINTURES as stored (used when there is no grade row)
  std::vector<GradeRow> grades; // the member's rows, oldest first (GradesOf)
  std::vector<int> seasons;     // seasons licensed (first years), any order, repeats allowed
  bool licensed = false;        // a licence number on the record
  int recordSeason = 0;         // SAISON of the record
  std::array<bool, kDocumentCount> documents{};  // PHOTOS … MUTUELLE of the record
  std::vector<std::string> attended;  // "yyyymmdd" of each class attended (Presences.dbf)
};

struct UnmetRule {
  std::string rule;  // "age", "time", "seasons", "paper", "classes"
  std::string text;  // in English, for the command line
  std::string shown;  // in French (UTF-8), for the windows and the papers
  friend bool operator==(const UnmetRule&, const UnmetRule&) = default;
};

struct Eligibility {
  int current = -1;  // -1: no grade known
  int next = -1;     // -1: the last grade is held
  bool eligible = false;
  std::vector<UnmetRule> unmet;
  int unitsPassed = 0;  // toward `next`, when it is a dan
  int unitsNeeded = 0;
};

// The season (first year) an exam on `yyyymmdd` falls in: 1 September to 31 August.
int SeasonOfDate(std::string_view yyyymmdd);
// `yyyymmdd` plus `months` months, the day kept or the month's last when it has none
// (29 February plus 12 months is 28 February).
std::string AddMonths(std::string_view yyyymmdd, int months);
// Whether `text` is a real date "yyyymmdd".
bool IsDate(std::string_view text);

// The member's current grade (the highest row; without rows, the belt on the record) and
// the next one, and the rules of `target` (default: the next grade) unmet on `examDate`.
Eligibility Evaluate(const Candidate& who, const GradeRules& rules, std::string_view examDate,
                     std::optional<int> target = std::nullopt);

}  // namespace club
