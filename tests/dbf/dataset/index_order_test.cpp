// The dataset over a table with a production index and no factories set: the index layer's
// files and cursor are used, so the walk follows the tag, posts keep it up to date, Locate on
// the tag's field goes through the keys, and filters apply in index order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/index/table_indexes.h"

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
