// The backup sets. Order: a scratch folder made beside the sets, each table opened and held
// still, every file copied into the scratch folder, the holds released, the copies and the
// scratch folder flushed, then the scratch folder renamed to its dated name, the folder
// flushed, and the oldest sets beyond the kept number removed. Until that rename no set
// changed; a crash anywhere leaves at worst a scratch folder that the next backup removes.
#include "members/member_backup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_messages.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/host.h"
#include "platform/text.h"

namespace members {
namespace {

namespace fs = std::filesystem;

std::string Describe(const fs::path& file, int code, const std::string& detail) {
  return "cannot back up " + file.string() + ": " + (detail.empty() ? platform::SystemErrorText(code) : detail);
}

// Scratch folders are named for the host and the process, so a later backup can tell one a
// crash left (its process is gone) from one another backup is writing.
std::string ScratchPrefix() { return ".Tatamix-partial-" + platform::ComputerName() + "-"; }

bool IsSetName(const std::string& name) {
  // Tatamix-AAAAMMJJ-HHMMSS, with -N when two sets share a second.
  const std::string prefix = kBackupSetPrefix;
  if (name.size() < prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = 0; i < 15; ++i) {
    const char c = name[prefix.size() + i];
    if (i == 8 ? c != '-' : (c < '0' || c > '9')) return false;
  }
  const std::string number = name.substr(prefix.size() + 15);
  if (number.empty()) return true;
  return number.size() >= 2 && number.size() <= 8 && number[0] == '-' &&
         number.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::string SetNameNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return kBackupSetPrefix + std::string(text);
}

// Removes the scratch folders of backups of this host whose process has ended.
void RemoveLeftScratch(const fs::path& folder) {
  const std::string prefix = ScratchPrefix();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) fs::remove_all(entry.path(), ec);
  }
}

// The scratch folder of this backup, removed with its contents unless it became a set.
struct Scratch {
  fs::path path;
  bool placed = false;
  ~Scratch() {
    if (placed || path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A copy being written in the scratch folder.
struct Copy {
  fs::path source;
  fs::path target;  // its name in the set once placed
  platform::File file;
};

// The table held still for as long as it lives.
class Hold {
 public:
  Hold(dbf::DbfFile& table, const BackupOptions& options) : table_(table) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.waitMilliseconds);
    while (!table.TryHoldStill(options.ownRecord)) {
      if (std::chrono::steady_clock::now() >= deadline)
        throw BackupError(table.FileName(), EBUSY, "a change stays in progress on another workstation; try again later");
      platform::SleepMs(10);
    }
  }
  ~Hold() { table_.ReleaseHold(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  dbf::DbfFile& table_;
};

void CopyContents(const fs::path& from, Copy& to, std::vector<char>& buffer) {
  platform::File source;
  try {
    source = platform::File::Open(from, platform::Access::ReadOnly, platform::Share::DenyNone);
  } catch (const platform::FileError& e) {
    throw BackupError(from, e.code(), e.what());
  }
  uint64_t position = 0;
  for (;;) {
    size_t n;
    try {
      n = source.ReadAt(buffer.data(), buffer.size(), position);
    } catch (const platform::FileError& e) {
      throw BackupError(from, e.code(), e.what());
    }
    if (n == 0) break;
    try {
      to.file.WriteAt(buffer.data(), n, position);
    } catch (const platform::FileError& e) {
      throw BackupError(to.target, e.code(), e.what());
    }
    position += n;
  }
}

// One table of the data folder, opened through the engine so that its holds take the locks
// other holders respect.
std::unique_ptr<dbf::DbfFile> OpenToHold(const fs::path& path) {
  auto table = std::make_unique<dbf::DbfFile>(path);
  // The engine's own handle takes the locks: other holders see a peer that appends,
  // edits and changes keys, and wait for it. Opened for writing, it also keeps out a
  // program that would open the table exclusively (and so without locks) meanwhile; a
  // table on a read-only medium is only read.
  auto open = [&](dbf::PagedFileMode mode) {
    table->SetMode(mode);
    dbf::TableIndexes::Attach(*table);
    table->SetOnIndexMissing([](bool& deleteLink) { deleteLink = false; });
    table->Open();
  };
  try {
    try {
      open(dbf::pmReadWriteOpen);
    } catch (const platform::FileError& e) {
      if (e.code() != EACCES && e.code() != EROFS && e.code() != EPERM) throw;
      table->Close();
      open(dbf::pmReadOnly);
    }
  } catch (const platform::FileError& e) {
    if (platform::IsSharingViolation(e.code()))
      throw BackupError(path, EBUSY, "another program has the table open alone; try again when it is done");
    throw BackupError(path, e.code(), e.what());
  } catch (const BackupError&) {
    throw;
  } catch (const std::exception& e) {
    throw BackupError(path, EIO, e.what());
  }
  return table;
}

// The files of table `name`: the table, then its memo file and production index when there.
std::vector<std::string> FilesOf(const fs::path& dataFolder, const std::string& name, bool all) {
  std::vector<std::string> files = {name};
  const std::string stem = fs::path(name).stem().string();
  for (const char* ext : {".dbt", ".mdx"}) {
    const std::string file = stem + ext;
    if (all || platform::FileExists(dataFolder / file)) files.push_back(file);
  }
  for (const std::string& file : files)
    if (!platform::FileExists(dataFolder / file)) throw BackupError(dataFolder / file, ENOENT, {});
  return files;
}

// The number a set name carries after its date (1 for none).
int SetNumber(const std::string& name) {
  const size_t dated = std::char_traits<char>::length(kBackupSetPrefix) + 15;
  if (name.size() <= dated + 1 || name[dated] != '-') return 1;
  return std::atoi(name.c_str() + dated + 1);
}

// Renames the scratch folder to its set name, never over another folder. The name sorts after
// every set there: `name`, or `name-2`, `name-3`... after the sets of the same second (or of a
// later one, when the clock went back), so the last set in name order is always the newest.
fs::path PlaceSet(const fs::path& scratch, const fs::path& folder, std::string name, const std::vector<fs::path>& sets) {
  const size_t dated = std::char_traits<char>::length(kBackupSetPrefix) + 15;
  int n = 1;
  if (!sets.empty()) {
    const std::string last = sets.back().filename().string();
    if (last.compare(0, dated, name, 0, dated) >= 0) {
      name = last.substr(0, dated);
      n = SetNumber(last) + 1;
    }
  }
  for (;; ++n) {
    const fs::path to = folder / (n == 1 ? name : name + "-" + std::to_string(n));
    int rc = -1;
#ifdef SYS_renameat2
    rc = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, scratch.c_str(), AT_FDCWD, to.c_str(), 1u));
    if (rc != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EEXIST)
      throw BackupError(to, errno, {});
    if (rc != 0 && errno == EEXIST) continue;
#endif
    if (rc != 0) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(to, ec))) continue;
      if (::rename(scratch.c_str(), to.c_str()) != 0) throw BackupError(to, errno, {});
    }
    return to;
  }
}

}  // namespace

