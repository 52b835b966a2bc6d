// Journal layout (little-endian): "TTXJNL1\n", the offset of the bytes (8), the writer's lock
// byte (8), their length (4), 4 zero bytes, an FNV-1a checksum of the new bytes (8), the old
// bytes, then an FNV-1a checksum of everything before it (8). The whole journal goes out in one
// write: a journal whose size or checksum does not match was cut before the rewrite began.
#include "platform/rewrite_journal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/text.h"

namespace platform {
namespace {

constexpr char kMagic[8] = {'T', 'T', 'X', 'J', 'N', 'L', '1', '\n'};
constexpr size_t kHead = 40;
constexpr size_t kTail = 8;
// A record or a block: anything larger is not one of our journals.
constexpr uint32_t kMaxLength = 1u << 20;

uint64_t Fnv(std::span<const uint8_t> bytes, uint64_t hash = 14695981039346656037ull) {
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash;
}

void Put(std::vector<uint8_t>& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t Get(const uint8_t* in, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | in[i];
  return value;
}

// "<name>.<pid>-<n>.jnl" for table file name `name`; the pid of a journal name, 0 when the
// name is not one.
std::string Prefix(const std::filesystem::path& path) { return path.filename().string() + "."; }

long JournalPid(const std::string& file, const std::string& prefix) {
  constexpr std::string_view kSuffix = ".jnl";
  if (file.size() <= prefix.size() + kSuffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
      file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return 0;
  const std::string middle = file.substr(prefix.size(), file.size() - prefix.size() - kSuffix.size());
  const size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size()) return 0;
  long pid = 0;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (middle[i] < '0' || middle[i] > '9') return 0;
    if (i < dash && pid < 100000000) pid = pid * 10 + (middle[i] - '0');
  }
  return pid;
}

std::vector<std::filesystem::path> Journals(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> found;
  const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const std::string prefix = Prefix(path);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (JournalPid(it->path().filename().string(), prefix) > 0) found.push_back(it->path());
  return found;
}

int OpenFolder(const std::filesystem::path& folder, const std::filesystem::path& forFile) {
  const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int code = errno;
    throw FileError("cannot create \"" + forFile.string() + "\": " + SystemErrorText(code), code);
  }
  return fd;
}

struct Journal {
  bool headed = false;    // offset, lock byte and length can be read
  bool complete = false;  // and the old bytes and the checksum are whole
  uint64_t offset = 0, lockByte = 0, freshSum = 0;
  std::vector<uint8_t> old;
};

Journal ReadJournal(const std::filesystem::path& path) {
  Journal j;
  std::vector<uint8_t> bytes;
  try {
    File in = File::Open(path, Access::ReadOnly, Share::DenyNone);
    const uint64_t size = in.Size();
    if (size > kHead + kMaxLength + kTail) return j;
    bytes.resize(static_cast<size_t>(size));
    bytes.resize(in.ReadAt(bytes.data(), bytes.size(), 0));
  } catch (const FileError&) {
    return j;
  }
  if (bytes.size() < kHead || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return j;
  const uint64_t length = Get(bytes.data() + 24, 4);
  if (length == 0 || length > kMaxLength) return j;
  j.headed = true;
  j.offset = Get(bytes.data() + 8, 8);
  j.lockByte = Get(bytes.data() + 16, 8);
  j.freshSum = Get(bytes.data() + 32, 8);
  if (bytes.size() != kHead + length + kTail) return j;
  const std::span<const uint8_t> body(bytes.data(), kHead + length);
  if (Fnv(body) != Get(bytes.data() + kHead + length, 8)) return j;
  j.old.assign(bytes.begin() + kHead, bytes.begin() + static_cast<std::ptrdiff_t>(kHead + length));
  j.complete = true;
  return j;
}

bool ProcessAlive(long pid) { return pid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

RewriteJournal::~RewriteJournal() = default;

bool RewriteJournal::Needed(uint64_t offset, uint64_t length) {
  return length > 0 && offset / kSectorSize != (offset + length - 1) / kSectorSize;
}

void RewriteJournal::Begin(const File& file, uint64_t offset, std::span<const uint8_t> old,
                           std::span<const uint8_t> fresh, uint64_t lockByte) {
  if (old.size() != fresh.size() || old.empty() || old.size() > kMaxLength)
    throw std::invalid_argument("rewrite journal: old and new bytes differ in length");
  std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  Put(bytes, offset, 8);
  Put(bytes, lockByte, 8);
  Put(bytes, old.size(), 4);
  Put(bytes, 0, 4);
  Put(bytes, Fnv(fresh), 8);
  bytes.insert(bytes.end(), old.begin(), old.end());
  Put(bytes, Fnv(bytes), 8);

  static std::atomic<unsigned> serial{0};
  const std::filesystem::path folder = file.Path().parent_path();
  const int folderFd = OpenFolder(folder, file.Path());
  File folderHandle = File::Adopt(folderFd, folder, Access::ReadOnly);
  for (;;) {
    const std::string name =
        Prefix(file.Path()) + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".jnl";
    const std::filesystem::path path = folder / name;
    File journal;
    try {
      journal = File::CreateNewAt(folderFd, name, path);
    } catch (const FileError& e) {
      if (e.code() == EEXIST) continue;  // an earlier process of the same id left it
      throw;
    }
    try {
      journal.WriteAt(bytes.data(), bytes.size(), 0);
      journal.Sync();
      folderHandle.Sync();  // the journal's name reaches the disk with it
    } catch (const FileError&) {
      journal.Close();
      ::unlinkat(folderFd, name.c_str(), 0);
      throw;
    }
    path_ = path;
    return;
  }
}

void RewriteJournal::End() {
  if (path_.empty()) return;
  // Left behind, it is found to hold the bytes already there and removed at the next open.
  ::unlink(path_.c_str());
  path_.clear();
}

bool RewriteJournal::Pending(const std::filesystem::path& path) { return !Journals(path).empty(); }

int RewriteJournal::Replay(const std::filesystem::path& path) {
  int undone = 0;
  File target;
  const std::string prefix = Prefix(path);
  for (const std::filesystem::path& journalPath : Journals(path)) {
    if (!target.IsOpen()) {
      try {
        target = File::Open(path, Access::ReadWrite, Share::DenyNone);
      } catch (const FileError&) {
        return undone;  // another holder has the file alone, or it is read-only here: for a writer
      }
    }
    Journal j = ReadJournal(journalPath);
    if (!j.headed) {
      // Cut within its first bytes: its writer never started the rewrite; it goes once that
      // writer is gone.
      if (!ProcessAlive(JournalPid(journalPath.filename().string(), prefix)) ||
          JournalPid(journalPath.filename().string(), prefix) == static_cast<long>(::getpid()))
        ::unlink(journalPath.c_str());
      continue;
    }
    if (target.Lock(j.lockByte, 1, true) != LockResult::Ok) continue;  // a rewrite in progress
    try {
      j = ReadJournal(journalPath);  // as it is now that its writer cannot change it
      if (j.complete) {
        std::vector<uint8_t> now(j.old.size());
        now.resize(target.ReadAt(now.data(), now.size(), j.offset));
        if (Fnv(now) != j.freshSum && now != j.old) {
          target.WriteAt(j.old.data(), j.old.size(), j.offset);
          target.Sync();
          ++undone;
        }
      }
      ::unlink(journalPath.c_str());  // replayed, or cut before its rewrite began
    } catch (...) {
      target.Unlock(j.lockByte, 1);
      throw;
    }
    target.Unlock(j.lockByte, 1);
  }
  return undone;
}

}  // namespace platform
