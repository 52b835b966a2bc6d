// Recording grades: the row written with its member's link, the belt of the member record
// following the highest grade, a grade recorded twice refused, a typed belt kept; rows changed
// and deleted, and an exam's results recorded for many members.
#include <gtest/gtest.h>

#include "club/club_fixture.h"
#include "club/grade_register.h"
#include "platform/file_faults.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class GradeRegisterTest : public ::testing::Test {
 protected:
  // Runs before each test, so each one starts from its own new club of three members, in records 1
  // to 3.
  void SetUp() override { club_test::MakeClub(folder_, 3, 2026); }
  // Returns the row as it was written, with its row number and the member's fingerprint; changing
  // or deleting it later needs that number. `GradeOf` is dereferenced unchecked, so pass only
  // grade names it knows.
  club::GradeRow Record(int32_t member, const char* grade, const char* date) {
    club::GradeRow row;
    row.member = member;
    row.grade = *club::GradeOf(grade);
    row.obtained = date;
    return club::RecordGrade(folder_, row);
  }
  std::string Belt(int32_t member) {
    // Opened anew on each call, so the belt is what the table holds now and not what an earlier
    // reader saw. The list is indexed by record number.
    club::MemberTable table(folder_, false);
    std::string belt = table.ReadAll()[member].belt;
    // The field is padded with spaces. If it is all blank, the search gives `npos`, adding 1 wraps
    // to 0, and the result is an empty string.
    return belt.substr(0, belt.find_last_not_of(' ') + 1);
  }
  testing_support::TempDir dir_;
  // Built from `dir_`, so it must stay declared after it. Being a subfolder, it can be deleted and
  // made again by the fault tests while the temporary directory remains.
  fs::path folder_ = dir_ / "data";
};

TEST_F(GradeRegisterTest, TheBeltFollowsTheHighestGradeAndATypedBeltIsKept) {
  EXPECT_FALSE(club::GradeRegister::Exists(folder_));
  EXPECT_EQ(Belt(1), "Jaunes") << "no grade row yet: the belt typed in the box";
  const club::GradeRow first = Record(1, "Jaunes oranges", "20260615");
  EXPECT_EQ(first.row, 1);
  EXPECT_EQ(first.fingerprint.surname, "MEMBRE0001");
  EXPECT_EQ(Belt(1), "Jaunes oranges");
  Record(1, "Jaunes", "20251201");  // an older grade entered late
  EXPECT_EQ(Belt(1), "Jaunes oranges");
  Record(1, "1er dan", "20270110");
  EXPECT_EQ(Belt(1), "Noires") << "a dan wears the black belt, so the belt filter finds it";
  EXPECT_EQ(Belt(2), "Jaunes") << "another member's box is left alone";

  club::GradeRegister reg(folder_, false, false);
  club::MemberTable members(folder_, false);
  // The rows come back from lowest to highest and not as entered: Jaunes was recorded second,
  // after Jaunes oranges, yet is at index 0.
  const std::vector<club::GradeRow> mine = club::GradesOf(reg.Rows(), members.ReadAll()[1]);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(club::GradeName(mine[0].grade), std::string("Jaunes"));
  EXPECT_EQ(club::GradeName(mine[2].grade), std::string("1er dan"));
  // `Check` returns the problems it finds in the table, so an empty list is the passing result.
  EXPECT_EQ(reg.Table().Check(), std::vector<std::string>{});
}

