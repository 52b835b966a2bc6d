// Giving a finished file its name: never over another file.
#include "platform/file_place.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TEST(PlaceNewFile, NeverReplacesAFileAnotherCreatorPutThereFirst) {
  testing_support::TempDir dir;
  WriteFile(dir / "mine", "mine");
  WriteFile(dir / "theirs", "theirs");
  EXPECT_FALSE(PlaceNewFile(dir / "mine", dir / "theirs"));
  EXPECT_EQ(ReadFile(dir / "theirs"), "theirs");
  EXPECT_EQ(ReadFile(dir / "mine"), "mine");

  EXPECT_TRUE(PlaceNewFile(dir / "mine", dir / "placed"));
  EXPECT_EQ(ReadFile(dir / "placed"), "mine");
  EXPECT_FALSE(fs::exists(dir / "mine"));
}

}  // namespace
}  // namespace platform
