// Linux implementation of platform files: open-file-description (OFD) locks make every
// File a lock holder of its own, which is what the table engine's two views of one table
// and its cooperating peers rely on.
#include "platform/file.h"

#include "platform/file_faults.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace platform {
namespace {

std::string Describe(const std::string& what, const std::filesystem::path& path, int code) {
  return what + " \"" + path.string() + "\": " + platform::SystemErrorText(code);
}

// Sets, changes or, with F_UNLCK, removes a lock without waiting: a conflict comes back at once as
// Violation. Linux requires l_pid to be 0 for OFD locks, and a length of 0 reaches to the end of
// the file however far it grows.
LockResult SetLock(int fd, short type, uint64_t offset, uint64_t length) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return LockResult::Violation;
    return LockResult::Failed;
  }
  return LockResult::Ok;
}

// Is some other holder's lock on `byte` in the way of an exclusive lock? Probes without
// keeping anything.
bool HeldElsewhere(int fd, uint64_t byte) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  // Asking as a writer makes even a shared lock count as a conflict, and shared locks are what
  // Open places on its marker bytes. Locks of this same open description do not conflict.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(byte);
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// Is some other holder's lock anywhere in [first, end)?
bool RangeHeldElsewhere(int fd, uint64_t first, uint64_t end) {
  if (first >= end) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(first);
  fl.l_len = static_cast<off_t>(end - first);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

uint64_t OwnPresenceByte() {
  return File::kPresenceBase + static_cast<uint64_t>(::getpid()) % File::kPresenceSlots;
}

std::string Stored(size_t done, size_t length, uint64_t position) {
  return " (" + std::to_string(done) + " of " + std::to_string(length) + " bytes at " + std::to_string(position) +
         " stored)";
}

bool GroupMayWrite(const struct stat& st) { return (st.st_mode & S_IWGRP) != 0; }

// An explicit mode on a file just created: the umask had its say at open(), this overrides it.
void GiveNewFileMode(int fd, int folderFd, const std::filesystem::path& path) {
  if (::fchmod(fd, NewFileModeAt(folderFd)) != 0) {
    int code = errno;
    ::close(fd);
    throw FileError(Describe("cannot set the permissions of", path, code), code);
  }
}

}  // namespace

unsigned NewFileModeAt(int folderFd) {
  struct stat st;
  if (::fstat(folderFd, &st) == 0 && GroupMayWrite(st)) return 0660;
  return 0600;
}

unsigned NewFileMode(const std::filesystem::path& folder) {
  struct stat st;
  const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
  if (::stat(name.c_str(), &st) == 0 && GroupMayWrite(st)) return 0660;
  return 0600;
}

unsigned NewFolderMode(const std::filesystem::path& parent) { return NewFileMode(parent) == 0660 ? 0770 : 0700; }

bool CreateFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> made;  // the folders missing, highest first
  for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
    made.insert(made.begin(), p);
    if (p == p.parent_path()) break;
  }
  if (made.empty()) return false;
  // The library's error, which the windows' messages know, for a folder that cannot be made.
  std::filesystem::create_directories(folder);
  // mkdir's mode passed through the umask: each new folder gets its own from its parent.
  for (const std::filesystem::path& p : made) {
    if (::chmod(p.c_str(), NewFolderMode(p.parent_path())) != 0) {
      int code = errno;
      throw FileError(Describe("cannot set the permissions of", p, code), code);
    }
  }
  return true;
}

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)), access_(other.access_) {
  // Without this both objects would close the same descriptor, and by then its number might belong
  // to another file.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    access_ = other.access_;
    other.fd_ = -1;
  }
  return *this;
}

File File::Open(const std::filesystem::path& path, Access access, Share share, bool create) {
  const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd;
  bool created = false;
  do {
    if (create) {
      // Made new here, or opened as it is: only a file this call made gets our mode.
      fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
      if (fd >= 0) {
        created = true;
      } else if (errno == EEXIST) {
        fd = ::open(path.c_str(), flags, 0600);
      }
    } else {
      fd = ::open(path.c_str(), flags, 0600);
    }
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int code = errno;
    throw FileError(Describe("cannot open", path, code), code);
  }
  if (created) {
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const mode_t mode = folderFd >= 0 ? NewFileModeAt(folderFd) : 0600;
    if (folderFd >= 0) ::close(folderFd);
    if (::fchmod(fd, mode) != 0) {
      int code = errno;
      ::close(fd);
      throw FileError(Describe("cannot set the permissions of", path, code), code);
    }
  }
  File file(fd, path, access);
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    throw FileError(Describe("cannot open", path, EISDIR), EISDIR);
  }

  // Sharing: a writer is refused while someone denies writing; denying writing is refused
  // while someone else writes.
  if (access == Access::ReadWrite && HeldElsewhere(fd, kDenyWriteByte)) {
    throw FileError(Describe("cannot open", path, EBUSY) + " (denied writing by another handle)", EBUSY);
  }
  if (share == Share::DenyWrite && HeldElsewhere(fd, kWriterByte)) {
    throw FileError(Describe("cannot open", path, EBUSY) + " (open for writing by another handle)", EBUSY);
  }
  if (access == Access::ReadWrite) {
    SetLock(fd, F_RDLCK, kWriterByte, 1);
    SetLock(fd, F_RDLCK, OwnPresenceByte(), 1);
  }
  if (share == Share::DenyWrite) SetLock(fd, F_RDLCK, kDenyWriteByte, 1);
  return file;
}

