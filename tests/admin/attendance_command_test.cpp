// tatamix-admin class, attendance and checkin, run as users run them: what they print and
// refuse, one presence per member, class and day, and the classes and presences in check,
// reindex and backup.
#include <gtest/gtest.h>

#include <ctime>

#include "admin_run.h"
#include "club/club_fixture.h"
#include "club/member_code.h"
#include "club/member_link.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_backup.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

// The season under way today (1 September to 31 August), which checkin compares with.
int SeasonToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0 and tm_year from 1900, and a season bears the year it starts in. In
  // October 2026 the month is 10, so 126 + 1900 gives 2026; in March 2027 it is 3, so 127 + 1899
  // gives 2026 as well.
  return local.tm_mon + 1 >= 9 ? local.tm_year + 1900 : local.tm_year + 1899;
}

// Each test starts from a new club of four members made for the current season. The tests count on
// records 1 to 4 being there and on record 9 being absent.
class AttendanceCommands : public ::testing::Test {
 protected:
  void SetUp() override { club_test::MakeClub(folder_, 4, SeasonToday()); }
  // Puts --data behind the command words: after two for class and attendance, as in class list
  // --data DIR, and after one for the others, as in check --data DIR. The list must therefore hold
  // at least that many words.
  admin_test::Run Run(std::vector<std::string> args) {
    const bool sub = args[0] == "class" || args[0] == "attendance";
    args.insert(args.begin() + (sub ? 2 : 1), {"--data", folder_.string()});
    return Admin(args, dir_.path());
  }
  // The code is worked out from the record's present fingerprint, so it has to be asked for after
  // any change to that member. ReadAll is indexed by the record number itself, not by the number
  // less one.
  std::string CodeOf(int32_t recNo, int season) {
    club::MemberTable table(folder_, false);
    return club::CardCode(recNo, season, table.ReadAll()[static_cast<size_t>(recNo)].fingerprint);
  }
  // Must stay declared before folder_, whose initializer uses it: members are initialized in the
  // order they are declared.
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
};

TEST_F(AttendanceCommands, ClassesArePrintedChangedAndRefused) {
  // The day may be given by its French name or by its number, and prints as the number: mercredi
  // is 3. The categories are split at the comma and lose the space after it.
  auto add = Run({"class", "add", "--name", "Éveil", "--day", "mercredi", "--time", "14:00", "--minutes", "45",
                  "--categories", "Poussins, Pupilles"});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out,
            "{\"row\":1,\"name\":\"Éveil\",\"day\":3,\"time\":\"14:00\",\"minutes\":45,"
            "\"categories\":[\"Poussins\",\"Pupilles\"]}\n");
  ASSERT_EQ(Run({"class", "add", "--name", "Adultes", "--day", "1", "--time", "19:30"}).status, 0);
  // Status 2 is for arguments that are wrong in themselves, 3 for a request the stored classes
  // rule out. ÉVEIL clashes with Éveil, so names are compared without regard to case, accented
  // letters included.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"class", "add", "--name", "ÉVEIL", "--day", "2", "--time", "10:00"}, 3, "already a class named \"Éveil\""},
      {{"class", "add", "--name", "Judo", "--day", "8", "--time", "10:00"}, 2, "--day takes 1 (Monday) to 7"},
      {{"class", "add", "--name", "Judo", "--day", "2", "--time", "25:00"}, 2, "--time takes HH:MM"},
      {{"class", "add", "--name", "Judo", "--day", "2"}, 2, "--time HH:MM is needed"},
      {{"class", "add", "--name", "Judo", "--day", "2", "--time", "10:00", "--minutes", "0"}, 2, "--minutes takes"},
      {{"class", "remove", "--name", "Karaté"}, 3, "no class named \"Karaté\""},
      {{"class", "list", "--name", "x"}, 2, "list does not take --name"},
      {{"class", "move"}, 2, "unknown class command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Only the name and the day are given. The time stays 19:30, and the 60 minutes are those the
  // class got when it was added without --minutes.
  auto change = Run({"class", "change", "--name", "adultes", "--new-name", "Adultes confirmés", "--day", "mardi"});
  ASSERT_EQ(change.status, 0) << change.err;
  auto list = Run({"class", "list"});
  ASSERT_EQ(Lines(list.out).size(), 2u) << list.out;
  // Lines drops the line ends, so one is put back before comparing with the output of the change.
  // Day 2 sorts ahead of the other class's day 3.
  EXPECT_EQ(Lines(list.out)[0] + "\n", change.out);  // Tuesday now comes first
  EXPECT_NE(change.out.find("\"name\":\"Adultes confirmés\",\"day\":2,\"time\":\"19:30\",\"minutes\":60"),
            std::string::npos)
      << change.out;
  ASSERT_EQ(Run({"class", "remove", "--name", "Éveil"}).status, 0);
  EXPECT_EQ(Lines(Run({"class", "list"}).out).size(), 1u);
}

