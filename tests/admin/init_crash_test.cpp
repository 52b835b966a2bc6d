// init ended at every change it makes to a file (as kill -9 or a power cut would leave it),
// between two of the names it gives its files too: a second init clears what the first left
// or finishes it, leaving four sound files and nothing else.
#include <gtest/gtest.h>

#include <fstream>

#include "admin_run.h"
#include "platform/file_faults.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
namespace fs = std::filesystem;

TEST(InitCrashPoints, ASecondInitClearsOrFinishesWhatTheFirstLeftAtAnyChange) {
  testing_support::TempDir dir;
  const fs::path counted = dir / "compte";
  auto count = Admin({"init", "--data", counted.string(), "--demo", "3"}, dir.path(),
                     {"TATAMIX_FAULT=at=0,ops=all,report=" + (dir / "count").string()});
  ASSERT_EQ(count.status, 0) << count.err;
  const int points = std::stoi(testing_support::ReadFile(dir / "count"));
  ASSERT_GT(points, 10);
  const std::set<std::string> files = {"Tatamix.db", "Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"};
  for (int point = 1; point <= points; ++point) {
    for (const char* action : {"exit-before", "exit-after", "exit-torn"}) {
      SCOPED_TRACE(std::string(action) + " at change " + std::to_string(point) + " of " + std::to_string(points));
      const fs::path data = dir / ("d" + std::to_string(point) + action);
      auto first = Admin({"init", "--data", data.string(), "--demo", "3"}, dir.path(),
                         {"TATAMIX_FAULT=at=" + std::to_string(point) + ",action=" + action + ",ops=all"});
      ASSERT_EQ(first.status, platform::kFaultExitStatus) << first.err;
      // Ended after its last name was made durable, the first init had done all its work:
      // the folder holds a table, which init never replaces.
      const bool done = testing_support::FileNames(data) == files;
      auto second = Admin({"init", "--data", data.string(), "--demo", "3"}, dir.path());
      if (done)
        EXPECT_NE(second.err.find("already exists"), std::string::npos) << second.err;
      else
        ASSERT_EQ(second.status, 0) << second.err;
      EXPECT_EQ(testing_support::FileNames(data), files);
      auto check = Admin({"check", "--data", data.string()}, dir.path());
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      fs::remove_all(data);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
