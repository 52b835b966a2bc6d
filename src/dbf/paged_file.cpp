// Paged files. Geometry: an optional header of HeaderSize bytes, cached in memory, then
// pages of PageSize bytes; page n (from 1) starts at HeaderSize + (n - 1) * PageSize, or at
// n * PageSize when pages count from the file's start. Locks: with virtual locks page p is
// the single byte at 0xEFFFFFFE - p, far beyond any data, so readers are never blocked;
// otherwise a page is locked over its own bytes. The header is written through at once
// when the file is shared, else at close or before a geometry change.
#include "dbf/paged_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace dbf {

PagedFile::PagedFile() = default;

PagedFile::~PagedFile() {
  try {
    CloseFile();
  } catch (...) {
    // Destructors must not throw.
  }
}

// pmNone counts as shared too, since only the two exclusive modes are ruled out.
bool PagedFile::IsShared() const { return mode_ != pmExclusiveCreate && mode_ != pmExclusiveOpen; }

bool PagedFile::IsCreateMode() const { return mode_ == pmExclusiveCreate || mode_ == pmReadWriteCreate; }

void PagedFile::RequireExclusive() const {
  if (IsShared()) throw DbfError(DbfMessage::kNeedExclusiveAccess);
}

// Takes the adopted file if there is one, else opens FileName(), creating it first when the mode
// allows. Size, lock use and the stale page count are then set afresh, so a changed mode takes
// effect only at the next open.
void PagedFile::OpenFile() {
  if (file_.IsOpen()) return;
  if (mode_ == pmNone) throw std::logic_error("paged file opened without a mode");
  if (adopted_.IsOpen()) {
    file_ = std::move(adopted_);
  } else {
    if (!platform::FileExists(fileName_)) {
    if (autoCreate_) {
      // The switch to a create mode outlasts this call, so IsCreateMode() tells the caller that
      // the file is new and still needs its header.
      if (mode_ == pmExclusiveOpen) mode_ = pmExclusiveCreate;
      if (mode_ == pmReadWriteOpen || mode_ == pmReadOnly) mode_ = pmReadWriteCreate;
    }
    if (!IsCreateMode()) throw DbfError(DbfMessage::kFileNotFound, std::filesystem::absolute(fileName_).string());
    // Only brings an empty file into being; the open below then applies the access and share
    // rights of the mode.
    platform::File::Open(fileName_, platform::Access::ReadWrite, platform::Share::DenyNone, true).Close();
    }
    platform::Access access = mode_ == pmReadOnly ? platform::Access::ReadOnly : platform::Access::ReadWrite;
    platform::Share share = IsShared() ? platform::Share::DenyNone : platform::Share::DenyWrite;
    file_ = platform::File::Open(fileName_, access, share);
  }
  // An adopted file is emptied here as well when the mode is a create mode.
  if (IsCreateMode()) file_.SetSize(0);
  cachedSize_ = static_cast<int64_t>(file_.Size());
  needRecalc_ = true;
  needLocks_ = IsShared();
}

void PagedFile::CloseFile() {
  if (!file_.IsOpen()) return;
  FlushHeader();
  file_.Close();
  needRecalc_ = true;
}

void PagedFile::SetHeaderSize(int32_t size) {
  size = std::max<int32_t>(size, 0);
  if (size == headerSize_) return;
  // Must come before the size changes: a pending header has to go out with its old length and
  // bytes, which the assign below wipes.
  FlushHeader();
  headerSize_ = size;
  header_.assign(static_cast<size_t>(size), 0);
  needRecalc_ = true;
  ReadHeader();
}

void PagedFile::SetRecordSize(int32_t size) {
  recordSize_ = std::max<int32_t>(size, 0);
  pageSize_ = recordSize_;
  needRecalc_ = true;
}

void PagedFile::SetPageSize(int32_t size) {
  pageSize_ = std::max<int32_t>(size, 0);
  needRecalc_ = true;
}

