// The two views of the member table the windows work on: the main view Dbf1 (all 35
// fields) with its data source DataSource1, and the export view DbfCopy (seven fields).
// Each is its own DbfDataset over the same files, with its own handles, cursor, position
// and filter; what one posts the other sees at its next fetch.
#pragma once

#include <filesystem>
#include <string>
#include <vector>
#include <memory>

#include "data/data_source.h"
#include "dbf/dataset/dbf_dataset.h"

namespace members {

// The export view's fields, in export column order.
inline constexpr const char* kExportFields[] = {"NOM",       "PRENOM", "NAISSANCE", "SAISON",
                                                "CATEGORIE", "ACTUEL", "CEINTURES"};

// Sets `view` up over the member table in `dataFolder` with the given member fields (all
// of them when `fieldNames` is empty): dBase IV, the index entry NOM selected.
void ConfigureMemberView(dbf::DbfDataset& view, const std::filesystem::path& dataFolder,
                         std::initializer_list<const char*> fieldNames = {});

// The different texts `field` holds over the live members of the table in `dataFolder`,
// without their trailing blanks, empty ones left out, in French order (ANSI): what a box
// offers to complete from. Read through a read-only view of its own.
std::vector<std::string> StoredTexts(const std::filesystem::path& dataFolder, const char* field);

class MemberViews {
 public:
  explicit MemberViews(const std::filesystem::path& dataFolder);
  ~MemberViews();
  MemberViews(const MemberViews&) = delete;
  MemberViews& operator=(const MemberViews&) = delete;

  // Opens both views (main view first). A missing table raises the table layer's
  // "Open: file not found" error and leaves both closed.
  void Open();
  void Close();
  // Both closed without a header write (DbfDataset::CloseUntouched).
  void CloseUntouched();

  dbf::DbfDataset& Dbf1() { return *dbf1_; }
  dbf::DbfDataset& DbfCopy() { return *dbfCopy_; }
  data::DataSource& DataSource1() { return *dataSource1_; }

 private:
  std::unique_ptr<dbf::DbfDataset> dbf1_;
  std::unique_ptr<dbf::DbfDataset> dbfCopy_;
  std::unique_ptr<data::DataSource> dataSource1_;
};

}  // namespace members
