// tatamix-admin grade, run as users run it: add, list and eligible, what they refuse, the
// register in check, reindex and backup, and two workstations recording grades at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "admin_run.h"
#include "club/club_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_backup.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

// Each test starts from a club of four members made by MakeClub, with no grade register yet: the
// first grade recorded creates Grades.dbf. The tests pass command words to Run, which adds the
// data folder, and call Admin directly when the data lies in another folder.
class GradeCommand : public ::testing::Test {
 protected:
  void SetUp() override { club_test::MakeClub(folder_, 4, 2026); }
  // Puts --data right after the command words: two for grade ("grade add --data F --member 2"),
  // one for the others ("check --data F"). The minimum with the size keeps the insertion point
  // inside the list when "grade" stands alone. The list must not be empty, as args[0] is read
  // first.
  admin_test::Run Run(std::vector<std::string> args) {
    const std::ptrdiff_t words = args[0] == "grade" ? std::min<std::ptrdiff_t>(2, std::ssize(args)) : 1;
    args.insert(args.begin() + words, {"--data", folder_.string()});
    return Admin(args, dir_.path());
  }
  // Must stay declared before folder_, whose initializer uses it; members are initialized in the
  // order of declaration.
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
};

TEST_F(GradeCommand, AddListEligibleAndTheBeltFilter) {
  ASSERT_EQ(Run({"grade", "add", "--member", "2", "--grade", "Jaunes", "--date", "2026-06-01"}).status, 0);
  auto add = Run({"grade", "add", "--member", "2", "--grade", "Jaunes oranges", "--date", "2026-10-15", "--exam",
                  "Examen du club", "--examiners", "Mme Lefèvre"});
  ASSERT_EQ(add.status, 0) << add.err;
  // The override is empty because the rule is met: Jaunes dates from 1 June, its 4 months are
  // reached on 1 October, and the exam is on 15 October.
  EXPECT_EQ(add.out,
            "{\"row\":2,\"member\":2,\"name\":\"MEMBRE0002 Jérôme\",\"grade\":\"Jaunes oranges\",\"date\":\"2026-10-15\","
            "\"exam\":\"Examen du club\",\"examiners\":\"Mme Lefèvre\",\"units\":0,\"note\":\"\",\"override\":\"\"}\n");
  // Unmet rules do not stop the teacher: noted with the row and said on standard error. Member 4
  // is born in 1964; "Jaunes" asks 4 months since the previous grade, whose date is not known.
  auto early = Run({"grade", "add", "--member", "4", "--grade", "Jaunes oranges", "--date", "2026-10-15"});
  ASSERT_EQ(early.status, 0) << early.err;
  EXPECT_NE(early.err.find("recorded although a rule is unmet: 4 months since the previous grade needed; the date "
                           "of Jaunes is not in the register"),
            std::string::npos)
      << early.err;
  EXPECT_NE(early.out.find("\"override\":\"4 months since the previous grade needed"), std::string::npos) << early.out;

  // The date differs from the recorded one, yet the command is refused: a member holds a given
  // grade once, whatever the date.
  auto twice = Run({"grade", "add", "--member", "2", "--grade", "Jaunes oranges", "--date", "2026-11-01"});
  EXPECT_EQ(twice.status, 3);
  EXPECT_NE(twice.err.find("MEMBRE0002 Jérôme (15/03/1962) already has Jaunes oranges (obtained 15/10/2026"),
            std::string::npos)
      << twice.err;

  auto list = Run({"grade", "list"});
  ASSERT_EQ(list.status, 0) << list.err;
  // Two rows of member 2 and one of member 4; the refused repeat added none.
  ASSERT_EQ(Lines(list.out).size(), 3u) << list.out;
  // list prints a row exactly as add did. Lines drops the line ends, so one is put back for the
  // comparison.
  EXPECT_EQ(Lines(list.out)[1] + "\n", add.out);
  auto one = Run({"grade", "list", "--member", "4"});
  ASSERT_EQ(Lines(one.out).size(), 1u) << one.out;
  EXPECT_NE(one.out.find("\"member\":4"), std::string::npos);

  // The belt box followed: the belt filter of the member list finds both.
  auto dump = Run({"dump", "--filter", "CEINTURES='Jaunes oranges'"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(Lines(dump.out).size(), 2u) << dump.out;

  // One day short of the limit: 6 months after 2026-10-15 is 2027-04-15, the date the unmet rule
  // must announce. The next query, dated that day, finds the member eligible, so the day itself
  // counts.
  auto eligible = Run({"grade", "eligible", "--date", "2027-04-14"});
  ASSERT_EQ(eligible.status, 0) << eligible.err;
  const std::vector<std::string> lines = Lines(eligible.out);
  // Members who are not eligible are listed as well, one line for each of the four, in record
  // order: lines[1] is member 2.
  ASSERT_EQ(lines.size(), 4u) << eligible.out;
  EXPECT_EQ(lines[1],
            "{\"member\":2,\"name\":\"MEMBRE0002 Jérôme\",\"current\":\"Jaunes oranges\",\"next\":\"Oranges\","
            "\"eligible\":false,\"unmet\":[{\"rule\":\"time\",\"text\":\"6 months since Jaunes oranges needed; reached on "
            "2027-04-15\"}]}");
  // Member 1 has no grade row: the belt typed on the record, the date unknown.
  EXPECT_NE(lines[0].find("\"current\":\"Jaunes\",\"next\":\"Jaunes oranges\",\"eligible\":false"), std::string::npos)
      << lines[0];
  auto later = Run({"grade", "eligible", "--date", "2027-04-15"});
  EXPECT_NE(Lines(later.out)[1].find("\"eligible\":true,\"unmet\":[]"), std::string::npos) << later.out;
}

// The units of a dan exam passed so far are kept on the dan below it and counted toward the next.
TEST_F(GradeCommand, UnitsAndANoteAreKeptWithTheRow) {
  // The units go in with the row of the 1er dan, and eligible then reports them against the
  // following grade, as 2 passed of the 4 for the 2e dan.
  auto add = Run({"grade", "add", "--member", "3", "--grade", "1er dan", "--date", "2026-06-01", "--units", "2",
                  "--note", "Kata validé"});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_NE(add.out.find("\"grade\":\"1er dan\",\"date\":\"2026-06-01\""), std::string::npos) << add.out;
  EXPECT_NE(add.out.find("\"units\":2,\"note\":\"Kata validé\""), std::string::npos) << add.out;
  auto eligible = Run({"grade", "eligible", "--date", "2027-06-01"});
  ASSERT_EQ(eligible.status, 0) << eligible.err;
  EXPECT_NE(Lines(eligible.out)[2].find("\"next\":\"2e dan\",\"eligible\":false,\"units\":{\"passed\":2,\"of\":4}"),
            std::string::npos)
      << Lines(eligible.out)[2];
}

TEST_F(GradeCommand, BadInputIsRefusedAndWritesNothing) {
  // Status 2 stands for arguments that are wrong in themselves, such as an unknown belt, 30
  // February or an option the subcommand does not take. Status 3 is for a well-formed number that
  // matches no member record. The message is a fragment searched for in standard error.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"grade", "add", "--member", "1", "--grade", "Rouges", "--date", "2026-06-15"}, 2, "--grade takes a belt"},
      {{"grade", "add", "--member", "1", "--grade", "Jaunes", "--date", "2026-02-30"}, 2,
       "--date takes a date YYYY-MM-DD, not \"2026-02-30\""},
      {{"grade", "add", "--member", "x", "--grade", "Jaunes", "--date", "2026-06-15"}, 2, "--member takes a record"},
      {{"grade", "add", "--grade", "Jaunes", "--date", "2026-06-15"}, 2, "--member RECNO is needed"},
      {{"grade", "add", "--member", "7", "--grade", "Jaunes", "--date", "2026-06-15"}, 3, "no member record 7"},
      {{"grade", "eligible"}, 2, "--date YYYY-MM-DD is needed"},
      {{"grade", "list", "--grade", "Jaunes"}, 2, "list does not take --grade"},
      {{"grade", "promote"}, 2, "unknown grade command \"promote\""},
      {{"grade", "add", "--member", "1", "--grade", "1er dan", "--date", "2026-06-15", "--units", "100"}, 2,
       "--units takes the dan units passed, a whole number from 0 to 99, not \"100\""},
      {{"grade", "add", "--member", "1", "--grade", "1er dan", "--date", "2026-06-15", "--units", "-1"}, 2,
       "--units takes the dan units passed"},
      {{"grade", "list", "--note", "x"}, 2, "list does not take --note"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The refusals come before the register is created, so a mistyped first grade leaves no empty
  // table behind.
  EXPECT_FALSE(fs::exists(folder_ / "Grades.dbf"));
  // A rules file the club got wrong: said, and the usual rules used.
  std::ofstream(folder_ / "Grades.regles") << "Jaunes; 5; -4; 1; licence; 0\n";
  // A rules file that cannot be used is a warning, not a failure: the status stays 0, the message
  // names the line at fault, and the four members are still listed. There is no register at this
  // point, which eligible must accept too.
  auto eligible = Run({"grade", "eligible", "--date", "2026-12-01"});
  EXPECT_EQ(eligible.status, 0);
  EXPECT_NE(eligible.err.find("Grades.regles line 1: the months since the previous grade -4 is negative; the usual "
                              "rules are used"),
            std::string::npos)
      << eligible.err;
  EXPECT_EQ(Lines(eligible.out).size(), 4u);
}

TEST_F(GradeCommand, CheckReindexAndBackupCoverTheRegister) {
  ASSERT_EQ(Run({"grade", "add", "--member", "1", "--grade", "Oranges", "--date", "2026-06-15"}).status, 0);
  ASSERT_EQ(Run({"grade", "add", "--member", "3", "--grade", "2e dan", "--date", "2025-06-15"}).status, 0);
  auto check = Run({"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The key count is rows times tags: 2 rows under MEMBRE and OBTENU make 4. reindex has to arrive
  // at the same 4 when it rebuilds the index.
  EXPECT_NE(check.out.find("OK Grades.dbf: 2 rows, 2 tags, 4 keys, every row's member found"), std::string::npos)
      << check.out;

  auto reindex = Run({"reindex"});
  ASSERT_EQ(reindex.status, 0) << reindex.err;
  EXPECT_NE(reindex.out.find("Grades.mdx\",\"tags\":[\"MEMBRE\",\"OBTENU\"],\"keys\":4}"), std::string::npos)
      << reindex.out;

  fs::create_directories(dir_ / "backup");
  auto backup = Run({"backup", "--to", (dir_ / "backup").string()});
  ASSERT_EQ(backup.status, 0) << backup.err;
  // The set's folder name is chosen by the backup, so the test looks the set up instead of
  // building its path.
  const std::optional<fs::path> set = members::LatestBackupSet(dir_ / "backup");
  ASSERT_TRUE(set.has_value()) << backup.out;
  EXPECT_TRUE(fs::exists(*set / "Grades.dbf") && fs::exists(*set / "Grades.mdx")) << backup.out;
  // A backup set can serve as a data folder as it stands; the listing from it must equal the one
  // from the live folder.
  auto restored = Admin({"grade", "list", "--data", set->string()}, dir_.path());
  EXPECT_EQ(restored.out, Run({"grade", "list"}).out);

  // A member table rewritten by another program: the row no longer names its member.
  {
    // The name is changed through the dataset directly, not by a command of the program, so
    // nothing brings the register in line with it.
    dbf::DbfDataset view;
    view.SetFilePath(folder_.string());
    view.SetTableName("Tatamix.dbf");
    view.IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false}};
    view.Open();
    // Walks to record 3 by its physical number, because that is the number the register's rows
    // hold, and the order of the view need not be the record order. The loop relies on the record
    // being there, as it has no other end.
    for (view.First(); view.PhysicalRecNo() != 3; view.Next()) {
    }
    view.Edit();
    view.FieldByName("NOM").SetAsString("AUTRE");
    view.Post();
  }
  check = Run({"check"});
  // Status 1 reports data that does not agree, as opposed to 2 and 3 for refused commands. The
  // surname alone has changed here; first name and birth date still match, and that is enough for
  // the row to count as a mismatch.
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("Grades.dbf: row 2 (2e dan) is MEMBRE0003 Élodie (15/03/1963) but member record 3 is "
                           "AUTRE Élodie (15/03/1963)"),
            std::string::npos)
      << check.out;
  // The row of member 1 is still listed, the doubtful one is held back, and the status tells the
  // caller that the list is incomplete.
  auto list = Run({"grade", "list"});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(Lines(list.out).size(), 1u) << "a row is never shown as another member's";
}

// Two workstations each record grades for their own members at the same time: every row kept,
// every belt followed.
TEST_F(GradeCommand, TwoWorkstationsRecordingAtOnceKeepBoth) {
  constexpr int kEach = 6;
  // In rising order, so the last one recorded is also the highest and both members must end with
  // Vertes bleues.
  const char* grades[kEach] = {"Blanches jaunes", "Jaunes oranges", "Oranges", "Oranges vertes", "Vertes", "Vertes bleues"};
  fs::create_directories(dir_ / "w1");
  fs::create_directories(dir_ / "w2");
  std::vector<pid_t> children;
  // One child process per workstation, both started before either is waited for, so their commands
  // overlap on the same folder. Each passes Admin a working folder of its own, w1 or w2, to keep
  // the two runs apart there.
  for (int member : {1, 2}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child makes no gtest assertions, since their results would be lost with its process. It
    // counts failed commands, at most 6, and hands the count over as its exit status. _exit skips
    // the destructors and exit handlers, so the child does not tear down what the parent still
    // uses.
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kEach; ++i) {
        // The dates run from 2026-01-10 to 2026-06-10; the "0" put before the month holds for
        // months of one digit. A month is less than some grades require, but an unmet rule does
        // not change the status.
        auto run = Admin({"grade", "add", "--data", folder_.string(), "--member", std::to_string(member), "--grade",
                          grades[i], "--date", "2026-0" + std::to_string(i + 1) + "-10"},
                         dir_ / ("w" + std::to_string(member)));
        failures += run.status != 0;
      }
      _exit(failures);
    }
    children.push_back(pid);
  }
  // Both children must have finished before the register is read. A child killed by a signal fails
  // WIFEXITED, so it is not mistaken for one that reported 0.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (const char* member : {"1", "2"}) {
    auto list = Run({"grade", "list", "--member", member});
    // Six rows for each member: had one process written over a row of the other, one of the lists
    // would be short.
    EXPECT_EQ(Lines(list.out).size(), static_cast<size_t>(kEach)) << list.out;
  }
  auto dump = Run({"dump", "--filter", "CEINTURES='Vertes bleues'"});
  EXPECT_EQ(Lines(dump.out).size(), 2u) << dump.out;
  auto check = Run({"check"});
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace

