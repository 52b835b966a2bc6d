// tatamix-admin's command line as a user meets it: each help form, the option forms, the
// refusals, an output that cannot be written and the data folder from the environment, each
// with its exit status and what lands on which stream.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Holds what one run of the program left behind. The tests read 0 as success, 1 as problems found
// by check, 2 as bad usage and 3 as a failure.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so a missing
// output shows up only through the text a test expects in it.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs tatamix-admin in `cwd` with exactly `env`, standard output into `out` (a file, or
// /dev/full).
Outcome Admin(const std::vector<std::string>& args, const fs::path& cwd, const std::vector<std::string>& env,
              const fs::path& out) {
  // Standard error goes to the same file in `cwd` on each run, so it has to be read back before
  // the next run there.
  const fs::path err = cwd / "stderr.txt";
  std::vector<std::string> words = {TATAMIX_ADMIN};
  words.insert(words.end(), args.begin(), args.end());
  // These pointers refer to the characters owned by `words` and `environment`. Both vectors must
  // be complete before their addresses are taken, since a later insertion could move the strings.
  // execve needs the null pointer at the end of each array.
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = env;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Both files are opened before chdir, so a relative `out` is resolved from the test's own
    // folder. O_TRUNC keeps a long output of an earlier run from leaving its tail behind a shorter
    // one.
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child leaves through _exit so that it neither flushes stdio buffers copied from the test
    // process nor runs its exit handlers. 126 means the redirection or chdir failed and 127 that
    // the program did not start; no test expects either status.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    // execve does not search PATH and runs after chdir, so TATAMIX_ADMIN has to be a path that
    // still resolves from `cwd`.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  // Waiting comes before reading the files, which are complete only once the child has ended.
  waitpid(pid, &status, 0);
  Outcome outcome;
  // A child killed by a signal gives -1, which matches no expected status.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Reading /dev/full yields zero bytes without end, so slurping it would never return.
  if (out != "/dev/full") outcome.out = Slurp(out);
  outcome.err = Slurp(err);
  return outcome;
}

class CommandLine : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so each starts from its own folder with three
  // demo members. The counts of 3 below depend on this, and a failed assertion here skips the test
  // body.
  void SetUp() override {
    const Outcome init = Run({"init", "--data=" + Data(), "--demo=3"});
    ASSERT_EQ(init.status, 0) << init.err;
    ASSERT_EQ(init.out, "{\"table\":\"" + Table() + "\",\"records\":3}\n");
  }
  std::string Data() const { return (dir / "club").string(); }
  std::string Table() const { return (dir / "club" / "Tatamix.dbf").string(); }
  // TATAMIX_DATA is left out and HOME points into the temporary folder, so the settings of whoever
  // runs the tests cannot reach the program.
  std::vector<std::string> Env() const { return {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}; }
  Outcome Run(const std::vector<std::string>& args) { return Admin(args, dir.path(), Env(), dir / "stdout.txt"); }

  testing_support::TempDir dir;
};

