/*
 * Checks reading a file through a memory mapping while other handles write, grow or cut it. Reads
 * go through a guarded call that copies bytes out and returns false when the file no longer backs
 * the range, where a plain access would end the process with a signal. The tests work around page
 * borders because the rest of a file's last page reads as zeros while whole pages beyond it fault.
 * One test measures resident memory through /proc, and the last confirms that faults elsewhere
 * stay fatal.
 */
#include "platform/file_view.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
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
  // Declaration order matters: `path` is built from `dir`, and destruction runs backwards, so the
  // view and both handles go before the folder.
  TempDir dir;
  std::filesystem::path path = dir / "v.bin";
  File mine, other;
  FileView view;

  explicit ViewedFile(int pages) {
    mine = File::Open(path, Access::ReadWrite, Share::DenyNone, true);
    other = File::Open(path, Access::ReadWrite, Share::DenyNone);
    for (int i = 0; i < pages; ++i) {
      std::string page(kPage, static_cast<char>('a' + i));
      // Written through `other`, so what the view shows has come from a different handle.
      other.WriteAt(page.data(), page.size(), i * kPage);
    }
  }
};

std::string ReadView(const FileView& view, uint64_t offset, size_t length) {
  // Filled with '?' so that a byte the view reports as read but never stored shows up in the
  // comparison.
  std::string out(length, '?');
  return view.Read(offset, out.data(), length) ? out : "<failed>";
}

}  // namespace

TEST(FileView, ShowsAnotherHandlesWritesAndGrowthAtOnce) {
  ViewedFile f(2);
  if (!f.view.Map(f.mine)) GTEST_SKIP() << "the temporary folder's file system is not viewed";
  // The range crosses a border: two bytes end page 0 and two begin page 1.
  EXPECT_EQ(ReadView(f.view, kPage - 2, 4), "aabb");
  f.other.WriteAt("XY", 2, kPage);
  EXPECT_EQ(ReadView(f.view, kPage - 1, 3), "aXY");
  // The file had two pages when it was mapped; page 5 must be readable without calling Map again.
  f.other.WriteAt("grown", 5, 5 * kPage);
  EXPECT_EQ(ReadView(f.view, 5 * kPage, 5), "grown");
  EXPECT_EQ(ReadView(f.view, 3 * kPage, 2), std::string(2, '\0'));  // the hole reads as zeros
}

// The resident size of the mapping that holds `address`, from /proc/self/smaps, in bytes.
size_t ResidentBytesAround(const void* address) {
  std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
  if (!smaps) return 0;
  char line[512];
  bool inside = false;
  size_t rss = 0;
  const auto at = reinterpret_cast<uintptr_t>(address);
  while (std::fgets(line, sizeof line, smaps)) {
    uintptr_t from = 0, to = 0;
    // Only the header line of a mapping has two hex addresses joined by a dash; the lines after it
    // describe that mapping until the next header. The end address is exclusive.
    if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2) {
      inside = at >= from && at < to;
    } else if (inside && std::strncmp(line, "Rss:", 4) == 0) {
      // The figure is in kilobytes, hence the factor 1024.
      rss = static_cast<size_t>(std::strtoul(line + 4, nullptr, 10)) * 1024;
      break;
    }
  }
  std::fclose(smaps);
  return rss;
}

