// The pre-image journal of in-place rewrites: what a replay makes of the bytes a power cut
// left, for a journal whole or cut anywhere, and what it leaves to a writer still at work.
#include "platform/rewrite_journal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/file_faults.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;
using testing_support::TempDir;

constexpr uint64_t kLockByte = 0xEFFFFF00u;
constexpr uint64_t kAt = 500;  // the rewrite crosses the sector boundary at 512
constexpr size_t kLength = 600;

std::string Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Store(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::filesystem::path> JournalsIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".jnl") found.push_back(entry.path());
  return found;
}

std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

class RewriteJournalTest : public ::testing::Test {
 protected:
  RewriteJournalTest() {
    old_ = std::string(kLength, 'o');
    fresh_ = std::string(kLength, 'n');
    file_ = std::string(kAt, 'h') + old_ + std::string(100, 't');
    Store(path_, file_);
  }
  // The journal of rewriting old_ by fresh_, as a writer leaves it when the power goes.
  std::filesystem::path Journal() {
    File target = File::Open(path_, Access::ReadWrite, Share::DenyNone);
    RewriteJournal journal;
    journal.Begin(target, kAt, Span(old_), Span(fresh_), kLockByte);
    std::vector<std::filesystem::path> found = JournalsIn(dir_.path());
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::filesystem::path() : found.front();
  }
  std::string WithRecord(const std::string& record) const {
    std::string bytes = file_;
    bytes.replace(kAt, kLength, record);
    return bytes;
  }

  TempDir dir_;
  std::filesystem::path path_ = dir_ / "Tatamix.dbf";
  std::string old_, fresh_, file_;
};

TEST_F(RewriteJournalTest, OnlyRewritesOverASectorBoundaryNeedOne) {
  EXPECT_FALSE(RewriteJournal::Needed(0, 512));
  EXPECT_FALSE(RewriteJournal::Needed(513, 511));
  EXPECT_TRUE(RewriteJournal::Needed(511, 2));
  EXPECT_TRUE(RewriteJournal::Needed(1153, 1898));
}

// Whatever prefix of the new bytes reached the disk, the record comes back whole: old unless
// all of it was stored.
TEST_F(RewriteJournalTest, AWholeJournalLeavesTheRecordOldOrNewWhereverTheRewriteWasCut) {
  for (size_t stored : {size_t{0}, size_t{12}, size_t{300}, kLength - 1, kLength}) {
    SCOPED_TRACE("new bytes stored: " + std::to_string(stored));
    Store(path_, file_);
    Journal();
    Store(path_, WithRecord(fresh_.substr(0, stored) + old_.substr(stored)));
    const bool whole = stored == kLength;
    EXPECT_EQ(RewriteJournal::Replay(path_), whole || stored == 0 ? 0 : 1);
    EXPECT_EQ(Content(path_), whole ? WithRecord(fresh_) : file_);
    EXPECT_TRUE(JournalsIn(dir_.path()).empty());
    EXPECT_FALSE(RewriteJournal::Pending(path_));
  }
}

// A journal cut anywhere was written before the rewrite began: the file is left as it is.
TEST_F(RewriteJournalTest, AJournalCutAtAnyByteIsIgnoredAndRemoved) {
  const std::filesystem::path journal = Journal();
  const std::string whole = Content(journal);
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("journal bytes: " + std::to_string(length));
    Store(journal, whole.substr(0, length));
    EXPECT_EQ(RewriteJournal::Replay(path_), 0);
    EXPECT_EQ(Content(path_), file_);
    EXPECT_FALSE(std::filesystem::exists(journal));
  }
  // A journal whose checksum does not match is not whole either.
  std::string flipped = whole;
  flipped[45] ^= 1;
  Store(journal, flipped);
  Store(path_, WithRecord(fresh_.substr(0, 300) + old_.substr(300)));
  EXPECT_EQ(RewriteJournal::Replay(path_), 0);
  EXPECT_EQ(Content(path_), WithRecord(fresh_.substr(0, 300) + old_.substr(300)));
}

// The writer holds its lock byte from before the journal until after its removal.
TEST_F(RewriteJournalTest, ARewriteInProgressIsLeftAloneUntilItsWriterLetsGo) {
  Journal();
  const std::string torn = WithRecord(fresh_.substr(0, 300) + old_.substr(300));
  Store(path_, torn);
  File writer = File::Open(path_, Access::ReadWrite, Share::DenyNone);
  ASSERT_EQ(writer.Lock(kLockByte, 1, true), LockResult::Ok);
  EXPECT_EQ(RewriteJournal::Replay(path_), 0);
  EXPECT_EQ(Content(path_), torn);
  EXPECT_TRUE(RewriteJournal::Pending(path_));
  writer.Unlock(kLockByte, 1);
  EXPECT_EQ(RewriteJournal::Replay(path_), 1);
  EXPECT_EQ(Content(path_), file_);
}

TEST_F(RewriteJournalTest, AJournalThatCannotBeWrittenIsAnErrorThatLeavesNoJournal) {
  for (FaultAction action : {FaultAction::Fail, FaultAction::ShortWrite}) {
    File target = File::Open(path_, Access::ReadWrite, Share::DenyNone);
    RewriteJournal journal;
    InstallFaultPlan({.at = 1, .action = action});
    EXPECT_THROW(journal.Begin(target, kAt, Span(old_), Span(fresh_), kLockByte), FileError);
    ClearFaultPlan();
    EXPECT_FALSE(journal.Active());
    EXPECT_TRUE(JournalsIn(dir_.path()).empty());
  }
  // A sync that fails (the disk gave up) is as bad.
  File target = File::Open(path_, Access::ReadWrite, Share::DenyNone);
  RewriteJournal journal;
  InstallFaultPlan({.at = 1, .action = FaultAction::Fail, .ops = kFaultSync});
  EXPECT_THROW(journal.Begin(target, kAt, Span(old_), Span(fresh_), kLockByte), FileError);
  ClearFaultPlan();
  EXPECT_TRUE(JournalsIn(dir_.path()).empty());
  EXPECT_EQ(Content(path_), file_);
}

// Other files' journals, and names that only look like one, are not this file's.
TEST_F(RewriteJournalTest, OnlyThisFilesJournalsAreReplayed) {
  const std::filesystem::path journal = Journal();
  const std::filesystem::path other = dir_ / "Tatamix.db";
  Store(other, "x");
  std::filesystem::rename(journal, dir_ / ("Tatamix.db." + journal.filename().string().substr(12)));
  Store(dir_ / "Tatamix.dbf.notes.jnl", "keep");
  Store(path_, WithRecord(fresh_.substr(0, 300) + old_.substr(300)));
  EXPECT_FALSE(RewriteJournal::Pending(path_));
  EXPECT_EQ(RewriteJournal::Replay(path_), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Tatamix.dbf.notes.jnl"));
  EXPECT_TRUE(RewriteJournal::Pending(other));
}

}  // namespace