File File::CreateNewAt(int folderFd, const std::string& name, const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int code = errno;
    throw FileError(Describe("cannot create", path, code), code);
  }
  GiveNewFileMode(fd, folderFd, path);
  File file(fd, path, Access::ReadWrite);
  SetLock(fd, F_RDLCK, kWriterByte, 1);
  return file;
}

bool File::OpenByAnotherProcess() const {
  if (fd_ < 0) return false;
  // The own slot is skipped: the other handles of this process hold it too.
  const uint64_t own = OwnPresenceByte();
  return RangeHeldElsewhere(fd_, kPresenceBase, own) ||
         RangeHeldElsewhere(fd_, own + 1, kPresenceBase + kPresenceSlots);
}

void File::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // releases every OFD lock of this description
    fd_ = -1;
  }
}

// Short reads are continued, so a result below `length` means the end of the file: 100 bytes asked
// at 4050 of a 4096-byte file return 46.
size_t File::ReadAt(void* buffer, size_t length, uint64_t position) const {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      throw FileError(Describe("cannot read", path_, code), code);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t File::WriteAt(const void* buffer, size_t length, uint64_t position) {
  if (length == 0) return 0;
  FaultDecision fault = CheckFileFault(kFaultWrite, *this, length, position);
  const size_t allowed = fault.fault ? static_cast<size_t>(fault.allowed) : length;
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < allowed) {
    ssize_t n = ::pwrite(fd_, in + done, allowed - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // pwrite stores less than asked only when the disk is full or the file too large;
      // a caller that went on as if all were stored would leave a torn record behind.
      int code = n < 0 ? errno : ENOSPC;
      throw FileError(Describe("cannot write", path_, code) + Stored(done, length, position), code, done);
    }
    done += static_cast<size_t>(n);
  }
  if (fault.fault) {
    if (fault.action == FaultAction::ExitAfter || fault.action == FaultAction::ExitTorn) ExitAtFault();
    throw FileError(Describe("cannot write", path_, ENOSPC) + Stored(done, length, position), ENOSPC, done);
  }
  return done;
}

uint64_t File::Size() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    int code = errno;
    throw FileError(Describe("cannot query size of", path_, code), code);
  }
  return static_cast<uint64_t>(st.st_size);
}

// With a fault, ExitAfter resizes first and then calls ExitAtFault, ExitTorn calls it with the
// size untouched, and any other action throws as if the disk were full. Sync follows the same
// pattern.
void File::SetSize(uint64_t size) {
  FaultDecision fault = CheckFileFault(kFaultSetSize, *this, 0, size);
  if (fault.fault && fault.action != FaultAction::ExitAfter) {
    if (fault.action == FaultAction::ExitTorn) ExitAtFault();
    throw FileError(Describe("cannot resize", path_, ENOSPC), ENOSPC);
  }
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int code = errno;
    throw FileError(Describe("cannot resize", path_, code), code);
  }
  if (fault.fault) ExitAtFault();
}

void File::Sync() {
  FaultDecision fault = CheckFileFault(kFaultSync, *this, 0, 0);
  if (fault.fault && fault.action != FaultAction::ExitAfter) {
    if (fault.action == FaultAction::ExitTorn) ExitAtFault();
    throw FileError(Describe("cannot flush", path_, EIO), EIO);
  }
  // fdatasync also writes the metadata needed to read the data back, such as a new size, but may
  // leave out timestamps.
  if (::fdatasync(fd_) != 0) {
    int code = errno;
    throw FileError(Describe("cannot flush", path_, code), code);
  }
  if (fault.fault) ExitAtFault();
}

// Does not wait or throw; a caller that wants to retry does so on Violation. These locks share the
// descriptor with Open's marks, so a range covering kWriterByte or kDenyWriteByte would replace
// them, and Unlock would drop them.
LockResult File::Lock(uint64_t offset, uint64_t length, bool exclusive) {
  if (fd_ < 0) return LockResult::Failed;
  // A write lock needs write access on Linux; a read-only handle locks with a read lock,
  // which still conflicts with every other holder's write lock.
  short type = (exclusive && access_ == Access::ReadWrite) ? F_WRLCK : F_RDLCK;
  return SetLock(fd_, type, offset, length);
}

bool File::WriteLockedElsewhere(uint64_t offset, uint64_t length) const {
  if (fd_ < 0) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  if (fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

LockResult File::Unlock(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return LockResult::Failed;
  return SetLock(fd_, F_UNLCK, offset, length);
}

bool FileExists(const std::filesystem::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing file is an answer, not an error. Only the name is removed: handles already open on the
// file keep working.
bool DeleteFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0) return true;
  int code = errno;
  if (code == ENOENT) return false;
  throw FileError(Describe("cannot delete", path, code), code);
}

// EBUSY is the code Open gives both of its sharing refusals, so the two must change together.
bool IsSharingViolation(int code) { return code == EBUSY; }

void SleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform
