// A journal is put in place whole and only where none is, never written through a link: a
// link planted at its name (by another account, for a command root runs) leaves its target
// as it was, and nothing written aside stays behind.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "club/journal_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Entries(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(PlaceJournal, WholeOnlyWhereNoneIsAndNeverThroughALink) {
  testing_support::TempDir dir;
  const fs::path journal = dir.path() / "Saisons.jnl";
  ASSERT_TRUE(club::PlaceJournal(journal, "TATAMIX RE-REGISTRATION 1\nend\n"));
  EXPECT_EQ(Read(journal), "TATAMIX RE-REGISTRATION 1\nend\n");
  EXPECT_FALSE(club::PlaceJournal(journal, "another\n"));  // one is there: kept
  EXPECT_EQ(Read(journal), "TATAMIX RE-REGISTRATION 1\nend\n");
  EXPECT_EQ(Entries(dir.path()), 1u);

  const fs::path victim = dir.path() / "victim.txt";
  { std::ofstream(victim) << "keep me"; }
  const fs::path planted = dir.path() / "Import.jnl";
  fs::create_symlink(victim, planted);
  EXPECT_FALSE(club::PlaceJournal(planted, "TATAMIX IMPORT 1\nend\n"));
  EXPECT_EQ(Read(victim), "keep me");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted)));
  EXPECT_EQ(Entries(dir.path()), 3u);  // the journal, the victim, the link: nothing aside left
}

}  // namespace
