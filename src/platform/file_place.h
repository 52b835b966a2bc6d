// Putting a finished file under its final name, and making such names durable. Every file
// the programs write aside (backup copies, rebuilt indexes, exports, PDFs, a new table set)
// is created new under an unpredictable name, never opened when something is there already
// (a planted link or file), and renamed relative to its folder's descriptor, so a link at
// the final name is replaced, never followed. A new table set is written under a scratch
// folder and then given its real names, so a crash or a full disk never leaves a
// half-written table in the data folder, and two programs creating the same table cannot
// overwrite each other.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace platform {

// A file's identity: its device and inode, whatever name or link leads to it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file `path` leads to (links followed), or nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// A file being written beside `target`, in the target's folder, under a hidden name of its
// own. Removed when destroyed unless it was put in place.
class AsideFile {
 public:
  // Creates the file new and empty (O_CREAT|O_EXCL|O_NOFOLLOW, mode NewFileMode of its folder).
  // Throws FileError naming the target.
  // Refuses (FileError EINVAL) a target that is one of the files protected from output,
  // unless `mayReplaceProtected` (an index rebuilt in place).
  explicit AsideFile(std::filesystem::path target, bool mayReplaceProtected = false);
  ~AsideFile();
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;

  // The open file to write; its changes pass the fault plan. A caller may move it out (into
  // a paged file) and close it itself once written.
  File& Stream() { return file_; }
  const std::filesystem::path& Target() const { return target_; }
  std::filesystem::path Path() const { return target_.parent_path() / name_; }

  // Flushes the data to the disk (when the stream is still open here), closes it, renames the
  // file over the target (replacing a file or a link of that name, never writing through
  // it) and flushes the folder. Throws FileError; the target is then as it was.
  void Replace();
  // As Replace, but never over an existing name: returns false, keeping the aside file for
  // the destructor to remove, when the target exists.
  bool PlaceNew();

 private:
  void Finish();

  std::filesystem::path target_;
  std::string name_;
  int folderFd_ = -1;
  File file_;
  bool placed_ = false;
  bool mayReplaceProtected_ = false;
};

// Files no output may be written over, by identity (a link or another name leading to one is
// caught too): the tables of the open data folder. Process-wide; AsideFile checks every
// target against them when created and again when put in place.
void ProtectFromOutput(const std::filesystem::path& file);
// Throws FileError (EINVAL) naming `target` when it is, or leads to, a protected file.
void RefuseProtectedOutput(const std::filesystem::path& target);

// Writes `bytes` as the whole new content of `target` through an AsideFile. Throws FileError.
void WriteFileAside(const std::filesystem::path& target, std::string_view bytes);

// Creates a new folder `parent/prefix` followed by random letters (mkdtemp), with the mode
// NewFolderMode gives in `parent`. Throws FileError.
std::filesystem::path CreateScratchFolder(const std::filesystem::path& parent, const std::string& prefix);

// A scratch folder made by CreateScratchFolder, removed with whatever is still in it when
// destroyed, whatever happened.
class ScratchFolder {
 public:
  ScratchFolder(const std::filesystem::path& parent, const std::string& prefix)
      : path_(CreateScratchFolder(parent, prefix)) {}
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Random letters and digits for names no other process can guess.
std::string RandomName(size_t length);


// Gives the file `from` the name `to` (same file system) and removes the name `from`.
// Returns false, changing nothing, when `to` exists already. Throws FileError otherwise.
bool PlaceNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes the file's data, or a folder's list of names, to the disk. Throws FileError.
void SyncPath(const std::filesystem::path& path);

}  // namespace platform
