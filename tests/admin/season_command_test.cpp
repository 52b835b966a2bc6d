// tatamix-admin season, run as users run it: what each subcommand prints, refuses and leaves;
// a re-registration ended at every write (as kill -9 or a full disk would end it) leaves a
// data folder that check passes and that the next run completes; a re-registration beside
// another workstation's edit keeps both.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "members/member_backup.h"
#include "admin_run.h"
#include "club/club_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies one level only, into a fresh folder: copy_file throws on a subfolder and on a name that
// already exists in the target.
void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) fs::copy_file(entry.path(), to / entry.path().filename());
}

// Each test starts from a club of 8 members in season 2026 with no season register yet; the first
// re-registration creates Saisons.dbf. The record numbers and counts expected below all follow
// from those 8.
class SeasonCommand : public ::testing::Test {
 protected:
  void SetUp() override { club_test::MakeClub(folder_, 8, 2026); }
  admin_test::Run Run(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    // After the command's words: "season list", "check".
    const std::ptrdiff_t words = args[0] == "season" ? std::min<std::ptrdiff_t>(2, std::ssize(args)) : 1;
    // {"season", "list"} becomes season list --data FOLDER, and {"check"} becomes check --data
    // FOLDER. The minimum above keeps the insertion point inside the vector when "season" comes
    // alone; args must not be empty, as its first word is read.
    args.insert(args.begin() + words, {"--data", folder_.string()});
    return Admin(args, dir_.path(), env);
  }
  // What a finished re-registration leaves: the season counts, every member's history, and
  // the member records in record order.
  std::vector<std::string> State(const fs::path& folder) {
    // Ten entries when all goes well: the list, one history per member and the dump. Two folders
    // are compared by what the commands print, so files may differ in bytes, such as dates, and
    // still count as the same state.
    std::vector<std::string> state;
    auto list = Admin({"season", "list", "--data", folder.string()}, dir_.path());
    EXPECT_EQ(list.status, 0) << list.err;
    state.push_back(list.out);
    for (int recNo = 1; recNo <= 8; ++recNo) {
      auto show = Admin({"season", "show", "--data", folder.string(), "--member", std::to_string(recNo)}, dir_.path());
      EXPECT_EQ(show.status, 0) << show.err;
      // The registration date is the day the command ran: a run across midnight keeps its state.
      state.push_back(std::regex_replace(show.out, std::regex(R"("registered":"[0-9]{4}-[0-9]{2}-[0-9]{2}")"),
                                         "\"registered\":\"today\""));
    }
    auto dump = Admin({"dump", "--data", folder.string(), "--record-order"}, dir_.path());
    EXPECT_EQ(dump.status, 0) << dump.err;
    state.push_back(dump.out);
    return state;
  }
  // dir_ must be declared before folder_, whose initializer uses it: members are initialized in
  // the order of their declaration.
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
};

