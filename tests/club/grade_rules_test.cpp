// The eligibility rules: the shipped file, files a club gets wrong, and the evaluation of one
// member on an exam date as a table of cases at the limits.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "club/document_rules.h"
#include "club/grade_rules.h"
#include "platform/file_faults.h"
#include "support/temp_dir.h"

namespace {

using club::Candidate;
using club::GradeOf;
using club::GradeRow;

// The grade name must be one GradeOf knows, because its result is dereferenced without a check.
// Units default to 0, which suits the belts, since units are noted toward dan exams.
GradeRow Row(const char* grade, const char* obtained, int units = 0) {
  GradeRow r;
  r.grade = *GradeOf(grade);
  r.obtained = obtained;
  r.units = units;
  return r;
}

TEST(GradeRules, ShippedFileCoversEveryGradeAndSaysWhenItWasWritten) {
  const club::GradeRules& rules = club::DefaultRules();
  EXPECT_EQ(rules.written, "2027-01-02");
  EXPECT_EQ(rules.rules[*GradeOf("1er dan")].minAge, 15);
  EXPECT_EQ(rules.rules[*GradeOf("1er dan")].units, 4);
  // Each rule adds 1 when it asks a minimum age or some months and 0 otherwise, so equality with
  // kGradeCount fails as soon as one grade has neither.
  int withConditions = 0;
  for (const club::GradeRule& rule : rules.rules) withConditions += rule.minAge > 0 || rule.minMonths > 0;
  EXPECT_EQ(withConditions, club::kGradeCount);
}

TEST(GradeRules, ABadFileIsAClearErrorAndTheDefaultsAreKept) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"Jaunes; 5; 4; 1; licence; 0\nRouges; 5; 4; 1; ; 0\n", "line 2: \"Rouges\" is not a grade"},
      {"Jaunes; 5; -3; 1; licence; 0\n", "line 1: the months since the previous grade -3 is negative"},
      {"Jaunes; -1; 3; 1; licence; 0\n", "line 1: the minimum age -1 is negative"},
      {"Jaunes; 5; 4,5; 1; licence; 0\n", "line 1: the months since the previous grade \"4,5\" is not a whole number"},
      {"Jaunes; 5; 4; 1; passeport; 0\n", "line 1: \"passeport\" is not a paper"},
      {"Jaunes; 5; 4; 1\n", "line 1: 4 parts where a rule has 6"},
      {"Jaunes; 5; 4; 1; ; 0\nJaunes; 6; 4; 1; ; 0\n", "line 2: Jaunes has a rule already"},
      {"Jaunes; 5; 4; 1; ; 2\n", "line 1: units are for dan exams, not Jaunes"},
  };
  testing_support::TempDir dir;
  // Every text goes through both ways in: ParseRules throws a RulesError, while LoadRules returns
  // the default rules and puts the reason in the string it is given.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      club::ParseRules(c.text);
      // Reached when ParseRules accepts the text. The failure is recorded without leaving the
      // loop, so the loading half of the case still runs.
      ADD_FAILURE() << "accepted";
    } catch (const club::RulesError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // LoadRules opens the file. Truncating lets one folder serve all the cases.
    std::ofstream(dir / club::kGradeRulesFile, std::ios::binary | std::ios::trunc) << c.text;
    std::string error;
    EXPECT_EQ(club::LoadRules(dir.path(), &error), club::DefaultRules());
    EXPECT_NE(error.find("Grades.regles line"), std::string::npos) << error;
    EXPECT_NE(error.find("the usual rules are used"), std::string::npos) << error;
  }
  // A sound file of the club's replaces the defaults, grades it leaves out have no conditions.
  std::ofstream(dir / club::kGradeRulesFile, std::ios::binary | std::ios::trunc)
      << "# written 2027-03-01\n 1er dan ; 16 ; 18 ; 2 ; licence,certificat ; 3 \r\n";
  std::string error;
  // The rule just written has blanks around its parts and a carriage return at its end. Neither
  // may reach the values: the parts must read as 16 years, 18 months, 2 seasons, two papers and 3
  // units.
  const club::GradeRules rules = club::LoadRules(dir.path(), &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(rules.written, "2027-03-01");
  EXPECT_EQ(rules.rules[*GradeOf("1er dan")],
            (club::GradeRule{16, 18, 2, {club::Paper::kLicence, club::Paper::kCertificate}, 3}));
  // Equality with an empty GradeRule shows that the file is not merged over the defaults, where
  // every grade has an age or a number of months.
  EXPECT_EQ(rules.rules[*GradeOf("Jaunes")], club::GradeRule{});
}

