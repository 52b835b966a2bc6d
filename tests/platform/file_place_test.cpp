// Giving a finished file its name: never over another file.
#include "platform/file_place.h"

#include <gtest/gtest.h>


#include <fcntl.h>

#include <cstdio>
#include <set>

#include "support/files.h"
#include "support/planted_link.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

TEST(PlaceNewFile, NeverReplacesAFileAnotherCreatorPutThereFirst) {
  testing_support::TempDir dir;
  WriteFile(dir / "mine", "mine");
  WriteFile(dir / "theirs", "theirs");
  // The refusal has to leave both names as they were: the target keeps its own bytes and the
  // source stays, so the next call can place it elsewhere.
  EXPECT_FALSE(PlaceNewFile(dir / "mine", dir / "theirs"));
  EXPECT_EQ(ReadFile(dir / "theirs"), "theirs");
  EXPECT_EQ(ReadFile(dir / "mine"), "mine");

  EXPECT_TRUE(PlaceNewFile(dir / "mine", dir / "placed"));
  EXPECT_EQ(ReadFile(dir / "placed"), "mine");
  // A successful placement moves the file, so its old name is gone.
  EXPECT_FALSE(fs::exists(dir / "mine"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A file written aside never writes through a link: one at the target's name is replaced by
// the new file, one at a name the writer would create stops it; the file it points to stays.
TEST(AsideFile, NeverWritesThroughAPlantedLink) {
  testing_support::TempDir dir;
  const fs::path shared = dir / "partage";
  fs::create_directories(shared);
  const fs::path victim = dir / "victime";
  WriteFile(victim, "ne pas toucher");
  if (!testing_support::PlantLink(victim, shared / "Tatamix.pdf")) GTEST_SKIP() << "no link can be planted here";
  if (testing_support::PlantingUser().empty())
    std::printf("[   NOTE   ] links planted by this user: not root, so no other user can plant them\n");

  WriteFileAside(shared / "Tatamix.pdf", "%PDF");
  EXPECT_EQ(ReadFile(victim), "ne pas toucher");
  EXPECT_FALSE(fs::is_symlink(shared / "Tatamix.pdf"));
  EXPECT_EQ(ReadFile(shared / "Tatamix.pdf"), "%PDF");
  EXPECT_EQ(testing_support::FileNames(shared), (std::set<std::string>{"Tatamix.pdf"}));

  // A name the writer draws is never opened when something holds it, link or file.
  ASSERT_TRUE(testing_support::PlantLink(victim, shared / "lien"));
  const int folder = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  for (const char* name : {"lien", "Tatamix.pdf"}) {
    try {
      File::CreateNewAt(folder, name, shared / name);
      ADD_FAILURE() << name << " was opened";
    } catch (const FileError& e) {
      EXPECT_EQ(e.code(), EEXIST) << name;
    }
  }
  ::close(folder);
  EXPECT_EQ(ReadFile(victim), "ne pas toucher");
}

TEST(AsideFile, IsRemovedUnlessPlacedAndPlaceNewNeverReplaces) {
  testing_support::TempDir dir;
  {
    AsideFile abandoned(dir / "liste.csv");
    abandoned.Stream().WriteAt("a;b", 3, 0);
    EXPECT_EQ(abandoned.Path().parent_path(), dir.path());
    EXPECT_EQ(abandoned.Path().extension(), ".csv");  // engines tell a kind by it
  }
  EXPECT_TRUE(testing_support::FileNames(dir.path()).empty());

  WriteFile(dir / "theirs", "theirs");
  AsideFile mine(dir / "theirs");
  mine.Stream().WriteAt("mine", 4, 0);
  EXPECT_FALSE(mine.PlaceNew());
  EXPECT_EQ(ReadFile(dir / "theirs"), "theirs");
  AsideFile placed(dir / "new");
  placed.Stream().WriteAt("new", 3, 0);
  EXPECT_TRUE(placed.PlaceNew());
  EXPECT_EQ(ReadFile(dir / "new"), "new");
}

// Outputs over a protected table are refused whatever name leads to it; the index rebuilt in
// place may replace its own file.
TEST(AsideFile, RefusesEveryNameOfAProtectedFile) {
  testing_support::TempDir dir;
  WriteFile(dir / "Table.dbf", "table");
  ProtectFromOutput(dir / "Table.dbf");
  fs::create_hard_link(dir / "Table.dbf", dir / "autre-nom.pdf");
  fs::create_symlink(dir / "Table.dbf", dir / "lien.pdf");
  for (const char* name : {"Table.dbf", "autre-nom.pdf", "lien.pdf"}) {
    SCOPED_TRACE(name);
    try {
      WriteFileAside(dir / name, "%PDF");
      ADD_FAILURE() << "written";
    } catch (const FileError& e) {
      EXPECT_EQ(e.code(), EINVAL);
      EXPECT_NE(std::string(e.what()).find("it is the table file " + (dir / "Table.dbf").string()), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(ReadFile(dir / "Table.dbf"), "table");
  }
  // Protected after the aside file was made: caught when it is put in place.
  WriteFile(dir / "Later.mdx", "index");
  AsideFile late(dir / "Later.mdx");
  ProtectFromOutput(dir / "Later.mdx");
  EXPECT_THROW(late.Replace(), FileError);
  EXPECT_EQ(ReadFile(dir / "Later.mdx"), "index");

  AsideFile rebuilt(dir / "Later.mdx", /*mayReplaceProtected=*/true);
  rebuilt.Stream().WriteAt("rebuilt", 7, 0);
  rebuilt.Replace();
  EXPECT_EQ(ReadFile(dir / "Later.mdx"), "rebuilt");
}

}  // namespace
}  // namespace platform
