// A read-only view of a shared file in memory. Reading it costs no system call, and other
// processes' writes show in it at once, as both go through the one page cache; the index
// engine uses it to see whether a page it holds was changed by someone else.
//
// A file that another program cuts short while it is viewed would fault on the lost
// pages; every read is guarded, so such a read reports failure instead of ending the
// process.
//
// The pages a walk has read stay the process's own until let go: after every few megabytes
// read, the view lets all of them go (the page cache keeps them), so a walk through a large
// index holds a few megabytes of it, not the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

class File;

class FileView {
 public:
  FileView() = default;
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // Maps `file`, up to 4 GiB whatever its present size so that growth needs no new
  // mapping. False (and unmapped) where a view could show stale data: file systems whose
  // pages are not the kernel's own, or stacked ones.
  bool Map(const File& file);
  void Unmap();
  bool IsMapped() const { return base_ != nullptr; }

  // Copies `length` bytes at `offset`; false when they lie outside the view or beyond the
  // end of the file (bytes past the end within its last memory page read as zero, as the
  // file system keeps them).
  bool Read(uint64_t offset, void* out, size_t length) const;
  // Whether the `length` bytes at `offset` equal `data`, without copying them; nullopt
  // when Read would fail.
  std::optional<bool> Matches(uint64_t offset, const void* data, size_t length) const;

 private:
  void Account(size_t length) const;

  const unsigned char* base_ = nullptr;
  size_t length_ = 0;
  mutable size_t readSinceTrim_ = 0;
};

}  // namespace platform
