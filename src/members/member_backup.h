// The backup of the member table (and of any other table handed in): each backup is a set of
// exact copies in a new dated folder of the chosen folder, `Tatamix-AAAAMMJJ-HHMMSS`. The set
// is written under a hidden scratch folder (`.Tatamix-partial-…`), every file flushed to the
// disk, and only then renamed to its dated name in one step, so a dated folder always holds a
// whole set: the last complete backup is the dated folder with the greatest name. The copies
// are taken while the tables are held still against other holders (no append, no post, no
// key change; an edit claimed but not being posted is not waited for, its stored version is
// copied). The oldest sets beyond kKeptBackups are removed once the new one is in place; a
// failure leaves the earlier sets as they were and removes its scratch folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace members {

// How many complete backup sets a folder keeps, the new one included.
constexpr int kKeptBackups = 7;
// The dated folders' names start with this.
constexpr const char* kBackupSetPrefix = "Tatamix-";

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
  // How long to wait for posts in progress to finish.
  int waitMilliseconds = 20000;
  // The tables copied (file names of .dbf tables in the data folder), each with its memo
  // file and production index when it has them; the member table first. The member table's
  // three files must all be there.
  std::vector<std::string> tables = {"Tatamix.dbf"};
  // Plain files of the data folder copied into the set with the tables, when they exist (a
  // journal that goes with a table's state); a name may lead into a subfolder of the data
  // folder ("Pieces/…"), copied into the same subfolder of the set.
  std::vector<std::string> files;
  // The dated folder's name, from the local clock when empty (tests name it).
  std::string setName;
};

struct BackupResult {
  std::filesystem::path folder;              // the new dated set folder
  std::vector<std::filesystem::path> files;  // the copies, table first
};

// Copies the tables of `dataFolder` into a new set folder of `folder` (which must exist).
// Throws BackupError.
BackupResult BackUpMemberTable(const std::filesystem::path& dataFolder, const std::filesystem::path& folder,
                               const BackupOptions& options = {});

// The complete backup sets of `folder`, oldest first (dated folders only: a scratch folder
// a crash left is never one of them).
std::vector<std::filesystem::path> BackupSets(const std::filesystem::path& folder);
// The last complete backup set of `folder`, if it holds one.
std::optional<std::filesystem::path> LatestBackupSet(const std::filesystem::path& folder);

// The reason of a failed backup in French for the user (ANSI): what happened to which file,
// and that the earlier backup is intact.
std::string BackupFailureText(const BackupError& error);

}  // namespace members