void PagedFile::SetPagesAfterHeader(bool after) {
  pagesAfterHeader_ = after;
  needRecalc_ = true;
}

// With a 328-byte header and 50-byte pages, page 3 starts at 328 + 2 * 50 = 428; counted from the
// file's start it is at 3 * 50 = 150. The product is taken in 64 bits so that large tables do not
// overflow.
int64_t PagedFile::PageOffset(int32_t page) const {
  if (pagesAfterHeader_) {
    if (page <= 0) return 0;
    return headerSize_ + static_cast<int64_t>(page - 1) * pageSize_;
  }
  return static_cast<int64_t>(page) * pageSize_;
}

int32_t PagedFile::ReadPage(int32_t page, void* buffer) { return ReadBlock(buffer, recordSize_, PageOffset(page)); }

// Pages are spaced by the page size but only RecordSize bytes are written, so the rest of a larger
// page keeps its bytes.
void PagedFile::WritePage(int32_t page, const void* buffer) {
  int64_t position = PageOffset(page);
  WriteBlock(buffer, recordSize_, position);
}

// A read error returns 0, just as a read past the end does; callers cannot tell the two apart.
int32_t PagedFile::ReadBlock(void* buffer, int32_t length, int64_t position) {
  if (!file_.IsOpen() || length <= 0 || position < 0) return 0;
  try {
    return static_cast<int32_t>(file_.ReadAt(buffer, static_cast<size_t>(length), static_cast<uint64_t>(position)));
  } catch (const platform::FileError&) {
    return 0;
  }
}

void PagedFile::WriteBlock(const void* buffer, int32_t length, int64_t position) {
  if (length <= 0) return;
  if (!file_.IsOpen() || position < 0) {
    SetWriteError("cannot write \"" + fileName_.string() + "\": the file is not open");
    return;
  }
  try {
    file_.WriteAt(buffer, static_cast<size_t>(length), static_cast<uint64_t>(position));
  } catch (const platform::FileError& e) {
    // Part of the bytes may have reached the file: the size is queried again when needed.
    const bool first = !writeError_;
    SetWriteError(e.what());
    // Has to follow SetWriteError, which resets this flag on a first failure. Later failures leave
    // the first one's answer alone.
    if (first) failedStoredNothing_ = e.stored() == 0;
    needRecalc_ = true;
    return;
  }
  int64_t end = position + static_cast<int64_t>(length);
  // An append moves the known size along, so the page count is right without asking the file
  // system.
  if (end > cachedSize_) {
    cachedSize_ = end;
    needRecalc_ = true;
  }
}

// The text of the first failure is kept until ClearWriteError, as later ones are often just its
// consequences.
void PagedFile::SetWriteError(const std::string& what) {
  if (!writeError_) {
    writeErrorText_ = what;
    failedStoredNothing_ = false;  // unknown unless WriteBlock says
  }
  writeError_ = true;
}

void PagedFile::ClearWriteError() {
  writeError_ = false;
  writeErrorText_.clear();
}

void PagedFile::SetFileSize(int64_t size) {
  try {
    file_.SetSize(static_cast<uint64_t>(size));
    cachedSize_ = size;
  } catch (const platform::FileError& e) {
    SetWriteError(e.what());
  }
  needRecalc_ = true;
}

// When the query fails, the last known size is returned.
int64_t PagedFile::FileSize() {
  if (!file_.IsOpen()) return 0;
  try {
    int64_t size = static_cast<int64_t>(file_.Size());
    if (size != cachedSize_) {
      cachedSize_ = size;
      needRecalc_ = true;
    }
  } catch (const platform::FileError&) {
  }
  return cachedSize_;
}

void PagedFile::ReadHeader() {
  FlushHeader();
  // Cleared first because a short or failed read leaves the rest of the buffer as it was.
  std::fill(header_.begin(), header_.end(), 0);
  if (headerSize_ > 0) ReadBlock(header_.data(), headerSize_, 0);
}

