// The dataset over a table with a production index and no factories set: the index layer's
// files and cursor are used, so the walk follows the tag, posts keep it up to date, Locate on
// the tag's field goes through the keys, and filters apply in index order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dataset_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/index/table_indexes.h"
#include "support/c_locale.h"

namespace {

using data::LocateOptions;
using data::Value;

struct IndexOrder : dataset_test::TableFixture {
  // The small table with an empty production index holding tag NOM over NOM.
  void CreateIndexedTable() {
    auto table = dbf_test::CreateTable(Table(), dataset_test::SmallDefs(), dbf::dvBase4, dbf::pmExclusiveOpen);
    dbf::TableIndexes::Attach(*table);
    dbf::IndexOpenRequest request{dir / "Membres.mdx", dbf::pmExclusiveCreate, true, table->UseCodePage()};
    std::unique_ptr<dbf::IndexFile> opened = dbf::TableIndexes::Attach(*table).OpenFile(request);
    auto* file = opened.get();
    ASSERT_NE(file, nullptr);
    file->AddTag("NOM", "NOM", dbf::ixExpression);
    table->AddIndexFile(std::move(opened), true);
    table->Close();
  }

  std::unique_ptr<dbf::DbfDataset> IndexedView() const {
    auto view = View();
    view->IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false}};
    view->SetIndexName("NOM");
    return view;
  }

  static std::vector<std::string> Names(dbf::DbfDataset& view) {
    std::vector<std::string> out;
    for (view.First(); !view.Eof(); view.Next()) out.push_back(view.FieldByName("NOM").AsString());
    return out;
  }
};

TEST_F(IndexOrder, WalksLocatesAndFiltersThroughTheTag) {
  CreateIndexedTable();
  AddMembers({{"PETIT", "LYON", 1}, {"DURAND", "PARIS", 2}, {"MARTIN", "LYON", 3}, {"DUPONT", "PARIS", 4}});
  auto view = IndexedView();
  view->Open();
  ASSERT_EQ(view->IndexName(), "NOM");
  EXPECT_EQ(Names(*view), (std::vector<std::string>{"DUPONT", "DURAND", "MARTIN", "PETIT"}));

  view->Append();  // a new member takes its place in surname order
  view->FieldByName("NOM").SetAsString("BERNARD");
  view->FieldByName("VILLE").SetAsString("NICE");
  view->Post();
  EXPECT_EQ(Names(*view), (std::vector<std::string>{"BERNARD", "DUPONT", "DURAND", "MARTIN", "PETIT"}));

  LocateOptions search{true, true};
  view->Last();
  EXPECT_TRUE(view->Locate("NOM", Value{std::string("DUR")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DURAND");
  // Through the keys case counts, whatever the option says: the current member stays.
  EXPECT_FALSE(view->Locate("NOM", Value{std::string("mar")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DURAND");
  // Other fields are scanned in index order, ignoring case.
  EXPECT_TRUE(view->Locate("VILLE", Value{std::string("lyo")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "MARTIN");

  view->SetFilter("VILLE ='PARIS'");
  view->SetFiltered(true);
  EXPECT_EQ(Names(*view), (std::vector<std::string>{"DUPONT", "DURAND"}));
}

}  // namespace

namespace {

// Locate on a numeric tag takes the number at the start of the text, with a comma or a dot,
// whatever the C library's locale (strtod under French settings stopped at the dot).
TEST_F(IndexOrder, LocateOnANumericTagReadsTheNumberUnderEveryLocale) {
  auto table = dbf_test::CreateTable(Table(), dataset_test::SmallDefs(), dbf::dvBase4, dbf::pmExclusiveOpen);
  dbf::IndexOpenRequest request{dir / "Membres.mdx", dbf::pmExclusiveCreate, true, table->UseCodePage()};
  std::unique_ptr<dbf::IndexFile> opened = dbf::TableIndexes::Attach(*table).OpenFile(request);
  ASSERT_NE(opened, nullptr);
  opened->AddTag("POIDS", "POIDS", dbf::ixExpression);
  table->AddIndexFile(std::move(opened), true);
  table->Close();
  auto view = View();
  view->IndexDefs() = {dbf::DbfIndexDef{"POIDS", "POIDS", dbf::ixExpression, false}};
  view->SetIndexName("POIDS");
  view->Open();
  for (auto [nom, poids] : {std::pair{"PETIT", 80.0}, {"MARTIN", 62.84}, {"DURAND", 62.0}}) {
    view->Append();
    view->FieldByName("NOM").SetAsString(nom);
    view->FieldByName("POIDS").SetAsFloat(poids);
    view->Post();
  }
  for (const char* name : testing_support::kTriedLocales) {
    testing_support::ScopedCLocale locale(name);
    if (!locale.Active()) continue;
    SCOPED_TRACE(name);
    for (auto [text, nom] : {std::pair{"62,84", "MARTIN"}, {"62.84", "MARTIN"}, {"62", "DURAND"}, {" 80 kg", "PETIT"}}) {
      view->First();
      EXPECT_TRUE(view->Locate("POIDS", Value{std::string(text)}, LocateOptions{false, false})) << text;
      EXPECT_EQ(view->FieldByName("NOM").AsString(), nom) << text;
    }
    EXPECT_FALSE(view->Locate("POIDS", Value{std::string("62,5")}, LocateOptions{false, false}));
  }
}

}  // namespace