TEST_F(GradeRegisterTest, RefusedWithoutWritingAnything) {
  // This becomes row 1, the row the first refusal below has to name.
  Record(2, "Oranges", "20260615");
  struct Case {
    int32_t member;
    const char* grade;
    const char* message;
  } cases[] = {
      {2, "Oranges", "MEMBRE0002 Jérôme (15/03/1962) already has Oranges (obtained 15/06/2026, row 1 of Grades.dbf)"},
      {9, "Vertes", "no member record 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      // The date differs from the one already recorded, so the refusal rests on member and grade
      // alone: a grade is held once, whatever its date.
      Record(c.member, c.grade, "20270101");
      ADD_FAILURE() << "recorded";
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Still the single row from the start: neither refusal left a row behind.
  EXPECT_EQ(club::GradeRegister(folder_, false, false).Table().Count(), 1);
  EXPECT_EQ(Belt(2), "Oranges");
  // The member record was unlocked after the refusal: the next grade goes in.
  Record(2, "Oranges vertes", "20270101");
  EXPECT_EQ(Belt(2), "Oranges vertes");
}

}  // namespace

namespace {

class GradeEdits : public GradeRegisterTest {
 protected:
  // Reads both tables anew and gives the member's rows with the highest grade last, so tests take
  // `[1]` or `.back()` as the top one.
  std::vector<club::GradeRow> Mine(int32_t member) {
    club::GradeRegister reg(folder_, false, false);
    return club::GradesOf(reg.Rows(), club::MemberTable(folder_, false).ReadAll()[member]);
  }
};

TEST_F(GradeEdits, AChangedOrDeletedRowMovesTheBeltToTheHighestLeft) {
  Record(1, "Jaunes oranges", "20250615");
  // The returned row is kept because its number tells `UpdateGrade` and `DeleteGrade` which row to
  // act on.
  club::GradeRow top = Record(1, "Oranges", "20260615");
  Record(2, "Vertes", "20260615");
  top.grade = *club::GradeOf("Oranges vertes");
  top.examiners = "M. KANO";
  top.units = 0;
  club::UpdateGrade(folder_, top);
  EXPECT_EQ(Belt(1), "Oranges vertes");
  ASSERT_EQ(Mine(1).size(), 2u);
  EXPECT_EQ(Mine(1)[1].examiners, "M. KANO");

  club::DeleteGrade(folder_, 1, top.row);
  EXPECT_EQ(Belt(1), "Jaunes oranges") << "the highest grade left";
  club::DeleteGrade(folder_, 1, top.row);  // a second workstation deleting it too: done
  // Only Jaunes oranges is left for member 1, so index 0 is that row. Removing it leaves no grade
  // for the belt to follow.
  club::DeleteGrade(folder_, 1, Mine(1)[0].row);
  EXPECT_TRUE(Mine(1).empty());
  EXPECT_EQ(Belt(1), "Jaunes oranges") << "no grade row left: the belt stays as the box shows it";
  EXPECT_EQ(Belt(2), "Vertes");
  club::GradeRegister reg(folder_, false, false);
  EXPECT_EQ(reg.Table().Check(), std::vector<std::string>{});
  EXPECT_EQ(reg.Rows().size(), 1u) << "deleted rows are not read";
}

TEST_F(GradeEdits, AChangeToAGradeHeldInAnotherRowIsRefused) {
  Record(1, "Jaunes", "20250615");
  club::GradeRow row = Record(1, "Oranges", "20260615");
  // Changing Oranges to Jaunes would give member 1 the same grade in two rows, so an update is
  // held to the same rule as a new record.
  row.grade = *club::GradeOf("Jaunes");
  try {
    club::UpdateGrade(folder_, row);
    ADD_FAILURE() << "changed";
  } catch (const club::ClubError& e) {
    EXPECT_NE(std::string(e.what()).find("already has Jaunes (obtained 15/06/2025"), std::string::npos) << e.what();
  }
  // Read back from the table, because `row` in memory already holds the refused grade.
  EXPECT_EQ(club::GradeName(Mine(1)[1].grade), std::string("Oranges"));
  EXPECT_EQ(Belt(1), "Oranges");
  row.member = 2;  // a row is changed only as its own member's
  EXPECT_THROW(club::UpdateGrade(folder_, row), club::ClubError);
}

// An exam's results for several members, stopped at every write and run again with the same
// rows: each member ends with the grade once and the belt following it.
TEST_F(GradeEdits, ExamResultsStoppedMidwayAreCompletedByRunningThemAgain) {
  std::vector<club::GradeRow> rows;
  for (int32_t member : {1, 2, 3}) {
    club::GradeRow row;
    row.member = member;
    row.grade = *club::GradeOf("Jaunes oranges");
    row.obtained = "20270614";
    row.exam = "Examen du club";
    rows.push_back(row);
  }
  // Each round makes a later write fail, starting with the first, until a run gets through without
  // meeting the fault.
  for (uint64_t stop = 1;; ++stop) {
    SCOPED_TRACE(stop);
    // The club is rebuilt before the plan is installed, so each round starts from the same state
    // and the fixture's own writes cannot hit the fault.
    fs::remove_all(folder_);
    club_test::MakeClub(folder_, 3, 2026);
    platform::InstallFaultPlan({stop, platform::FaultAction::Fail});
    club::ExamResults first;
    bool threw = false;
    try {
      first = club::RecordExamResults(folder_, rows);
    } catch (const std::exception&) {
      // A failed write may surface as an exception or as an entry in `failures`; either one counts
      // as a stopped run.
      threw = true;
    }
    // Cleared before the second run, which has to succeed with no fault in the way.
    platform::ClearFaultPlan();
    const bool failed = threw || !first.failures.empty();
    const club::ExamResults again = club::RecordExamResults(folder_, rows);
    // `front()` on an empty list would be invalid, but the streamed message is evaluated only when
    // the expectation fails, and then there is an entry.
    EXPECT_TRUE(again.failures.empty()) << again.failures.front().reason;
    // The split depends on where the first run stopped. If one member was done, the second run
    // finds 1 already there and records 2; the sum stays 3.
    EXPECT_EQ(again.recorded + again.already, 3);
    for (int32_t member : {1, 2, 3}) {
      EXPECT_EQ(Mine(member).size(), 1u);
      EXPECT_EQ(Belt(member), "Jaunes oranges");
    }
    if (!failed) {
      // The first run was complete, so the second has nothing to write and finds all three grades
      // in place.
      EXPECT_EQ(again.already, 3);
      break;
    }
    // Keeps the loop from running forever if every round goes on reporting a failure.
    ASSERT_LT(stop, 400u) << "the fault plan never let the run through";
  }
}

TEST_F(GradeEdits, AnExamMemberRefusedLeavesTheOthersRecorded) {
  // Puts the refusal in the middle of the list, so the test shows that member 3 is still handled
  // after member 2 is refused.
  Record(2, "Oranges", "20250101");
  std::vector<club::GradeRow> rows(3);
  for (int32_t i = 0; i < 3; ++i) {
    rows[i].member = i + 1;
    rows[i].grade = *club::GradeOf("Oranges");
    rows[i].obtained = "20270614";
  }
  std::vector<std::pair<int, int>> seen;
  const club::ExamResults r =
      club::RecordExamResults(folder_, rows, [&](int done, int total) { seen.push_back({done, total}); });
  EXPECT_EQ(r.recorded, 2);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].member, 2);
  EXPECT_NE(r.failures[0].reason.find("already has Oranges (obtained 01/01/2025"), std::string::npos);
  // Progress counts members handled, not grades recorded: it reaches 3 of 3 although only 2 were
  // written.
  EXPECT_EQ(seen.back(), (std::pair<int, int>{3, 3}));
}

}  // namespace

