#include "members/data_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "association/alp_file.h"
#include "association/alp_result.h"
#include "association/association_schema.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/locale.h"
#include "platform/file_place.h"
#include "platform/host.h"
#include "platform/text.h"

namespace members {
namespace {

namespace fs = std::filesystem;

// In the order they are put in place: the member table last, so a folder that shows one has
// all of them.
const char* const kFiles[] = {association::kAssociationTableFile, kMemberMemoFile, kMemberIndexFile,
                              kMemberTableFile};

void WriteMemberTable(const fs::path& folder, const std::function<void(dbf::DbfFile&)>& fill) {
  dbf::DbfFile file(folder / kMemberTableFile);
  file.SetMode(dbf::pmExclusiveCreate);
  file.SetDbfVersion(dbf::VersionFromTableLevel(kMemberTableLevel));
  file.Open();
  file.CreateStructure(MemberFieldDefs(), 512);
  if (fill) fill(file);
  dbf::TableIndexes::Attach(file).OpenIndex(kMemberIndexTag, kMemberIndexTag, dbf::ixExpression, false);
  // Looked up after OpenIndex, so a table left without its index file stops here, before anything
  // is placed.
  if (file.MdxFile() == nullptr) throw DataFolderError("cannot create " + (folder / kMemberIndexFile).string());
  // Write failures are read from flags on the table and on its memo file, which may be absent,
  // hence the null test.
  if (file.WriteError() || (file.GetMemoFile() && file.GetMemoFile()->WriteError()))
    throw DataFolderError("cannot write in " + folder.string() + " (is the disk full?)");
  file.Close();
}

DataFolderError InTheWay(const fs::path& file) {
  return DataFolderError(file.string() + " already exists; move it away first");
}

// Scratch folders and the placing note are named for the host and the process, so a later
// init can tell what a crash left (its process is gone) from what another init is writing.
std::string OwnerTag() { return platform::ComputerName() + "-" + std::to_string(::getpid()); }
constexpr const char* kScratchPrefix = ".tatamix-new-";
// While the files are given their names, this note in the data folder lists each with its
// inode, so that an init interrupted between two names can remove exactly what it placed.
constexpr const char* kPlacingNote = ".tatamix-init";

bool OwnerGone(const std::string& owner) {
  const size_t dash = owner.rfind('-');
  if (dash == std::string::npos || owner.substr(0, dash) != platform::ComputerName()) return false;
  const long pid = std::strtol(owner.c_str() + dash + 1, nullptr, 10);
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// What an init that ended early left in `folder`: scratch folders of ended processes, and its
// placing note. When the note's four files are all in place the init had done its work: only
// the note goes, and true is returned. Otherwise the files it placed (those of the note's
// inodes) are removed. Throws DataFolderError when another init is working there now.
bool ClearInterruptedInit(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    std::string owner = name.substr(std::char_traits<char>::length(kScratchPrefix));
    owner = owner.substr(0, owner.rfind('-'));  // the random letters
    if (OwnerGone(owner)) fs::remove_all(entry.path(), ec);
  }
  const fs::path note = folder / kPlacingNote;
  if (!fs::exists(fs::symlink_status(note, ec))) return false;
  std::ifstream in(note);
  std::string owner;
  std::getline(in, owner);
  if (!OwnerGone(owner))
    throw DataFolderError("another program is creating the tables in " + folder.string() +
                          "; wait for it, or remove " + note.string() + " if none is running");
  std::vector<fs::path> ours;
  std::string name;
  unsigned long long inode = 0;
  while (in >> name >> inode) {
    struct stat st;
    const fs::path file = folder / name;
    if (name.find('/') == std::string::npos && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_ino == static_cast<ino_t>(inode))
      ours.push_back(file);
  }
  const bool finished = ours.size() == std::size(kFiles);
  if (!finished)
    for (const fs::path& file : ours) fs::remove(file, ec);
  fs::remove(note, ec);
  platform::SyncPath(folder);
  return finished;
}

// Writes the placing note in the scratch folder and links it into the data folder, never over
// another: two inits cannot both place files at once, and a note cut short stays in the
// scratch folder.
void WritePlacingNote(const fs::path& folder, const fs::path& scratch) {
  std::string text = OwnerTag() + "\n";
  for (const char* name : kFiles) {
    struct stat st;
    if (::lstat((scratch / name).c_str(), &st) != 0)
      throw DataFolderError("cannot read " + (scratch / name).string() + ": " + platform::SystemErrorText(errno));
    text += std::string(name) + " " + std::to_string(static_cast<unsigned long long>(st.st_ino)) + "\n";
  }
  platform::File note = platform::File::Open(scratch / kPlacingNote, platform::Access::ReadWrite,
                                             platform::Share::DenyNone, /*create=*/true);
  note.WriteAt(text.data(), text.size(), 0);
  note.Sync();
  note.Close();
  if (!platform::PlaceNewFile(scratch / kPlacingNote, folder / kPlacingNote))
    throw DataFolderError("another program is creating the tables in " + folder.string() + "; wait for it");
}

}  // namespace

std::string ClubName(const std::filesystem::path& folder) {
  association::AlpFile file;
  if (file.Open(folder / association::kAssociationTableFile, true, false) != association::AlpResult::kOk) return {};
  std::vector<uint8_t> record(file.DataLength(), 0);
  if (file.Next(record) != association::AlpResult::kOk) return {};
  for (const association::FieldDef& field : file.Fields()) {
    if (platform::AnsiCompare(field.name, "TITRE", true) != 0) continue;
    association::Value value;
    if (file.GetField(field.number, record, value) != association::AlpResult::kOk) return {};
    const std::string* text = std::get_if<std::string>(&value);
    if (text == nullptr) return {};
    const size_t first = text->find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return platform::AnsiToUtf8(text->substr(first, text->find_last_not_of(' ') - first + 1));
  }
  return {};
}

bool HoldsMemberTable(const fs::path& folder) {
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as a table.
  return fs::exists(fs::symlink_status(folder / kMemberTableFile, ec));
}

void ProtectTableFiles(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string ext = platform::AsciiUpper(entry.path().extension().string());
    if (ext == ".DBF" || ext == ".DBT" || ext == ".MDX" || ext == ".NDX" || ext == ".DB")
      platform::ProtectFromOutput(entry.path());
  }
}

