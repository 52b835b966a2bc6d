// Classes, presences and check-in over a generated club: the card's code read back, the
// classes' rules, every check-in outcome with at most one presence per member, class and
// day, two workstations ticking the same members at once, and the classes attended in the
// grade rules.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "club/check_in.h"
#include "club/class_members.h"
#include "club/class_register.h"
#include "club/erasure.h"
#include "club/subject_access.h"
#include "club/grade_eligibility.h"
#include "club/grade_rules.h"
#include "club/member_code.h"
#include "club/presence_register.h"
#include "club/register_tables.h"
#include "club/season_register.h"
#include "dbf/index/table_indexes.h"
#include "platform/file_faults.h"
#include "club/club_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using club::CheckInOutcome;

// A card code is the prefix, the member's record number, the season and a check computed from the
// fingerprint of surname, first name and birth date, joined by colons.
TEST(CardCode, ReadsBackWhatACardHoldsAndNothingElse) {
  const club::Fingerprint print{"DUPONT", "Jean", "19900312"};
  const std::string code = club::CardCode(12, 2026, print);
  EXPECT_EQ(code.rfind("TATAMIX:12:2026:", 0), 0u) << code;
  EXPECT_EQ(code.find("1990"), std::string::npos) << "no birth date in clear";
  const club::MemberCode expected{12, 2026, club::FingerprintCheck(print)};
  EXPECT_EQ(club::ParseCardCode(code), expected);
  // A scanner with caps lock on, blanks and the Enter it sends.
  std::string shouted = code;
  // This also turns the hex digits of the check into capitals, so the parser has to take them in
  // either case. The cast to unsigned char keeps toupper defined for any byte.
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(club::ParseCardCode("  " + shouted + "\r\n"), expected);
  // Each part of the fingerprint changes the check.
  EXPECT_NE(club::FingerprintCheck({"DUPONT", "Jean", "19900313"}), expected.check);
  // Both fingerprints run together as "DUPONTJean19900312", so the check must keep the boundary
  // between surname and first name.
  EXPECT_NE(club::FingerprintCheck({"DUPON", "TJean", "19900312"}), expected.check);

  // Nearly every entry breaks one rule: a missing part, number 0, a letter in the number, a
  // two-digit season, a check of seven digits or with a "g" in it, a number beyond 32 bits, a
  // wrong prefix, a bare name.
  for (const char* garbage : {"", "TATAMIX:", "TATAMIX:12:2026", "TATAMIX:0:2026:1a2b3c4d", "TATAMIX:x:2026:1a2b3c4d",
                              "TATAMIX:12:26:1a2b3c4d", "TATAMIX:12:2026:1a2b3c4", "TATAMIX:12:2026:1a2b3c4g",
                              "TATAMIX:99999999999:2026:1a2b3c4d", "TATAMIZ:12:2026:1a2b3c4d", "DUPONT"})
    EXPECT_FALSE(club::ParseCardCode(garbage)) << garbage;
}

TEST(ClassCalendar, WeekdaysOfKnownDates) {
  // Monday is 1 and Sunday 7. The dates include a leap day, the day after the leap day of 2000,
  // and the last day of a year.
  const std::pair<const char*, int> cases[] = {{"20270101", 5}, {"20270104", 1}, {"20270110", 7}, {"20240229", 4},
                                               {"20000301", 3}, {"19991231", 5}};
  for (const auto& [date, weekday] : cases) EXPECT_EQ(club::WeekdayOf(date), weekday) << date;
}

// Each test starts from a fresh folder with six members of season 2026 and two classes. The
// helpers open the tables anew at each call, so they see what a test has just changed.
class Attendance : public ::testing::Test {
 protected:
  void SetUp() override {
    club_test::MakeClub(folder_, 6, 2026);
    club::ClassRegister classes(folder_, true, true);
    // Monday, with no categories, so it takes everyone until members are enrolled by name. Several
    // tests count on exactly these two classes.
    club::ClassRow adults{0, "Adultes", 1, "19:00", 90, {}};
    classes.Add(adults);
    // Wednesday, for two categories only.
    club::ClassRow children{0, "Enfants", 3, "14:00", 60, {"Poussins", "Pupilles"}};
    classes.Add(children);
  }

