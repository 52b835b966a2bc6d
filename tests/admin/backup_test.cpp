// tatamix-admin backup: its output and refusals, and backups taken while another process
// appends and edits members, each of which must be a sound table holding every member
// posted before it began.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "admin_run.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_views.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
namespace fs = std::filesystem;

// The dated backup sets of `folder`, oldest first.
std::vector<fs::path> SetsIn(const fs::path& folder) {
  // A directory is listed in no set order, and the sets are told apart by the dates in their
  // names, so the paths are sorted.
  std::vector<fs::path> sets;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("Tatamix-", 0) == 0) sets.push_back(entry.path());
  std::sort(sets.begin(), sets.end());
  return sets;
}

// The text after the first `from` up to the next `to`. It is empty if `from` is not found, and
// runs to the end of the text if `to` does not follow.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return {};
  const size_t end = text.find(to, start + from.size());
  return text.substr(start + from.size(), end == std::string::npos ? std::string::npos : end - start - from.size());
}

// Binary mode keeps each byte as it is, for exact comparison. A file that cannot be opened reads
// as an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The writer process, stopped (and waited for) however the test ends.
class Writer {
 public:
  // The child replaces itself with the writer program, which is told where to write its progress
  // and which file to watch for as the order to stop. If the program cannot be started the child
  // exits with 127, which comes out of Stop and not of Started.
  Writer(const std::string& data, const fs::path& progress, fs::path stop) : stop_(std::move(stop)) {
    pid_ = fork();
    if (pid_ == 0) {
      execl(MEMBER_TABLE_WRITER, MEMBER_TABLE_WRITER, data.c_str(), progress.c_str(), stop_.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // Safe to run after an explicit Stop, because reaping the child sets pid_ to -1 and later calls
  // just return the status kept.
  ~Writer() { Stop(); }
  bool Started() const { return pid_ > 0; }
  // The writer's exit status; one that does not stop within ten seconds is killed (-1).
  int Stop() {
    if (pid_ <= 0) return status_;
    // The file's appearance is the signal to stop. It lets the writer end between two operations
    // of its own choosing, where a kill could cut one short.
    std::ofstream(stop_) << "stop\n";
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      // With WNOHANG the call returns 0 while the writer still runs, so the loop can keep its time
      // limit: 1000 tries of 10 ms.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    // Even a killed child has to be waited for, or it would stay behind as a zombie.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return status_ = -1;
  }

 private:
  fs::path stop_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// Each test starts from 30 demo members. The constructor uses EXPECT because the ASSERT macros
// return from the function, which a constructor does not allow.
class BackupCommandTest : public ::testing::Test {
 protected:
  BackupCommandTest() {
    auto run = Admin({"init", "--data", Data(), "--demo", "30"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
  }
  std::string Data() const { return (dir / "data").string(); }
  testing_support::TempDir dir;
};

TEST_F(BackupCommandTest, PrintsTheFolderAndTheFilesAndRefusesWhatItCannotDo) {
  const fs::path to = dir / "copie";
  // The command does not create the folder given to --to, as one of the refusals below shows, so
  // the test has to.
  fs::create_directories(to);
  auto run = Admin({"backup", "--data", Data(), "--to", to.string()}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<fs::path> sets = SetsIn(to);
  ASSERT_EQ(sets.size(), 1u);
  const fs::path set = sets[0];
  // The whole line is compared, which fixes the order of the files as well as their names.
  EXPECT_EQ(run.out, "{\"table\":\"" + Data() + "/Tatamix.dbf\",\"folder\":\"" + set.string() + "\",\"files\":[\"" +
                         (set / "Tatamix.dbf").string() + "\",\"" + (set / "Tatamix.dbt").string() + "\",\"" +
                         (set / "Tatamix.mdx").string() + "\"]}\n");
  // With nobody writing, the copies must match the originals byte for byte, index and memo files
  // included.
  for (const char* name : {"Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"})
    EXPECT_EQ(ReadAll(set / name), ReadAll(dir / "data" / name)) << name;
  auto check = Admin({"check", "--backup", to.string()}, dir.path());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out.rfind("backup " + set.string() + "\nOK Tatamix.dbf: 30 records", 0), 0u) << check.out;

  struct Case {
    std::vector<std::string> args;
    const char* says;
    int status;  // 2 bad usage, 3 a failure
  };
  const Case cases[] = {
      {{"backup", "--data", Data()}, "--to FOLDER is needed (usage: tatamix-admin backup [--data DIR] --to FOLDER [--encrypt [--passphrase-file FILE]])", 2},
      {{"backup", "--data", Data(), "--to", (dir / "absent").string()},
       "absent: No such file or directory; create the folder first", 3},
      {{"backup", "--data", (dir / "absent").string(), "--to", to.string()}, "Tatamix.dbf: No such file or directory", 3},
      {{"backup", "--data", Data(), "--to", to.string(), "extra"}, "unexpected argument extra", 2},
      {{"backup", "--data", Data(), "--to", Data()}, "the backup folder is the data folder itself", 3},
      {{"check", "--backup", (dir / "absent").string()}, "no complete backup in", 3},
      {{"check", "--backup", to.string(), "--data", Data()}, "--backup excludes --data and --table", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    auto refused = Admin(c.args, dir.path());
    EXPECT_EQ(refused.status, c.status);
    // A refusal leaves standard output empty, so a script reading the JSON is not handed a partial
    // answer.
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
  }
}

TEST_F(BackupCommandTest, TwentyBackupsWhileAnotherProcessAppendsAndEditsAreSoundAndComplete) {
  const fs::path progress = dir / "progress", stop = dir / "stop";
  Writer writer(Data(), progress, stop);
  ASSERT_TRUE(writer.Started());
  // The first number in the progress file is the count of members posted so far. It reads as 0
  // while the file is not there yet.
  auto posted = [&] {
    long appended = 0;
    std::ifstream(progress) >> appended;
    return appended;
  };
  // Holds the first backup until the writer has posted five members, for ten seconds at most, so
  // that the backups overlap with real work.
  for (int i = 0; i < 2000 && posted() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const fs::path to = dir / "copie";
  fs::create_directories(to);
  long first = posted(), last = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("backup " + std::to_string(round));
    // Must be read before the backup starts. Members posted during the copy may be in it or not;
    // only those counted here are required.
    const long before = posted();
    auto backup = Admin({"backup", "--data", Data(), "--to", to.string()}, dir.path());
    ASSERT_EQ(backup.status, 0) << backup.err;
    auto check = Admin({"check", "--backup", to.string()}, dir.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // check names the set it checked: the last complete one.
    const std::string set = check.out.substr(7, check.out.find('\n') - 7);
    // The set that check picks by itself must be the one this round's backup reported, or the
    // checks below would be looking at an older copy.
    EXPECT_EQ(set, Between(backup.out, "\"folder\":\"", "\""));
    auto dump = Admin({"dump", "--data", set}, dir.path());
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::set<long> ids;
    // The writer's members carry their serial number at the start of the address, which tells them
    // from the demo members. strtol stops at the first character that is not a digit.
    const std::string key = "\"ADRESSE\":\"id=";
    for (size_t at = dump.out.find(key); at != std::string::npos; at = dump.out.find(key, at + 1))
      ids.insert(std::strtol(dump.out.c_str() + at + key.size(), nullptr, 10));
    long missing = 0;
    // The serial numbers run from 0, so a count of 7 requires 0 to 6. Each one not found adds 1 to
    // missing.
    for (long id = 0; id < before; ++id) missing += ids.count(id) == 0;
    EXPECT_EQ(missing, 0) << "of the " << before << " members posted before the backup began";
    last = before;
  }
  // Stopped before the last reading of its progress file, so the two numbers read are final. A
  // status other than 0 would mean the writer failed or had to be killed.
  EXPECT_EQ(writer.Stop(), 0);
  long appended = 0, edits = 0;
  std::ifstream(progress) >> appended >> edits;
  // The count before the last backup must exceed the one before the first. Without this, a writer
  // that had stalled would let the test pass with nothing going on beside the backups.
  EXPECT_GT(last, first) << "the writer was to append while the backups ran";
  EXPECT_GT(edits, 0);
  auto check = Admin({"check", "--data", Data()}, dir.path());
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace

namespace {

using admin_test::Admin;
namespace fs = std::filesystem;

// Another workstation typed into a member and left it: its claimed edit never stops the
// nightly backup, which copies that member as stored; the edit posts afterwards as usual.
TEST_F(BackupCommandTest, AClaimedEditLeftOpenOnAnotherProcessDelaysNoneOfTwentyBackups) {
  // The two processes meet through these files: the editor creates ready once its edit is open,
  // the test creates stop when the backups are done, and the editor creates posted after saving.
  const fs::path ready = dir / "ready", stop = dir / "stop", posted = dir / "posted";
  const pid_t editor = fork();
  if (editor == 0) {
    // Stays 1 unless the whole edit goes through. Exceptions are caught here so that none escapes
    // into the test framework in the forked child, which leaves by _exit.
    int status = 1;
    try {
      dbf::DbfDataset view;
      members::ConfigureMemberView(view, Data());
      view.Open();
      view.First();
      view.Edit();
      view.FieldByName("PRENOM").SetText("Pas encore");
      std::ofstream(ready) << "ready\n";
      // Keeps the edit open until told to stop, for a minute at most, so the child does not
      // outlast a test that ended early.
      for (int i = 0; i < 6000 && !fs::exists(stop); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      view.Post();
      std::ofstream(posted) << "posted\n";
      status = 0;
    } catch (...) {
    }
    _exit(status);
  }
  ASSERT_GT(editor, 0);
  // The backups may start only when the edit is open; otherwise they would run against a table
  // nobody holds.
  for (int i = 0; i < 1000 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(ready));

  const fs::path to = dir / "copie";
  fs::create_directories(to);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("backup " + std::to_string(round));
    auto backup = Admin({"backup", "--data", Data(), "--to", to.string()}, dir.path());
    ASSERT_EQ(backup.status, 0) << backup.err;
    auto check = Admin({"check", "--backup", to.string()}, dir.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // The first line is "backup " and the path: skipping those 7 characters and stopping at the
    // line break leaves the path alone.
    const std::string set = check.out.substr(7, check.out.find('\n') - 7);
    // Nothing is posted before the stop file exists, so the live table stands still and the copy
    // can be compared byte for byte. The text typed but not posted is in neither.
    EXPECT_EQ(ReadAll(fs::path(set) / "Tatamix.dbf"), ReadAll(fs::path(Data()) / "Tatamix.dbf"));
  }
  std::ofstream(stop) << "stop\n";
  int status = -1;
  waitpid(editor, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(posted));
  // The edit begun before the twenty backups still reaches the table, so they did not cost the
  // editor its claim on the record.
  EXPECT_NE(ReadAll(fs::path(Data()) / "Tatamix.dbf").find("Pas encore"), std::string::npos);
  EXPECT_EQ(Admin({"check", "--data", Data()}, dir.path()).status, 0);
}

}  // namespace
