// The backup of the member table. Order: temporary copies opened beside the targets, the
// table held still, the three files copied, the hold released, the copies flushed, then
// each renamed over its target. Until the first rename nothing of the old backup changed;
// the renames come only after all three copies are on the disk.
#include "members/member_backup.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_messages.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/text.h"

namespace members {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles[] = {kMemberTableFile, kMemberMemoFile, kMemberIndexFile};

std::string Describe(const fs::path& file, int code, const std::string& detail) {
  return "cannot back up " + file.string() + ": " + (detail.empty() ? platform::SystemErrorText(code) : detail);
}

// A copy under a name of its own beside its target, removed unless it was put in place.
struct TempCopy {
  fs::path target;
  fs::path temp;
  platform::File file;
  bool placed = false;

  ~TempCopy() {
    file.Close();
    if (!placed && !temp.empty()) {
      std::error_code ec;
      fs::remove(temp, ec);
    }
  }
};

// The table held still for as long as it lives.
class Hold {
 public:
  Hold(dbf::DbfFile& table, const BackupOptions& options) : table_(table) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.waitMilliseconds);
    while (!table.TryHoldStill(options.ownRecord)) {
      if (std::chrono::steady_clock::now() >= deadline)
        throw BackupError(table.FileName(), EBUSY, "records stay locked by another holder; try again later");
      platform::SleepMs(10);
    }
  }
  ~Hold() { table_.ReleaseHold(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  dbf::DbfFile& table_;
};

void CopyContents(const fs::path& from, TempCopy& to, std::vector<char>& buffer) {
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

}  // namespace

BackupError::BackupError(fs::path file, int code, const std::string& detail)
    : std::runtime_error(Describe(file, code, detail)), file_(std::move(file)), code_(code) {}

BackupResult BackUpMemberTable(const fs::path& dataFolder, const fs::path& folder, const BackupOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw BackupError(folder, ec ? ec.value() : ENOTDIR, {});
  for (const char* name : kFiles)
    if (!platform::FileExists(dataFolder / name)) throw BackupError(dataFolder / name, ENOENT, {});
  // Renaming copies over the files in use would leave the program on files no longer there.
  if (fs::equivalent(folder, dataFolder, ec))
    throw BackupError(folder, EINVAL, "the backup folder is the data folder itself");

  TempCopy copies[3];
  const std::string suffix = "." + std::to_string(::getpid()) + ".tmp";
  for (size_t i = 0; i < 3; ++i) {
    copies[i].target = folder / kFiles[i];
    fs::path temp = folder / ("." + std::string(kFiles[i]) + suffix);
    try {
      copies[i].file = platform::File::Open(temp, platform::Access::ReadWrite, platform::Share::DenyNone, true);
      copies[i].temp = temp;
      copies[i].file.SetSize(0);  // one left by a backup that crashed
    } catch (const platform::FileError& e) {
      throw BackupError(copies[i].target, e.code(), e.what());
    }
  }

  {
    // The engine's own handle takes the locks: other holders see a peer that appends,
    // edits and changes keys, and wait for it. Opened for writing, it also keeps out a
    // program that would open the table exclusively (and so without locks) meanwhile; a
    // table on a read-only medium is only read.
    dbf::DbfFile table(dataFolder / kMemberTableFile);
    auto open = [&](dbf::PagedFileMode mode) {
      table.SetMode(mode);
      dbf::TableIndexes::Attach(table);
      table.SetOnIndexMissing([](bool& deleteLink) { deleteLink = false; });
      table.Open();
    };
    try {
      try {
        open(dbf::pmReadWriteOpen);
      } catch (const platform::FileError& e) {
        if (e.code() != EACCES && e.code() != EROFS && e.code() != EPERM) throw;
        table.Close();
        open(dbf::pmReadOnly);
      }
    } catch (const platform::FileError& e) {
      if (platform::IsSharingViolation(e.code()))
        throw BackupError(table.FileName(), EBUSY, "another program has the table open alone; try again when it is done");
      throw BackupError(table.FileName(), e.code(), e.what());
    } catch (const std::exception& e) {
      throw BackupError(table.FileName(), EIO, e.what());
    }
    if (table.ForceClose() || table.MdxFile() == nullptr)
      throw BackupError(dataFolder / kMemberIndexFile, EIO, "the table or its index cannot be opened");
    std::vector<char> buffer(1 << 20);
    Hold hold(table, options);
    for (size_t i = 0; i < 3; ++i) CopyContents(dataFolder / kFiles[i], copies[i], buffer);
  }

  for (TempCopy& copy : copies) {
    try {
      copy.file.Sync();
      copy.file.Close();
    } catch (const platform::FileError& e) {
      throw BackupError(copy.target, e.code(), e.what());
    }
  }
  BackupResult result;
  result.folder = folder;
  for (TempCopy& copy : copies) {
    try {
      platform::ReplaceFile(copy.temp, copy.target);
    } catch (const platform::FileError& e) {
      throw BackupError(copy.target, e.code(), e.what());
    }
    copy.placed = true;
    result.files.push_back(copy.target);
  }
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
