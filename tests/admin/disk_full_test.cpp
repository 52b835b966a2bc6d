// A full disk, as users meet it: tatamix-admin add run again and again until there is no
// room. Every add either stores its member and says so, or fails with the write error
// and stores nothing; retries add nothing either. check passes afterwards, and the
// members listed in record order and in surname order are exactly those reported stored.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

// The NOM values of a dump.
std::multiset<std::string> Names(const std::string& dump) {
  std::multiset<std::string> names;
  for (const auto& line : Lines(dump)) {
    auto at = line.find("\"NOM\":\"");
    if (at != std::string::npos) names.insert(line.substr(at + 7, line.find('"', at + 7) - (at + 7)));
  }
  return names;
}

// Adds members to the table in `data` until `failuresWanted` adds in a row have failed;
// `planFor(i)` gives the fault plan of the i-th add ("" for none).
void FillUntilFull(const fs::path& data, const fs::path& scratch, int failuresWanted,
                   const std::function<std::string(int)>& planFor) {
  const std::string note(1500, 'n');  // three memo blocks a member
  std::multiset<std::string> stored;
  int failuresInARow = 0, failures = 0;
  for (int i = 0; i < 2000 && failuresInARow < failuresWanted; ++i) {
    std::string name = "MEMBRE" + std::to_string(i);
    std::vector<std::string> env;
    if (std::string plan = planFor(i); !plan.empty()) env.push_back("TATAMIX_FAULT=" + plan);
    auto run = Admin({"add", "--data", data.string(), "NOM=" + name, "CONTACTS=" + note}, scratch, env);
    if (run.status == 0) {
      EXPECT_NE(run.out.find("\"NOM\":\"" + name + "\""), std::string::npos) << "add printed another record";
      stored.insert(name);
      failuresInARow = 0;
    } else {
      ASSERT_EQ(run.status, 3) << run.err;
      EXPECT_NE(run.err.find("Error while writing occurred"), std::string::npos) << run.err;
      ++failures;
      ++failuresInARow;
    }
  }
  EXPECT_GT(stored.size(), 0u);
  EXPECT_GE(failures, failuresWanted);
  auto check = Admin({"check", "--data", data.string()}, scratch);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  auto records = Admin({"dump", "--data", data.string(), "--record-order"}, scratch);
  auto surnames = Admin({"dump", "--data", data.string()}, scratch);
  ASSERT_EQ(records.status, 0) << records.err;
  ASSERT_EQ(surnames.status, 0) << surnames.err;
  EXPECT_EQ(Names(records.out), stored);
  EXPECT_EQ(Names(surnames.out), stored);
}

TEST(DiskFull, OnASmallFileSystemEveryAddIsStoredOrRefused) {
  testing_support::TempDir dir;
  fs::path mount = dir / "small";
  fs::create_directories(mount);
  if (geteuid() != 0 || ::mount("tatamix-test", mount.c_str(), "tmpfs", 0, "size=300k") != 0)
    GTEST_SKIP() << "a 300 KiB tmpfs cannot be mounted here (it takes root or CAP_SYS_ADMIN): "
                 << std::strerror(errno);
  struct Unmount {
    fs::path path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mount};
  auto init = Admin({"init", "--data", (mount / "data").string()}, dir.path());
  ASSERT_EQ(init.status, 0) << init.err;
  FillUntilFull(mount / "data", dir.path(), 5, [](int) { return std::string(); });
}

TEST(DiskFull, AnInjectedFullDiskAtEachChangeStoresOrRefusesEveryAdd) {
  // The same on any disk: each add finds the table or the memo file unable to grow from
  // one of its first changes on, a different one each time; a run of failures then shows
  // that retries add nothing. (An index page split that cannot grow its file is the
  // index's own crash-order case.)
  testing_support::TempDir dir;
  auto init = Admin({"init", "--data", (dir / "data").string()}, dir.path());
  ASSERT_EQ(init.status, 0) << init.err;
  FillUntilFull(dir / "data", dir.path(), 5, [](int i) {
    std::string file = i % 2 == 0 ? ".dbf" : ".dbt";
    std::string at = i < 24 ? std::to_string(i % 4 + 1) : "1";
    return "at=" + at + ",action=full,ops=all,file=" + file;
  });
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An add whose key splits a page takes new pages from the index's header before it writes
// them: whichever write of the index fails, or finds the disk full, the header's next free
// block and the tag's page counter go back with the rest, so "nothing was changed" is true of
// every file (but the table header's date of the last update).
TEST(DiskFull, AnAddWhoseIndexCannotBeWrittenLeavesEveryFileAsItWas) {
  testing_support::TempDir dir;
  const fs::path data = dir / "data";
  auto init = Admin({"init", "--data", data.string(), "--demo", "40"}, dir.path());
  ASSERT_EQ(init.status, 0) << init.err;
  const fs::path counted = dir / "counted";
  fs::copy(data, counted);
  const fs::path report = dir / "count";
  auto add = [&](const fs::path& folder, const std::string& plan) {
    return Admin({"add", "--data", folder.string(), "NOM=MEMBRE", "CONTACTS=note"}, dir.path(),
                 {"TATAMIX_FAULT=" + plan});
  };
  ASSERT_EQ(add(counted, "at=0,file=.mdx,report=" + report.string()).status, 0);
  const int writes = std::stoi(Bytes(report));
  ASSERT_GE(writes, 3);  // the split's two halves and the page above
  const std::string table = Bytes(data / "Tatamix.dbf"), memo = Bytes(data / "Tatamix.dbt"),
                    index = Bytes(data / "Tatamix.mdx");
  for (int at = 1; at <= writes; ++at) {
    for (const char* action : {"fail", "full"}) {
      SCOPED_TRACE(std::string(action) + " at index write " + std::to_string(at) + " of " + std::to_string(writes));
      auto run = add(data, "at=" + std::to_string(at) + ",action=" + action + ",file=.mdx");
      if (run.status == 0) {  // the disk was not full where this write went
        fs::remove_all(data);
        fs::copy(counted, data);
        continue;
      }
      ASSERT_EQ(run.status, 3) << run.err;
      EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
      EXPECT_TRUE(Bytes(data / "Tatamix.mdx") == index);
      EXPECT_TRUE(Bytes(data / "Tatamix.dbt") == memo);
      const std::string now = Bytes(data / "Tatamix.dbf");
      ASSERT_EQ(now.size(), table.size());
      EXPECT_TRUE(now.substr(4) == table.substr(4));
    }
  }
  // With room again, the add goes through and the index is sound.
  ASSERT_EQ(add(data, "at=0").status, 0);
  auto check = Admin({"check", "--data", data.string()}, dir.path());
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
