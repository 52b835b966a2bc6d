// Guarded reads of a mapped file. A fault inside a guarded copy jumps back to the copy's
// start, which then reports failure; any other SIGBUS goes to the handler that was there
// before ours (by default: the process ends, as it would have).
#include "platform/file_view.h"

#include <sys/mman.h>
#include <sys/statfs.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/file.h"

namespace platform {
namespace {

constexpr uint64_t kViewLength = uint64_t{1} << 32;

struct Guard {
  sigjmp_buf jump;
  const unsigned char* begin;
  const unsigned char* end;
};

thread_local Guard* activeGuard = nullptr;
struct sigaction previousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context) {
  Guard* guard = activeGuard;
  const auto* at = static_cast<const unsigned char*>(info->si_addr);
  if (guard && at >= guard->begin && at < guard->end) siglongjmp(guard->jump, 1);
  if (previousBusAction.sa_flags & SA_SIGINFO) {
    previousBusAction.sa_sigaction(signal, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
  } else {
    // Returning repeats the faulting access, which now takes the default action.
    std::signal(SIGBUS, SIG_DFL);
  }
}

void InstallBusHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBusAction);
  });
}

// Kept out of line so that nothing of the caller lives across the jump.
[[gnu::noinline]] bool GuardedCopy(void* out, const unsigned char* from, size_t length) {
  Guard guard;
  guard.begin = from;
  guard.end = from + length;
  // The mask is not saved (that would cost a system call per read): the handler runs with
  // SIGBUS unblocked, so nothing needs restoring after the jump.
  if (sigsetjmp(guard.jump, 0) != 0) {
    activeGuard = nullptr;
    return false;
  }
  activeGuard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(out, from, length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  activeGuard = nullptr;
  return true;
}

// As GuardedCopy, comparing instead: 1 equal, 0 different, -1 unreadable.
[[gnu::noinline]] int GuardedCompare(const unsigned char* at, const void* data, size_t length) {
  Guard guard;
  guard.begin = at;
  guard.end = at + length;
  if (sigsetjmp(guard.jump, 0) != 0) {
    activeGuard = nullptr;
    return -1;
  }
  activeGuard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const int same = std::memcmp(at, data, length) == 0 ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  activeGuard = nullptr;
  return same;
}

bool ViewableFileSystem(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
      return true;
    default:
      return false;
  }
}

}  // namespace

FileView::~FileView() {
  Unmap();
}

bool FileView::Map(const File& file) {
  Unmap();
  if (!file.IsOpen() || !ViewableFileSystem(file.Descriptor())) return false;
  InstallBusHandler();
  void* base = mmap(nullptr, kViewLength, PROT_READ, MAP_SHARED, file.Descriptor(), 0);
  if (base == MAP_FAILED) return false;
  base_ = static_cast<const unsigned char*>(base);
  length_ = kViewLength;
  return true;
}

void FileView::Unmap() {
  if (base_) munmap(const_cast<unsigned char*>(base_), length_);
  base_ = nullptr;
  length_ = 0;
  readSinceTrim_ = 0;
}

void FileView::Account(size_t length) const {
  constexpr size_t kTrimAfter = 8u << 20;
  readSinceTrim_ += length;
  if (readSinceTrim_ < kTrimAfter) return;
  readSinceTrim_ = 0;
  // Read-only shared pages: letting them go loses nothing, the next read maps them again.
  madvise(const_cast<unsigned char*>(base_), length_, MADV_DONTNEED);
}

bool FileView::Read(uint64_t offset, void* out, size_t length) const {
  if (!base_ || offset > length_ || length > length_ - offset) return false;
  const bool read = GuardedCopy(out, base_ + offset, length);
  Account(length);
  return read;
}

std::optional<bool> FileView::Matches(uint64_t offset, const void* data, size_t length) const {
  if (!base_ || offset > length_ || length > length_ - offset) return std::nullopt;
  int same = GuardedCompare(base_ + offset, data, length);
  Account(length);
  if (same < 0) return std::nullopt;
  return same == 1;
}

}  // namespace platform