namespace {

// Another program rewrote the member table: member 1's record now holds member 2 and the
// other way round, and member 3's first name was corrected.
TEST_F(GradeEdits, RowsWhoseMemberMovedAreRelinkedAndTheRestNamed) {
  Record(1, "Vertes", "20250615");
  Record(2, "Bleues", "20250615");
  Record(3, "Marrons", "20250615");
  {
    // Opened for writing in its own block, so the table is closed again before `RelinkGrades`
    // works on the folder.
    club::MemberTable members(folder_, true);
    // Copied before any change: the second half of the swap needs record 1's old identity, which
    // the first half has overwritten by then.
    const std::vector<club::MemberFacts> before = members.ReadAll();
    for (auto [recNo, from] : {std::pair{1, 2}, std::pair{2, 1}})
      members.Update(recNo, [&](uint8_t* record) {
        // Surname, first name and birth date are what a grade row's fingerprint holds, so swapping
        // these three makes each record the other member.
        members.SetText(record, "NOM", before[from].fingerprint.surname);
        members.SetText(record, "PRENOM", before[from].fingerprint.firstName);
        members.SetText(record, "NAISSANCE", before[from].fingerprint.birth);
        return true;
      });
    members.Update(3, [&](uint8_t* record) {
      members.SetText(record, "PRENOM", "Elodie");
      return true;
    });
  }
  const club::GradeRelinkResult result = club::RelinkGrades(folder_);
  // The two swapped members' rows now point to each other's record. Member 3's row stays on its
  // record and only takes over the corrected first name, so it counts as renamed.
  EXPECT_EQ(result.relinked, 2);
  EXPECT_EQ(result.renamed, 1);
  EXPECT_TRUE(result.unmatched.empty());
  EXPECT_EQ(club::GradeName(Mine(1).at(0).grade), std::string("Bleues")) << "record 1 is now member 2";
  EXPECT_EQ(club::GradeName(Mine(2).at(0).grade), std::string("Vertes"));
  EXPECT_EQ(Mine(3).at(0).fingerprint.firstName, "Elodie");
  EXPECT_TRUE(club::CheckGradeRows(club::GradeRegister(folder_, false, false).Rows(),
                                    club::MemberTable(folder_, false).ReadAll(), 850)
                  .empty());

  // Another member in record 3: its row matches nobody and is named.
  {
    club::MemberTable members(folder_, true);
    members.Update(3, [&](uint8_t* record) {
      // Surname and first name both change this time. Unlike the single corrected first name
      // above, that is no longer taken for the same member.
      members.SetText(record, "NOM", "AUTRE");
      members.SetText(record, "PRENOM", "Paul");
      return true;
    });
  }
  const club::GradeRelinkResult left = club::RelinkGrades(folder_);
  ASSERT_EQ(left.unmatched.size(), 1u);
  // The message says "Elodie", the name the first relinking stored in the row, so that correction
  // was saved.
  EXPECT_NE(left.problems[0].find("Grades.dbf: row 3 (Marrons) is MEMBRE0003 Elodie (15/03/1963) but member record 3 is AUTRE Paul"),
            std::string::npos)
      << left.problems[0];
}

}  // namespace

