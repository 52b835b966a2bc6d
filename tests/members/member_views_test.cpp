// The two member views over one table in a data folder.
#include "members/member_views.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf/dbf_test_support.h"
#include "members/member_schema.h"
#include "support/temp_dir.h"

namespace {

// Gives each test an empty member table without an index file. The handle from CreateTable is
// reset at once, so the table is closed again before a view or a DbfFile opens it.
struct MemberViewsTest : ::testing::Test {
  MemberViewsTest() { dbf_test::CreateTable(dir / members::kMemberTableFile, members::MemberFieldDefs()).reset(); }
  testing_support::TempDir dir;
};

TEST_F(MemberViewsTest, MainViewHasEveryFieldAndTheExportViewSevenInColumnOrder) {
  members::MemberViews views(dir.path());
  views.Open();
  dbf::DbfDataset& main = views.Dbf1();
  dbf::DbfDataset& copy = views.DbfCopy();
  // Asserted rather than expected, because the loop below reads fields 0 to 34 by index. The same
  // goes for the seven fields of the export view.
  ASSERT_EQ(main.FieldCount(), 35);
  for (int i = 0; i < 35; ++i) EXPECT_EQ(main.FieldAt(i).FieldName(), members::MemberFields()[i].name);
  EXPECT_EQ(main.FieldByName("TAILLE").DataType(), data::FieldType::Smallint);
  EXPECT_EQ(main.FieldByName("POIDS").DataType(), data::FieldType::Float);
  EXPECT_EQ(main.FieldByName("IMAGEKAR").DataType(), data::FieldType::Blob);
  EXPECT_EQ(main.FieldByName("CATEGORIE").Size(), 245);
  ASSERT_EQ(copy.FieldCount(), 7);
  const char* order[] = {"NOM", "PRENOM", "NAISSANCE", "SAISON", "CATEGORIE", "ACTUEL", "CEINTURES"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(copy.FieldAt(i).FieldName(), order[i]);
  EXPECT_EQ(views.DataSource1().GetDataSet(), &main);
  EXPECT_TRUE(main.IsEmpty());
  EXPECT_TRUE(copy.IsEmpty());
}

TEST_F(MemberViewsTest, WhatOneViewPostsTheOtherSeesAtItsNextFetch) {
  members::MemberViews views(dir.path());
  views.Open();
  dbf::DbfDataset& main = views.Dbf1();
  dbf::DbfDataset& copy = views.DbfCopy();
  for (const char* name : {"DUPONT", "MARTIN"}) {
    main.Append();
    main.FieldByName("NOM").SetAsString(name);
    // SetText takes the number as a user types it, with a decimal comma, and DisplayText gives it
    // back in that form through the other view.
    main.FieldByName("ACTUEL").SetText("72,5");
    main.FieldByName("PRATIQUE").SetAsString("ancien");
    main.FieldByName("CONTACTS").SetAsString("t\xE9l\xE9phone");
    main.Post();
  }
  // The export view found an empty table when it was opened and goes on showing that until it
  // fetches again, although two members are posted by now.
  EXPECT_TRUE(copy.IsEmpty());
  copy.Refresh();
  EXPECT_EQ(copy.FieldByName("NOM").AsString(), "DUPONT");
  EXPECT_EQ(copy.FieldByName("ACTUEL").DisplayText(), "72,5");
  copy.Next();
  EXPECT_EQ(copy.FieldByName("NOM").AsString(), "MARTIN");
  main.First();
  EXPECT_EQ(main.FieldByName("NOM").AsString(), "DUPONT");  // each has its own position

  main.Edit();
  main.FieldByName("PRENOM").SetAsString("Jean");
  main.Post();
  // Going to the first record fetches again, so the edited first name appears here without a
  // Refresh.
  copy.First();
  EXPECT_EQ(copy.FieldByName("PRENOM").AsString(), "Jean");
  EXPECT_EQ(main.FieldByName("PRATIQUE").AsString(), "ancien");  // untouched fields survive the edit
  EXPECT_EQ(main.FieldByName("CONTACTS").AsString(), "t\xE9l\xE9phone");
}

TEST_F(MemberViewsTest, AMissingIndexIsRecreatedAndBothViewsWalkInSurnameOrder) {
  {  // members written without the index, as another program might leave the table
    auto table = std::make_unique<dbf::DbfFile>(dir / members::kMemberTableFile);
    table->SetMode(dbf::pmReadWriteOpen);
    table->Open();
    for (const char* name : {"PETIT", "DURAND", "MARTIN"}) {
      // The record is built by hand below the view layer: InitRecord prepares the whole buffer,
      // then the surname alone is set. The records lie in the order PETIT, DURAND, MARTIN, which
      // differs from surname order, so the walks below prove that the index is used.
      std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
      table->InitRecord(record.data());
      dbf::FieldValue value = std::string(name);
      table->SetFieldValue(table->FieldIndex("NOM"), dbf::ftString, record.data(), &value);
      table->AppendRecord(record.data());
    }
  }
  // Makes sure the appends above did not create the index themselves; otherwise the check after
  // Open would prove nothing.
  ASSERT_FALSE(std::filesystem::exists(dir / members::kMemberIndexFile));
  members::MemberViews views(dir.path());
  views.Open();
  ASSERT_TRUE(std::filesystem::exists(dir / members::kMemberIndexFile));
  // Walks the view from the first record and leaves it at the end, so a test has to position the
  // view again before it edits or deletes.
  auto names = [](dbf::DbfDataset& view) {
    std::vector<std::string> out;
    for (view.First(); !view.Eof(); view.Next()) out.push_back(view.FieldByName("NOM").AsString());
    return out;
  };
  dbf::DbfDataset& main = views.Dbf1();
  dbf::DbfDataset& copy = views.DbfCopy();
  EXPECT_EQ(main.IndexName(), "NOM");
  EXPECT_EQ(copy.IndexName(), "NOM");
  EXPECT_EQ(names(main), (std::vector<std::string>{"DURAND", "MARTIN", "PETIT"}));
  EXPECT_EQ(names(copy), (std::vector<std::string>{"DURAND", "MARTIN", "PETIT"}));

  // A surname change in the main view moves the member in both views.
  main.First();
  // The first member in index order is DURAND. Renamed to ZOLA it moves from the front to the end,
  // and BERNARD, appended last, comes out first.
  main.Edit();
  main.FieldByName("NOM").SetAsString("ZOLA");
  main.Post();
  main.Append();
  main.FieldByName("NOM").SetAsString("BERNARD");
  main.Post();
  EXPECT_EQ(names(main), (std::vector<std::string>{"BERNARD", "MARTIN", "PETIT", "ZOLA"}));
  // The changes went through the main view, so the export view is refreshed before it is walked.
  copy.Refresh();
  EXPECT_EQ(names(copy), (std::vector<std::string>{"BERNARD", "MARTIN", "PETIT", "ZOLA"}));
  copy.First();
  copy.Next();
  // The second of BERNARD, MARTIN, PETIT, ZOLA is deleted, so MARTIN is the one missing from the
  // list below.
  copy.Delete();  // through the export view, seen by the main view
  main.Refresh();
  EXPECT_EQ(names(main), (std::vector<std::string>{"BERNARD", "PETIT", "ZOLA"}));
}

TEST(MemberViews, AMissingTableLeavesBothViewsClosed) {
  testing_support::TempDir empty;
  members::MemberViews views(empty.path());
  try {
    views.Open();
    ADD_FAILURE();
  } catch (const dbf::DbfError& e) {
    EXPECT_NE(std::string(e.what()).find("Open: file not found: \""), std::string::npos);
  }
  // Open has thrown by now, yet the views object remains usable and neither view is left half
  // open.
  EXPECT_FALSE(views.Dbf1().Active());
  EXPECT_FALSE(views.DbfCopy().Active());
}

}  // namespace