void PagedFile::WriteHeader() {
  headerModified_ = true;
  if (needLocks_) FlushHeader();
}

void PagedFile::FlushHeader() {
  if (!headerModified_) return;
  // Cleared before the write: a failed write shows in WriteError and is not repeated by the next
  // flush.
  headerModified_ = false;
  if (headerSize_ > 0) WriteBlock(header_.data(), headerSize_, 0);
}

int32_t PagedFile::PageCount() {
  if (!file_.IsOpen()) return 0;
  if (needLocks_) FileSize();
  if (needRecalc_) {
    int64_t count = 0;
    if (pageSize_ > 0) {
      // A 479-byte file with a 328-byte header and 50-byte pages gives 151 / 50 = 3 pages, the odd
      // byte dropped. A file shorter than its header gives a negative count, which the clamp turns
      // into 0.
      count = (pagesAfterHeader_ ? cachedSize_ - headerSize_ : cachedSize_) / pageSize_;
    }
    pageCount_ = static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max()));
    needRecalc_ = false;
  }
  return pageCount_;
}

void PagedFile::SetPageCount(int32_t count) {
  count = std::max<int32_t>(count, 0);
  // A count that already matches leaves the file alone, including a partial page at its end.
  if (count == PageCount()) return;
  SetFileSize(static_cast<int64_t>(count) * pageSize_ + (pagesAfterHeader_ ? headerSize_ : 0));
}

void PagedFile::LockRange(int32_t page, uint64_t& offset, uint64_t& length) const {
  if (virtualLocks_) {
    // Page 1 gives 0xEFFFFFFD. The subtraction is done in unsigned 32 bits, so it wraps instead of
    // going negative.
    offset = static_cast<uint32_t>(static_cast<uint32_t>(kVirtualLockBase) - static_cast<uint32_t>(page));
    length = 1;
  } else {
    offset = static_cast<uint64_t>(PageOffset(page));
    length = static_cast<uint64_t>(std::max<int32_t>(recordSize_, 1));
  }
}

bool PagedFile::LockPage(int32_t page, bool wait) {
  if (!needLocks_) return true;
  uint64_t offset, length;
  LockRange(page, offset, length);
  for (;;) {
    platform::LockResult result = file_.Lock(offset, length);
    if (result == platform::LockResult::Ok) return true;
    // Only a lock held elsewhere is waited out; another kind of failure returns false at once,
    // even with wait.
    if (result != platform::LockResult::Violation || !wait) return false;
    platform::SleepMs(10);
  }
}

void PagedFile::UnlockPage(int32_t page) {
  if (!needLocks_) return;
  uint64_t offset, length;
  LockRange(page, offset, length);
  file_.Unlock(offset, length);
}

// Closing writes out a pending header under the old mode. The cached header is not read again.
void PagedFile::Reopen() {
  CloseFile();
  OpenFile();
}

// Does nothing when an interval is already running, so calls do not nest: the first EndExclusive
// ends it. While it lasts, no page locks are taken and header writes wait for a flush.
void PagedFile::BeginExclusive() {
  if (tempMode_ != pmNone || !IsShared() || !file_.IsOpen()) return;
  // The mode to return to is an open mode even if the file was created by this object; reopening
  // in a create mode would empty it.
  tempMode_ = mode_ == pmReadOnly ? pmReadOnly : pmReadWriteOpen;
  mode_ = pmExclusiveOpen;
  try {
    Reopen();
  } catch (const platform::FileError&) {
    // The refused open left the file closed; this restores the shared mode and opens it again.
    EndExclusive();
  }
}

void PagedFile::EndExclusive() {
  if (tempMode_ == pmNone) return;
  // Both modes are set before reopening, since OpenFile reads mode_ and a failure there must not
  // leave the interval marked as running.
  mode_ = tempMode_;
  tempMode_ = pmNone;
  Reopen();
}

}  // namespace dbf
