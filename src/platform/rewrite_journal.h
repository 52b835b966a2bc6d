// Pre-images of bytes rewritten in place, so that a power cut in the middle of a rewrite that
// spans several disk sectors leaves the bytes wholly old or wholly new at the next open.
//
// Before the rewrite, a journal beside the file, "<file name>.<pid>-<n>.jnl", created new
// (never through a link), receives where the bytes lie, the lock byte the writer holds over
// them, a checksum of the new bytes, the old bytes and a checksum of all that; it is synced
// with its folder. The writer rewrites, syncs the file, and removes the journal. The next
// opener that can take the lock byte (the writer is gone) replays each complete journal: when
// the bytes are not the new ones, the old ones go back and are synced. A journal that is not
// complete was cut before the rewrite began and is only removed. Other programs ignore the
// file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "platform/file.h"

namespace platform {

class RewriteJournal {
 public:
  // Rewrites within one sector are not journaled: a disk stores a sector whole or not at all.
  static constexpr uint64_t kSectorSize = 512;

  RewriteJournal() = default;
  // Removes a journal still held (the caller's rewrite ended, or was undone).
  ~RewriteJournal();
  RewriteJournal(const RewriteJournal&) = delete;
  RewriteJournal& operator=(const RewriteJournal&) = delete;

  // True when `length` bytes at `offset` span more than one sector.
  static bool Needed(uint64_t offset, uint64_t length);
  // Writes and syncs the journal of replacing `old` at `offset` of `file` by `fresh` (as long),
  // under the lock byte `lockByte` the caller holds. Throws FileError (a full disk): the file
  // itself is not touched then, and no journal is left.
  void Begin(const File& file, uint64_t offset, std::span<const uint8_t> old, std::span<const uint8_t> fresh,
             uint64_t lockByte);
  // After the rewrite (synced by the caller): removes the journal. Nothing to do without one.
  void End();
  bool Active() const { return !path_.empty(); }

  // The journals beside `path` whose writers are gone: for each one a handle of `path` opened
  // for writing takes its lock byte without waiting (a journal whose lock is held is a rewrite
  // in progress, left alone), restores the old bytes when needed, syncs, and removes the
  // journal. Returns the number of rewrites undone. Journals that cannot be replayed (the
  // file cannot be opened for writing) are left for a writer. Throws FileError when a
  // restore fails.
  static int Replay(const std::filesystem::path& path);
  // True when journals lie beside `path` (complete or not).
  static bool Pending(const std::filesystem::path& path);

 private:
  std::filesystem::path path_;
};

}  // namespace platform
