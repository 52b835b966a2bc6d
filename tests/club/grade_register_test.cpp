// Recording grades: the row written with its member's link, the belt of the member record
// following the highest grade, a grade recorded twice refused, a typed belt kept.
#include <gtest/gtest.h>

#include "club/club_fixture.h"
#include "club/grade_register.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class GradeRegisterTest : public ::testing::Test {
 protected:
  void SetUp() override { club_test::MakeClub(folder_, 3, 2026); }
  club::GradeRow Record(int32_t member, const char* grade, const char* date) {
    club::GradeRow row;
    row.member = member;
    row.grade = *club::GradeOf(grade);
    row.obtained = date;
    return club::RecordGrade(folder_, row);
  }
  std::string Belt(int32_t member) {
    club::MemberTable table(folder_, false);
    std::string belt = table.ReadAll()[member].belt;
    return belt.substr(0, belt.find_last_not_of(' ') + 1);
  }
  testing_support::TempDir dir_;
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
  const std::vector<club::GradeRow> mine = club::GradesOf(reg.Rows(), members.ReadAll()[1]);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(club::GradeName(mine[0].grade), std::string("Jaunes"));
  EXPECT_EQ(club::GradeName(mine[2].grade), std::string("1er dan"));
  EXPECT_EQ(reg.Table().Check(), std::vector<std::string>{});
}

TEST_F(GradeRegisterTest, RefusedWithoutWritingAnything) {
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
      Record(c.member, c.grade, "20270101");
      ADD_FAILURE() << "recorded";
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(club::GradeRegister(folder_, false, false).Table().Count(), 1);
  EXPECT_EQ(Belt(2), "Oranges");
  // The member record was unlocked after the refusal: the next grade goes in.
  Record(2, "Oranges vertes", "20270101");
  EXPECT_EQ(Belt(2), "Oranges vertes");
}

}  // namespace
