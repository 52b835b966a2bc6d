// The dataset's declared indexes: a missing production index or tag is made from every
// record at open, tags of the production index appear as generated definitions, posts keep
// the tag in step with the records, and Locate on the tag's field goes through the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dataset_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/index/index_file.h"
#include "dbf/index/table_indexes.h"

namespace {

using data::LocateOptions;
using data::Value;

// These tests open a table through a view that declares an index and check what the open leaves in
// the production index file beside it. The declaration is put on the view first and takes effect
// when the view is opened. Walks from both ends then read surnames in the selected order, and the
// index's own consistency check covers its structure. Each walk moves the view's current record,
// so a test that cares about the position has to set it again afterwards.
struct IndexWiring : dataset_test::TableFixture {
  std::filesystem::path Mdx() const { return dir / "Membres.mdx"; }

  // Returns a closed view, so a test can still change its settings before the open that creates
  // the index. The tag stays NOM whatever the expression, which lets one test pair a valid tag
  // name with an expression that cannot be resolved.
  std::unique_ptr<dbf::DbfDataset> IndexedView(const std::string& expression = "NOM") const {
    auto view = View();
    view->IndexDefs() = {dbf::DbfIndexDef{"NOM", expression, dbf::ixExpression, false}};
    view->SetIndexName("NOM");
    return view;
  }

  static std::vector<std::string> Forward(dbf::DbfDataset& view) {
    std::vector<std::string> out;
    for (view.First(); !view.Eof(); view.Next()) out.push_back(view.FieldByName("NOM").AsString());
    return out;
  }
  // Collects from the last record to the first and then reverses, so the result compares directly
  // with the same expected list as Forward.
  static std::vector<std::string> Backward(dbf::DbfDataset& view) {
    std::vector<std::string> out;
    for (view.Last(); !view.Bof(); view.Prior()) out.push_back(view.FieldByName("NOM").AsString());
    std::reverse(out.begin(), out.end());
    return out;
  }

  // The view must be open. Throwing when there is no production index makes the calling test fail
  // with a clear message.
  static dbf::IndexFile& Production(dbf::DbfDataset& view) {
    auto* mdx = dbf::TableIndexes::Of(*view.GetDbfFile())->Production();
    if (mdx == nullptr) throw std::runtime_error("no production index");
    return *mdx;
  }
};

TEST_F(IndexWiring, AMissingProductionIndexIsMadeFromEveryRecordAtOpen) {
  CreateTable();
  AddMembers({{"PETIT", "LYON", 1}, {"DURAND", "PARIS", 2}, {"MARTIN", "LYON", 3}, {"DUPONT", "PARIS", 4}});
  {  // one deleted record: it keeps its key only in distinct tags, none here
    auto view = View();
    view->Open();
    // This view has no index and walks in record order, so the last record is DUPONT, the fourth
    // one added. That is why the expected lists below hold three names.
    view->Last();
    view->Delete();
  }
  // Opening a view that declares nothing must not create the index, otherwise the next open would
  // not be testing the missing file case.
  ASSERT_FALSE(std::filesystem::exists(Mdx()));
  auto view = IndexedView();
  view->Open();
  ASSERT_TRUE(std::filesystem::exists(Mdx()));
  EXPECT_EQ(view->IndexName(), "NOM");
  EXPECT_TRUE(view->GetDbfFile()->HasProductionIndexFlag());
  EXPECT_EQ(Forward(*view), (std::vector<std::string>{"DURAND", "MARTIN", "PETIT"}));
  dbf::IndexCheckReport report = Production(*view).Check();
  EXPECT_TRUE(report.Ok()) << (report.problems.empty() ? "" : report.problems.front());
  view->Close();

  // Opened again without declarations: the tag is listed as a generated definition and
  // selecting it walks the index.
  auto plain = View();
  // The name is set while the view has no definition for it; it can only be matched during the
  // open, once the tags have been read from the file.
  plain->SetIndexName("NOM");
  plain->Open();
  ASSERT_EQ(plain->IndexDefs().size(), 1u);
  EXPECT_EQ(plain->IndexDefs()[0].IndexFile, "NOM");
  EXPECT_EQ(plain->IndexDefs()[0].SortField, "NOM");
  EXPECT_EQ(plain->IndexDefs()[0].Options, static_cast<unsigned>(dbf::ixExpression));
  EXPECT_TRUE(plain->IndexDefs()[0].generated);
  EXPECT_EQ(plain->IndexName(), "NOM");
  EXPECT_EQ(Forward(*plain), (std::vector<std::string>{"DURAND", "MARTIN", "PETIT"}));
  plain->Close();
  plain->Open();  // generated entries are made again, not doubled
  EXPECT_EQ(plain->IndexDefs().size(), 1u);
}

TEST_F(IndexWiring, AMissingTagIsAddedToTheProductionIndex) {
  CreateTable();
  AddMembers({{"PETIT", "NICE", 1}, {"DURAND", "BREST", 2}});
  // The temporary view is destroyed at the end of this statement, leaving a production index that
  // holds only the NOM tag for the next view to extend.
  IndexedView()->Open();
  auto view = View();
  view->IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false},
                       dbf::DbfIndexDef{"VILLE", "ville", dbf::ixExpression, false}};
  view->SetIndexName("VILLE");
  view->Open();
  EXPECT_EQ(Production(*view).TagCount(), 2);
  EXPECT_EQ(Production(*view).GetTagInfo(1).expression, "VILLE");  // upper-cased
  // The order is by city: BREST comes before NICE, so DURAND precedes PETIT, the reverse of the
  // record order.
  EXPECT_EQ(Forward(*view), (std::vector<std::string>{"DURAND", "PETIT"}));
}

