// A data folder's four files: the member table Tatamix.dbf with its memo file Tatamix.dbt and
// its production index Tatamix.mdx (tag NOM), and the association table Tatamix.db. Both the
// program's first start and `tatamix-admin init` create them here.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace dbf {
class DbfFile;
}

namespace members {

// A data folder that cannot be created; the message names the file and what to do.
class DataFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The club's name from the association's details (field TITRE of Tatamix.db in `folder`), in
// UTF-8, blanks around it dropped; empty when the table is missing, cannot be read or names none.
std::string ClubName(const std::filesystem::path& folder);

// True when `folder` holds a member table (Tatamix.dbf), usable or not.
bool HoldsMemberTable(const std::filesystem::path& folder);

// Protects the table files of `folder` (every .dbf, .dbt, .mdx, .ndx and .db file there) from
// being written over by any output of this process (platform::ProtectFromOutput).
void ProtectTableFiles(const std::filesystem::path& folder);

// Creates `folder` when missing and the four files in it, empty but for one blank association
// record; `fill` may append members to the open table before the index is built. The files are
// written aside and put in place only when complete, none replacing an existing one: on any
// failure (a file already there, a full disk) nothing is left behind. What an earlier call that
// was ended (a crash) left is cleared first, or, when it had placed all four files, taken as
// done. Throws DataFolderError.
void CreateDataFolder(const std::filesystem::path& folder, const std::function<void(dbf::DbfFile&)>& fill = {});

}  // namespace members
