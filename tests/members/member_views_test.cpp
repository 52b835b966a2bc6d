// The two member views over one table in a data folder.
#include "members/member_views.h"

#include <gtest/gtest.h>

#include "dbf/dbf_test_support.h"
#include "members/member_schema.h"
#include "support/temp_dir.h"

namespace {

struct MemberViewsTest : ::testing::Test {
  MemberViewsTest() { dbf_test::CreateTable(dir / members::kMemberTableFile, members::MemberFieldDefs()).reset(); }
  testing_support::TempDir dir;
};

TEST_F(MemberViewsTest, MainViewHasEveryFieldAndTheExportViewSevenInColumnOrder) {
  members::MemberViews views(dir.path());
  views.Open();
  dbf::DbfDataset& main = views.Dbf1();
  dbf::DbfDataset& copy = views.DbfCopy();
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
    main.FieldByName("ACTUEL").SetText("72,5");
    main.FieldByName("PRATIQUE").SetAsString("ancien");
    main.FieldByName("CONTACTS").SetAsString("t\xE9l\xE9phone");
    main.Post();
  }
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
  copy.First();
  EXPECT_EQ(copy.FieldByName("PRENOM").AsString(), "Jean");
  EXPECT_EQ(main.FieldByName("PRATIQUE").AsString(), "ancien");  // untouched fields survive the edit
  EXPECT_EQ(main.FieldByName("CONTACTS").AsString(), "t\xE9l\xE9phone");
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
  EXPECT_FALSE(views.Dbf1().Active());
  EXPECT_FALSE(views.DbfCopy().Active());
}

}  // namespace