namespace {

// A change and a deletion failing at every write (a full disk): either reported, or done
// whole; done again, the row and the belt end as asked.
TEST_F(GradeEdits, AChangeOrADeletionStoppedAtAnyWriteIsCompletedByDoingItAgain) {
  for (const bool deleting : {false, true}) {
    for (uint64_t stop = 1;; ++stop) {
      SCOPED_TRACE(std::string(deleting ? "delete" : "change") + " stopped at write " + std::to_string(stop));
      fs::remove_all(folder_);
      club_test::MakeClub(folder_, 2, 2026);
      // Both grades are recorded before the fault plan is installed, so the counted writes are
      // those of the change or deletion alone.
      Record(1, "Jaunes oranges", "20250615");
      club::GradeRow top = Record(1, "Oranges", "20260615");
      top.grade = *club::GradeOf("Vertes");
      // One action serves both attempts, so the repeat asks for exactly what the failed attempt
      // did. The new grade in `top` matters only to the change; a deletion uses just the row
      // number.
      auto act = [&] {
        if (deleting) club::DeleteGrade(folder_, 1, top.row);
        else club::UpdateGrade(folder_, top);
      };
      platform::InstallFaultPlan({stop, platform::FaultAction::Fail});
      bool failed = false;
      try {
        act();
      } catch (const club::ClubError&) {
        // Only a `ClubError` counts as a reported failure; an exception of another type escapes
        // and fails the test.
        failed = true;
      }
      platform::ClearFaultPlan();
      // Deleting Oranges leaves Jaunes oranges as the highest grade; changing it makes Vertes the
      // highest.
      const char* belt = deleting ? "Jaunes oranges" : "Vertes";
      if (!failed) {
        EXPECT_EQ(Belt(1), belt) << "no failure said: the belt must follow";
        EXPECT_EQ(Mine(1).size(), deleting ? 1u : 2u);
        break;
      }
      // The first attempt may have finished part of the work, so the repeat must accept a row
      // already deleted or already holding Vertes. A throw here fails the test.
      act();
      EXPECT_EQ(Belt(1), belt);
      // Stops the test on a wrong count, as `back()` on the next line needs at least one row.
      ASSERT_EQ(Mine(1).size(), deleting ? 1u : 2u);
      EXPECT_EQ(club::GradeName(Mine(1).back().grade), std::string(deleting ? "Jaunes oranges" : "Vertes"));
      EXPECT_EQ(club::GradeRegister(folder_, false, false).Table().Check(), std::vector<std::string>{});
      ASSERT_LT(stop, 200u);
    }
  }
}

}  // namespace
