// A file made of an optional cached header followed by equal-sized pages, with positional
// transfers, sticky write-error tracking, Windows-style open and share modes, exclusive
// intervals and page locks. The table, memo and index files derive from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_common.h"
#include "platform/file.h"

namespace dbf {

enum class PagedFileMode {
  pmNone,             // never opened
  pmExclusiveCreate,  // create, read/write, others denied writing; emptied after opening
  pmExclusiveOpen,    // read/write, others denied writing
  pmReadWriteCreate,  // create, read/write, shared; emptied after opening
  pmReadWriteOpen,    // read/write, shared
  pmReadOnly,         // read only, shared
};
using enum PagedFileMode;

class PagedFile {
 public:
  // Page 0 of a table file is locked at this position; page p at kVirtualLockBase - p.
  static constexpr uint64_t kVirtualLockBase = 0xEFFFFFFEu;

  PagedFile();
  virtual ~PagedFile();
  PagedFile(const PagedFile&) = delete;
  PagedFile& operator=(const PagedFile&) = delete;

  void SetFileName(const std::filesystem::path& fileName) { fileName_ = fileName; }
  const std::filesystem::path& FileName() const { return fileName_; }
  void SetMode(PagedFileMode mode) { mode_ = mode; }
  PagedFileMode Mode() const { return mode_; }
  // Create the file when it does not exist (open modes then become create modes).
  void SetAutoCreate(bool autoCreate) { autoCreate_ = autoCreate; }
  bool AutoCreate() const { return autoCreate_; }

  // Opens per Mode/AutoCreate/FileName; does nothing when open. Throws DbfError
  // "Open: file not found" for a missing file without a create mode, and rethrows the
  // platform's FileError for a sharing violation or another open failure.
  void OpenFile();
  // The next OpenFile works on `file` (created by the caller, open for writing) instead of
  // opening FileName().
  void AdoptFile(platform::File file) { adopted_ = std::move(file); }
  // Flushes a modified header and closes; does nothing when closed.
  void CloseFile();
  bool IsOpen() const { return file_.IsOpen(); }

  bool IsShared() const;
  bool IsCreateMode() const;
  // Throws DbfError "Exclusive access is required for this operation." when shared.
  void RequireExclusive() const;
  // Set at open: the mode is shared, so locks are taken and the header is written through.
  bool NeedLocks() const { return needLocks_; }

  // Geometry. Changing the header size flushes and re-reads the header.
  void SetHeaderSize(int32_t size);
  int32_t HeaderSize() const { return headerSize_; }
  virtual void SetRecordSize(int32_t size);  // sets the page size too
  int32_t RecordSize() const { return recordSize_; }
  void SetPageSize(int32_t size);
  int32_t PageSize() const { return pageSize_; }
  void SetPagesAfterHeader(bool after);
  bool PagesAfterHeader() const { return pagesAfterHeader_; }
  // Lock pages by one byte at kVirtualLockBase - page (default) or over their own bytes.
  void SetVirtualLocks(bool virtualLocks) { virtualLocks_ = virtualLocks; }
  bool VirtualLocks() const { return virtualLocks_; }

  // File position of page `page` (0 = the header).
  int64_t PageOffset(int32_t page) const;

  // One record (RecordSize bytes) at PageOffset(page). Returns the bytes read (short or 0
  // past the end of the file; the rest of the buffer is left as it was).
  virtual int32_t ReadPage(int32_t page, void* buffer);
  // Writes one record; the page count follows appends without a size query.
  virtual void WritePage(int32_t page, const void* buffer);
  // Positional transfers; nothing throws. A write that does not store every byte sets
  // WriteError (part of it may have reached the file: callers that must leave nothing
  // behind restore what they overwrote).
  int32_t ReadBlock(void* buffer, int32_t length, int64_t position);
  void WriteBlock(const void* buffer, int32_t length, int64_t position);

  // The cached header (HeaderSize bytes).
  uint8_t* Header() { return header_.data(); }
  const uint8_t* Header() const { return header_.data(); }
  // Loads the header (flushing a modified one first); bytes past the file's end read as 0.
  void ReadHeader();
  // Marks the header modified; written through at once when NeedLocks.
  virtual void WriteHeader();
  // Writes the header when modified.
  void FlushHeader();

  // Whole pages in the file (a trailing partial page or end-of-file byte is not counted).
  // When shared, re-reads the file size first so other holders' appends are seen.
  int32_t PageCount();
  // Truncates or extends the file to `count` whole pages.
  void SetPageCount(int32_t count);
  // The file size as last seen.
  int64_t CachedSize() const { return cachedSize_; }
  // The file size, queried now.
  int64_t FileSize();
  // Truncates or extends the file to `size` bytes; a failure sets WriteError.
  void SetFileSize(int64_t size);

  // Locks page `page` (0 = header). With `wait`, retries every 10 ms while another holder
  // has it. Returns false when it is held elsewhere (and not `wait`) or locking failed.
  // Without NeedLocks, succeeds at once.
  bool LockPage(int32_t page, bool wait);
  void UnlockPage(int32_t page);
  // The first byte LockPage(page) locks, whether locks are taken or not: another handle
  // that takes it learns whether page `page` is held.
  uint64_t PageLockByte(int32_t page) const {
    uint64_t offset, length;
    LockRange(page, offset, length);
    return offset;
  }

  // Reopens the file deny-write for a while; silently stays shared when that is refused.
  virtual void BeginExclusive();
  virtual void EndExclusive();

  // Another process has the file open for writing (platform::File's presence locks).
  bool OpenByAnotherProcess() const { return file_.OpenByAnotherProcess(); }

  bool WriteError() const { return writeError_; }
  // The first failed write since the last ClearWriteError stored none of its bytes.
  bool FailedWriteStoredNothing() const { return writeError_ && failedStoredNothing_; }
  // What the first failed write since the last ClearWriteError reported.
  const std::string& WriteErrorText() const { return writeErrorText_; }
  void ClearWriteError();

 protected:
  platform::File& Stream() { return file_; }
  // Records a failed write.
  void SetWriteError(const std::string& what);

 private:
  void LockRange(int32_t page, uint64_t& offset, uint64_t& length) const;
  void Reopen();

  platform::File file_;
  platform::File adopted_;
  int32_t headerSize_ = 0;
  int32_t recordSize_ = 0;
  int32_t pageSize_ = 0;
  int32_t pageCount_ = 0;
  int64_t cachedSize_ = 0;
  std::vector<uint8_t> header_;
  bool needRecalc_ = true;
  bool headerModified_ = false;
  bool pagesAfterHeader_ = true;
  PagedFileMode mode_ = pmNone;
  PagedFileMode tempMode_ = pmNone;
  bool autoCreate_ = false;
  bool needLocks_ = false;
  bool virtualLocks_ = true;
  std::filesystem::path fileName_;
  bool writeError_ = false;
  bool failedStoredNothing_ = false;
  std::string writeErrorText_;
};

}  // namespace dbf
