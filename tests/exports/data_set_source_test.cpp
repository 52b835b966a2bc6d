// The exporter over a real table through the dataset framework: the export view's seven
// fields in a dBase IV table give the same files as the in-memory fixture.
#include <gtest/gtest.h>

#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "exports/data_set_source.h"
#include "member_fixture.h"
#include "support/temp_dir.h"

namespace export_test {
namespace {

using namespace exports;

// Field order matters as much as the names: the fixture fills fields by index 0 to 6, and the
// tests below read SAISON as column 3, CATEGORIE as 4 and ACTUEL as 5.
void CreateExportViewTable(const std::filesystem::path& path) {
  dbf::DbfFieldDefs defs;
  defs.Add("NOM", 'C', 100);
  defs.Add("PRENOM", 'C', 100);
  defs.Add("NAISSANCE", 'D', 8);
  defs.Add("SAISON", 'C', 10);
  defs.Add("CATEGORIE", 'C', 245);
  defs.Add("ACTUEL", 'N', 6, 2);
  defs.Add("CEINTURES", 'C', 245);
  dbf::DbfFile create(path);
  // Mode and version are set before Open. The file is opened exclusively, so it is closed again
  // before a dataset opens the same table.
  create.SetMode(dbf::pmExclusiveCreate);
  create.SetDbfVersion(dbf::dvBase4);
  create.Open();
  create.CreateStructure(defs, 512);
  create.Close();
}

// The rows come from ThreeMembers, the same source the in-memory tests use, so both can be
// compared with one set of golden files. `dir` is declared before `table`, so the dataset is
// destroyed while its folder still exists.
struct TableFixture : ::testing::Test {
  testing_support::TempDir dir;
  dbf::DbfDataset table;

  void SetUp() override {
    CreateExportViewTable(dir / "Tatamix.dbf");
    table.SetFilePath(dir.path().string());
    table.SetTableName("Tatamix.dbf");
    table.Open();
    MemorySource members = ThreeMembers();
    for (const auto& row : members.rows) {
      table.Append();
      // A cell without text is skipped, which leaves the field of the appended record unset
      // instead of storing an empty string.
      for (int i = 0; i < 7; ++i)
        if (row[static_cast<size_t>(i)].text) table.FieldAt(i).SetAsString(*row[static_cast<size_t>(i)].text);
      table.Post();
    }
  }
  void TearDown() override { table.Close(); }
};

using DataSetSourceExport = TableFixture;

TEST_F(DataSetSourceExport, TheTableExportsAsTheGoldenFiles) {
  DataSetSource source(table);
  DataSetExport e;
  ApplyProgramSettings(e);
  e.DataSet = &source;
  const std::pair<ExportType, const char*> targets[] = {
      {ExportType::xtTXT, "members.txt"}, {ExportType::xtCSV, "members.csv"},   {ExportType::xtHTML, "members.htm"},
      {ExportType::xtRTF, "members.rtf"}, {ExportType::xtSYLK, "members.slk"}, {ExportType::xtDIF, "members.dif"}};
  for (auto [type, golden] : targets) {
    e.ExportType = type;
    // The exporter replaces the extension by the type's own, so the file to read back is
    // `o.output` and not this name.
    e.FileName = (dir / "out.x").string();
    ExportOutcome o = e.Execute();
    ASSERT_TRUE(o.succeeded) << o.message;
    EXPECT_EQ(ReadFile(o.output), ReadGolden(golden)) << golden;
  }
  e.ExportType = ExportType::xtExcel;
  e.FileName = (dir / "out.xls").string();
  EXPECT_EQ(ReadFile(e.Execute().output), ReadGolden("members.xls.hex"));
}

TEST_F(DataSetSourceExport, TheRunLeavesTheDatasetWhereItWasWithControlsFollowing) {
  table.First();
  table.Next();
  // The second of three rows is chosen because a run that stopped at either end of the table would
  // then be noticed.
  ASSERT_EQ(table.FieldByName("NOM").AsString(), "LEROY");
  DataSetSource source(table);
  DataSetExport e;
  ApplyProgramSettings(e);
  e.DataSet = &source;
  e.ExportType = ExportType::xtCSV;
  bool frozen = false;
  // Called for each row during the run, so `frozen` ends up with the state seen at the last one.
  e.OnExport = [&](CustomExport&, uint32_t, uint32_t, const ExportValues&, bool&) { frozen = table.ControlsDisabled(); };
  e.FileName = (dir / "a.csv").string();
  EXPECT_TRUE(e.Execute().succeeded);
  EXPECT_TRUE(frozen);
  EXPECT_FALSE(table.ControlsDisabled());
  EXPECT_EQ(table.FieldByName("NOM").AsString(), "LEROY");

  // Also after a failure.
  e.FileName = (dir / "missing" / "a.csv").string();
  // The folder does not exist, so the output cannot be created; position and controls must be
  // restored on this path too.
  EXPECT_FALSE(e.Execute().succeeded);
  EXPECT_FALSE(table.ControlsDisabled());
  EXPECT_EQ(table.FieldByName("NOM").AsString(), "LEROY");
}

TEST_F(DataSetSourceExport, FieldsKeepTheirNamesTypesAndLabels) {
  table.FieldByName("NOM").SetDisplayLabel("Nom");
  table.FieldByName("SAISON").SetVisible(false);
  DataSetSource source(table);
  DataSetExport e;
  e.DataSet = &source;
  EXPECT_EQ(e.ColumnCaption(0), "Nom");
  EXPECT_EQ(e.ColumnCaption(1), "PRENOM");
  EXPECT_FALSE(e.ColumnVisible(3));
  // The kinds follow from the table's definition: 'D' becomes Date, and 'N' with two decimals
  // becomes Float.
  EXPECT_EQ(source.FieldAt(2).kind, FieldType::Date);
  EXPECT_EQ(source.FieldAt(5).kind, FieldType::Float);
  EXPECT_EQ(e.ColumnDisplayWidth(4), 245);
  // The exporter asks the source again at each call, so closing the table is enough to make it not
  // ready, with no change to `e`.
  table.Close();
  EXPECT_FALSE(e.IsReady());
  EXPECT_EQ(e.Execute().errors, std::vector<ExportError>{ExportError::NotReady});
  table.Open();
}

// The dataset lives on the heap so that it can go before the source that refers to it. The source
// must then answer nullptr, and the exporter, which still points at the source, must report zero
// columns and NotReady.
TEST(DataSetSource, ADestroyedDatasetLeavesTheExporterWithoutASource) {
  testing_support::TempDir dir;
  CreateExportViewTable(dir / "Tatamix.dbf");
  auto table = std::make_unique<dbf::DbfDataset>();
  table->SetFilePath(dir.path().string());
  table->SetTableName("Tatamix.dbf");
  table->Open();
  DataSetSource source(*table);
  DataSetExport e;
  e.DataSet = &source;
  EXPECT_TRUE(e.IsReady());
  table.reset();
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(e.IsReady());
  EXPECT_EQ(e.ColumnCount(), 0);
  EXPECT_EQ(e.Execute().errors, std::vector<ExportError>{ExportError::NotReady});
}

}  // namespace
}  // namespace export_test
