// Paged files: page counting, sizes, auto-creation and the position of page locks.
#include "dbf/paged_file.h"

#include <gtest/gtest.h>

#include "dbf_test_support.h"
#include "platform/file.h"
#include "platform/file_faults.h"
#include "support/temp_dir.h"

namespace {

// Opens a file with a 10-byte header and 4-byte pages, so that page n starts at 10 + 4 * (n - 1)
// and sizes can be checked by hand. The tests use it for counting, failed writes, locks and
// exclusive use, often with two handles on one path acting as two users. The constructor sets name
// and mode before it opens the file, and the sizes after that.
class Pages : public dbf::PagedFile {
 public:
  Pages(const std::filesystem::path& path, dbf::PagedFileMode mode) {
    SetFileName(path);
    SetMode(mode);
    OpenFile();
    SetHeaderSize(10);
    SetRecordSize(4);
  }
};

TEST(PagedFile, CountsWholePagesOnly) {
  testing_support::TempDir dir;
  dbf_test::WriteAll(dir / "p", std::string(10 + 3 * 4 + 1, 'x'));  // a trailing end-of-file byte
  Pages pages(dir / "p", dbf::pmReadWriteOpen);
  // 13 bytes follow the header: three pages of 4 and one byte that does not count.
  EXPECT_EQ(pages.PageCount(), 3);
  // Page 0 is the header; page 2 starts after it and one page, at 10 + 4.
  EXPECT_EQ(pages.PageOffset(0), 0);
  EXPECT_EQ(pages.PageOffset(2), 14);
  pages.SetPageCount(0);
  // Setting the count to 0 keeps the header but drops the trailing byte along with the pages.
  EXPECT_EQ(std::filesystem::file_size(dir / "p"), 10u);
  pages.SetPageCount(2);
  EXPECT_EQ(std::filesystem::file_size(dir / "p"), 18u);
}

TEST(PagedFile, SecondHandleCountsAppendsAtItsNextQuery) {
  testing_support::TempDir dir;
  dbf_test::WriteAll(dir / "p", std::string(10, '\0'));
  Pages a(dir / "p", dbf::pmReadWriteOpen);
  Pages b(dir / "p", dbf::pmReadWriteOpen);
  // This query comes before the write on purpose: a count remembered from here would still be 0
  // below.
  EXPECT_EQ(b.PageCount(), 0);
  a.WritePage(1, "abcd");
  EXPECT_EQ(a.PageCount(), 1);
  EXPECT_EQ(b.PageCount(), 1);
  char page[4];
  EXPECT_EQ(b.ReadPage(1, page), 4);
  EXPECT_EQ(std::string(page, 4), "abcd");
}

TEST(PagedFile, AWriteThatStoresPartIsAFailureKeptUntilCleared) {
  // Before, only a write that stored nothing counted as failed: a full disk that took half
  // a record went unnoticed.
  testing_support::TempDir dir;
  dbf_test::WriteAll(dir / "p", std::string(10, '\0'));
  Pages pages(dir / "p", dbf::pmExclusiveOpen);
  for (platform::FaultAction action : {platform::FaultAction::ShortWrite, platform::FaultAction::Fail}) {
    platform::InstallFaultPlan({.at = 1, .action = action});
    pages.WritePage(1, "abcd");
    // The plan is removed right after the write, so that the next write is not hit and the flag
    // found after it is the old one.
    platform::ClearFaultPlan();
    EXPECT_TRUE(pages.WriteError());
    EXPECT_NE(pages.WriteErrorText().find("No space left on device"), std::string::npos) << pages.WriteErrorText();
    pages.WritePage(2, "efgh");  // the flag stays, with the first failure's text
    EXPECT_TRUE(pages.WriteError());
    // Needed before the next round too, which would otherwise start with the flag already set.
    pages.ClearWriteError();
    EXPECT_FALSE(pages.WriteError());
    EXPECT_EQ(pages.WriteErrorText(), "");
  }
}

TEST(PagedFile, MissingFileIsCreatedOnlyWhenAsked) {
  testing_support::TempDir dir;
  dbf::PagedFile file;
  file.SetFileName(dir / "new");
  file.SetMode(dbf::pmReadOnly);
  EXPECT_THROW(file.OpenFile(), dbf::DbfError);
  // The same object can be opened after the failed attempt; the missing file then changes its mode
  // from read-only to read-write create.
  file.SetAutoCreate(true);
  file.OpenFile();
  EXPECT_EQ(file.Mode(), dbf::pmReadWriteCreate);
  EXPECT_TRUE(std::filesystem::exists(dir / "new"));
}

TEST(PagedFile, VirtualPageLocksSitBelowTheTopPosition) {
  testing_support::TempDir dir;
  dbf_test::WriteAll(dir / "p", std::string(10, '\0'));
  Pages a(dir / "p", dbf::pmReadWriteOpen);
  Pages b(dir / "p", dbf::pmReadWriteOpen);
  // The file holds no pages at all, yet page 3 can be locked: the lock covers a position far
  // beyond the data.
  ASSERT_TRUE(a.LockPage(3, false));
  EXPECT_FALSE(b.LockPage(3, false));
  EXPECT_TRUE(b.LockPage(4, false));
  platform::File probe = platform::File::Open(dir / "p", platform::Access::ReadWrite, platform::Share::DenyNone);
  // Page n is locked at 0xEFFFFFFE - n, so page 3 sits at 0xEFFFFFFB, and the position for page 2
  // next to it is free.
  EXPECT_EQ(probe.Lock(0xEFFFFFFEu - 3, 1), platform::LockResult::Violation);
  EXPECT_EQ(probe.Lock(0xEFFFFFFEu - 2, 1), platform::LockResult::Ok);
  a.UnlockPage(3);
  EXPECT_TRUE(b.LockPage(3, false));
}

TEST(PagedFile, ExclusiveModeLocksNothingAndDeniesOtherWriters) {
  testing_support::TempDir dir;
  dbf_test::WriteAll(dir / "p", std::string(10, '\0'));
  Pages a(dir / "p", dbf::pmExclusiveOpen);
  EXPECT_FALSE(a.NeedLocks());
  // Succeeds without a lock being taken, since no locks are needed in this mode.
  EXPECT_TRUE(a.LockPage(1, false));
  EXPECT_THROW(Pages(dir / "p", dbf::pmReadWriteOpen), platform::FileError);
  // A reader is still admitted beside the exclusive holder, but it cannot pass for one itself.
  Pages reader(dir / "p", dbf::pmReadOnly);
  EXPECT_THROW(reader.RequireExclusive(), dbf::DbfError);
  EXPECT_NO_THROW(a.RequireExclusive());
}

TEST(PagedFile, ExclusiveIntervalFallsBackToSharedWhenRefused) {
  testing_support::TempDir dir;
  dbf_test::WriteAll(dir / "p", std::string(10, '\0'));
  Pages a(dir / "p", dbf::pmReadWriteOpen);
  {
    // The block closes this handle at its end; while it is open, the other handle could not become
    // exclusive either.
    Pages b(dir / "p", dbf::pmReadWriteOpen);
    b.BeginExclusive();  // a writes too: stays shared
    EXPECT_TRUE(b.IsShared());
    // A refused attempt must leave the file open, so the caller can go on in shared mode.
    EXPECT_TRUE(b.IsOpen());
    b.EndExclusive();
  }
  a.BeginExclusive();
  EXPECT_FALSE(a.IsShared());
  a.EndExclusive();
  EXPECT_TRUE(a.IsShared());
  EXPECT_TRUE(a.IsOpen());
}

}  // namespace