namespace {

// Gives an empty string when the file cannot be opened. In the test below std::stoi would then
// throw, so a missing count fails the test instead of passing as zero.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A full disk or kill -9 at every file operation of `grade add`, then the same command again:
// one row, the belt following it, a folder check passes.
TEST_F(GradeCommand, StoppedAtEveryWriteItIsCompletedByRecordingAgain) {
  ASSERT_EQ(Run({"grade", "add", "--member", "2", "--grade", "Jaunes", "--date", "2026-06-01"}).status, 0);
  const fs::path base = dir_ / "base";
  fs::create_directories(base);
  // Copies the top level alone, and copy_file throws on a folder or on an existing target. The
  // data folder must therefore hold plain files, and each target must be new or emptied first.
  for (const auto& entry : fs::directory_iterator(folder_)) fs::copy_file(entry.path(), base / entry.path().filename());
  // Runs the same grade add on the folder given. An empty plan sets no fault variable, so the
  // command runs undisturbed.
  auto add = [&](const fs::path& data, const std::string& plan) {
    std::vector<std::string> env;
    if (!plan.empty()) env.push_back("TATAMIX_FAULT=" + plan);
    return Admin({"grade", "add", "--data", data.string(), "--member", "2", "--grade", "Jaunes oranges", "--date",
                  "2026-10-15"},
                 dir_.path(), env);
  };
  const fs::path counted = dir_ / "counted";
  fs::create_directories(counted);
  for (const auto& entry : fs::directory_iterator(base)) fs::copy_file(entry.path(), counted / entry.path().filename());
  // Points are numbered from 1, so at=0 stops nothing and the run just reports its number of
  // operations. It works on a copy, because base has to stay without the new grade for the later
  // runs.
  ASSERT_EQ(add(counted, "at=0,ops=all,report=" + (dir_ / "count").string()).status, 0);
  const int count = std::stoi(ReadText(dir_ / "count"));
  // Guards the loops below: with a count of 0 they would check nothing and still pass.
  ASSERT_GT(count, 2);
  for (const char* action : {"full", "exit-after", "exit-torn"})
    for (int point = 1; point <= count; ++point) {
      SCOPED_TRACE(std::string(action) + " at " + std::to_string(point));
      const fs::path run = dir_ / "run";
      // Each point starts from base again, so nothing left by an earlier stop can help or spoil
      // this one.
      fs::remove_all(run);
      fs::create_directories(run);
      for (const auto& entry : fs::directory_iterator(base)) fs::copy_file(entry.path(), run / entry.path().filename());
      // The result is ignored on purpose: depending on the point, the stopped command may have
      // written nothing, a part, or the whole row.
      add(run, "at=" + std::to_string(point) + ",action=" + action + ",ops=all");
      auto again = add(run, "");
      // Both endings are right. If the stop came before the row was in place, the repeat records
      // it; if the row was already there, it is refused as a duplicate.
      EXPECT_TRUE(again.status == 0 || again.err.find("already has Jaunes oranges") != std::string::npos) << again.err;
      auto list = Admin({"grade", "list", "--data", run.string(), "--member", "2"}, dir_.path());
      // The Jaunes row from the start and one for Jaunes oranges. Three would mean the repeat
      // recorded the grade twice, one that it was lost.
      EXPECT_EQ(Lines(list.out).size(), 2u) << list.out << list.err;
      // The belt is checked apart from the row, since a stop between the two writes could leave
      // the row without its belt; the repeat has to make up for that even when it answers that the
      // grade exists.
      auto dump = Admin({"dump", "--data", run.string(), "--filter", "CEINTURES='Jaunes oranges'"}, dir_.path());
      EXPECT_EQ(Lines(dump.out).size(), 1u) << dump.err;
      auto check = Admin({"check", "--data", run.string()}, dir_.path());
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      // Ends at the first failing point, so the report shows that one and not the same failure for
      // the points after it.
      if (HasFailure()) return;
    }
}

}  // namespace
