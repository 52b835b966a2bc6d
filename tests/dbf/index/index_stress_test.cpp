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

#include "dbf/dbf_test_support.h"
#include "dbf/index/index_cursor.h"
#include "dbf/index/index_dbf_owner.h"
#include "support/temp_dir.h"

namespace dbf {
namespace {

using testing_support::TempDir;

constexpr int kInitialMembers = 300;
constexpr int kNomField = 0, kIdField = 1;

struct StressCase {
  const char* name;
  int writers;
  int appends;  // per writer
  int edits;    // per writer, renames of members the writer alone edits
  int runs;
};

std::string Trimmed(std::string_view bytes) {
  std::string s(bytes);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Surnames repeat, so equal keys meet in the tree too.
std::string RandomName(std::mt19937& rng) {
  static const char* stems[] = {"MARTIN", "BERNARD", "DUBOIS", "THOMAS", "ROBERT", "PETIT", "DURAND", "LEROY"};
  std::string name = stems[rng() % 8];
  for (int i = static_cast<int>(rng() % 3); i > 0; --i) name += static_cast<char>('A' + rng() % 26);
  return name;
}

std::unique_ptr<DbfFile> OpenWithNom(const std::filesystem::path& path, PagedFileMode mode) {
  auto table = std::make_unique<DbfFile>(path);
  table->SetMode(mode);
  table->SetIndexFileFactory(MakeDbfIndexFileFactory(*table));
  table->Open();
  return table;
}

IndexFile& Nom(DbfFile& table) {
  auto* nom = dynamic_cast<IndexFile*>(table.MdxFile());
  if (nom == nullptr || !nom->SelectTagByName("NOM")) throw std::runtime_error("the table has no tag NOM");
  return *nom;
}

void SetText(DbfFile& table, std::vector<uint8_t>& record, int field, const std::string& text) {
  FieldValue v{text};
  table.SetFieldValue(field, ftString, record.data(), &v);
}

// The table with tag NOM and the initial members, ids I0 ... I299.
void CreateMemberTable(const std::filesystem::path& path) {
  DbfFieldDefs defs;
  defs.Add("NOM", 'C', 100);
  defs.Add("ID", 'C', 12);
  auto table = dbf_test::CreateTable(path, defs, dvBase4, pmExclusiveOpen);
  table->SetIndexFileFactory(MakeDbfIndexFileFactory(*table));
  IndexOpenRequest request{std::filesystem::path(path).replace_extension(".mdx"), pmExclusiveCreate, true,
                           table->UseCodePage()};
  std::unique_ptr<TableIndex> opened = MakeDbfIndexFileFactory(*table)(request);
  dynamic_cast<IndexFile&>(*opened).AddTag("NOM", "NOM", ixExpression);
  table->AddIndexFile(std::move(opened), true);
  std::mt19937 rng(1);
  std::vector<uint8_t> record = dbf_test::NewRecord(*table);
  for (int i = 0; i < kInitialMembers; ++i) {
    table->InitRecord(record.data());
    SetText(*table, record, kNomField, RandomName(rng));
    SetText(*table, record, kIdField, "I" + std::to_string(i));
    table->AppendRecord(record.data());
  }
  table->Close();
}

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
      SetText(*table, record, kNomField, RandomName(rng));
      table->PostEditedRecord(n, record.data());
      ++edits;
    } else {
      table->InitRecord(record.data());
      SetText(*table, record, kNomField, RandomName(rng));
      SetText(*table, record, kIdField, "W" + std::to_string(w) + "-" + std::to_string(appends));
      table->AppendRecord(record.data());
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

// What is wrong with the table after a run; empty when nothing.
std::vector<std::string> Damage(const std::filesystem::path& path, const std::set<std::string>& expected) {
  std::vector<std::string> problems;
  auto table = OpenWithNom(path, pmReadOnly);
  IndexFile& nom = Nom(*table);
  std::vector<uint8_t> record = dbf_test::NewRecord(*table);

  std::map<std::string, int> inRecordOrder;
  std::vector<std::string> names(static_cast<size_t>(table->RecordCount()) + 1);
  for (int32_t n = 1; n <= table->RecordCount(); ++n) {
    if (!table->ReadRecord(n, record.data()) || record[0] != ' ') {
      problems.push_back("record " + std::to_string(n) + " is not a live record (flag " +
                         std::to_string(record[0]) + ")");
      continue;
    }
    ++inRecordOrder[Trimmed(table->FieldBytes(kIdField, record.data()))];
    names[static_cast<size_t>(n)] = Trimmed(table->FieldBytes(kNomField, record.data()));
  }
  for (const std::string& id : expected)
    if (inRecordOrder[id] != 1)
      problems.push_back("member " + id + " is in the file " + std::to_string(inRecordOrder[id]) + " times");
  if (inRecordOrder.size() != expected.size())
    problems.push_back(std::to_string(inRecordOrder.size()) + " members in the file, " +
                       std::to_string(expected.size()) + " posted");

  std::map<int32_t, int> inNomOrder;
  IndexCursor cursor(nom);
  cursor.First();
  while (cursor.Next()) ++inNomOrder[cursor.RecNo()];
  for (int32_t n = 1; n < static_cast<int32_t>(names.size()); ++n)
    if (inNomOrder[n] != 1)
      problems.push_back("record " + std::to_string(n) + " (" + names[static_cast<size_t>(n)] + ") is walked " +
                         std::to_string(inNomOrder[n]) + " times in surname order");
  for (const std::string& problem : nom.Check().problems) problems.push_back(problem);
  return problems;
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
    CreateMemberTable(path);
    std::set<std::string> expected;
    for (int i = 0; i < kInitialMembers; ++i) expected.insert("I" + std::to_string(i));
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

    std::vector<std::string> problems = Damage(path, expected);
    std::ostringstream text;
    for (size_t i = 0; i < problems.size() && i < 20; ++i) text << "\n  " << problems[i];
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << text.str();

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
