// Crash points of the index write paths: a run of appends that splits leaves and an inner
// page, and the rebuild of every tag. Each is run once to count the changes it makes to
// the files, then once per change with the file layer ending the process there: before
// it or after it (as kill -9 leaves a file), or halfway through a write (as a power cut
// may); or failing it, alone or as a full disk would. Afterwards the table opens and every
// member whose append had returned is listed once in record order and in surname order,
// the member being appended whole or absent, and the index check passes; after a torn
// write it may report damage, which a rebuild of the index must then mend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dbf/index/index_member_table.h"
#include "platform/file_faults.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace dbf {
namespace {

using namespace index_test;
using platform::FaultAction;
using testing_support::TempDir;
namespace fs = std::filesystem;

constexpr int kBaseMembers = 40;
constexpr int kRunOfAppends = 16;

std::string BatchId(int i) { return "B" + std::to_string(i); }

// Appends land among the base members' MARTINs, so the same leaves fill and split again
// and their parent splits too. Each returned append is reported on `progress`, which
// bypasses the file layer.
void AppendRun(const fs::path& path, int progress) {
  auto table = OpenWithNom(path, pmReadWriteOpen);
  for (int i = 0; i < kRunOfAppends; ++i) {
    AppendMember(*table, "MARTIN" + std::string(1, static_cast<char>('A' + i)), BatchId(i));
    char done = 1;
    if (write(progress, &done, 1) != 1) throw std::runtime_error("progress pipe");
  }
  table->Close();
}

void RebuildEveryTag(const fs::path& path, int) {
  auto table = OpenWithNom(path, pmExclusiveOpen);
  table->RebuildIndex(table->MdxFile(), "");
  table->Close();
}

int Depth(DbfFile& table) {
  int depth = 1;
  for (IndexPage* page = Nom(table).Root(); page && page->IsInner(); page = page->Lower()) ++depth;
  return depth;
}

struct CrashCase {
  const char* name;
  std::function<void(const fs::path&, int)> operation;
  bool appends;  // members B0.. are posted one by one
  FaultAction action;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class IndexCrashPoints : public ::testing::TestWithParam<CrashCase> {
 protected:
  void SetUp() override { CreateMemberTable(base_ / "Tatamix.dbf", kBaseMembers, 5); }

  // A copy of the base table in a folder of its own.
  fs::path Fresh(const std::string& name) {
    fs::path dir = work_ / name;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(base_.path())) fs::copy_file(entry.path(), dir / entry.path().filename());
    return dir / "Tatamix.dbf";
  }

  // Runs the operation in a child under `plan`; returns its exit status and the appends
  // that returned.
  int Run(const fs::path& table, const platform::FaultPlan& plan, int& returned, uint64_t* counted = nullptr) {
    int progress[2];
    if (pipe(progress) != 0) throw std::runtime_error("pipe");
    fs::path countFile = table.parent_path() / "count";
    int status = testing_support::RunInChild([&] {
      close(progress[0]);
      platform::InstallFaultPlan(plan);
      GetParam().operation(table, progress[1]);
      std::ofstream(countFile) << platform::CountedFileOperations();
    });
    close(progress[1]);
    returned = 0;
    char byte;
    while (read(progress[0], &byte, 1) == 1) ++returned;
    close(progress[0]);
    if (counted) std::ifstream(countFile) >> *counted;
    return status;
  }

