// A new data folder: the four files appear whole or not at all, and nothing already there is
// ever replaced.
#include "members/data_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "members/member_views.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace members {
namespace {

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::WriteFile;

TEST(DataFolder, CreatesTheFourFilesThatOpenAsAnEmptyIndexedTable) {
  testing_support::TempDir dir;
  // Neither "a" nor "Tatamix" exists yet, so the parent folder has to be created too.
  const fs::path folder = dir / "a" / "Tatamix";
  EXPECT_FALSE(HoldsMemberTable(folder));
  CreateDataFolder(folder);
  EXPECT_TRUE(HoldsMemberTable(folder));
  EXPECT_EQ(FileNames(folder), std::set<std::string>({"Tatamix.db", "Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"}));

  // Opening the view and posting a record shows that the files fit together as a working table,
  // beyond merely having the right names.
  dbf::DbfDataset view;
  ConfigureMemberView(view, folder);
  view.Open();
  EXPECT_EQ(view.RecordCount(), 0);
  view.Append();
  view.FieldByName("NOM").SetText("DUPONT");
  view.Post();
  view.Close();
}

TEST(DataFolder, AFailureHalfWayLeavesNothingBehind) {
  testing_support::TempDir dir;
  // A fill that fails after writing, as a full disk would: not even the new folder stays.
  const fs::path fresh = dir / "Tatamix";
  EXPECT_THROW(CreateDataFolder(fresh,
                                [](dbf::DbfFile& table) {
                                  // A full-length record of blanks is appended before the error,
                                  // so the clean-up has to deal with a table that already holds
                                  // data.
                                  std::vector<uint8_t> record(table.RecordSize(), ' ');
                                  table.AppendRecord(record.data());
                                  throw std::runtime_error("No space left on device");
                                }),
               DataFolderError);
  EXPECT_FALSE(fs::exists(fresh));

  // In a folder that was there, only the user's own files remain.
  WriteFile(dir / "notes.txt", "keep");
  try {
    // This folder existed before the call, so undoing the work must remove the new files but
    // neither the folder nor notes.txt. The text of the fill's error must arrive unchanged in the
    // DataFolderError.
    CreateDataFolder(dir.path(), [](dbf::DbfFile&) { throw std::runtime_error("No space left on device"); });
    ADD_FAILURE() << "no error";
  } catch (const DataFolderError& e) {
    EXPECT_STREQ(e.what(), "No space left on device");
  }
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>({"notes.txt"}));
}

TEST(DataFolder, RefusesWhenAnyOfTheFilesIsThereAndKeepsIt) {
  // Any one of the four names is enough to refuse. Comparing the whole set of names afterwards
  // also shows that none of the other three was created beside it.
  for (const char* name : {"Tatamix.db", "Tatamix.dbt", "Tatamix.mdx", "Tatamix.dbf"}) {
    SCOPED_TRACE(name);
    testing_support::TempDir dir;
    WriteFile(dir / name, "x");
    try {
      CreateDataFolder(dir.path());
      ADD_FAILURE() << "no error";
    } catch (const DataFolderError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string(name) + " already exists"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileNames(dir.path()), std::set<std::string>({name}));
    EXPECT_EQ(ReadFile(dir / name), "x");
  }
  // A path that names a plain file cannot become a folder and gets the same error type.
  testing_support::TempDir dir;
  WriteFile(dir / "plain", "x");
  EXPECT_THROW(CreateDataFolder(dir / "plain"), DataFolderError);
}

}  // namespace
}  // namespace members