TEST_F(SeasonCommand, RolloverListShowAndCheck) {
  auto dry = Run({"season", "rollover", "--to", "2027", "--drop", "2,5", "--fees", "reset", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  std::vector<std::string> lines = Lines(dry.out);
  // One line for each of the 8 members, then the summary.
  ASSERT_EQ(lines.size(), 9u);
  // Member 2 is dropped, so it stays in 2026 with its category, and its fees are kept although the
  // run asks for a reset: the reset applies to those renewed.
  EXPECT_EQ(lines[1],
            "{\"member\":2,\"name\":\"MEMBRE0002 Jérôme\",\"status\":\"lapsed\",\"season\":2026,\"category\":\"Séniors\","
            "\"category_before\":\"Séniors\",\"fees\":\"kept\"}");
  EXPECT_EQ(lines[8], "{\"from\":2026,\"to\":2027,\"renewed\":6,\"lapsed\":2,\"new\":0,\"fees\":\"reset\","
                      "\"resumed\":false,\"dry_run\":true}");
  EXPECT_FALSE(fs::exists(folder_ / "Saisons.dbf")) << "a dry run writes nothing";

  auto run = Run({"season", "rollover", "--to", "2027", "--drop", "2,5", "--fees", "reset"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The real run prints the summary alone, with the figures the dry run announced: 8 members less
  // 2 dropped makes 6 renewed.
  EXPECT_EQ(run.out, "{\"from\":2026,\"to\":2027,\"renewed\":6,\"lapsed\":2,\"new\":0,\"fees\":\"reset\","
                     "\"resumed\":false,\"dry_run\":false}\n");
  auto list = Run({"season", "list"});
  // The register also receives the season being left, in which all 8 count as new. The 2 lapsed
  // members have rows in 2027 but are not among its 6 members.
  EXPECT_EQ(list.out,
            "{\"season\":2026,\"name\":\"SAISON 2026 - 2027\",\"members\":8,\"new\":8,\"renewed\":0,\"lapsed\":0}\n"
            "{\"season\":2027,\"name\":\"SAISON 2027 - 2028\",\"members\":6,\"new\":0,\"renewed\":6,\"lapsed\":2}\n");
  auto show = Run({"season", "show", "--member", "1"});
  ASSERT_EQ(show.status, 0) << show.err;
  lines = Lines(show.out);
  // One row per season, oldest first: the 2026 row keeps the fees as they were, while the 2027 row
  // starts from zero but carries the documents over.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"status\":\"new\",\"registered\":null,\"licence\":\"L1001\",\"sex\":\"Féminin\","
                          "\"category\":\"Séniors\",\"belt\":\"Jaunes\",\"fees\":{\"COTENFANT\":0.00,\"COTADULTE\":100.00,"
                          "\"LICENCE\":35.50"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("\"status\":\"renewed\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"TOTAL\":0.00}"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"documents\":{\"PHOTOS\":true,\"CERTIFICAT\":true,"), std::string::npos) << lines[1];

  auto check = Run({"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  // Two seasons of 8 rows, lapsed ones included, make 16 rows; each row has a key in both tags,
  // hence 32 keys. The newlines around the text require it to be a whole line.
  EXPECT_NE(check.out.find("\nOK Saisons.dbf: 16 rows, 2 tags, 32 keys, every row's member found\n"), std::string::npos)
      << check.out;
  auto reindex = Run({"reindex"});
  EXPECT_EQ(reindex.status, 0) << reindex.err;
  EXPECT_NE(reindex.out.find("\"tags\":[\"MEMBRE\",\"SAISON\"],\"keys\":32}"), std::string::npos) << reindex.out;
  auto dump = Admin({"dump", "--table", (folder_ / "Saisons.dbf").string(), "--order", "SAISON"}, dir_.path());
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(Lines(dump.out).size(), 16u);
}

// Perl XBase's index_dump walks both tags of Saisons.mdx as our dump walks them.
TEST_F(SeasonCommand, AnOutsideReaderWalksTheRegistersTagsAsWeDo) {
  if (!fs::exists("/usr/bin/index_dump")) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  // Two re-registrations, so that the tags hold three seasons and the SAISON tag has many rows for
  // the same season to put in order.
  ASSERT_EQ(Run({"season", "rollover", "--to", "2027", "--drop", "4"}).status, 0);
  ASSERT_EQ(Run({"season", "rollover", "--to", "2028", "--drop", "7"}).status, 0);
  for (const char* tag : {"MEMBRE", "SAISON"}) {
    SCOPED_TRACE(tag);
    auto ours = Admin({"dump", "--table", (folder_ / "Saisons.dbf").string(), "--order", tag}, dir_.path());
    ASSERT_EQ(ours.status, 0) << ours.err;
    std::vector<int> ourOrder, theirOrder;
    // The row number starts at the eleventh character of our line, and stoi stops at the first
    // character that is not a digit. In the other program's output it follows the last space of
    // the line.
    for (const std::string& line : Lines(ours.out)) ourOrder.push_back(std::stoi(line.substr(10)));
    auto theirs = testing_support::RunProgram("/usr/bin/index_dump", {(folder_ / "Saisons.mdx").string(), tag},
                                              dir_ / "perl.err");
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    for (const std::string& line : Lines(theirs.out))
      if (size_t cut = line.find_last_of(' '); cut != std::string::npos) theirOrder.push_back(std::stoi(line.substr(cut + 1)));
    // Member 4 lapsed in 2027 and gets no row in 2028, while member 7, dropped in 2028, still gets
    // a lapsed one: hence 7 rows for the last season. The count also keeps two empty walks from
    // passing as equal.
    EXPECT_EQ(ourOrder.size(), 23u);  // 8 + 8 + 7
    EXPECT_EQ(theirOrder, ourOrder);
  }
}

TEST_F(SeasonCommand, BadInputIsRefusedWithWhatToDoAndWritesNothing) {
  // The register has to exist already, with 2027 in it, so that asking for 2027 again is a
  // well-formed command that can only be refused for the season being there.
  ASSERT_EQ(Run({"season", "rollover", "--to", "2027"}).status, 0);
  const std::string before = ReadAll(folder_ / "Saisons.dbf") + ReadAll(folder_ / "Tatamix.dbf");
  struct Case {
    std::vector<std::string> args;
    int status;  // 2 for a command line it does not take, 3 for what it cannot do
    std::string message;
  } cases[] = {
      {{"season", "rollover", "--to", "27"}, 2, "--to takes the new season's first year (2000 to 9998), not \"27\""},
      {{"season", "rollover", "--to", "deux"}, 2, "not \"deux\""},
      {{"season", "rollover", "--to", "2027"}, 3,
       "SAISON 2027 - 2028 already exists in " + (folder_ / "Saisons.dbf").string()},
      {{"season", "rollover", "--to", "2028", "--drop", "1,x"}, 2, "--drop takes record numbers, not \"x\""},
      {{"season", "rollover", "--to", "2028", "--fees", "half"}, 2, "--fees takes keep or reset"},
      {{"season", "list", "--to", "2028"}, 2, "list does not take --to"},
      {{"season", "show"}, 2, "--member RECNO is needed"},
      {{"season", "show", "--member", "99"}, 3, "no member record 99"},
      {{"season", "swap"}, 2, "unknown season command \"swap\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 2, {"--data", folder_.string()});
    auto run = Admin(args, dir_.path());
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Compared once after all the refusals: both tables must hold the very same bytes as before the
  // first.
  EXPECT_EQ(ReadAll(folder_ / "Saisons.dbf") + ReadAll(folder_ / "Tatamix.dbf"), before);

  // Cuts the register down to its first 100 bytes. check reports the damage as its finding, with
  // status 1, while season list cannot do its work and ends with 3, telling the user what to do.
  fs::resize_file(folder_ / "Saisons.dbf", 100);
  auto check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("Saisons.dbf"), std::string::npos) << check.out;
  auto list = Run({"season", "list"});
  EXPECT_EQ(list.status, 3);
  EXPECT_NE(list.err.find("restore the club register from a backup"), std::string::npos) << list.err;
}

TEST_F(SeasonCommand, BackupCopiesTheRegisterWithTheMemberTable) {
  ASSERT_EQ(Run({"season", "rollover", "--to", "2027"}).status, 0);
  fs::create_directories(dir_ / "backup");
  auto backup = Run({"backup", "--to", (dir_ / "backup").string()});
  ASSERT_EQ(backup.status, 0) << backup.err;
  // Each backup goes into a folder of its own below the target, so the newest has to be looked up.
  // The ASSERT comes before the value is used, as reading an empty optional is undefined.
  const std::optional<fs::path> set = members::LatestBackupSet(dir_ / "backup");
  ASSERT_TRUE(set.has_value()) << backup.out;
  EXPECT_NE(backup.out.find("Saisons.dbf\",\"" + (*set / "Saisons.mdx").string()), std::string::npos)
      << backup.out;
  EXPECT_FALSE(fs::exists(*set / "Saisons.jnl")) << "a finished season is not resumed from a backup";
  // The set is used directly as a data folder: it must pass check and give the same state as the
  // original without being restored first.
  auto check = Admin({"check", "--data", set->string()}, dir_.path());
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(State(*set), State(folder_));
}

// kill -9 (before, after a write) and a full disk at every write of a re-registration.
TEST_F(SeasonCommand, InterruptedAtEveryWriteItChecksAndCompletes) {
  // The empty fourth word is the place of the data folder, filled in for each run below. Run()
  // would not do, as it adds the fixture's own folder, which stays untouched here as the model for
  // every copy.
  const std::vector<std::string> roll = {"season", "rollover", "--data", "", "--to", "2027", "--drop", "3"};
  const fs::path reference = dir_ / "reference";
  CopyFolder(folder_, reference);
  const fs::path count = dir_ / "count.txt";
  std::vector<std::string> args = roll;
  args[3] = reference.string();
  // Writes are numbered from 1, so at=0 interrupts none of them and the run only reports how many
  // it made. This same run gives the state that each interrupted one must reach in the end.
  auto counted = Admin(args, dir_.path(), {"TATAMIX_FAULT=at=0,report=" + count.string()});
  ASSERT_EQ(counted.status, 0) << counted.err;
  const int writes = std::stoi(ReadAll(count));
  // A count that came out near zero would leave the loops below with almost nothing to test.
  ASSERT_GT(writes, 30);
  const std::vector<std::string> expected = State(reference);

  for (const char* action : {"exit-before", "exit-after", "fail"}) {
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(std::string(action) + " at write " + std::to_string(at) + " of " + std::to_string(writes));
      // Each interruption gets a fresh copy, so no run starts from what an earlier one left.
      const fs::path folder = dir_ / (std::string(action) + std::to_string(at));
      CopyFolder(folder_, folder);
      args[3] = folder.string();
      auto cut = Admin(args, dir_.path(), {"TATAMIX_FAULT=at=" + std::to_string(at) + ",action=" + action});
      // With "fail" the program sees the write refused and ends by itself with status 3; the two
      // exit actions end the process on the spot with 86.
      EXPECT_EQ(cut.status, std::string(action) == "fail" ? 3 : 86) << cut.err;
      // Sound, but for an append ended between its record and its count: that one is the
      // engine's to finish at the next opening for writing (as the member table's are).
      auto check = Admin({"check", "--data", folder.string()}, dir_.path());
      if (check.status != 0) {
        EXPECT_EQ(check.status, 1) << check.out;
        for (const std::string& line : Lines(check.out))
          EXPECT_TRUE(line.rfind("Saisons.dbf: header says ", 0) == 0 || line.find(" has no entry") != std::string::npos)
              << line;
      }
      // Looked at before the second run, which removes the journal. With a journal on disk the
      // next run must resume; if the cut came before there was one, it must start afresh and say
      // so.
      const bool interrupted = fs::exists(folder / "Saisons.jnl");
      // The same command without the fault, as a user would simply run it again.
      auto again = Admin(args, dir_.path());
      ASSERT_EQ(again.status, 0) << again.err;
      EXPECT_NE(again.out.find(interrupted ? "\"resumed\":true" : "\"resumed\":false"), std::string::npos) << again.out;
      check = Admin({"check", "--data", folder.string()}, dir_.path());
      EXPECT_EQ(check.status, 0) << check.out;
      EXPECT_FALSE(fs::exists(folder / "Saisons.jnl"));
      // A temporary journal abandoned by the cut run must be gone as well, not just the journal
      // itself.
      for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind(".Saisons.jnl.", 0), 0u) << "left behind: " << entry.path();
      // Wherever the cut fell, the counts, histories and records must match the uninterrupted run,
      // so no member is carried over twice or left out.
      EXPECT_EQ(State(folder), expected);
      fs::remove_all(folder);
      // EXPECT does not stop the test, and one fault would likely repeat over three times as many
      // runs as there are writes, so the loops end at the first interruption that fails.
      if (HasFailure()) return;
    }
  }
}

// One workstation re-registers while the other edits members: the edit under way is waited
// for and kept, and an edit begun from a record read before the re-registration starts from
// the record as it is on disk, keeping the new season.
TEST_F(SeasonCommand, AnEditOnAnotherWorkstationIsNeitherLostNorOverwritten) {
  // The pipe lets the child say when it holds its lock; the re-registration must not start before
  // that.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t editor = fork();
  ASSERT_GE(editor, 0);
  // The child plays the other workstation and leaves by _exit on every path, so that it never
  // returns into gtest or runs the fixture's destructors. Its status tells the cause: 1 for an
  // exception, 3 for a failed signal, 4 for a season changed too early.
  if (editor == 0) {
    close(ready[0]);
    int status = 0;
    try {
      dbf::DbfDataset view;
      view.SetFilePath(folder_.string());
      view.SetTableName("Tatamix.dbf");
      view.IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false}};
      view.Open();
      view.First();
      while (view.PhysicalRecNo() != 4) view.Next();
      view.Edit();  // record 4 locked, as a box that was typed into locks it
      view.FieldByName("PHONE").SetAsString("0102030405");
      // Sent only once record 4 is locked and changed, so the parent is sure to meet an edit under
      // way.
      if (write(ready[1], "x", 1) != 1) _exit(3);
      // Holds the lock long enough for the re-registration to start and run into it.
      usleep(700 * 1000);
      view.Post();
      // Record 4 must still show 2026 just after the post: the re-registration waited for the lock
      // and did not change the record beneath the edit.
      status = view.FieldByName("SAISON").AsString() == "2026" ? 0 : 4;
    } catch (...) {
      status = 1;
    }
    _exit(status);
  }
  // The parent gives up its own write end, or the read below would wait forever if the child died
  // before signalling. As it is, the read then returns 0 and the ASSERT fails.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  dbf::DbfDataset later;  // the second workstation shows member 6 before the re-registration
  later.SetFilePath(folder_.string());
  later.SetTableName("Tatamix.dbf");
  later.IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false}};
  later.Open();
  later.First();
  while (later.PhysicalRecNo() != 6) later.Next();
  // Makes sure this view holds the old season in memory. It has not begun an edit, so it holds up
  // nobody.
  ASSERT_EQ(later.FieldByName("SAISON").AsString(), "2026");

  auto run = Run({"season", "rollover", "--to", "2027"});
  EXPECT_EQ(run.status, 0) << run.err;
  int status = 0;
  waitpid(editor, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // If the edit started from the record in memory, the post would put 2026 back into record 6, and
  // the season check on every line below would catch it.
  later.Edit();
  later.FieldByName("VILLE").SetAsString("SENLIS");
  later.Post();
  later.Close();

  auto dump = Run({"dump", "--record-order"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::vector<std::string> lines = Lines(dump.out);
  // In record order, line index 3 is record 4, edited by the child, and index 5 is record 6,
  // edited here afterwards. Both edits and the new season must be there together.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_NE(lines[3].find("\"PHONE\":\"0102030405\""), std::string::npos) << lines[3];
  EXPECT_NE(lines[5].find("\"VILLE\":\"SENLIS\""), std::string::npos) << lines[5];
  for (const std::string& line : lines) EXPECT_NE(line.find("\"SAISON\":\"2027\""), std::string::npos) << line;
  EXPECT_EQ(Run({"check"}).status, 0);
}

}  // namespace
