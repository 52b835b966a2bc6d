/*
 * Checks the File class on real files: transfers at given offsets, error codes, byte-range locks,
 * share modes and the detection of writers in other processes. Locks and share modes are tried
 * between handles of one process, which must conflict as if they belonged to different programs.
 * Only the last test forks, using two pipes to hold the child's handle open while the parent
 * looks.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/temp_dir.h"

using namespace platform;
using testing_support::TempDir;

namespace {

// The temporary stream is destroyed at the end of its statement, so the content is flushed and the
// handle closed before a test opens the path.
std::filesystem::path MakeFile(const TempDir& dir, const std::string& content) {
  auto path = dir / "f.bin";
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

}  // namespace

TEST(File, PositionalTransfersAndSize) {
  TempDir dir;
  auto path = MakeFile(dir, "abcdef");
  File f = File::Open(path, Access::ReadWrite, Share::DenyNone);
  char buf[4] = {};
  EXPECT_EQ(f.ReadAt(buf, 3, 2), 3u);
  EXPECT_EQ(std::string(buf, 3), "cde");
  EXPECT_EQ(f.ReadAt(buf, 4, 5), 1u);  // short read at the end
  // Writing at 10 in a six-byte file leaves a gap and makes the size 10 + 2 = 12.
  EXPECT_EQ(f.WriteAt("XY", 2, 10), 2u);
  EXPECT_EQ(f.Size(), 12u);
  f.SetSize(4);
  EXPECT_EQ(f.Size(), 4u);
}

TEST(File, MissingFileIsReportedAndCreateMakesIt) {
  TempDir dir;
  try {
    File::Open(dir / "none", Access::ReadOnly, Share::DenyNone);
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), ENOENT);
  }
  File f = File::Open(dir / "new", Access::ReadWrite, Share::DenyNone, true);
  EXPECT_TRUE(FileExists(dir / "new"));
  EXPECT_TRUE(DeleteFile(dir / "new"));
  // Deleting a name that is already gone returns false instead of throwing.
  EXPECT_FALSE(DeleteFile(dir / "new"));
}

TEST(File, TwoHandlesInOneProcessAreSeparateLockHolders) {
  TempDir dir;
  auto path = MakeFile(dir, "x");
  File a = File::Open(path, Access::ReadWrite, Share::DenyNone);
  File b = File::Open(path, Access::ReadWrite, Share::DenyNone);
  const uint64_t high = 0xEFFFFFFEu;
  // The file holds one byte, so these positions lie far past its end; a lock needs no data beneath
  // it.
  EXPECT_EQ(a.Lock(high - 3, 1), LockResult::Ok);
  // Locks must belong to the handle, not the process, or this second request would be granted.
  EXPECT_EQ(b.Lock(high - 3, 1), LockResult::Violation);
  EXPECT_EQ(b.Lock(high - 4, 1), LockResult::Ok);
  EXPECT_EQ(a.Lock(high, 1), LockResult::Ok);  // the highest virtual lock position works
  a.Unlock(high - 3, 1);
  EXPECT_EQ(b.Lock(high - 3, 1), LockResult::Ok);
  a.Close();  // closing releases everything a handle held
  File c = File::Open(path, Access::ReadWrite, Share::DenyNone);
  EXPECT_EQ(c.Lock(high, 1), LockResult::Ok);
}

TEST(File, DenyWriteSharing) {
  TempDir dir;
  auto path = MakeFile(dir, "x");
  {
    File exclusive = File::Open(path, Access::ReadWrite, Share::DenyWrite);
    EXPECT_NO_THROW(File::Open(path, Access::ReadOnly, Share::DenyNone));  // readers still get in
    try {
      File::Open(path, Access::ReadWrite, Share::DenyNone);
      FAIL() << "a writer got in past deny-write";
    } catch (const FileError& e) {
      EXPECT_TRUE(IsSharingViolation(e.code()));
    }
  }
  // Opens only because `exclusive` was closed at the end of the block above.
  File writer = File::Open(path, Access::ReadWrite, Share::DenyNone);
  // The rule works in the other direction too: a deny-write open is refused while a writer is
  // already there.
  EXPECT_THROW(File::Open(path, Access::ReadWrite, Share::DenyWrite), FileError);
  writer.Close();
  EXPECT_NO_THROW(File::Open(path, Access::ReadWrite, Share::DenyWrite));
}

// Another process's handle is seen, this process's own other handles are not, and a reader
// (which takes no presence) is not either.
TEST(File, AWriterInAnotherProcessIsSeenAndOnesOwnHandlesAreNot) {
  TempDir dir;
  auto path = MakeFile(dir, "x");
  File mine = File::Open(path, Access::ReadWrite, Share::DenyNone);
  File second = File::Open(path, Access::ReadWrite, Share::DenyNone);
  EXPECT_FALSE(mine.OpenByAnotherProcess());
  for (Access access : {Access::ReadWrite, Access::ReadOnly}) {
    // A byte on `fromChild` says the child has opened the file; the end of `toChild` tells it to
    // exit.
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(toChild[1]);  // so that the parent's close is the end of the pipe
      // The child also inherits copies of `mine` and `second`. The read-only round shows that
      // these copies do not count as another writer.
      File theirs = File::Open(path, access, Share::DenyNone);
      char byte = '1';
      (void)!write(fromChild[1], &byte, 1);
      (void)!read(toChild[0], &byte, 1);
      _exit(0);
    }
    close(toChild[0]);
    // With the parent's write end closed, a child that dies early ends the read below instead of
    // leaving it blocked.
    close(fromChild[1]);
    char byte = 0;
    // Waits until the child's handle is open; checking sooner would race with it.
    ASSERT_EQ(read(fromChild[0], &byte, 1), 1);
    EXPECT_EQ(mine.OpenByAnotherProcess(), access == Access::ReadWrite);
    EXPECT_EQ(second.OpenByAnotherProcess(), access == Access::ReadWrite);
    close(toChild[1]);
    // The child must be gone before the last check, since its handle counts until it is closed.
    waitpid(pid, nullptr, 0);
    close(fromChild[0]);
    EXPECT_FALSE(mine.OpenByAnotherProcess());
  }
}

