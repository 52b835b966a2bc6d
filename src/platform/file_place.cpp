/*
 * Creates files and folders under random names and moves finished ones to their final names. An
 * AsideFile opens the target's folder once and does its creating, renaming and removing relative
 * to that descriptor. Data is flushed before the new name appears and the folder after it, so a
 * crash cannot leave the final name on unflushed data. A process-wide list of identities under one
 * mutex holds the files that output must not replace.
 */
#include "platform/file_place.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/text.h"

namespace platform {
namespace {

// `code` is a copy of errno, so building the message cannot change what is reported.
[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int code) {
  throw FileError(std::string(what) + " \"" + path.string() + "\": " + platform::SystemErrorText(code), code);
}

// File systems without hard links (shared network folders, FAT) still know an exclusive rename.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef SYS_renameat2
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u /* RENAME_NOREPLACE */) == 0)
    return true;
  // Only errors meaning that the kernel or file system lacks the exclusive rename go on to the
  // last resort.
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) Fail("cannot rename to", to, errno);
#endif
  // Last resort, open to a race with another creator in between.
  struct stat st;
  // lstat, so a dangling link at `to` also counts as a taken name.
  if (::lstat(to.c_str(), &st) == 0) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) Fail("cannot rename to", to, errno);
  return true;
}

// A bare name such as "a.pdf" has an empty parent path, which open would reject, hence ".".
// `forFile` serves only the error message.
int OpenFolder(const std::filesystem::path& folder, const std::filesystem::path& forFile) {
  const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail("cannot create", forFile, errno);
  return fd;
}

}  // namespace

std::string RandomName(size_t length) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string bytes(length, '\0');
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from `done`.
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::getrandom(bytes.data() + done, length - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError("no random source: " + SystemErrorText(errno), errno);
    }
    done += static_cast<size_t>(n);
  }
  // Maps each byte to one of 62 characters, leaving out the terminating zero: byte 200 gives 200 %
  // 62 = 14, the letter 'o'.
  for (char& c : bytes) c = kLetters[static_cast<unsigned char>(c) % (sizeof kLetters - 1)];
  return bytes;
}

// The path is kept beside the identity so that RefuseProtectedOutput can check that the identity
// still belongs to it.
struct ProtectedFile {
  FileIdentity identity;
  std::filesystem::path path;
};

std::mutex& ProtectedLock() {
  static std::mutex lock;
  return lock;
}

// Hold ProtectedLock while using the returned list.
std::vector<ProtectedFile>& ProtectedFiles() {
  static std::vector<ProtectedFile> files;
  return files;
}

// A file that does not exist yet has no identity and is not recorded; a second name for a known
// file adds nothing.
void ProtectFromOutput(const std::filesystem::path& file) {
  const std::optional<FileIdentity> identity = IdentityOf(file);
  if (!identity) return;
  std::lock_guard<std::mutex> hold(ProtectedLock());
  for (const ProtectedFile& known : ProtectedFiles())
    if (known.identity == *identity) return;
  ProtectedFiles().push_back({*identity, file});
}

void RefuseProtectedOutput(const std::filesystem::path& target) {
  const std::optional<FileIdentity> identity = IdentityOf(target);
  if (!identity) return;
  std::lock_guard<std::mutex> hold(ProtectedLock());
  for (const ProtectedFile& known : ProtectedFiles())
    // A protected file removed since may have left its inode to a new file.
    if (known.identity == *identity && IdentityOf(known.path) == identity)
      throw FileError("cannot write \"" + target.string() + "\": it is the table file " + known.path.string() +
                          "; choose another name",
                      EINVAL);
}

// For "out/a.pdf" the aside file is ".a." plus 12 random characters plus ".pdf" in "out". A target
// ending in a slash has no file name and is refused with EISDIR.
AsideFile::AsideFile(std::filesystem::path target, bool mayReplaceProtected)
    : target_(std::move(target)), mayReplaceProtected_(mayReplaceProtected) {
  if (target_.filename().empty()) Fail("cannot create", target_, EISDIR);
  if (!mayReplaceProtected_) RefuseProtectedOutput(target_);
  folderFd_ = OpenFolder(target_.parent_path(), target_);
  // A name taken meanwhile (by chance or on purpose) is never opened: another one is drawn.
  for (int attempt = 0;; ++attempt) {
    // The extension stays last: engines tell a file's kind by it.
    name_ = "." + target_.stem().string() + "." + RandomName(12) + target_.extension().string();
    try {
      file_ = File::CreateNewAt(folderFd_, name_, Path());
      return;
    } catch (const FileError& e) {
      // Only a taken name is worth another draw; the 17th failure in a row (attempt 16) gives up.
      if (e.code() != EEXIST || attempt == 16) {
        ::close(folderFd_);
        // The destructor does not run when a constructor throws, so the descriptor must be closed
        // here.
        folderFd_ = -1;
        Fail("cannot create", target_, e.code());
      }
    }
  }
}