TEST(GradeRules, DatesAtTheEdges) {
  // The day is kept when the target month has it and otherwise drops to the last day of that
  // month: 29 February 2024 plus 12 months gives 28 February 2025, but plus 48 months lands in a
  // leap year and stays on the 29th.
  EXPECT_EQ(club::AddMonths("20240229", 12), "20250228");
  EXPECT_EQ(club::AddMonths("20240229", 48), "20280229");
  EXPECT_EQ(club::AddMonths("20261130", 3), "20270228");
  EXPECT_EQ(club::AddMonths("20261231", 1), "20270131");
  // A season is named by the year it starts in and changes on 1 September, so 31 August 2027 still
  // belongs to 2026.
  EXPECT_EQ(club::SeasonOfDate("20270831"), 2026);
  EXPECT_EQ(club::SeasonOfDate("20270901"), 2027);
  EXPECT_FALSE(club::IsDate("20250229"));
  EXPECT_TRUE(club::IsDate("20240229"));
}

TEST(GradeRules, EvaluationAtTheLimits) {
  // One rule per grade used, so each case shows one condition.
  const club::GradeRules rules = club::ParseRules(
      "Jaunes oranges; 6; 0; 0; ; 0\n"
      "Oranges; 0; 12; 0; ; 0\n"
      "Vertes; 0; 0; 3; ; 0\n"
      "Bleues; 0; 0; 0; licence,certificat; 0\n"
      "2e dan; 0; 0; 0; ; 4\n");
  // The common starting member has no grade and no registered season. A case sets what it needs on
  // a copy, so a result can be traced to the few fields that case changes.
  Candidate base;
  // Six years from this date end on 15 March 2026, the limit the age cases step across one day at
  // a time.
  base.birth = "20200315";
  base.licensed = true;
  // Most exams below are on 1 January 2027, which falls in season 2026. The record is therefore of
  // the exam's own season unless a case changes it.
  base.recordSeason = 2026;
  base.documents[1] = true;  // CERTIFICAT

  // The change is applied to a copy while the table is being built, so base stays as it was for
  // the cases that follow.
  auto with = [&](auto change) {
    Candidate c = base;
    change(c);
    return c;
  };
  // Holding Jaunes makes Jaunes oranges the next grade, the one whose rule asks an age of 6 and
  // nothing else.
  auto jaunes = [](Candidate& c) { c.grades = {Row("Jaunes", "20250601")}; };
  // Held since 29 February 2024, this grade leads to Oranges and its 12 months, which end on 28
  // February 2025.
  auto oranges = [](Candidate& c) { c.grades = {Row("Jaunes oranges", "20240229")}; };
  struct Case {
    const char* what;
    Candidate who;
    const char* exam;
    // Null when no grade follows the one held; Evaluate must then give -1.
    const char* next;
    std::vector<std::string> unmet;  // the rules, in order
  } cases[] = {
      {"age: the day before the sixth birthday", with(jaunes), "20260314", "Jaunes oranges", {"age"}},
      {"age: on the birthday", with(jaunes), "20260315", "Jaunes oranges", {}},
      {"age: the day after", with(jaunes), "20260316", "Jaunes oranges", {}},
      {"age: born 29 February, birthday taken on 28 February",
       with([&](Candidate& c) { jaunes(c), c.birth = "20200229"; }), "20260228", "Jaunes oranges", {}},
      {"age: no birth date", with([&](Candidate& c) { jaunes(c), c.birth = ""; }), "20270101", "Jaunes oranges",
       {"age"}},
      {"time: 12 months from 29 February, the day before", with(oranges), "20250227", "Oranges", {"time"}},
      {"time: 12 months from 29 February, reached on 28 February", with(oranges), "20250228", "Oranges", {}},
      {"time: from the highest grade held, whatever the order of the dates",
       with([](Candidate& c) { c.grades = {Row("Jaunes oranges", "20240229"), Row("Jaunes", "20250101")}; }),
       "20250301", "Oranges", {}},
      {"a belt on the record without a grade row: the next grade, its time unknown",
       with([](Candidate& c) { c.belt = "Jaunes oranges   "; }), "20270101", "Oranges", {"time"}},
      {"no grade at all: the first belt", base, "20270101", "Blanches", {}},
      {"seasons: two in the register and the record's", with([](Candidate& c) {
         c.grades = {Row("Oranges vertes", "20250101")};
         // The repeated 2025 counts once. With 2024 and the record's own 2026 that makes exactly
         // the 3 seasons Vertes asks for.
         c.seasons = {2024, 2025, 2025};
       }),
       "20270101", "Vertes", {}},
      {"seasons: a season after the exam's does not count", with([](Candidate& c) {
         c.grades = {Row("Oranges vertes", "20250101")};
         // 2027 starts after the exam on 1 January 2027, which is in season 2026. That leaves 2024
         // and the record's 2026, one short of 3.
         c.seasons = {2024, 2027};
       }),
       "20270101", "Vertes", {"seasons"}},
      {"seasons: an unlicensed record's season does not count", with([](Candidate& c) {
         c.grades = {Row("Oranges vertes", "20250101")};
         c.seasons = {2024, 2025};
         // Without a licence the record's 2026 is not added, so 2024 and 2025 stay at 2 of the 3
         // seasons.
         c.licensed = false;
       }),
       "20270101", "Vertes", {"seasons"}},
      {"papers of the exam's season", with([](Candidate& c) { c.grades = {Row("Vertes bleues", "20250101")}; }),
       "20270101", "Bleues", {}},
      {"papers: the record is of last season", with([](Candidate& c) {
         c.grades = {Row("Vertes bleues", "20250101")};
         // The licence and the certificate are still marked on the record, but for season 2025
         // while the exam is in 2026. Both fail, with one entry for each paper.
         c.recordSeason = 2025;
       }),
       "20270101", "Bleues", {"paper", "paper"}},
      {"papers: no certificate", with([](Candidate& c) {
         c.grades = {Row("Vertes bleues", "20250101")};
         // The licence still holds, so a single paper is unmet here, against two when the whole
         // record is out of season.
         c.documents[1] = false;
       }),
       "20270101", "Bleues", {"paper"}},
      {"the last grade held: nothing next", with([](Candidate& c) { c.grades = {Row("10e dan", "20250101")}; }),
       "20270101", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const club::Eligibility e = club::Evaluate(c.who, rules, c.exam);
    EXPECT_EQ(e.next, c.next ? *GradeOf(c.next) : -1);
    std::vector<std::string> unmet;
    for (const club::UnmetRule& u : e.unmet) unmet.push_back(u.rule);
    // Comparing the vectors checks order and repeats too, so a paper reported once instead of
    // twice would fail.
    EXPECT_EQ(unmet, c.unmet);
    // A member with nothing next has no unmet rule either, yet must not be eligible, which is why
    // the expectation also needs a next grade.
    EXPECT_EQ(e.eligible, c.next && c.unmet.empty());
  }
}

TEST(GradeRules, UnitsTowardADanComeFromTheDanBelowIt) {
  const club::GradeRules rules = club::ParseRules("2e dan; 0; 0; 0; ; 4\n");
  Candidate c;
  // The 3 units on the Noires row were noted toward the 1er dan and the 2 on the 1er dan row
  // toward the 2e. An answer of 5 or 3 would mean the wrong rows were counted.
  c.grades = {Row("Noires", "20200101", 3), Row("1er dan", "20240101", 2)};
  club::Eligibility e = club::Evaluate(c, rules, "20270101");
  EXPECT_EQ(e.next, *GradeOf("2e dan"));
  EXPECT_EQ(e.unitsPassed, 2);
  EXPECT_EQ(e.unitsNeeded, 4);
  c.grades.back().units = 9;  // more than the exam has: as many as it has
  EXPECT_EQ(club::Evaluate(c, rules, "20270101").unitsPassed, 4);
  c.grades.pop_back();  // units noted toward 1er dan do not count for the 2e
  // The grade is named in the call because, with the 1er dan row gone, the 2e dan no longer
  // follows the highest grade held.
  e = club::Evaluate(c, rules, "20270101", *GradeOf("2e dan"));
  EXPECT_EQ(e.unitsPassed, 0);
}

}  // namespace

