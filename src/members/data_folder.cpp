#include "members/data_folder.h"

#include <unistd.h>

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
  if (file.MdxFile() == nullptr) throw DataFolderError("cannot create " + (folder / kMemberIndexFile).string());
  if (file.WriteError() || (file.GetMemoFile() && file.GetMemoFile()->WriteError()))
    throw DataFolderError("cannot write in " + folder.string() + " (is the disk full?)");
  file.Close();
}

DataFolderError InTheWay(const fs::path& file) {
  return DataFolderError(file.string() + " already exists; move it away first");
}

// Removes the scratch folder with whatever is still in it, whatever happened.
class Scratch {
 public:
  explicit Scratch(const fs::path& parent)
      : path_(parent / (".tatamix-new-" + std::to_string(::getpid()))) {
    std::error_code ec;
    fs::remove_all(path_, ec);  // a leftover of an earlier crash of this same process id
    fs::create_directory(path_);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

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
  return fs::exists(fs::symlink_status(folder / kMemberTableFile, ec));
}

void CreateDataFolder(const fs::path& folder, const std::function<void(dbf::DbfFile&)>& fill) {
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
    throw DataFolderError(folder.string() + " is not a folder");
  for (const char* name : kFiles)
    if (fs::exists(fs::symlink_status(folder / name, ec)))
      throw InTheWay(folder / name);

  const bool createdFolder = !fs::exists(folder, ec);
  std::vector<fs::path> placed;
  try {
    fs::create_directories(folder);
    {
      Scratch scratch(folder);
      WriteMemberTable(scratch.path(), fill);
      if (association::AlpResult r =
              association::CreateAssociationFile(scratch.path() / association::kAssociationTableFile);
          r != association::AlpResult::kOk)
        throw DataFolderError((folder / association::kAssociationTableFile).string() + ": " +
                              association::ResultMessage(r));
      for (const char* name : kFiles) platform::SyncPath(scratch.path() / name);
      for (const char* name : kFiles) {
        if (!platform::PlaceNewFile(scratch.path() / name, folder / name))
          throw InTheWay(folder / name);
        placed.push_back(folder / name);
      }
    }
    platform::SyncPath(folder);
  } catch (...) {  // nothing half made stays behind, whatever the failure; it goes on as ours
    for (const fs::path& p : placed) fs::remove(p, ec);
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
