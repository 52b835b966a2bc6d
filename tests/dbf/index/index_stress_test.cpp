// Several processes append to and rename members of one shared table while another walks
// it in surname order; afterwards every member is there exactly once: in record order, in
// the order of tag NOM and for an outside reader (python3-dbfread). The processes are
// forked, start together and run on two CPUs where the machine has them, so that they
// are often interrupted in the middle of a change.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "dbf/index/index_member_table.h"
#include "support/temp_dir.h"

namespace dbf {
namespace {

using namespace index_test;
using testing_support::TempDir;

constexpr int kInitialMembers = 300;

struct StressCase {
  const char* name;
  int writers;
  int appends;  // per writer
  int edits;    // per writer, renames of members the writer alone edits
  int runs;
};

void PrintTo(const StressCase& c, std::ostream* os) { *os << c.name; }

// One writer: appends members W<w>-<i> and renames the initial members whose number
// leaves remainder w, interleaved.
void RunWriter(const std::filesystem::path& path, const StressCase& c, int w, unsigned seed) {
  auto table = OpenWithNom(path, pmReadWriteOpen);
  std::mt19937 rng(seed);
  std::vector<uint8_t> record = dbf_test::NewRecord(*table);
  std::vector<int32_t> mine;
  for (int32_t n = 1 + w; n <= kInitialMembers; n += c.writers) mine.push_back(n);
  int appends = 0, edits = 0;
  while (appends < c.appends || edits < c.edits) {
    bool edit = edits < c.edits && (appends >= c.appends || rng() % 2 == 0);
    if (edit) {
      int32_t n = mine[static_cast<size_t>(edits) % mine.size()];
      table->LockRecordForEdit(n, record.data());
      FieldValue name{RandomName(rng)};
      table->SetFieldValue(kNomField, ftString, record.data(), &name);
      table->PostEditedRecord(n, record.data());
      ++edits;
    } else {
      AppendMember(*table, RandomName(rng), "W" + std::to_string(w) + "-" + std::to_string(appends));
      ++appends;
    }
  }
  table->Close();
}

// The reader: walks tag NOM from the start, again and again, until `stop` exists.
void RunReader(const std::filesystem::path& path, const std::filesystem::path& stop) {
  auto table = OpenWithNom(path, pmReadOnly);
  std::vector<uint8_t> record = dbf_test::NewRecord(*table);
  IndexCursor cursor(Nom(*table));
  do {
    cursor.First();
    while (cursor.Next())
      if (!table->ReadRecord(cursor.RecNo(), record.data()))
        throw std::runtime_error("the walk reached record " + std::to_string(cursor.RecNo()) + ", past the end");
  } while (!std::filesystem::exists(stop));
}

// Runs `body` in a child process that waits until the write end of the pipe `go` is
// closed; its failure text goes to `log`.
pid_t Fork(const int go[2], const std::filesystem::path& log, const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  close(go[1]);
  int status = 0;
  try {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(0, &cpus);
    CPU_SET(1, &cpus);
    sched_setaffinity(0, sizeof cpus, &cpus);  // fewer CPUs than processes: changes get interrupted
    char byte;
    while (read(go[0], &byte, 1) > 0) {
    }
    body();
  } catch (const std::exception& e) {
    std::ofstream(log) << e.what();
    status = 1;
  }
  _exit(status);
}

// python3-dbfread's reading: the ids of the live records, one per line.
std::vector<std::string> DbfreadIds(const std::filesystem::path& path, bool& available) {
  available = std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0;
  if (!available) return {};
  std::string command = "/usr/bin/python3 -c \"import sys; from dbfread import DBF; "
                        "[print(r['ID']) for r in DBF(sys.argv[1], encoding='cp850')]\" '" +
                        path.string() + "'";
  std::vector<std::string> ids;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return ids;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) ids.push_back(Trimmed(std::string(line, std::strcspn(line, "\n"))));
  pclose(pipe);
  return ids;
}

class IndexStress : public ::testing::TestWithParam<StressCase> {};

TEST_P(IndexStress, EveryMemberOnceInEveryOrder) {
  const StressCase& c = GetParam();
  for (int run = 0; run < c.runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(c.runs));
    TempDir dir;
    auto path = dir / "Tatamix.dbf";
    CreateMemberTable(path, kInitialMembers);
    std::set<std::string> expected = InitialIds(kInitialMembers);
    for (int w = 0; w < c.writers; ++w)
      for (int i = 0; i < c.appends; ++i) expected.insert("W" + std::to_string(w) + "-" + std::to_string(i));

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<std::pair<pid_t, std::string>> writers;
    for (int w = 0; w < c.writers; ++w) {
      std::string log = (dir / ("writer" + std::to_string(w) + ".log")).string();
      unsigned seed = static_cast<unsigned>(run * 100 + w);
      writers.emplace_back(Fork(go, log, [&, w, seed] { RunWriter(path, c, w, seed); }), log);
    }
    std::string readerLog = (dir / "reader.log").string();
    pid_t reader = Fork(go, readerLog, [&] { RunReader(path, dir / "stop"); });
    close(go[0]);
    close(go[1]);  // all start now

    auto ended = [](pid_t pid, const std::string& log, const std::string& who) {
      int status = 0;
      waitpid(pid, &status, 0);
      std::ifstream in(log);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << who << " failed: " << text;
    };
    for (size_t w = 0; w < writers.size(); ++w)
      ended(writers[w].first, writers[w].second, "writer " + std::to_string(w));
    std::ofstream(dir / "stop").put('x');
    ended(reader, readerLog, "the reader");

    std::vector<std::string> problems = MemberProblems(*OpenWithNom(path, pmReadOnly), expected);
    EXPECT_TRUE(problems.empty()) << Listed(problems);

    bool available = false;
    std::vector<std::string> theirs = DbfreadIds(path, available);
    if (available) {
      std::map<std::string, int> count;
      for (const std::string& id : theirs) ++count[id];
      int wrong = 0;
      for (const std::string& id : expected) wrong += count[id] != 1;
      EXPECT_EQ(theirs.size(), expected.size()) << "python3-dbfread reads another number of records";
      EXPECT_EQ(wrong, 0) << "python3-dbfread misses or repeats members";
    }
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(SharedTable, IndexStress,
                         ::testing::Values(StressCase{"FourAppenders", 4, 300, 0, 5},
                                           StressCase{"TwoAppendAndRename", 2, 200, 150, 2},
                                           StressCase{"EightAppendAndRename", 8, 100, 37, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbf
