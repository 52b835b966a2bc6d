// A small member-like table for the dataset tests: NOM C(20), VILLE C(20), TAILLE N(4),
// POIDS N(10,2), NE D, CONTACTS M, PHOTO B.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_test_support.h"
#include "dbf/language_drivers.h"
#include "support/temp_dir.h"

namespace dataset_test {

inline dbf::DbfFieldDefs SmallDefs() {
  dbf::DbfFieldDefs defs;
  defs.Add("NOM", 'C', 20);
  defs.Add("VILLE", 'C', 20);
  defs.Add("TAILLE", 'N', 4);
  defs.Add("POIDS", 'N', 10, 2);
  defs.Add("NE", 'D', 8);
  defs.Add("CONTACTS", 'M', 10);
  defs.Add("PHOTO", 'B', 10);
  return defs;
}

// The first dBase language driver of `codePage`; 0 when none.
inline uint8_t DriverOf(int codePage) {
  for (int id = 1; id < 256; ++id) {
    auto b = static_cast<uint8_t>(id);
    if (!dbf::IsFoxProDriver(b) && dbf::LanguageDriverById(b).codePage == codePage) return b;
  }
  return 0;
}

// Rewrites the language driver byte of a table file.
inline void SetDriver(const std::filesystem::path& table, uint8_t id) {
  std::string bytes = dbf_test::ReadAll(table);
  bytes[29] = static_cast<char>(id);
  dbf_test::WriteAll(table, bytes);
}

struct TableFixture : ::testing::Test {
  std::filesystem::path Table() const { return dir / "Membres.dbf"; }

  void CreateTable(const dbf::DbfFieldDefs& defs = SmallDefs()) { dbf_test::CreateTable(Table(), defs).reset(); }

  // A dataset over the table, not yet open.
  std::unique_ptr<dbf::DbfDataset> View() const {
    auto view = std::make_unique<dbf::DbfDataset>();
    view->SetFilePath(dir.path().string());
    view->SetTableName("Membres.dbf");
    return view;
  }

  // Appends members through a dataset: name, city, height.
  void AddMembers(std::initializer_list<std::tuple<const char*, const char*, int>> members) {
    auto view = View();
    view->Open();
    for (auto [nom, ville, taille] : members) {
      view->Append();
      view->FieldByName("NOM").SetAsString(nom);
      view->FieldByName("VILLE").SetAsString(ville);
      view->FieldByName("TAILLE").SetAsInteger(taille);
      view->Post();
    }
  }

  testing_support::TempDir dir;
};

}  // namespace dataset_test