void CreateDataFolder(const fs::path& folder, const std::function<void(dbf::DbfFile&)>& fill) {
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
    throw DataFolderError(folder.string() + " is not a folder");

  const bool createdFolder = !fs::exists(folder, ec);
  std::vector<fs::path> placed;
  bool notePlaced = false;
  try {
    platform::CreateFolders(folder);
    if (ClearInterruptedInit(folder)) return;
    for (const char* name : kFiles)
      if (fs::exists(fs::symlink_status(folder / name, ec))) throw InTheWay(folder / name);
    {
      platform::ScratchFolder scratch(folder, kScratchPrefix + OwnerTag() + "-");
      WriteMemberTable(scratch.path(), fill);
      if (association::AlpResult r =
              association::CreateAssociationFile(scratch.path() / association::kAssociationTableFile);
          r != association::AlpResult::kOk)
        throw DataFolderError((folder / association::kAssociationTableFile).string() + ": " +
                              association::ResultMessage(r));
      for (const char* name : kFiles) platform::SyncPath(scratch.path() / name);
      WritePlacingNote(folder, scratch.path());
      notePlaced = true;
      for (const char* name : kFiles) {
        if (!platform::PlaceNewFile(scratch.path() / name, folder / name))
          throw InTheWay(folder / name);
        placed.push_back(folder / name);
        platform::SyncPath(folder);  // each name lasts before the next, the member table last
      }
    }
    platform::DeleteFile(folder / kPlacingNote);
    platform::SyncPath(folder);
  } catch (...) {  // nothing half made stays behind, whatever the failure; it goes on as ours
    for (const fs::path& p : placed) fs::remove(p, ec);
    if (notePlaced) fs::remove(folder / kPlacingNote, ec);
    if (createdFolder) fs::remove(folder, ec);
    try {
      throw;
    } catch (const DataFolderError&) {
      throw;
    } catch (const std::exception& e) {
      throw DataFolderError(e.what());
    }
  }
}

}  // namespace members
