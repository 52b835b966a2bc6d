// Giving a finished file its name: never over another file.
#include "platform/file_place.h"

#include <gtest/gtest.h>


#include "support/files.h"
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
