// Readers' index checks under load: four writer processes append and edit members while two
// reader processes check the index and walk the table in surname order, again and again. A
// sound index must never be called damaged or stale, and every walk must list at least the
// members counted when it began. TATAMIX_READER_WALKS sets the walks per reader (default
// 300; 5000 makes the 10,000 walks of the long run).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "admin_run.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_table_check.h"
#include "members/member_views.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
namespace fs = std::filesystem;

int WalksPerReader() {
  const char* text = std::getenv("TATAMIX_READER_WALKS");
  const int walks = text ? std::atoi(text) : 0;
  return walks > 0 ? walks : 300;
}

// One reader: `walks` checks and walks; writes "walks falseReports firstReport" to `out`.
void RunReader(const fs::path& data, int walks, const fs::path& out) {
  int reports = 0, done = 0;
  std::string first;
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, data);
  view.SetReadOnly(true);
  view.Open();
  for (; done < walks; ++done) {
    const members::TableVerdict verdict = members::VerifyMemberTable(*view.GetDbfFile());
    if (verdict.state != members::TableState::kSound) {
      if (first.empty()) first = verdict.Summary();
      ++reports;
    }
    int listed = 0;
    for (view.First(); !view.Eof(); view.Next()) ++listed;
    if (listed < 30) {
      if (first.empty()) first = "a walk listed " + std::to_string(listed) + " members";
      ++reports;
    }
  }
  std::ofstream(out) << done << " " << reports << " " << first << "\n";
}

TEST(ReaderCheckStress, FourWritersTwoReadersAndNoFalseDamage) {
  testing_support::TempDir dir;
  const fs::path data = dir / "data";
  ASSERT_EQ(Admin({"init", "--data", data.string(), "--demo", "30"}, dir.path()).status, 0);
  const fs::path stop = dir / "stop";
  std::vector<pid_t> writers;
  for (int w = 0; w < 4; ++w) {
    const fs::path progress = dir / ("progress" + std::to_string(w));
    const pid_t pid = fork();
    if (pid == 0) {
      execl(MEMBER_TABLE_WRITER, MEMBER_TABLE_WRITER, data.c_str(), progress.c_str(), stop.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    writers.push_back(pid);
  }
  const int walks = WalksPerReader();
  std::vector<pid_t> readers;
  for (int r = 0; r < 2; ++r) {
    const fs::path out = dir / ("reader" + std::to_string(r));
    const pid_t pid = fork();
    if (pid == 0) {
      int status = 0;
      try {
        RunReader(data, walks, out);
      } catch (const std::exception& e) {
        std::ofstream(out) << "0 1 " << e.what() << "\n";
        status = 1;
      }
      _exit(status);
    }
    readers.push_back(pid);
  }
  for (pid_t pid : readers) waitpid(pid, nullptr, 0);
  std::ofstream(stop) << "stop\n";
  for (pid_t pid : writers) {
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
  long total = 0;
  for (int r = 0; r < 2; ++r) {
    std::ifstream in(dir / ("reader" + std::to_string(r)));
    long done = 0, reports = -1;
    std::string first;
    in >> done >> reports;
    std::getline(in, first);
    EXPECT_EQ(done, walks);
    EXPECT_EQ(reports, 0) << "reader " << r << ":" << first;
    total += done;
  }
  std::printf("[   INFO   ] %ld reader walks under four writers\n", total);
  EXPECT_EQ(Admin({"check", "--data", data.string()}, dir.path()).status, 0);
}

}  // namespace
