// Files as the table engine sees them: opened with Windows-style access and sharing,
// positional transfers, size changes, and byte-range locks that tell a lock violation
// apart from other failures.
//
// Sharing is emulated with open-file-description locks on two bytes far above any data
// or virtual-lock position: every handle with write access holds a read lock on
// kWriterByte, every handle that denies writing holds a read lock on kDenyWriteByte.
// Opening for writing fails while someone denies writing, and denying writing fails
// while someone else writes. Programs that do not take these locks are not stopped,
// as they would not be by a Windows share mode they do not ask for either.
//
// Presence: a handle with write access also holds a read lock on the byte of its process in
// [kPresenceBase, kPresenceBase + kPresenceSlots) (the process id modulo the slot count), so a
// process can tell whether another one has the file open without counting its own handles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

enum class Access { ReadOnly, ReadWrite };
enum class Share { DenyNone, DenyWrite };

enum class LockResult {
  Ok,
  Violation,  // another holder has an overlapping lock
  Failed,     // any other failure (bad descriptor, unsupported, ...)
};

// Failure of a platform file operation; `code` is the errno value.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& what, int code, uint64_t stored = 0)
      : std::runtime_error(what), code_(code), stored_(stored) {}
  int code() const { return code_; }
  // For a failed write: the bytes of it that reached the file first.
  uint64_t stored() const { return stored_; }

 private:
  int code_;
  uint64_t stored_;
};

class File {
 public:
  static constexpr uint64_t kWriterByte = 0xFFFFFFF0u;
  static constexpr uint64_t kDenyWriteByte = 0xFFFFFFF1u;
  static constexpr uint64_t kPresenceSlots = 4096;
  static constexpr uint64_t kPresenceBase = 0xFFFFE000u;

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens an existing file (or creates it when `create` is set; an existing file is kept).
  // Throws FileError with ENOENT when missing, EACCES/EBUSY (a sharing violation) when the
  // requested sharing conflicts with another handle.
  static File Open(const std::filesystem::path& path, Access access, Share share, bool create = false);
  // Creates `name` in the folder open as `folderFd`, new and for writing: never an existing
  // file, never through a link (O_CREAT|O_EXCL|O_NOFOLLOW). `path` is its name in messages.
  // Throws FileError (EEXIST when something has that name).
  static File CreateNewAt(int folderFd, const std::string& name, const std::filesystem::path& path);

  // Takes over the open descriptor `fd` (a folder's too, to flush it); `path` names it in
  // messages.
  static File Adopt(int fd, std::filesystem::path path, Access access) { return File(fd, std::move(path), access); }

  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  const std::filesystem::path& Path() const { return path_; }
  Access GetAccess() const { return access_; }

  // Positional read. Returns the number of bytes moved (short at end of file); throws
  // FileError on an I/O failure.
  size_t ReadAt(void* buffer, size_t length, uint64_t position) const;
  // Positional write of all `length` bytes; returns `length`. Anything less is a failure:
  // throws FileError (ENOSPC for a full disk) whose text says how much was stored.
  // Every change of a file (this, SetSize, Sync) passes the fault plan of file_faults.h.
  size_t WriteAt(const void* buffer, size_t length, uint64_t position);

  uint64_t Size() const;
  // Truncates or extends with zero bytes. Throws FileError.
  void SetSize(uint64_t size);
  // Flushes the file's data to the disk. Throws FileError.
  void Sync();

  // Byte-range locks: separate holders per File object, even within one process.
  LockResult Lock(uint64_t offset, uint64_t length, bool exclusive = true);
  LockResult Unlock(uint64_t offset, uint64_t length);
  // True when another holder has a write lock over any of these bytes; takes nothing.
  bool WriteLockedElsewhere(uint64_t offset, uint64_t length) const;

  int Descriptor() const { return fd_; }

  // True when a handle of another process has this file open for writing. Two processes
  // whose ids fall on the same presence slot do not see each other (one chance in
  // kPresenceSlots); a program that takes no presence lock is not seen.
  bool OpenByAnotherProcess() const;

 private:
  File(int fd, std::filesystem::path path, Access access) : fd_(fd), path_(std::move(path)), access_(access) {}

  int fd_ = -1;
  std::filesystem::path path_;
  Access access_ = Access::ReadOnly;
};

// The mode every file the programs create is given, whatever the umask: 0660 in a folder its
// group may write (a data folder the club's accounts share through a group), 0600 elsewhere.
unsigned NewFileMode(const std::filesystem::path& folder);
unsigned NewFileModeAt(int folderFd);
// The mode a folder the programs create is given: 0770 in a parent its group may write, else 0700.
unsigned NewFolderMode(const std::filesystem::path& parent);
// Creates `folder` and the missing folders above it, each given NewFolderMode of its parent.
// Returns false when it was there already. Throws std::filesystem::filesystem_error for a
// folder that cannot be made, FileError for one whose mode cannot be set.
bool CreateFolders(const std::filesystem::path& folder);

bool FileExists(const std::filesystem::path& path);
// Removes a file; returns false when it did not exist. Throws FileError on other failures.
bool DeleteFile(const std::filesystem::path& path);
// True when errno-style `code` means "the sharing of another handle refuses this open".
bool IsSharingViolation(int code);

void SleepMs(unsigned milliseconds);

}  // namespace platform