TEST_F(CommandLine, EachFormGivesItsStatusAndStreams) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // An empty string is a real expectation, here and in `err`: the stream must then hold nothing
    // at all.
    std::string out;  // part of standard output ("": none)
    std::string err;  // part of standard error ("": none)
  };
  const std::string data = Data(), table = Table();
  // The cases share one data folder and none adds a member, so their order does not matter.
  // Positions in filter messages count from 1: in NOM='DAU the letters take 1 to 3, the equals
  // sign 4 and the open quote 5.
  const Case cases[] = {
      // Help, on standard output, status 0.
      {{"--help"}, 0, "\nCommands:\n  init ", ""},
      {{"-h"}, 0, "\nCommands:\n  init ", ""},
      {{"help"}, 0, "\nCommands:\n  init ", ""},
      {{"help", "dump"}, 0, "usage: tatamix-admin dump [--data DIR", ""},
      {{"dump", "--help"}, 0, "\n  --filter EXPR ", ""},
      {{"print", "-h"}, 0, "usage: tatamix-admin print --report", ""},
      {{"backup", "--help", "--bogus"}, 2, "", "unknown option --bogus"},
      // The option forms.
      {{"check", "--data=" + data}, 0, "OK Tatamix.dbf: 3 records", ""},
      {{"info", "--", table}, 0, "{\"table\":\"" + table + "\"", ""},
      {{"dump", "--record-order", "--data", data, "--filter=NOM>'A'"}, 0, "\"_recno\":3,", ""},
      // Bad usage: one line on standard error, nothing on standard output.
      {{}, 2, "", "tatamix-admin: which command?"},
      {{"--bogus"}, 2, "", "unknown option --bogus"},
      {{"frobnicate"}, 2, "", "unknown command \"frobnicate\""},
      {{"help", "frobnicate"}, 2, "", "unknown command \"frobnicate\""},
      {{"--version", "now"}, 2, "", "--version takes no argument"},
      {{"dump", "--data", data, "--bogus"}, 2, "", "unknown option --bogus (usage: tatamix-admin dump "},
      {{"dump", "--data"}, 2, "", "--data needs a value"},
      {{"dump", "--data", "--deleted"}, 2, "", "--data needs a value"},
      {{"dump", "--deleted=yes", "--data", data}, 2, "", "--deleted takes no value"},
      {{"check", "--data", data, "--data", data}, 2, "", "--data given twice"},
      {{"info", "--", "--table"}, 3, "", "--table"},  // after "--" a word is a file name
      {{"dump", "--data", data, "--filter", "NOM='DAU"}, 2, "", "quote ' at character 5 is not closed"},
      {{"dump", "--data", data, "--filter", "NOM=="}, 2, "", "the filter does not parse"},
      {{"export", "csv", "--data", data, "--filter", "NOM=\"DAU", "--out", "x.csv"}, 2, "", "is not closed"},
      // Failures.
      {{"check", "--data", (dir / "nowhere").string()}, 3, "", "no table file"},
      {{"check", "--json", "--table", (dir / "nowhere.dbf").string()}, 3, "", "no table file"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (!c.out.empty()) {
      EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
    if (!c.err.empty()) {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
      EXPECT_EQ(run.err.rfind("tatamix-admin: ", 0), 0u) << run.err;
      // The first newline must be the last byte, which proves a single, finished line. Empty text
      // would also pass, npos being equal to size() - 1, but the search for `c.err` above has
      // already failed by then.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
  }
  // The refused export must leave no file. Both spellings are checked because export writes its
  // extension in capitals, as liste.csv becoming liste.CSV shows further down.
  EXPECT_FALSE(fs::exists(dir / "x.csv"));
  EXPECT_FALSE(fs::exists(dir / "x.CSV"));
}

// A result that cannot be written is a failure, never a success with the result lost.
TEST_F(CommandLine, AnOutputThatCannotBeWrittenFailsEveryCommand) {
  // This device opens normally and refuses each write with ENOSPC. Buffered output may meet the
  // error only when it is flushed, so a command has to check its stream at the end too.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string data = Data();
  const std::vector<std::vector<std::string>> commands = {
      {"--version"},
      {"--help"},
      {"dump", "--help"},
      {"check", "--data", data},
      {"check", "--json", "--data", data},
      {"info", Table()},
      {"assoc", "--data", data},
      {"dump", "--data", data},
      {"reindex", "--data", data},
      {"export", "csv", "--data", data, "--out", (dir / "liste.csv").string()},
      {"backup", "--data", data, "--to", dir.path().string()},
      {"add", "--data", data, "NOM=PLEIN"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args.front() + " " + (args.size() > 1 ? args[1] : ""));
    const Outcome run = Admin(args, dir.path(), Env(), "/dev/full");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

TEST_F(CommandLine, TheDataFolderComesFromTatamixDataThenHome) {
  // HOME names a folder that does not exist, so success shows that TATAMIX_DATA was used.
  const Outcome fromEnvironment =
      Admin({"check"}, dir.path(), {"TATAMIX_DATA=" + Data(), "HOME=/nonexistent"}, dir / "stdout.txt");
  EXPECT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
  EXPECT_EQ(fromEnvironment.out.rfind("OK Tatamix.dbf: 3 records", 0), 0u);

  // Without HOME nor TATAMIX_DATA nothing is guessed: no ./Tatamix appears.
  const Outcome homeless = Admin({"init"}, dir.path(), {"PATH=/usr/bin:/bin"}, dir / "stdout.txt");
  EXPECT_EQ(homeless.status, 2);
  EXPECT_NE(homeless.err.find("HOME is not set; give --data DIR or set TATAMIX_DATA"), std::string::npos)
      << homeless.err;
  EXPECT_FALSE(fs::exists(dir / "Tatamix"));
}

// The JSON results share their keys: "table" the table read or written, "file" a file
// written, "records" a count, every path absolute even when given relative.
TEST_F(CommandLine, ResultsShareOneVocabularyOfKeysWithAbsolutePaths) {
  const std::string table = Table();
  EXPECT_EQ(Run({"info", "club/Tatamix.dbf"}).out.rfind("{\"table\":\"" + table + "\",", 0), 0u);
  // The whole object is compared, so a new key, a changed order or a "." kept in the path fails
  // here. The three keys are one per record in the single tag.
  EXPECT_EQ(Run({"check", "--json", "--table", "club/./Tatamix.dbf"}).out,
            "{\"table\":\"" + table + "\",\"ok\":true,\"records\":3,\"memo_file\":\"" + Data() +
                "/Tatamix.dbt\",\"index_files\":1,\"tags\":1,\"keys\":3,\"asterisk_fields\":0,\"problems\":[]}\n");
  EXPECT_EQ(Run({"reindex", "--data", "club"}).out.rfind("{\"table\":\"" + table + "\",\"records\":3,", 0), 0u);
  EXPECT_EQ(Run({"export", "csv", "--data", "club", "--out", "liste.csv"}).out,
            "{\"table\":\"" + table + "\",\"file\":\"" + (dir / "liste.CSV").string() +
                "\",\"format\":\"csv\",\"records\":3}\n");

  // Damage found: status 1, the problems in the object.
  std::fstream dbf(table, std::ios::in | std::ios::out | std::ios::binary);
  // The record count of a dBase header is a little-endian 32-bit number at byte 4. Changing its
  // low byte from 3 to 9 makes the header claim 9 records while the data still holds 3.
  dbf.seekp(4);
  dbf.put('\x09');
  // Closing flushes the byte to the file before the next process reads it.
  dbf.close();
  const Outcome damaged = Run({"check", "--json", "--data", "club"});
  EXPECT_EQ(damaged.status, 1) << damaged.err;
  EXPECT_NE(damaged.out.find("\"ok\":false"), std::string::npos) << damaged.out;
  EXPECT_NE(damaged.out.find("\"problems\":[\"Tatamix.dbf: header says 9 records, the file holds 3\""),
            std::string::npos)
      << damaged.out;
}

// What dump prints, add takes back: ISO dates and a decimal point, beside the French forms.
TEST_F(CommandLine, AddTakesWhatDumpPrintsAndTheFrenchForms) {
  struct Case {
    std::string naissance, poids;
  };
  // Both cases spell the same date and weight, so one pair of expected values serves for the two.
  for (const Case& c : {Case{"2012-03-14", "31.5"}, Case{"14/03/2012", "31,5"}}) {
    SCOPED_TRACE(c.naissance);
    const Outcome added = Run({"add", "--data", Data(), "NOM=AJOUT", "NAISSANCE=" + c.naissance, "POIDS=" + c.poids});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.out.find("\"NAISSANCE\":\"2012-03-14\""), std::string::npos) << added.out;
    EXPECT_NE(added.out.find("\"POIDS\":31.5"), std::string::npos) << added.out;
  }
  // The date has the ISO shape but a month 13, so the value itself must be refused, as bad usage.
  const Outcome bad = Run({"add", "--data", Data(), "NOM=AJOUT", "NAISSANCE=2012-13-14"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("is not a date"), std::string::npos) << bad.err;
}

}  // namespace
