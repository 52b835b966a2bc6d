// The backup of the member table: its three files copied into a folder, as one consistent
// table and without ever destroying the backup already there. The copies are taken while
// the table is held still against other holders (no append, no edit, no key change), are
// written beside their targets under temporary names, flushed to the disk, and only then
// renamed over the old ones; the folder is flushed too. A failure leaves the old backup as
// it was and removes the temporary files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace members {

// A backup that did not happen. `file` is the file concerned (a table file or its copy),
// `code` the errno-style reason (EBUSY: records stayed locked by another holder).
class BackupError : public std::runtime_error {
 public:
  BackupError(std::filesystem::path file, int code, const std::string& detail);
  const std::filesystem::path& file() const { return file_; }
  int code() const { return code_; }

 private:
  std::filesystem::path file_;
  int code_;
};

struct BackupOptions {
  // A record this process holds locked for an edit (0 for none): its disk image cannot move
  // while this process copies, so it is not waited for.
  int32_t ownRecord = 0;
  // How long to wait for other holders to finish their edits.
  int waitMilliseconds = 20000;
};

struct BackupResult {
  std::filesystem::path folder;
  std::vector<std::filesystem::path> files;  // the three copies, table first
};

// Copies Tatamix.dbf, .dbt and .mdx of `dataFolder` into `folder` (which must exist),
// replacing the copies there. Throws BackupError.
BackupResult BackUpMemberTable(const std::filesystem::path& dataFolder, const std::filesystem::path& folder,
                               const BackupOptions& options = {});

// The reason of a failed backup in French for the user (ANSI): what happened to which file,
// and that the earlier backup is intact.
std::string BackupFailureText(const BackupError& error);

}  // namespace members