TEST(FileView, AWalkThroughALargeFileHoldsAFewMegabytesOfItAndReadsItRight) {
  const int pages = 16 * 256;  // 64 MB
  ViewedFile f(1);
  std::string page(kPage, ' ');
  for (int i = 0; i < pages; ++i) {
    std::memset(page.data(), 'a' + i % 26, page.size());
    // The letters repeat every 26 pages, so the page number in the first bytes is what tells page
    // 0 from page 26.
    std::memcpy(page.data(), &i, sizeof i);
    f.other.WriteAt(page.data(), page.size(), static_cast<uint64_t>(i) * kPage);
  }
  ASSERT_TRUE(f.view.Map(f.mine));
  std::string read(kPage, '?');
  const void* mapped = nullptr;
  for (int i = 0; i < pages; ++i) {
    ASSERT_TRUE(f.view.Read(static_cast<uint64_t>(i) * kPage, read.data(), read.size()));
    int number = -1;
    std::memcpy(&number, read.data(), sizeof number);
    ASSERT_EQ(number, i);
    ASSERT_EQ(read[kPage - 1], static_cast<char>('a' + i % 26));
    if (i == 0) {
      // Where the view lies: the only mapping of this file's size in the process.
      std::FILE* maps = std::fopen("/proc/self/maps", "r");
      char line[512];
      while (maps && std::fgets(line, sizeof line, maps))
        if (std::strstr(line, "v.bin")) {
          uintptr_t from = 0;
          std::sscanf(line, "%lx-", &from);
          mapped = reinterpret_cast<const void*>(from);
        }
      if (maps) std::fclose(maps);
    }
  }
  ASSERT_NE(mapped, nullptr);
  // All 64 MB have been read by now, so staying within 16 MB means the view let go of pages it had
  // passed.
  EXPECT_LE(ResidentBytesAround(mapped), size_t{16} << 20);
  // Offset 8 lies beyond the four-byte page number, so the letter of page 5, 'f', is expected.
  EXPECT_EQ(ReadView(f.view, 5 * kPage + 8, 2), std::string(2, static_cast<char>('a' + 5)));  // read again after
}

TEST(FileView, ReadsPastTheEndOfACutFileFailWithoutEndingTheProcess) {
  ViewedFile f(3);
  if (!f.view.Map(f.mine)) GTEST_SKIP() << "the temporary folder's file system is not viewed";
  EXPECT_EQ(ReadView(f.view, 2 * kPage, 3), "ccc");
  f.other.SetSize(10);  // another program cuts the file
  EXPECT_EQ(ReadView(f.view, 2 * kPage, 3), "<failed>");
  // Page 0 still exists but page 1 does not; a read that is only partly backed fails as a whole.
  EXPECT_EQ(ReadView(f.view, kPage - 1, 2), "<failed>");
  // Bytes 8 and 9 are the last of the file; 10 and 11 fall in the same page and read as zeros.
  EXPECT_EQ(ReadView(f.view, 8, 4), std::string("aa") + std::string(2, '\0'));
  EXPECT_EQ(ReadView(f.view, uint64_t{1} << 32, 1), "<failed>");  // outside the view
  // Starts one byte below 4 GiB and ends one byte past it, so the end of the range counts as well
  // as its start.
  EXPECT_EQ(ReadView(f.view, (uint64_t{1} << 32) - 1, 2), "<failed>");
  // After a failed read the guard is still in place.
  EXPECT_EQ(ReadView(f.view, 2 * kPage, 3), "<failed>");
  f.other.SetSize(3 * kPage);
  // The same mapping works again once the file has grown back. The old "ccc" was lost in the cut,
  // so zeros appear.
  EXPECT_EQ(ReadView(f.view, 2 * kPage, 3), std::string(3, '\0'));
}

TEST(FileView, UnviewedFilesAndUnmappedViewsReadNothing) {
  FileView view;
  char c;
  EXPECT_FALSE(view.Read(0, &c, 1));
  File closed;
  EXPECT_FALSE(view.Map(closed));
  ViewedFile f(1);
  // A plain condition instead of a skip, so the checks above still count where the file system is
  // not viewed.
  if (f.view.Map(f.mine)) {
    f.view.Unmap();
    EXPECT_FALSE(f.view.Read(0, &c, 1));
  }
}

// Faults outside a guarded read are not swallowed: the process still ends.
TEST(FileViewDeathTest, AnUnguardedFaultStillEndsTheProcess) {
  // In this style the death test starts the program again and reruns the test up to the statement,
  // so the child makes its own file and view.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ViewedFile f(2);
  if (!f.view.Map(f.mine)) GTEST_SKIP() << "the temporary folder's file system is not viewed";
  // The view is mapped first so that its guard is set up, then a separate mapping is read outside
  // it. Cutting the file to 0 leaves the second page without backing. The empty pattern accepts
  // whatever the dying process prints.
  EXPECT_DEATH(
      {
        void* raw = mmap(nullptr, 2 * kPage, PROT_READ, MAP_SHARED, f.mine.Descriptor(), 0);
        f.other.SetSize(0);
        volatile const char* p = static_cast<const char*>(raw) + kPage;
        (void)*p;
      },
      "");
}
