/*
 * Checks reading a file through a memory view while a second handle writes, grows and cuts the
 * same file. The view is mapped once and has to follow those changes, and a read that touches
 * pages the file no longer has must return false instead of ending the process. Where the
 * temporary folder's file system can't be mapped, the tests that depend on a view are skipped.
 */
#include "platform/file_view.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/file.h"
#include "support/temp_dir.h"

using namespace platform;
using testing_support::TempDir;

namespace {

constexpr size_t kPage = 4096;

// A file of `pages` memory pages (page i filled with 'a' + i), opened twice: the view's
// handle and another writer's.
struct ViewedFile {
  TempDir dir;
  std::filesystem::path path = dir / "v.bin";
  File mine, other;
  FileView view;

  explicit ViewedFile(int pages) {
    // This open creates the file, so it has to come before the second one, which expects it to
    // exist.
    mine = File::Open(path, Access::ReadWrite, Share::DenyNone, true);
    other = File::Open(path, Access::ReadWrite, Share::DenyNone);
    for (int i = 0; i < pages; ++i) {
      std::string page(kPage, static_cast<char>('a' + i));
      other.WriteAt(page.data(), page.size(), i * kPage);
    }
  }
};

std::string ReadView(const FileView& view, uint64_t offset, size_t length) {
  // The filler shows up in the comparison if a read reports success without writing every byte.
  std::string out(length, '?');
  return view.Read(offset, out.data(), length) ? out : "<failed>";
}

}  // namespace

TEST(FileView, ShowsAnotherHandlesWritesAndGrowthAtOnce) {
  ViewedFile f(2);
  if (!f.view.Map(f.mine)) GTEST_SKIP() << "the temporary folder's file system is not viewed";
  EXPECT_EQ(ReadView(f.view, kPage - 2, 4), "aabb");
  f.other.WriteAt("XY", 2, kPage);
  EXPECT_EQ(ReadView(f.view, kPage - 1, 3), "aXY");
  // The file ended at two pages, so writing at page 5 leaves pages 2 to 4 as a hole.
  f.other.WriteAt("grown", 5, 5 * kPage);
  EXPECT_EQ(ReadView(f.view, 5 * kPage, 5), "grown");
  EXPECT_EQ(ReadView(f.view, 3 * kPage, 2), std::string(2, '\0'));  // the hole reads as zeros
}

TEST(FileView, ReadsPastTheEndOfACutFileFailWithoutEndingTheProcess) {
  ViewedFile f(3);
  if (!f.view.Map(f.mine)) GTEST_SKIP() << "the temporary folder's file system is not viewed";
  EXPECT_EQ(ReadView(f.view, 2 * kPage, 3), "ccc");
  f.other.SetSize(10);  // another program cuts the file
  EXPECT_EQ(ReadView(f.view, 2 * kPage, 3), "<failed>");
  // The first byte lies on page 0, which still exists, but the second is on a lost page, so the
  // whole read fails.
  EXPECT_EQ(ReadView(f.view, kPage - 1, 2), "<failed>");
  // Bytes 8 and 9 are the last of the file; the rest of its final page reads as zeros.
  EXPECT_EQ(ReadView(f.view, 8, 4), std::string("aa") + std::string(2, '\0'));
  EXPECT_EQ(ReadView(f.view, uint64_t{1} << 32, 1), "<failed>");  // outside the view
  // Starts on the last byte below 4 GiB and runs one byte over.
  EXPECT_EQ(ReadView(f.view, (uint64_t{1} << 32) - 1, 2), "<failed>");
  // After a failed read the guard is still in place.
  EXPECT_EQ(ReadView(f.view, 2 * kPage, 3), "<failed>");
  f.other.SetSize(3 * kPage);
  // Growing the file makes the page readable again through the same mapping, but the cut content
  // is gone.
  EXPECT_EQ(ReadView(f.view, 2 * kPage, 3), std::string(3, '\0'));
}

TEST(FileView, UnviewedFilesAndUnmappedViewsReadNothing) {
  FileView view;
  char c;
  EXPECT_FALSE(view.Read(0, &c, 1));
  File closed;
  EXPECT_FALSE(view.Map(closed));
  ViewedFile f(1);
  if (f.view.Map(f.mine)) {
    f.view.Unmap();
    EXPECT_FALSE(f.view.Read(0, &c, 1));
  }
}

// Faults outside a guarded read are not swallowed: the process still ends.
TEST(FileViewDeathTest, AnUnguardedFaultStillEndsTheProcess) {
  // This style runs the test afresh in a new process, so the child builds its own file and view.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ViewedFile f(2);
  if (!f.view.Map(f.mine)) GTEST_SKIP() << "the temporary folder's file system is not viewed";
  // The raw mapping bypasses the view's Read. Once the file is cut to nothing, touching its second
  // page raises SIGBUS, and the volatile pointer keeps the compiler from dropping that load.
  EXPECT_DEATH(
      {
        void* raw = mmap(nullptr, 2 * kPage, PROT_READ, MAP_SHARED, f.mine.Descriptor(), 0);
        f.other.SetSize(0);
        volatile const char* p = static_cast<const char*>(raw) + kPage;
        (void)*p;
      },
      "");
}