TEST_F(IndexWiring, AFailureWhileRecreatingLeavesRecordOrderAndNoFile) {
  CreateTable();
  AddMembers({{"PETIT", "LYON", 1}, {"DURAND", "PARIS", 2}});
  auto view = IndexedView("INCONNU");  // a field the table does not have
  // A declaration that cannot be built must not prevent the table from being opened. The checks
  // below make sure that no half-made file, and no header flag announcing one, stays behind.
  ASSERT_NO_THROW(view->Open());
  EXPECT_EQ(view->IndexName(), "");
  EXPECT_EQ(view->GetDbfFile()->MdxFile(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(Mdx()));
  EXPECT_FALSE(view->GetDbfFile()->HasProductionIndexFlag());
  EXPECT_EQ(Forward(*view), (std::vector<std::string>{"PETIT", "DURAND"}));
  view->Append();  // the table stays writable
  view->FieldByName("NOM").SetAsString("MARTIN");
  view->Post();
  EXPECT_EQ(view->RecordCount(), 3);
}

TEST_F(IndexWiring, AReadOnlyViewStillMakesTheMissingIndexAndLeavesTheTableAlone) {
  CreateTable();
  AddMembers({{"PETIT", "LYON", 1}, {"DURAND", "PARIS", 2}, {"MARTIN", "NICE", 3}});
  const std::string before = dbf_test::ReadAll(Table());
  auto view = IndexedView();
  view->SetReadOnly(true);
  view->Open();
  EXPECT_TRUE(std::filesystem::exists(Mdx()));
  EXPECT_EQ(Forward(*view), (std::vector<std::string>{"DURAND", "MARTIN", "PETIT"}));
  EXPECT_EQ(Backward(*view), (std::vector<std::string>{"DURAND", "MARTIN", "PETIT"}));
  view->Close();
  // The comparison covers the whole table file, header included, so making the index under a
  // read-only view may not even mark the table as having one.
  EXPECT_EQ(dbf_test::ReadAll(Table()), before);
  // The next writable open takes the file as it is and keeps it up to date.
  auto writer = IndexedView();
  writer->Open();
  writer->Append();
  writer->FieldByName("NOM").SetAsString("BERNARD");
  writer->Post();
  EXPECT_EQ(Forward(*writer), (std::vector<std::string>{"BERNARD", "DURAND", "MARTIN", "PETIT"}));
  EXPECT_TRUE(Production(*writer).Check().Ok());
}

// Random appends, edits and deletes are applied to the view and to a plain map alike. After each
// batch of 60 steps the index must list the same surnames as the sorted map, in both directions.
TEST_F(IndexWiring, PostsKeepTheTagInStepWithASortedModel) {
  CreateTable();
  auto view = IndexedView();
  view->Open();
  // The fixed seed gives the same sequence of operations on each run, so a failure can be
  // reproduced.
  std::mt19937 random(20070901u);
  // Few stems, some of them prefixes of others such as DU and DUPONT, make duplicate and nearly
  // equal keys frequent.
  const char* stems[] = {"DU", "DUPONT", "MARTIN", "BERNARD", "PETIT", "AB", "ZOLA", "DURAND"};
  std::map<int32_t, std::string> live;  // record number -> surname
  auto name = [&] {
    std::string n = stems[random() % 8];
    if (random() % 3 == 0) n += static_cast<char>('A' + random() % 26);
    return n;
  };
  for (int batch = 0; batch < 6; ++batch) {
    for (int step = 0; step < 60; ++step) {
      // Below five live records the step is always an append, so the map is never empty when a
      // record is picked from it. Otherwise half the steps append (0 and 1), a quarter edit (2)
      // and a quarter delete (3).
      int what = live.size() < 5 ? 0 : static_cast<int>(random() % 4);
      if (what <= 1) {
        view->Append();
        std::string n = name();
        view->FieldByName("NOM").SetAsString(n);
        view->Post();
        // Surnames repeat, so the record number read after the post is what identifies the record
        // in later steps.
        live[view->PhysicalRecNo()] = n;
        continue;
      }
      // Any live record, reached through the walk.
      auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
      view->First();
      while (!view->Eof() && view->PhysicalRecNo() != it->first) view->Next();
      // Reaching the end here means the index walk has lost a record that is still live.
      ASSERT_FALSE(view->Eof());
      if (what == 2) {
        std::string n = name();
        view->Edit();
        view->FieldByName("NOM").SetAsString(n);
        view->Post();
        it->second = n;
      } else {
        view->Delete();
        live.erase(it);
      }
    }
    std::vector<std::string> model;
    for (const auto& entry : live) model.push_back(entry.second);
    std::sort(model.begin(), model.end());
    ASSERT_EQ(Forward(*view), model) << "batch " << batch;
    ASSERT_EQ(Backward(*view), model) << "batch " << batch;
    dbf::IndexCheckReport report = Production(*view).Check();
    ASSERT_TRUE(report.Ok()) << report.problems.front();
  }
  // Closing and opening again shows that the order is held in the files and not just in the open
  // view's memory.
  std::vector<std::string> before = Forward(*view);
  view->Close();
  view->Open();
  EXPECT_EQ(Forward(*view), before);
}

TEST_F(IndexWiring, LocateOnTheTagFieldGoesThroughTheKeysAndRespectsCase) {
  CreateTable();
  AddMembers({{"MARTIN", "LYON", 1}, {"DURAND", "PARIS", 2}, {"DUPONT", "PARIS", 3}, {"DUBOIS", "NICE", 4}});
  auto view = IndexedView();
  view->Open();
  LocateOptions search{true, true};  // case-insensitive + partial, as the search boxes ask
  view->Last();
  EXPECT_TRUE(view->Locate("NOM", Value{std::string("DU")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUBOIS");  // the first in surname order
  EXPECT_TRUE(view->Locate("NOM", Value{std::string("DUP")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUPONT");
  EXPECT_FALSE(view->Locate("NOM", Value{std::string("du")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUPONT");  // the current record stays
  // DUZ would fall between DURAND and MARTIN. No key begins with it, so the search fails and must
  // not leave the view on a neighbouring key.
  EXPECT_FALSE(view->Locate("NOM", Value{std::string("DUZ")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUPONT");
  EXPECT_TRUE(view->Locate("NOM", Value{std::string("")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUBOIS");
  // A full-key search needs the whole surname.
  EXPECT_FALSE(view->Locate("NOM", Value{std::string("DUR")}, LocateOptions{false, false}));
  // With both options off, DUR is refused although it begins DURAND, while the complete surname
  // matches despite the blanks that pad the stored field.
  EXPECT_TRUE(view->Locate("NOM", Value{std::string("DURAND")}, LocateOptions{false, false}));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DURAND");
}

}  // namespace
