#include "platform/file_place.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/text.h"

namespace platform {
namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int code) {
  throw FileError(std::string(what) + " \"" + path.string() + "\": " + platform::SystemErrorText(code), code);
}

// File systems without hard links (shared network folders, FAT) still know an exclusive rename.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef SYS_renameat2
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u /* RENAME_NOREPLACE */) == 0)
    return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) Fail("cannot rename to", to, errno);
#endif
  // Last resort, open to a race with another creator in between.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) Fail("cannot rename to", to, errno);
  return true;
}

}  // namespace

bool PlaceNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) Fail("cannot create", to, errno);
    return RenameNoReplace(from, to);
  }
  if (::unlink(from.c_str()) != 0) Fail("cannot remove", from, errno);
  return true;
}

void SyncPath(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path, errno);
  const int result = ::fsync(fd);
  const int code = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the data itself was synced.
  if (result != 0 && code != EINVAL && code != EBADF) Fail("cannot write", path, code);
}

}  // namespace platform