  // Changes member `recNo` on disk.
  void ChangeMember(int32_t recNo, const std::function<void(club::MemberTable&, uint8_t*)>& change) {
    club::MemberTable table(folder_, true);
    table.Update(recNo, [&](uint8_t* record) {
      change(table, record);
      return true;
    });
  }

  club::Fingerprint PrintOf(int i) {
    club::MemberTable table(folder_, false);
    // ReadAll is indexed by record number, so member i is element i. The fingerprint is the one on
    // disk now: a test that changes a member and needs the old one must take it beforehand.
    return table.ReadAll()[static_cast<size_t>(i)].fingerprint;
  }

  // Counts the rows as stored, without merging duplicates, so a member ticked twice for the same
  // class and day shows as 2.
  std::map<int32_t, int> PresencesByMember() {
    std::map<int32_t, int> count;
    club::PresenceRegister reg(folder_, false, false);
    for (const club::PresenceRow& row : reg.Rows()) ++count[row.member];
    return count;
  }

  // Declared before folder_, whose initial value is built from it.
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
};

TEST_F(Attendance, ClassesRefuseWhatCannotBeAClass) {
  club::ClassRegister classes(folder_, false, true);
  // Each row breaks one rule, and `error` is a part of the message that must name it. The first
  // differs from an existing class only by case.
  struct Case {
    club::ClassRow row;
    const char* error;
  } cases[] = {
      {{0, "adultes", 2, "18:00", 60, {}}, "already a class named \"Adultes\""},
      {{0, "  ", 2, "18:00", 60, {}}, "needs a name"},
      {{0, "Judo", 0, "18:00", 60, {}}, "weekday"},
      {{0, "Judo", 8, "18:00", 60, {}}, "weekday"},
      {{0, "Judo", 2, "24:00", 60, {}}, "HH:MM"},
      {{0, "Judo", 2, "18h00", 60, {}}, "HH:MM"},
      {{0, "Judo", 2, "18:00", 0, {}}, "minutes"},
      {{0, std::string(51, 'x'), 2, "18:00", 60, {}}, "50 characters"},
  };
  for (Case& c : cases) {
    try {
      classes.Add(c.row);
      ADD_FAILURE() << c.row.name << " was added";
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // None of the refused rows reached the table.
  ASSERT_EQ(classes.Rows().size(), 2u);
  // Read back as written, accents through code page 850, and found whatever the case.
  club::ClassRow accented{0, "Éveil judo", 6, "10:30", 45, {"Poussins"}};
  // Add also fills in the row number, which the comparison with Find and the Remove below depend
  // on.
  classes.Add(accented);
  EXPECT_EQ(classes.Find("ÉVEIL JUDO"), accented);
  club::ClassRow renamed = accented;
  renamed.name = "Enfants";
  // A name must stay unique when a class is rewritten too, not just when it is added.
  EXPECT_THROW(classes.Rewrite(renamed), club::ClubError);
  classes.Remove(accented.row);
  EXPECT_FALSE(classes.Find("Éveil judo"));
  EXPECT_TRUE(club::ClassTakes(*classes.Find("Enfants"), "pupilles"));
  EXPECT_FALSE(club::ClassTakes(*classes.Find("Enfants"), "Séniors"));
  // An empty category list shuts nobody out.
  EXPECT_TRUE(club::ClassTakes(*classes.Find("Adultes"), "Séniors"));
}

TEST_F(Attendance, ClassesTakeTheirCategoriesAndTheMembersEnrolledInThem) {
  club::MemberTable table(folder_, false);
  const std::vector<club::MemberFacts> facts = table.ReadAll();
  club::ClassMembers enrolled(folder_, true, true);
  // Enrol tells whether it added anything: true the first time, false for a member already in the
  // class, with the class name matched whatever its case.
  EXPECT_TRUE(enrolled.Enrol("enfants", 2, facts[2].fingerprint));
  EXPECT_FALSE(enrolled.Enrol("Enfants", 2, facts[2].fingerprint)) << "once";
  EXPECT_TRUE(enrolled.Enrol("Adultes", 3, facts[3].fingerprint));
  const club::ClassRow children{0, "Enfants", 3, "14:00", 60, {"Poussins", "Pupilles"}};
  const club::ClassRow adults{0, "Adultes", 1, "19:00", 90, {}};
  const club::ClassRow open{0, "Libre", 5, "20:00", 60, {}};
  // Copies taken now; the last ClassTakes below still uses inChildren as it is here.
  const std::vector<club::Enrolment> inChildren = enrolled.Of("ENFANTS"), inAdults = enrolled.Of("adultes");
  // A class takes a member whose category it lists or who is enrolled in it by name. Only a class
  // with neither categories nor enrolments is open to all, so enrolling one member in "Adultes"
  // closes it to the others.
  struct Case {
    const club::ClassRow* lesson;
    const std::vector<club::Enrolment>* members;
    int32_t member;
    const char* category;
    bool takes;
  } cases[] = {
      {&children, &inChildren, 1, "Pupilles", true},    // of its categories
      {&children, &inChildren, 1, "Séniors", false},
      {&children, &inChildren, 2, "Séniors", true},     // enrolled by name
      {&adults, &inAdults, 3, "Séniors", true},
      {&adults, &inAdults, 1, "Séniors", false},        // no category, members enrolled: those only
      {&open, nullptr, 1, "Séniors", true},             // neither: everyone
  };
  const std::vector<club::Enrolment> none;
  for (const Case& c : cases)
    EXPECT_EQ(club::ClassTakes(*c.lesson, c.members ? *c.members : none, facts[static_cast<size_t>(c.member)], c.category),
              c.takes)
        << c.lesson->name << " " << c.member << " " << c.category;
  // A member whose record now holds someone else is not enrolled any more.
  club::MemberFacts moved = facts[2];
  // The record number still matches the enrolment, but the fingerprint kept with it does not.
  moved.fingerprint.surname = "AUTRE";
  EXPECT_FALSE(club::ClassTakes(children, inChildren, moved, "Séniors"));

  // Renaming the class takes its members along; dropping takes one out.
  club::ClassRegister classes(folder_, false, true);
  // The copy from Find carries the row number, which tells Rewrite which class to change.
  club::ClassRow renamed = *classes.Find("Enfants");
  renamed.name = "Enfants du mercredi";
  classes.Rewrite(renamed);
  EXPECT_TRUE(enrolled.Of("Enfants").empty());
  // `enrolled` was opened before the renaming and done through another object, and still has to
  // see it.
  ASSERT_EQ(enrolled.Of("Enfants du mercredi").size(), 1u);
  EXPECT_TRUE(enrolled.Drop("enfants du mercredi", 2));
  EXPECT_FALSE(enrolled.Drop("enfants du mercredi", 2));
  EXPECT_TRUE(enrolled.Of("Enfants du mercredi").empty());
  // Check lists what is wrong with the table, so an empty result means that it is still
  // consistent.
  EXPECT_TRUE(enrolled.Table().Check().empty());
}

TEST_F(Attendance, EveryCheckInOutcomeKeepsOnePresencePerMemberClassAndDay) {
  // Member 3 deleted, member 4 of last season, member 6 moved (another member now in its
  // record) and without identity photos, which the club's document rules ask of everyone.
  ChangeMember(3, [](club::MemberTable&, uint8_t* record) { record[0] = '*'; });
  ChangeMember(4, [](club::MemberTable& t, uint8_t* record) { t.SetText(record, "SAISON", "2025"); });
  // Taken before the change below, so it is what a card printed for the former member 6 holds.
  const club::Fingerprint six = PrintOf(6);
  // Member 6's old card must now be refused, while the name "AUTRE" finds the same record and
  // reports the missing photos.
  ChangeMember(6, [](club::MemberTable& t, uint8_t* record) {
    t.SetText(record, "NOM", "AUTRE");
    t.SetText(record, "PHOTOS", "Faux");
  });
  const std::string code1 = club::CardCode(1, 2026, PrintOf(1));
  // The cases run in order on one desk and build on each other: the first scan of code1 ticks
  // member 1, so the next two find the presence already there. otherSeason is about the member's
  // registration, oldCard about the season printed on the card, and papers about missing
  // documents.
  struct Case {
    std::string input;
    CheckInOutcome outcome;
    int32_t member;
    bool otherSeason, oldCard, papers;
  } cases[] = {
      {code1, CheckInOutcome::kPresent, 1, false, false, false},
      {code1, CheckInOutcome::kAlreadyPresent, 1, false, false, false},
      {"membre0001", CheckInOutcome::kAlreadyPresent, 1, false, false, false},  // typed after the scan
      {club::CardCode(2, 2025, PrintOf(2)), CheckInOutcome::kPresent, 2, false, true, false},
      {club::CardCode(3, 2026, PrintOf(3)), CheckInOutcome::kDeleted, 3, false, false, false},
      // Its papers are of last season too: none for this one.
      {club::CardCode(4, 2025, PrintOf(4)), CheckInOutcome::kPresent, 4, true, true, true},
      {club::CardCode(6, 2026, six), CheckInOutcome::kOtherMember, 0, false, false, false},
      {club::CardCode(99, 2026, six), CheckInOutcome::kNoSuchMember, 0, false, false, false},
      {"TATAMIX:1:2026:zzzzzzzz", CheckInOutcome::kGarbage, 0, false, false, false},
      {"]]}\x1b 0042", CheckInOutcome::kGarbage, 0, false, false, false},
      {"MEMBRE0003", CheckInOutcome::kNoOneNamed, 0, false, false, false},  // deleted: not found by name
      {"Membre0005 élodie", CheckInOutcome::kPresent, 5, false, false, false},
      {"AUTRE", CheckInOutcome::kPresent, 6, false, false, true},
  };
  club::CheckInDesk desk(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const club::CheckInResult r = desk.CheckIn("adultes", c.input, "20270104", "19:02", 2026);
    EXPECT_EQ(r.outcome, c.outcome) << r.message;
    // Refusals that identify nobody give member 0; a deleted member is still named by its number.
    EXPECT_EQ(r.member, c.member);
    EXPECT_EQ(r.otherSeason, c.otherSeason);
    EXPECT_EQ(r.oldCard, c.oldCard);
    EXPECT_EQ(!r.missingPapers.empty(), c.papers);
    EXPECT_FALSE(r.message.empty());
    // One warning for each flag that is set: member 4, registered last season, with last season's
    // card and without papers, gets three.
    EXPECT_EQ(r.warnings.size(), static_cast<size_t>(c.otherSeason + c.oldCard + c.papers));
  }
  // Member 3 and the refused cards wrote nothing. Member 6 is there through the name typed last,
  // and member 1 once despite three tries.
  const std::map<int32_t, int> expected{{1, 1}, {2, 1}, {4, 1}, {5, 1}, {6, 1}};
  EXPECT_EQ(PresencesByMember(), expected);
  // Another class, or another day, is another presence.
  EXPECT_EQ(desk.CheckIn("Enfants", code1, "20270104", "14:00", 2026).outcome, CheckInOutcome::kPresent);
  EXPECT_EQ(desk.CheckIn("Adultes", code1, "20270111", "19:00", 2026).outcome, CheckInOutcome::kPresent);
  // Members 1, 2, 4, 5 and 6. The presence in "Enfants" and the one a week later are not counted
  // here.
  EXPECT_EQ(desk.PresentOn("ADULTES", "20270104").size(), 5u);
  // An unknown class is the caller's error and throws, unlike a bad card, which is an outcome.
  EXPECT_THROW(desk.CheckIn("Karaté", code1, "20270104", "19:00", 2026), club::ClubError);
}

// The check-in window stays open all evening: a member registered meanwhile on another
// workstation is found by card and by name.
TEST_F(Attendance, AMemberAddedWhileTheDeskIsOpenIsFound) {
  // Opened before the member exists, so anything the desk keeps from its opening cannot include
  // member 7.
  club::CheckInDesk desk(folder_);
  {
    dbf::DbfFile file(folder_ / "Tatamix.dbf");
    file.SetMode(dbf::pmReadWriteOpen);
    // Attached before the file is opened, so the appended record goes through the indexes as well.
    dbf::TableIndexes::Attach(file);
    file.Open();
    club_test::AppendMembers(file, 7, 1, 2026);
    file.Close();
  }
  EXPECT_EQ(desk.CheckIn("Adultes", club::CardCode(7, 2026, PrintOf(7)), "20270104", "19:00", 2026).outcome,
            CheckInOutcome::kPresent);
  // Another day, so that finding the member by name gives a new presence and not kAlreadyPresent.
  EXPECT_EQ(desk.CheckIn("Adultes", "MEMBRE0007", "20270111", "19:00", 2026).outcome, CheckInOutcome::kPresent);
}

TEST_F(Attendance, TwoWorkstationsTickingTheSameMembersKeepEachOnce) {
  // 28 days, the length of February 2027, by 6 members make 168 steps.
  constexpr int kMembers = 6, kDays = 28;
  std::vector<std::string> codes;
  for (int i = 1; i <= kMembers; ++i) codes.push_back(club::CardCode(i, 2026, PrintOf(i)));
  { club::PresenceRegister make(folder_, true, true); }
  // Two workstations tick the same member on the same day at the same moment, step after
  // step: the parent releases both for each step and waits for both to be done.
  int go[2][2], done[2];
  ASSERT_EQ(pipe(go[0]), 0);
  ASSERT_EQ(pipe(go[1]), 0);
  ASSERT_EQ(pipe(done), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < 2; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // At most 168, which still fits in the 8 bits of an exit status.
      int failures = 0;
      try {
        // Opened in the child, after the fork, so each process has its own open files and locks as
        // two workstations would.
        club::CheckInDesk desk(folder_);
        char byte = 0;
        for (int day = 1; day <= kDays; ++day)
          for (int i = 0; i < kMembers; ++i) {
            if (read(go[w][0], &byte, 1) != 1) _exit(100);
            const std::string date = "202702" + std::string(day < 10 ? "0" : "") + std::to_string(day);
            // Ticked holds for kAlreadyPresent as well, so the child that comes second has not
            // failed.
            failures += !desk.CheckIn("Adultes", codes[static_cast<size_t>(i)], date, "19:00", 2026).Ticked();
            // Sent even when the tick failed, so that the parent is not left waiting; the failure
            // shows in the exit status.
            if (write(done[1], &byte, 1) != 1) _exit(100);
          }
      } catch (...) {
        failures = 100;
      }
      // _exit keeps the child from returning into the test runner and from running the fixture's
      // cleanup, which would remove the folder under the other processes.
      _exit(failures);
    }
    children.push_back(pid);
  }
  char byte = 0;
  for (int step = 0; step < kDays * kMembers; ++step) {
    // Both are released before either is waited for, so that their ticks overlap.
    ASSERT_EQ(write(go[0][1], &byte, 1), 1);
    ASSERT_EQ(write(go[1][1], &byte, 1), 1);
    // Two bytes, one from each child; their order does not matter.
    ASSERT_EQ(read(done[0], &byte, 1), 1);
    ASSERT_EQ(read(done[0], &byte, 1), 1);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal fails here too, not only one that counted failures.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::map<int32_t, int> expected;
  // 28 for each member and not 56: of two simultaneous ticks one adds the row and the other finds
  // it.
  for (int i = 1; i <= kMembers; ++i) expected[i] = kDays;
  EXPECT_EQ(PresencesByMember(), expected);
  club::PresenceRegister reg(folder_, false, false);
  EXPECT_TRUE(reg.Table().Check().empty());
}

TEST_F(Attendance, ClassesAttendedSinceTheLastGradeCountInTheRules) {
  // The seventh part of a rule line is the number of classes needed, and leaving it out means 0.
  // Yellow is grade 2 and orange grade 4 in the rules' numbering.
  const club::GradeRules rules = club::ParseRules("Jaunes; 0; 0; 0; ; 0; 3\nOranges; 0; 0; 0; ; 0\n");
  EXPECT_EQ(rules.rules[2].minClasses, 3);
  EXPECT_EQ(rules.rules[4].minClasses, 0);
  // A negative number and an eighth part are both refused, not ignored.
  EXPECT_THROW(club::ParseRules("Jaunes; 0; 0; 0; ; 0; -1\n"), club::RulesError);
  EXPECT_THROW(club::ParseRules("Jaunes; 0; 0; 0; ; 0; 3; 4\n"), club::RulesError);

  club::GradeRow white;
  white.member = 1;
  white.fingerprint = PrintOf(1);
  white.grade = 1;  // Blanches jaunes
  white.obtained = "20261010";
  club::RecordGrade(folder_, white);
  {
    // In a block of its own, so the register is closed before the facts are read.
    club::PresenceRegister reg(folder_, true, true);
    // One before the grade, two classes the same day, one after the exam: 2 count.
    for (const auto& [lesson, day] : std::vector<std::pair<const char*, const char*>>{
             {"Adultes", "20261005"}, {"Adultes", "20261102"}, {"Enfants", "20261102"}, {"Adultes", "20270301"}})
      reg.AddOnce({0, 1, PrintOf(1), lesson, day, ""});
  }
  const club::ClubFacts facts = club::ReadClubFacts(folder_);
  // On 15 January 2027 the class of 5 October falls before the grade and that of 1 March has not
  // happened yet, which leaves the two of 2 November.
  const club::Eligibility e = club::Evaluate(club::CandidateOf(facts, 1), rules, "20270115");
  ASSERT_EQ(e.next, 2);
  ASSERT_EQ(e.unmet.size(), 1u);
  EXPECT_EQ(e.unmet[0].rule, "classes");
  EXPECT_EQ(e.unmet[0].text, "3 classes attended since the previous grade needed; 2 attended");
  // By 2 March the class of the day before counts as the third.
  EXPECT_TRUE(club::Evaluate(club::CandidateOf(facts, 1), rules, "20270302").eligible);

  club::PresenceRegister reg(folder_, false, false);
  club::MemberTable table(folder_, false);
  // Dates are compared as YYYYMMDD text, so "99999999" comes after any real date and leaves the
  // period open at its end.
  EXPECT_EQ(club::AttendedBetween(reg.OfMember(1), table.ReadAll()[1], "20261010", "99999999"), 3);
  EXPECT_EQ(reg.OfMember(1).size(), 4u);
  EXPECT_EQ(reg.Between("20261101", "20261130").size(), 2u);

  // The statistics' count per class over the season: member 2 twice in one class on one day
  // counts once (a row another program added), a row of a moved member not at all.
  {
    club::PresenceRegister writer(folder_, false, true);
    writer.AddOnce({0, 2, PrintOf(2), "Adultes", "20261102", ""});
    // AddOnce would not add a second presence for the same member, class and day, so the row is
    // put together by hand and appended directly. Its class name is in capitals and must still
    // count as "Adultes".
    std::vector<uint8_t> again = writer.Table().NewRecord();
    club::LinkColumns::Of(writer.Table()).Set(writer.Table(), again.data(), 2, PrintOf(2));
    writer.Table().SetText(again.data(), writer.Table().Field("COURS"), "ADULTES");
    writer.Table().SetDate(again.data(), writer.Table().Field("JOUR"), "20261102");
    writer.Table().Append(again);
    // This fingerprint is not that of the member now in record 3, so the row belongs to someone
    // else and must not count.
    writer.AddOnce({0, 3, {"AUTRE", "X", "20000101"}, "Adultes", "20261109", ""});
  }
  std::vector<club::ClassAttendance> counts =
      club::CountAttendance(reg.Rows(), table.ReadAll(), "20260901", "20270831");
  ASSERT_EQ(counts.size(), 2u);
  // The order of the counts is not relied on.
  const club::ClassAttendance& adults = counts[0].className == "Adultes" ? counts[0] : counts[1];
  EXPECT_EQ(adults.presences, 4);  // member 1 on three days, member 2 once (two rows)
  EXPECT_EQ(adults.members, 2);
  // 5 October, 2 November and 1 March. 9 November has only the row that does not count.
  EXPECT_EQ(adults.days, 3);
}

// A full disk at every write of a tick, and of the first tick that makes the table: nothing
// is said to be done that was not, the table stays sound, and ticking again completes it once.
TEST_F(Attendance, AFullDiskAtAnyWriteOfATickLeavesNoHalfPresence) {
  const std::string code = club::CardCode(1, 2026, PrintOf(1));
  // The first round makes the table with the tick under test; the second adds to a table that
  // already exists.
  for (const bool first : {true, false}) {
    if (!first) {
      club::CheckInDesk desk(folder_);
      ASSERT_TRUE(desk.CheckIn("Adultes", club::CardCode(2, 2026, PrintOf(2)), "20270104", "19:00", 2026).Ticked());
    }
    // The second round starts with member 1's tick from the first round and member 2's just above.
    const size_t before = first ? 0 : 2;
    bool done = false;
    // The failing write moves on by one at each pass until the tick ends before reaching it. The
    // limit of 200 only keeps a tick that never succeeds from looping for ever.
    for (uint64_t at = 1; !done && at < 200; ++at) {
      SCOPED_TRACE((first ? "making the table, write " : "write ") + std::to_string(at));
      // What a failed pass left is removed, so that each pass of the first round makes the table
      // from nothing.
      if (first && club::PresenceRegister::Exists(folder_)) {
        for (const fs::path& file : club::PresenceSchema().Files(folder_)) fs::remove(file);
      }
      // Installed after the preparation, so that only the writes of the tick are counted.
      platform::InstallFaultPlan({at, platform::FaultAction::Fail});
      try {
        club::CheckInDesk desk(folder_);
        // Each round has its own date, or the second would find the presence of the first and
        // write nothing.
        done = desk.CheckIn("Adultes", code, first ? "20270104" : "20270111", "19:00", 2026).outcome ==
               CheckInOutcome::kPresent;
        // Cleared before the table is opened for checking, which must not meet the fault itself.
        platform::ClearFaultPlan();
        // A tick that returns without throwing must have recorded the presence; a failed write has
        // to surface as a ClubError.
        EXPECT_TRUE(done);
      } catch (const club::ClubError& e) {
        platform::ClearFaultPlan();
        const std::string what = e.what();
        EXPECT_TRUE(what.find("free some space") != std::string::npos || what.find("disk full") != std::string::npos)
            << what;
      }
      platform::ClearFaultPlan();
      // The fault may have struck before the table existed, and then there is nothing to check.
      if (!club::PresenceRegister::Exists(folder_)) continue;
      club::PresenceRegister reg(folder_, false, false);
      EXPECT_TRUE(reg.Table().Check().empty());
      // A failed tick leaves no row, and the one that succeeds after all those failures adds
      // exactly one.
      EXPECT_EQ(reg.Rows().size(), before + (done ? 1 : 0));
    }
    // The loop must have ended with a success and not at its limit.
    ASSERT_TRUE(done);
  }
  club::CheckInDesk desk(folder_);
  // A newly opened desk finds the presence on disk, so the success reported in the loop was really
  // stored.
  EXPECT_EQ(desk.CheckIn("Adultes", code, "20270111", "19:00", 2026).outcome, CheckInOutcome::kAlreadyPresent);
}

// The classes name no member: erasing a member, or listing what the club holds of one, goes
// past them and takes the member's presences and enrolments.
TEST_F(Attendance, ErasingAMemberTakesItsPresencesAndEnrolmentsAndLeavesTheClasses) {
  {
    // Closed at the end of the block, before the member is erased. Member 3 is ticked as well, to
    // show that only member 2's rows go.
    club::CheckInDesk desk(folder_);
    ASSERT_TRUE(desk.CheckIn("Adultes", club::CardCode(2, 2026, PrintOf(2)), "20270104", "19:00", 2026).Ticked());
    ASSERT_TRUE(desk.CheckIn("Adultes", club::CardCode(3, 2026, PrintOf(3)), "20270104", "19:00", 2026).Ticked());
    club::ClassMembers(folder_, true, true).Enrol("Enfants", 2, PrintOf(2));
  }
  const club::MemberHoldings held = club::ReadMemberHoldings(folder_, 2);
  int rows = 0;
  for (const auto& table : held.tables) rows += static_cast<int>(table.rows.size());
  EXPECT_EQ(rows, 2) << "one presence, one enrolment";
  const club::ErasureReport report = club::EraseMember(folder_, 2);
  std::map<std::string, int> erased;
  for (const auto& table : report.tables) erased[table.file] = table.rows;
  // The comparison covers the whole report, so it would fail if the classes' table were listed.
  EXPECT_EQ(erased, (std::map<std::string, int>{{"CoursMembres.dbf", 1}, {"Presences.dbf", 1}}));
  club::PresenceRegister presences(folder_, false, false);
  ASSERT_EQ(presences.Rows().size(), 1u);
  EXPECT_EQ(presences.Rows()[0].member, 3);
  EXPECT_EQ(club::ClassRegister(folder_, false, false).Rows().size(), 2u);
}

TEST_F(Attendance, EmptyingTheRegisterEmptiesClassesAndPresences) {
  {
    club::CheckInDesk desk(folder_);
    // The tick makes the presence table, so there is a row for the emptying to remove.
    ASSERT_TRUE(desk.CheckIn("Adultes", club::CardCode(1, 2026, PrintOf(1)), "20270104", "19:00", 2026).Ticked());
  }
  const auto& schemas = club::RegisterSchemas();
  // Compared by address: the list must hold the very schema object that PresenceSchema returns.
  EXPECT_NE(std::find(schemas.begin(), schemas.end(), &club::PresenceSchema()), schemas.end());
  club::EmptyRegister(folder_);
  EXPECT_TRUE(club::PresenceRegister(folder_, false, false).Rows().empty());
  EXPECT_TRUE(club::ClassRegister(folder_, false, false).Rows().empty());
  const std::vector<fs::path> files = club::RegisterFiles(folder_);
  // Both the tables and their index files must be listed, since one is of no use without the
  // other.
  for (const char* name : {"Cours.dbf", "Cours.mdx", "Presences.dbf", "Presences.mdx"})
    EXPECT_NE(std::find(files.begin(), files.end(), folder_ / name), files.end()) << name;
}

}  // namespace