AsideFile::~AsideFile() {
  file_.Close();
  // Needs the folder descriptor, so it comes before the close below.
  if (!placed_ && folderFd_ >= 0) ::unlinkat(folderFd_, name_.c_str(), 0);
  if (folderFd_ >= 0) ::close(folderFd_);
}

void AsideFile::Finish() {
  // A stream moved out by the caller is not open here; flushing it is then the caller's task.
  if (file_.IsOpen()) {
    file_.Sync();
    file_.Close();
  }
}

void AsideFile::Replace() {
  Finish();
  // Checked again because the target may have become protected, or a link to a protected file,
  // since the constructor ran.
  if (!mayReplaceProtected_) RefuseProtectedOutput(target_);
  if (::renameat(folderFd_, name_.c_str(), folderFd_, target_.filename().c_str()) != 0)
    Fail("cannot replace", target_, errno);
  // Set before the folder flush: the aside name is already gone, even if that flush throws.
  placed_ = true;
  if (::fsync(folderFd_) != 0 && errno != EINVAL && errno != EBADF) Fail("cannot write", target_.parent_path(), errno);
}

bool AsideFile::PlaceNew() {
  Finish();
  const std::string to = target_.filename().string();
  // linkat fails with EEXIST in one step, so of two programs placing the same name only one
  // succeeds.
  if (::linkat(folderFd_, name_.c_str(), folderFd_, to.c_str(), 0) == 0) {
    placed_ = true;
    ::unlinkat(folderFd_, name_.c_str(), 0);
  } else {
    if (errno == EEXIST) return false;
    // These errors mean that no hard link can be made here, so an exclusive rename is tried
    // instead.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) Fail("cannot create", target_, errno);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, folderFd_, name_.c_str(), folderFd_, to.c_str(), 1u /* RENAME_NOREPLACE */) != 0) {
      if (errno == EEXIST) return false;
      Fail("cannot create", target_, errno);
    }
    placed_ = true;
#else
    Fail("cannot create", target_, EOPNOTSUPP);
#endif
  }
  if (::fsync(folderFd_) != 0 && errno != EINVAL && errno != EBADF) Fail("cannot write", target_.parent_path(), errno);
  return true;
}

void WriteFileAside(const std::filesystem::path& target, std::string_view bytes) {
  AsideFile aside(target);
  // With no bytes the new file simply stays empty, and the target becomes an empty file.
  if (!bytes.empty()) aside.Stream().WriteAt(bytes.data(), bytes.size(), 0);
  aside.Replace();
}

std::filesystem::path CreateScratchFolder(const std::filesystem::path& parent, const std::string& prefix) {
  // mkdtemp replaces the six X in place, so `pattern` afterwards holds the real folder name.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create", parent / prefix, errno);
  // Files made in it get the mode of the folder they end up in, which a group may share.
  const mode_t mode = NewFolderMode(parent);
  // mkdtemp creates the folder with mode 0700, so chmod is needed only for another mode. Its errno
  // is saved before the cleanup can overwrite it.
  if (mode != 0700 && ::chmod(pattern.c_str(), mode) != 0) {
    const int code = errno;
    std::error_code ec;
    std::filesystem::remove(pattern, ec);
    Fail("cannot create", parent / prefix, code);
  }
  return pattern;
}

ScratchFolder::~ScratchFolder() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

bool PlaceNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) Fail("cannot create", to, errno);
    return RenameNoReplace(from, to);
  }
  // Both names lead to the file at this point, so a failure here leaves `to` in place.
  if (::unlink(from.c_str()) != 0) Fail("cannot remove", from, errno);
  return true;
}

void SyncPath(const std::filesystem::path& path) {
  // Read-only access is enough for fsync and is the only way to open a folder.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path, errno);
  // Through the file layer, so a crash test can end the process between two names.
  File file = File::Adopt(fd, path, Access::ReadOnly);
  try {
    file.Sync();
  } catch (const FileError& e) {
    // Some file systems cannot sync a folder; the data itself was synced.
    if (e.code() != EINVAL && e.code() != EBADF) throw;
  }
}

}  // namespace platform