  TempDir base_, work_;
};

TEST_P(IndexCrashPoints, EveryMemberPostedBeforeIsListedInBothOrders) {
  const CrashCase& c = GetParam();
  platform::FaultPlan plan;
  plan.ops = platform::kFaultAllOps;
  uint64_t changes = 0;
  int returned = 0;
  fs::path counting = Fresh("counting");
  ASSERT_EQ(Run(counting, plan, returned, &changes), 0);
  ASSERT_GT(changes, 0u);
  if (c.appends) {
    ASSERT_EQ(returned, kRunOfAppends);
    // The run must split an inner page: the tree grows a level.
    EXPECT_GT(Depth(*OpenWithNom(counting, pmReadOnly)), Depth(*OpenWithNom(Fresh("before"), pmReadOnly)));
  }

  plan.action = c.action;
  int mended = 0;
  for (uint64_t at = 1; at <= changes; ++at) {
    SCOPED_TRACE("ended at change " + std::to_string(at) + " of " + std::to_string(changes));
    fs::path path = Fresh("at" + std::to_string(at));
    plan.at = at;
    int status = Run(path, plan, returned);
    // A failed write ends the operation with its error (status 1), a crash with the plan's;
    // a full disk only stops writes that grow a file, and there may be none left.
    if (c.action == FaultAction::DiskFull)
      ASSERT_TRUE(status == 0 || status == 1) << status;
    else
      ASSERT_EQ(status, c.action == FaultAction::Fail ? 1 : platform::kFaultExitStatus);

    std::set<std::string> expected = InitialIds(kBaseMembers), interrupted;
    if (c.appends) {
      for (int i = 0; i < returned; ++i) expected.insert(BatchId(i));
      interrupted.insert(BatchId(returned));
    }
    std::unique_ptr<DbfFile> table;
    ASSERT_NO_THROW(table = OpenWithNom(path, pmExclusiveOpen));
    std::vector<std::string> problems = MemberProblems(*table, expected, interrupted);
    if (!problems.empty() && c.action == FaultAction::ExitTorn) {
      table->RebuildIndex(table->MdxFile(), "");
      problems = MemberProblems(*table, expected, interrupted);
      ++mended;
    }
    ASSERT_TRUE(problems.empty()) << Listed(problems);
  }
  RecordProperty("mended", mended);
}

// An edit that moves a member's key far along the tag: the new key goes in before the old one
// goes, so a process ended at any change in between leaves the member listed twice, never
// missing. Ended anywhere, every other member is listed once and the edited one once or
// twice; some crash point must leave the twin, else the order was not pinned.
TEST(IndexCrashPointsOfAnEdit, AnEditEndedAnywhereLeavesATwinNeverAMissingKey) {
  TempDir base, work;
  CreateMemberTable(base / "Tatamix.dbf", kBaseMembers, 5);
  const int32_t edited = 1;
  const auto edit = [](const fs::path& path) {
    auto table = OpenWithNom(path, pmReadWriteOpen);
    std::vector<uint8_t> record = dbf_test::NewRecord(*table);
    table->LockRecordForEdit(edited, record.data());
    FieldValue nom{std::string("AAAAA")};  // before every base name, far from its old place
    table->SetFieldValue(kNomField, ftString, record.data(), &nom);
    table->PostEditedRecord(edited, record.data());
    table->Close();
  };
  const auto fresh = [&](const std::string& name) {
    fs::path dir = work / name;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(base.path())) fs::copy_file(entry.path(), dir / entry.path().filename());
    return dir / "Tatamix.dbf";
  };
  const auto run = [&](const fs::path& path, const platform::FaultPlan& plan, uint64_t* counted) {
    fs::path countFile = path.parent_path() / "count";
    int status = testing_support::RunInChild([&] {
      platform::InstallFaultPlan(plan);
      edit(path);
      std::ofstream(countFile) << platform::CountedFileOperations();
    });
    if (counted) std::ifstream(countFile) >> *counted;
    return status;
  };

  platform::FaultPlan plan;
  plan.fileSuffix = ".mdx";  // the key changes only
  uint64_t changes = 0;
  ASSERT_EQ(run(fresh("counting"), plan, &changes), 0);
  ASSERT_GE(changes, 2u);  // the insertion and the deletion are separate page writes

  int twins = 0;
  for (FaultAction action : {FaultAction::ExitBefore, FaultAction::ExitAfter}) {
    plan.action = action;
    for (uint64_t at = 1; at <= changes; ++at) {
      SCOPED_TRACE(std::string(action == FaultAction::ExitBefore ? "before" : "after") + " change " +
                   std::to_string(at) + " of " + std::to_string(changes));
      fs::path path = fresh("at" + std::to_string(at) + (action == FaultAction::ExitBefore ? "b" : "a"));
      plan.at = at;
      ASSERT_EQ(run(path, plan, nullptr), platform::kFaultExitStatus);
      auto table = OpenWithNom(path, pmReadOnly);
      std::map<int32_t, int> listed;
      IndexCursor cursor(Nom(*table));
      cursor.First();
      while (cursor.Next()) ++listed[cursor.RecNo()];
      for (int32_t n = 1; n <= table->RecordCount(); ++n) {
        if (n == edited) {
          EXPECT_GE(listed[n], 1) << "the edited member is missing from surname order";
          EXPECT_LE(listed[n], 2);
          if (listed[n] == 2) ++twins;
        } else {
          EXPECT_EQ(listed[n], 1) << "record " << n;
        }
      }
    }
  }
  EXPECT_GT(twins, 0);
}

INSTANTIATE_TEST_SUITE_P(
    IndexWrites, IndexCrashPoints,
    ::testing::Values(CrashCase{"AppendsEndedBefore", AppendRun, true, FaultAction::ExitBefore},
                      CrashCase{"AppendsEndedAfter", AppendRun, true, FaultAction::ExitAfter},
                      CrashCase{"AppendsTorn", AppendRun, true, FaultAction::ExitTorn},
                      CrashCase{"AppendsFailing", AppendRun, true, FaultAction::Fail},
                      CrashCase{"AppendsOnAFullDisk", AppendRun, true, FaultAction::DiskFull},
                      CrashCase{"RebuildEndedBefore", RebuildEveryTag, false, FaultAction::ExitBefore},
                      CrashCase{"RebuildEndedAfter", RebuildEveryTag, false, FaultAction::ExitAfter},
                      CrashCase{"RebuildTorn", RebuildEveryTag, false, FaultAction::ExitTorn},
                      CrashCase{"RebuildFailing", RebuildEveryTag, false, FaultAction::Fail},
                      CrashCase{"RebuildOnAFullDisk", RebuildEveryTag, false, FaultAction::DiskFull}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbf
