// The files tatamix-admin creates are kept from other accounts whatever the umask: 0600 in a
// private folder, 0660 in a folder shared with a group (its group-write bit).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
namespace fs = std::filesystem;

// Restores the test process's umask, which the commands run under inherit.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 07777;
  return st.st_mode & 07777;
}

struct FolderCase {
  const char* name;
  mode_t folderMode;
  unsigned fileMode;
  unsigned subfolderMode;
};

class FileModes : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FileModes, EveryFileMadeUnderUmask022IsClosedToOthers) {
  testing_support::TempDir dir;
  const fs::path top = dir / "club";
  fs::create_directories(top);
  ASSERT_EQ(::chmod(top.c_str(), GetParam().folderMode), 0);
  Umask loose(022);
  const fs::path data = top / "data";
  ASSERT_EQ(Admin({"init", "--data", data.string(), "--demo", "5"}, dir.path()).status, 0);
  ASSERT_EQ(Admin({"season", "rollover", "--data", data.string(), "--to", "2010"}, dir.path()).status, 0);
  ASSERT_EQ(Admin({"grade", "add", "--data", data.string(), "--member", "1", "--grade", "Jaunes", "--date",
                   "2026-06-01"},
                  dir.path())
                .status,
            0);
  ASSERT_EQ(Admin({"reindex", "--data", data.string()}, dir.path()).status, 0);
  ASSERT_EQ(Admin({"backup", "--data", data.string(), "--to", top.string()}, dir.path()).status, 0);
  ASSERT_EQ(Admin({"export", "csv", "--data", data.string(), "--out", (top / "membres.csv").string()}, dir.path()).status,
            0);

  EXPECT_EQ(ModeOf(data), GetParam().subfolderMode);
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (entry.is_directory()) {
      EXPECT_EQ(ModeOf(entry.path()) & 0007, 0u) << entry.path();
      continue;
    }
    ++files;
    EXPECT_EQ(ModeOf(entry.path()), GetParam().fileMode) << entry.path();
  }
  EXPECT_GE(files, 12);  // the four tables, the register, the backup's copies and the export
}

INSTANTIATE_TEST_SUITE_P(Folders, FileModes,
                         ::testing::Values(FolderCase{"Private", 0755, 0600, 0700},
                                           FolderCase{"SharedByGroup", 02775, 0660, 0770}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