namespace {

TEST(GradeRulesWindowCells, ABadCellIsRefusedWithItsReason) {
  struct Case {
    const char* grade;
    const char* age;
    const char* months;
    const char* papers;
    const char* units;
    // The same field decides which outcome is expected, so both the try and the catch below have
    // to check it.
    const char* message;  // empty: accepted
  } cases[] = {
      {"Jaunes", "5", "", "licence, certificat", "0", ""},
      {"Jaunes", "-1", "4", "", "0", "Jaunes, âge minimum : « -1 » n'est pas un nombre entier de 0 à 120."},
      {"Jaunes", "5", "4,5", "", "0", "Jaunes, délai en mois : « 4,5 » n'est pas un nombre entier de 0 à 1200."},
      {"Jaunes", "500", "4", "", "0", "Jaunes, âge minimum : « 500 » n'est pas un nombre entier de 0 à 120."},
      {"Jaunes", "5", "4", "licence,passeport", "0", "Jaunes, pièces : « passeport » n'est pas une pièce"},
      {"Jaunes", "5", "4", "", "2", "Jaunes : les unités ne concernent que les dans."},
      {"2e dan", "17", "24", "licence", "4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      // The seasons cell is fixed at "1" since no case is about it.
      const club::GradeRule rule = club::RuleFromCells(*GradeOf(c.grade), c.age, c.months, "1", c.papers, c.units);
      EXPECT_STREQ(c.message, "") << "accepted";
      // A blank months cell means 0. It is handled apart because std::stoi throws on an empty
      // string.
      EXPECT_EQ(rule.minMonths, std::string(c.months).empty() ? 0 : std::stoi(c.months));
    } catch (const club::RulesError& e) {
      // Needed before the prefix check: an empty message is a prefix of any text, so a wrongly
      // refused good row would otherwise pass.
      EXPECT_NE(std::string(c.message), "");
      // Searching backwards from position 0 can match only at the start, so this tests a prefix
      // and lets the refusal go on after the expected words.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(GradeRulesWindowCells, SavedRulesReadBackEqualAndTheFileIsReplacedWhole) {
  testing_support::TempDir dir;
  club::GradeRules rules = club::DefaultRules();
  rules.rules[*GradeOf("Vertes")] = club::RuleFromCells(*GradeOf("Vertes"), "9", "7", "3", "licence,photos", "0");
  rules.rules[*GradeOf("3e dan")].units = 5;
  club::SaveRules(dir.path(), rules, "2027-03-01");
  std::string error;
  const club::GradeRules back = club::LoadRules(dir.path(), &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(back.written, "2027-03-01");
  // Only the rules are compared. The date read back is the one given to SaveRules, while the copy
  // in memory still carries the date of the defaults.
  EXPECT_TRUE(back.rules == rules.rules);
  EXPECT_EQ(back.rules[*GradeOf("Vertes")].papers,
            (std::vector<club::Paper>{club::Paper::kLicence, club::Paper::kPhotos}));
  // Saving again over a file with different rules shows that nothing of the first save survives in
  // the second.
  club::SaveRules(dir.path(), club::DefaultRules(), "2027-03-02");
  EXPECT_TRUE(club::LoadRules(dir.path(), &error).rules == club::DefaultRules().rules);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"Grades.regles"}) << "nothing left aside";
}

// The classes a grade asks since the previous one are kept by a save, which refused the
// rules when the file left them out.
TEST(GradeRulesWindowCells, ClassesAttendedAreSavedWithTheirRule) {
  testing_support::TempDir dir;
  club::GradeRules rules = club::DefaultRules();
  // RuleFromCells has no cell for the classes, so they are set directly, on a belt and on a dan,
  // with values other than 0 that a save dropping them could not reproduce.
  rules.rules[*GradeOf("Vertes")].minClasses = 20;
  rules.rules[*GradeOf("1er dan")].minClasses = 10000;
  club::SaveRules(dir.path(), rules, "2027-03-01");
  std::string error;
  EXPECT_TRUE(club::LoadRules(dir.path(), &error).rules == rules.rules);
  EXPECT_EQ(error, "");
}

}  // namespace

namespace {

TEST(GradeRulesWindowCells, ASaveThatCannotBeWrittenLeavesTheOldFile) {
  testing_support::TempDir dir;
  club::GradeRules rules = club::DefaultRules();
  rules.rules[*GradeOf("Vertes")].minAge = 9;
  club::SaveRules(dir.path(), rules, "2027-03-01");
  rules.rules[*GradeOf("Vertes")].minAge = 11;
  // The first counted file operation is made to fail, so the save stops before the new rules can
  // take the place of the old ones.
  platform::InstallFaultPlan({1, platform::FaultAction::Fail});
  EXPECT_THROW(club::SaveRules(dir.path(), rules, "2027-03-02"), club::RulesError);
  // Cleared before loading so that the plan cannot touch the reading. EXPECT_THROW does not leave
  // the test when it fails, so this line is reached either way.
  platform::ClearFaultPlan();
  std::string error;
  const club::GradeRules back = club::LoadRules(dir.path(), &error);
  EXPECT_EQ(error, "");
  // Date and age are both checked because the refused save changed both: 2027-03-02 or 11 would
  // show that part of it got through.
  EXPECT_EQ(back.written, "2027-03-01");
  EXPECT_EQ(back.rules[*GradeOf("Vertes")].minAge, 9);
}

}  // namespace

namespace {

// A file in the data folder under a rules file's name but far larger than one (a backup, a
// log renamed) is not read in: the shipped rules are used and the error says why.
TEST(RulesFiles, AFileFarTooLargeIsNotReadAndTheShippedRulesAreUsed) {
  testing_support::TempDir dir;
  // 2 MiB on one line of comment marks. There is no bad rule in it to complain about, so a refusal
  // has to come from the size.
  const std::string comments(2u << 20, '#');
  struct Case {
    const char* file;
    // The two loaders return different types, so each case wraps its own comparison with the
    // shipped rules and hands back a plain yes or no.
    std::function<bool(std::string*)> loadsShipped;
  } cases[] = {
      {club::kGradeRulesFile,
       [&](std::string* error) { return club::LoadRules(dir.path(), error).rules == club::DefaultRules().rules; }},
      {club::kDocumentRulesFile,
       [&](std::string* error) { return club::LoadDocumentRules(dir.path(), error) == club::DefaultDocumentRules(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(dir / c.file, std::ios::binary) << comments << "\n";
    std::string error;
    EXPECT_TRUE(c.loadsShipped(&error));
    EXPECT_NE(error.find("far too large"), std::string::npos) << error;
  }
}

}  // namespace