TEST_F(AttendanceCommands, MembersAreEnrolledInAClassByName) {
  ASSERT_EQ(Run({"class", "add", "--name", "Compétition", "--day", "5", "--time", "18:00"}).status, 0);
  // The class is typed in lower case, and the answer spells it as stored.
  auto enrol = Run({"class", "enrol", "--name", "compétition", "--member", "2"});
  ASSERT_EQ(enrol.status, 0) << enrol.err;
  EXPECT_EQ(enrol.out, "{\"row\":1,\"member\":2,\"name\":\"MEMBRE0002 Jérôme\",\"class\":\"Compétition\",\"added\":true}\n");
  // Enrolling a member twice is no error: the answer says added false, and the count of members
  // further down is two, not three.
  EXPECT_NE(Run({"class", "enrol", "--name", "Compétition", "--member", "2"}).out.find("\"added\":false"),
            std::string::npos);
  ASSERT_EQ(Run({"class", "enrol", "--name", "Compétition", "--member", "4"}).status, 0);
  EXPECT_EQ(Lines(Run({"class", "members", "--name", "Compétition"}).out).size(), 2u);
  // Renamed, the class keeps its members.
  ASSERT_EQ(Run({"class", "change", "--name", "Compétition", "--new-name", "Équipe"}).status, 0);
  // The lookup goes by the new name, again without regard to case, and still finds both members
  // enrolled under the old one.
  EXPECT_EQ(Lines(Run({"class", "members", "--name", "équipe"}).out).size(), 2u);
  auto drop = Run({"class", "drop", "--name", "Équipe", "--member", "4"});
  ASSERT_EQ(drop.status, 0) << drop.err;
  EXPECT_EQ(Lines(Run({"class", "members", "--name", "Équipe"}).out).size(), 1u);
  // The first case depends on the drop just above: member 4 is no longer enrolled, so dropping it
  // again gives 3. The last shows that an option known to enrol is still refused by add.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"class", "drop", "--name", "Équipe", "--member", "4"}, 3, "is not enrolled in \"Équipe\""},
      {{"class", "enrol", "--name", "Équipe", "--member", "9"}, 3, "no member record 9"},
      {{"class", "enrol", "--name", "Judo", "--member", "1"}, 3, "no class named \"Judo\""},
      {{"class", "enrol", "--name", "Équipe"}, 2, "--member RECNO is needed"},
      {{"class", "add", "--name", "X", "--day", "1", "--time", "10:00", "--member", "1"}, 2, "add does not take --member"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  auto check = Run({"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The line counts the records, the one dropped (marked deleted) with them.
  EXPECT_NE(check.out.find("OK CoursMembres.dbf: 2 rows, 1 tags"), std::string::npos) << check.out;
}

TEST_F(AttendanceCommands, PresencesAreKeptOncePerMemberClassAndDay) {
  ASSERT_EQ(Run({"class", "add", "--name", "Adultes", "--day", "1", "--time", "19:00"}).status, 0);
  // The class is found whatever the case typed, but the presence is printed with the name as
  // stored. Entered with a date, it has an empty time.
  auto first = Run({"attendance", "add", "--member", "2", "--class", "adultes", "--date", "2027-01-04"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "{\"row\":1,\"member\":2,\"name\":\"MEMBRE0002 Jérôme\",\"class\":\"Adultes\",\"date\":\"2027-01-04\","
            "\"time\":\"\",\"added\":true}\n");
  // The same member, class and day give back the existing row 1 with added false, not a second
  // row.
  auto again = Run({"attendance", "add", "--member", "2", "--class", "Adultes", "--date", "2027-01-04"});
  EXPECT_NE(again.out.find("\"row\":1,") , std::string::npos) << again.out;
  EXPECT_NE(again.out.find("\"added\":false"), std::string::npos) << again.out;
  // The presences are entered out of order on purpose: 4 January, 11 January, then 28 December.
  // The listing must put the December one first, so it goes by date and not by row.
  ASSERT_EQ(Run({"attendance", "add", "--member", "1", "--class", "Adultes", "--date", "2027-01-11"}).status, 0);
  ASSERT_EQ(Run({"attendance", "add", "--member", "2", "--class", "Adultes", "--date", "2026-12-28"}).status, 0);
  auto all = Run({"attendance", "list"});
  ASSERT_EQ(Lines(all.out).size(), 3u) << all.out;
  EXPECT_NE(Lines(all.out)[0].find("2026-12-28"), std::string::npos) << all.out;
  auto mine = Run({"attendance", "list", "--member", "2"});
  ASSERT_EQ(Lines(mine.out).size(), 2u) << mine.out;
  // Filtering on a class that does not exist lists nothing; it is adding a presence to one that is
  // refused.
  EXPECT_EQ(Lines(Run({"attendance", "list", "--class", "Enfants"}).out).size(), 0u);

  // The refusal of an unknown class names those there are. 2027-02-30 has the right form but is no
  // day of the calendar, so the date's value is checked as well as its shape.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"attendance", "add", "--member", "9", "--class", "Adultes"}, 3, "no member record 9"},
      {{"attendance", "add", "--member", "1", "--class", "Judo"}, 3, "no class named \"Judo\" (classes: Adultes)"},
      {{"attendance", "add", "--member", "x", "--class", "Adultes"}, 2, "--member takes a record number"},
      {{"attendance", "add", "--member", "1", "--class", "Adultes", "--date", "2027-02-30"}, 2, "--date takes a date"},
      {{"attendance", "add", "--class", "Adultes"}, 2, "--member RECNO is needed"},
      {{"attendance", "list", "--date", "2027-01-04"}, 2, "list does not take --date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Still the three from before the refused commands, so none of them left a presence behind.
  EXPECT_EQ(Lines(Run({"attendance", "list"}).out).size(), 3u);
}

TEST_F(AttendanceCommands, CheckInSaysWhatItDidAndRefusesWithStatusOne) {
  ASSERT_EQ(Run({"class", "add", "--name", "Adultes", "--day", "1", "--time", "19:00"}).status, 0);
  // The card code is made for the season under way, the one a check-in compares it with.
  const std::string code = CodeOf(1, SeasonToday());
  auto first = Run({"checkin", "--class", "Adultes", code});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("{\"outcome\":\"present\",\"member\":1,\"name\":\"MEMBRE0001 Élodie\",\"row\":1,"
                           "\"message\":\"MEMBRE0001 Élodie : présent(e).\",\"warnings\":[]}"),
            std::string::npos)
      << first.out;
  // A second scan of the same card is no failure: the status stays 0 and only the outcome tells it
  // from the first.
  auto twice = Run({"checkin", "--class", "adultes", code});
  EXPECT_EQ(twice.status, 0);
  EXPECT_NE(twice.out.find("\"outcome\":\"already\""), std::string::npos) << twice.out;
  // Member 3 without identity photos, which the club's document rules ask of everyone.
  {
    // The block ends the life of this MemberTable before the next command opens the same table.
    club::MemberTable table(folder_, true);
    table.Update(3, [&](uint8_t* record) {
      table.SetText(record, "PHOTOS", "Faux");
      return true;
    });
  }
  // A check-in also takes a member's name in place of a card code. An incomplete file only adds a
  // warning: the status is 0 and the presence is kept.
  auto papers = Run({"checkin", "--class", "Adultes", "MEMBRE0003"});
  EXPECT_EQ(papers.status, 0);
  EXPECT_NE(papers.out.find("\"warnings\":[\"Attention : dossier incomplet (Photos d'identité).\"]"),
            std::string::npos)
      << papers.out;
  // Status 1 marks a check-in that was understood as a command but refused. The JSON is still
  // printed, with null for the member, the name and the row.
  auto garbage = Run({"checkin", "--class", "Adultes", "%%%123"});
  EXPECT_EQ(garbage.status, 1);
  EXPECT_NE(garbage.out.find("\"outcome\":\"garbage\",\"member\":null,\"name\":null,\"row\":null"), std::string::npos)
      << garbage.out;
  EXPECT_EQ(Run({"checkin", "--class", "Judo", code}).status, 3);
  EXPECT_EQ(Run({"checkin", "--class", "Adultes"}).status, 2);
  // One presence each for members 1 and 3. The repeated scan, the unreadable code and the two
  // refused commands added none.
  EXPECT_EQ(Lines(Run({"attendance", "list"}).out).size(), 2u);
}

TEST_F(AttendanceCommands, CheckReindexAndBackupCoverClassesAndPresences) {
  ASSERT_EQ(Run({"class", "add", "--name", "Adultes", "--day", "1", "--time", "19:00"}).status, 0);
  for (const char* member : {"1", "3"})
    ASSERT_EQ(Run({"attendance", "add", "--member", member, "--class", "Adultes", "--date", "2027-01-04"}).status, 0);
  auto check = Run({"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // Each row has one key in each tag: one class in one tag makes 1 key, and two presences in two
  // tags make 4. The reindex below must count the same 4.
  EXPECT_NE(check.out.find("OK Cours.dbf: 1 rows, 1 tags, 1 keys\n"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("OK Presences.dbf: 2 rows, 2 tags, 4 keys, every row's member found"), std::string::npos)
      << check.out;
  auto reindex = Run({"reindex"});
  ASSERT_EQ(reindex.status, 0) << reindex.err;
  EXPECT_NE(reindex.out.find("Presences.mdx\",\"tags\":[\"JOUR\",\"MEMBRE\"],\"keys\":4}"), std::string::npos)
      << reindex.out;
  fs::create_directories(dir_ / "backup");
  auto backup = Run({"backup", "--to", (dir_ / "backup").string()});
  ASSERT_EQ(backup.status, 0) << backup.err;
  // The set lies in a folder of its own under the one given to --to, so it has to be looked up
  // before its files can be checked.
  const std::optional<fs::path> set = members::LatestBackupSet(dir_ / "backup");
  ASSERT_TRUE(set.has_value()) << backup.out;
  for (const char* file : {"Cours.dbf", "Cours.mdx", "Presences.dbf", "Presences.mdx"})
    EXPECT_TRUE(fs::exists(*set / file)) << file;
  // A backup set can serve as a data folder as it stands: listing its presences gives the same
  // text as listing the live ones.
  EXPECT_EQ(Admin({"attendance", "list", "--data", set->string()}, dir_.path()).out, Run({"attendance", "list"}).out);

  // Another program rewrote member 3: its presence no longer names it.
  {
    // Changes the name through the plain dataset, without the club code, so the presence keeps the
    // identity it was given when it was added.
    dbf::DbfDataset view;
    view.SetFilePath(folder_.string());
    view.SetTableName("Tatamix.dbf");
    view.IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false}};
    view.Open();
    // The view need not run in record order, so it is walked until the physical number is 3. The
    // loop has no test for the end and counts on the fixture having made that record.
    for (view.First(); view.PhysicalRecNo() != 3; view.Next()) {
    }
    view.Edit();
    view.FieldByName("NOM").SetAsString("AUTRE");
    view.Post();
  }
  // A presence carries the member's name and birth date beside the record number, which is how
  // check sees that record 3 now holds someone else. Member 3 was added second, hence row 2.
  check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("Presences.dbf: row 2 (Adultes, 04/01/2027) is MEMBRE0003 Élodie (15/03/1963) but member "
                           "record 3 is AUTRE Élodie (15/03/1963)"),
            std::string::npos)
      << check.out;
}

}  // namespace