BackupError::BackupError(fs::path file, int code, const std::string& detail)
    : std::runtime_error(Describe(file, code, detail)), file_(std::move(file)), code_(code) {}

std::vector<fs::path> BackupSets(const fs::path& folder) {
  std::vector<fs::path> sets;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (IsSetName(name) && entry.is_directory(ec) && !entry.is_symlink(ec)) sets.push_back(entry.path());
  }
  // By date, then by the number of the sets of one second.
  std::sort(sets.begin(), sets.end(), [](const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    const size_t dated = std::char_traits<char>::length(kBackupSetPrefix) + 15;
    const int order = x.compare(0, dated, y, 0, dated);
    return order != 0 ? order < 0 : SetNumber(x) < SetNumber(y);
  });
  return sets;
}

std::optional<fs::path> LatestBackupSet(const fs::path& folder) {
  std::vector<fs::path> sets = BackupSets(folder);
  if (sets.empty()) return std::nullopt;
  return sets.back();
}

BackupResult BackUpMemberTable(const fs::path& dataFolder, const fs::path& folder, const BackupOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw BackupError(folder, ec ? ec.value() : ENOTDIR, {});
  if (options.tables.empty()) throw BackupError(dataFolder, EINVAL, "no table to back up");
  // Sets inside the data folder would mix with the tables in use.
  if (fs::equivalent(folder, dataFolder, ec))
    throw BackupError(folder, EINVAL, "the backup folder is the data folder itself");

  std::vector<std::vector<std::string>> files;
  for (size_t t = 0; t < options.tables.size(); ++t) files.push_back(FilesOf(dataFolder, options.tables[t], t == 0));
  std::vector<std::string> plain;
  for (const std::string& name : options.files)
    if (fs::is_regular_file(dataFolder / name, ec)) plain.push_back(name);
  files.push_back(plain);

  RemoveLeftScratch(folder);
  Scratch scratch;
  try {
    scratch.path = platform::CreateScratchFolder(folder, ScratchPrefix() + std::to_string(::getpid()) + "-");
  } catch (const platform::FileError& e) {
    throw BackupError(folder, e.code(), e.what());
  }
  const int scratchFd = ::open(scratch.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scratchFd < 0) throw BackupError(scratch.path, errno, {});
  struct FolderFd {
    int fd;
    ~FolderFd() { ::close(fd); }
  } scratchHandle{scratchFd};

  std::vector<Copy> copies;
  for (const auto& tableFiles : files) {
    for (const std::string& name : tableFiles) {
      Copy copy;
      copy.source = dataFolder / name;
      copy.target = folder / name;
      try {
        // A plain file of a subfolder (the documents' scans) goes into the same subfolder.
        if (fs::path(name).has_parent_path() &&
            !fs::create_directories(scratch.path / fs::path(name).parent_path(), ec) && ec)
          throw BackupError(copy.target.parent_path(), ec.value(), {});
        copy.file = platform::File::CreateNewAt(scratchFd, name, scratch.path / name);
      } catch (const platform::FileError& e) {
        throw BackupError(copy.target, e.code(), e.what());
      }
      copies.push_back(std::move(copy));
    }
  }

  {
    std::vector<std::unique_ptr<dbf::DbfFile>> tables;
    for (const std::string& name : options.tables) tables.push_back(OpenToHold(dataFolder / name));
    if (tables.front()->ForceClose() || tables.front()->MdxFile() == nullptr)
      throw BackupError(dataFolder / kMemberIndexFile, EIO, "the table or its index cannot be opened");
    std::vector<std::unique_ptr<Hold>> holds;
    for (size_t t = 0; t < tables.size(); ++t) {
      BackupOptions own = options;
      if (t > 0) own.ownRecord = 0;
      holds.push_back(std::make_unique<Hold>(*tables[t], own));
    }
    std::vector<char> buffer(1 << 20);
    for (Copy& copy : copies) CopyContents(copy.source, copy, buffer);
  }

  for (Copy& copy : copies) {
    try {
      copy.file.Sync();
      copy.file.Close();
    } catch (const platform::FileError& e) {
      throw BackupError(copy.target, e.code(), e.what());
    }
  }
  for (const std::string& name : plain)
    if (fs::path(name).has_parent_path()) {
      try {
        platform::SyncPath(scratch.path / fs::path(name).parent_path());
      } catch (const platform::FileError& e) {
        throw BackupError(folder / name, e.code(), e.what());
      }
    }
  if (::fsync(scratchFd) != 0 && errno != EINVAL) throw BackupError(scratch.path, errno, {});
  const fs::path set =
      PlaceSet(scratch.path, folder, options.setName.empty() ? SetNameNow() : options.setName, BackupSets(folder));
  scratch.placed = true;
  try {
    platform::SyncPath(folder);
  } catch (const platform::FileError& e) {
    throw BackupError(folder, e.code(), e.what());
  }
  std::vector<fs::path> sets = BackupSets(folder);
  for (size_t i = 0; i + kKeptBackups < sets.size(); ++i)
    if (sets[i] != set) fs::remove_all(sets[i], ec);

  BackupResult result;
  result.folder = set;
  for (const Copy& copy : copies) result.files.push_back(set / copy.target.filename());
  return result;
}

std::string BackupFailureText(const BackupError& error) {
  auto reason = [&]() -> std::string {
    switch (error.code()) {
      case ENOSPC:
      case EDQUOT:
      case EFBIG:
        return MessageText(MemberMessage::kReasonNoSpace);
      case EROFS:
        return MessageText(MemberMessage::kReasonReadOnly);
      case EACCES:
      case EPERM:
        return MessageText(MemberMessage::kReasonDenied);
      case ENOENT:
      case ENOTDIR:
        return MessageText(MemberMessage::kReasonMissing);
      case EBUSY:
        return MessageText(MemberMessage::kReasonBusy);
      case EINVAL:
        return MessageText(MemberMessage::kReasonDataFolder);
      default:
        return platform::Utf8ToAnsi(error.what());
    }
  };
  return MessageText(MemberMessage::kBackupFailed) + platform::Utf8ToAnsi(error.file().string()) + " (" + reason() +
         "). " + MessageText(MemberMessage::kBackupKeptOld);
}

}  // namespace members
