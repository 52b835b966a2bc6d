// tatamix-admin as users run it: each command's main path and its refusals.
#include <gtest/gtest.h>

#include <fstream>

#include "admin_run.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;

// Binary mode keeps line-end translation out of the byte comparisons. A file that cannot be opened
// reads as an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a new fixture and so its own temporary directory, in which the tool is run and
// where its tables are created.
class AdminTest : public ::testing::Test {
 protected:
  std::string Data() const { return (dir_ / "data").string(); }
  std::filesystem::path Table() const { return dir_ / "data" / "Tatamix.dbf"; }
  // Has to return void, because a failing ASSERT_EQ expands to a plain return. The extra arguments
  // follow the data directory, as in Init({"--demo", "2"}).
  void Init(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"init", "--data", Data()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto run = Admin(args, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  testing_support::TempDir dir_;
};

TEST_F(AdminTest, InitCreatesTheEmptyMemberTable) {
  Init();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "Tatamix.dbt"));
  auto info = Admin({"info", Table().string()}, dir_.path());
  ASSERT_EQ(info.status, 0) << info.err;
  // rfind with position 0 can match only at the start, so comparing with 0 is a prefix test; it is
  // used this way throughout these tests.
  EXPECT_EQ(info.out.rfind("{\"table\":\"" + Table().string() + "\",", 0), 0u) << info.out;
  EXPECT_NE(info.out.find("\"memo_file\":\"" + (dir_ / "data" / "Tatamix.dbt").string() + "\""), std::string::npos);
  // Searched piece by piece, so the order of these entries is left open. NOM has offset 1 because
  // byte 0 of a record holds the deletion mark, and with size 100 it fills bytes 1 to 100.
  for (const char* part : {"\"level\":4", "\"version_byte\":\"0x8B\"", "\"language_driver\":\"0x0E\"",
                           "\"code_page\":850", "\"records\":0", "\"header_size\":1153", "\"record_size\":1898",
                           "\"memo_block_size\":512",
                           "{\"name\":\"NOM\",\"type\":\"C\",\"size\":100,\"decimals\":0,\"offset\":1}",
                           "{\"name\":\"IMAGEKAR\",\"type\":\"B\""}) {
    EXPECT_NE(info.out.find(part), std::string::npos) << part << " in " << info.out;
  }
  auto dump = Admin({"dump", "--data", Data()}, dir_.path());
  EXPECT_EQ(dump.status, 0);
  // An empty table is a success with no output, not an error.
  EXPECT_EQ(dump.out, "");
}

TEST_F(AdminTest, InitRefusesToOverwriteAnExistingTable) {
  Init({"--demo", "2"});
  // The table is given members first, so that replacing it with an empty one would change the
  // bytes compared at the end.
  std::string before = ReadAll(Table());
  auto run = Admin({"init", "--data", Data()}, dir_.path());
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(Lines(run.err).size(), 1u);
  EXPECT_NE(run.err.find("already exists"), std::string::npos);
  EXPECT_EQ(ReadAll(Table()), before);
}

TEST_F(AdminTest, DemoMembersFillEveryFieldAndSomePhotos) {
  Init({"--demo", "12"});
  // Record order is requested because the checks below expect lines[0] to be record 1.
  auto dump = Admin({"dump", "--data", Data(), "--record-order"}, dir_.path());
  ASSERT_EQ(dump.status, 0) << dump.err;
  auto lines = Lines(dump.out);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0].rfind("{\"_recno\":1,\"_deleted\":false,\"NOM\":\"", 0), 0u);
  EXPECT_NE(lines[0].find("\"IMAGEKAR\":{\"size\":"), std::string::npos);
  EXPECT_NE(lines[0].find("\"CONTACTS\":\""), std::string::npos);
  // Checks these seven fields on each of the twelve lines; the photo and the contacts are looked
  // for on the first line alone.
  for (const char* field : {"\"NOM\":null", "\"PRENOM\":null", "\"NAISSANCE\":null", "\"TAILLE\":null",
                            "\"TOTAL\":null", "\"SEXE\":null", "\"CATEGORIE\":null"})
    for (const auto& line : lines) EXPECT_EQ(line.find(field), std::string::npos) << line;

  // The photos are whole JPEG pictures.
  dbf::DbfFile table(Table());
  table.SetMode(dbf::pmReadOnly);
  table.Open();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  ASSERT_TRUE(table.ReadRecord(1, record.data()));
  dbf::FieldValue block;
  // The record holds just the number of a memo block; the picture itself is fetched from the memo
  // file with that number.
  ASSERT_TRUE(table.GetFieldValue(table.FieldIndex("IMAGEKAR"), dbf::ftBlob, &block, record.data()));
  std::string photo = table.GetMemoFile()->ReadMemo(std::get<int32_t>(block));
  // Has to be an ASSERT: on a photo shorter than two bytes, size() - 2 below would wrap around and
  // substr would throw.
  ASSERT_GT(photo.size(), 100u);
  // JPEG data starts with the marker FF D8 and ends with FF D9, so a picture cut short fails the
  // second check.
  EXPECT_EQ(photo.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(photo.substr(photo.size() - 2), "\xFF\xD9");
}

TEST_F(AdminTest, AddWritesValuesAsTheProgramShowsThem) {
  Init();
  // Mixes the accepted spellings: a field name in lower case, a day/month/year date and a decimal
  // comma. The output has the table's own field name, an ISO date and a decimal point.
  auto run = Admin({"add", "--data", Data(), "NOM=DUPRÉ", "prenom=Zoé", "NAISSANCE=15/03/2007", "TAILLE=150",
                    "POIDS=72,5", "CONTACTS=Mère : Hélène", "SEXE=Féminin"},
                   dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The prefix follows the order of the table's fields, not of the arguments, and fields that were
  // not given appear as null.
  EXPECT_EQ(run.out.rfind("{\"_recno\":1,\"_deleted\":false,\"NOM\":\"DUPRÉ\",\"PRENOM\":\"Zoé\","
                          "\"NAISSANCE\":\"2007-03-15\",\"NATION\":null,\"PROFESSION\":null,\"TAILLE\":150,"
                          "\"POIDS\":72.5,",
                          0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find("\"CONTACTS\":\"Mère : Hélène\""), std::string::npos);

  // Reads the stored bytes through the table class, since the tool's output alone would not show
  // how the values are laid out in the file.
  dbf::DbfFile table(Table());
  table.SetMode(dbf::pmReadOnly);
  table.Open();
  ASSERT_EQ(table.RecordCount(), 1);
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  ASSERT_TRUE(table.ReadRecord(1, record.data()));
  auto bytes = [&](const char* field) { return std::string(table.FieldBytes(table.FieldIndex(field), record.data())); };
  // Six bytes cover the five letters, É being a single byte here though two in UTF-8, and the
  // first padding space.
  EXPECT_EQ(bytes("NOM").substr(0, 6), "DUPR\x90 ");  // É in code page 850
  EXPECT_EQ(bytes("NAISSANCE"), "20070315");
  // Numbers fill the field's width: TAILLE is padded with zeros to four digits, POIDS with spaces
  // to ten characters including two decimals.
  EXPECT_EQ(bytes("TAILLE"), "0150");
  EXPECT_EQ(bytes("POIDS"), "     72.50");
  // A memo field stores its block number as ten digits, and ten spaces when it has no memo, as
  // RESULTATS shows.
  EXPECT_EQ(bytes("CONTACTS"), "0000000001");
  EXPECT_EQ(bytes("RESULTATS"), std::string(10, ' '));
}

TEST_F(AdminTest, AddGivesTypographicSignsTheirStandInsAndRefusesACharacterTheTableCannotHold) {
  Init();
  auto run = Admin({"add", "--data", Data(), "NOM=L’ADOUR", "CONTACTS=“Mère” — œuvre…"}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"NOM\":\"L'ADOUR\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"CONTACTS\":\"\\\"Mère\\\" - oeuvre...\""), std::string::npos) << run.out;

  // Taken after the successful add, so the comparison concerns the refused one alone.
  const std::string before = ReadAll(Table());
  auto refused = Admin({"add", "--data", Data(), "NOM=Łukasz"}, dir_.path());
  // A character that cannot be stored counts as a bad argument, hence 2 rather than the 3 of an
  // unusable file.
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("\"Ł\" (U+0141) of NOM"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadAll(Table()), before);
}

TEST_F(AdminTest, DumpShowsDeletedRecordsOnlyWhenAsked) {
  Init({"--demo", "3"});
  {
    // The inner scope destroys this table object before the tool is run on the same file.
    dbf::DbfFile table(Table());
    table.SetMode(dbf::pmReadWriteOpen);
    dbf::TableIndexes::Attach(table);
    table.Open();
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    table.LockRecordForEdit(2, record.data());
    // An asterisk in byte 0 marks a dBASE record as deleted; the record stays in the file.
    record[0] = '*';
    table.PostEditedRecord(2, record.data());
  }
  auto live = Lines(Admin({"dump", "--data", Data(), "--record-order"}, dir_.path()).out);
  ASSERT_EQ(live.size(), 2u);
  // Record 3 keeps its number although it is now the second line: deleted records are skipped, not
  // renumbered.
  EXPECT_EQ(live[1].rfind("{\"_recno\":3,", 0), 0u);
  auto all = Lines(Admin({"dump", "--table", Table().string(), "--deleted"}, dir_.path()).out);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].rfind("{\"_recno\":2,\"_deleted\":true,", 0), 0u);
}

// Bad usage exits 2, a file that is missing or not a table 3; neither writes anything.
TEST_F(AdminTest, BadArgumentsExitWithStatusTwoAndUnusableFilesWithThree) {
  Init({"--demo", "1"});
  std::ofstream(dir_ / "text.dbf") << "this is not a table";
  const std::string table = Table().string();
  const std::string missing = (dir_ / "none.dbf").string();
  // Pairs a command line with its expected status. Several rows sit just past a limit: 12345 has
  // five digits for the four of TAILLE, and 101 letters exceed NOM's 100. "NOM=A" with "nom=B"
  // names one field twice, as case is ignored, and --data with --table gives two sources.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"init", "--data", (dir_ / "fresh").string(), "--demo", "abc"}, 2},
      {{"init", "--data", (dir_ / "fresh").string(), "--demo", "-1"}, 2},
      {{"init", "--data", (dir_ / "fresh").string(), "--demo"}, 2},
      {{"init", "--data", (dir_ / "fresh").string(), "--colour"}, 2},
      {{"dump", "--data", Data(), "--table", table}, 2},
      {{"dump", "--table", missing}, 3},
      {{"dump", "--table", (dir_ / "text.dbf").string()}, 3},
      {{"dump", "--table", table, "extra"}, 2},
      {{"add", "--table", table}, 2},
      {{"add", "--table", table, "NOM"}, 2},
      {{"add", "--table", table, "FOO=1"}, 2},
      {{"add", "--table", table, "TAILLE=abc"}, 2},
      {{"add", "--table", table, "TAILLE=12345"}, 2},
      {{"add", "--table", table, "POIDS=1,5e300"}, 2},
      {{"add", "--table", table, "NAISSANCE=32/01/2000"}, 2},
      {{"add", "--table", table, "NOM=" + std::string(101, 'A')}, 2},
      {{"add", "--table", table, "NOM=A", "nom=B"}, 2},
      {{"add", "--table", table, "IMAGEKAR=photo.jpg"}, 2},
      {{"add", "--table", missing, "NOM=A"}, 3},
      {{"info"}, 2},
      {{"info", table, table}, 2},
      {{"info", missing}, 3},
      {{"info", (dir_ / "text.dbf").string()}, 3},
  };
  // Both files are captured once before the loop and compared once after it, so a write by one of
  // the cases shows up at the end.
  const std::string before = ReadAll(Table());
  const std::string memoBefore = ReadAll(dir_ / "data" / "Tatamix.dbt");
  for (const auto& [args, status] : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    // Adds the command line to a failure message, which would otherwise not tell which row failed.
    SCOPED_TRACE(shown);
    auto run = Admin(args, dir_.path());
    EXPECT_EQ(run.status, status);
    // A refusal leaves standard output empty and puts one prefixed line on the error stream.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("tatamix-admin: ", 0), 0u);
  }
  EXPECT_EQ(ReadAll(Table()), before);
  EXPECT_EQ(ReadAll(dir_ / "data" / "Tatamix.dbt"), memoBefore);
  // The init rows must be refused before the data directory is created, not after.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "fresh"));
}

}  // namespace
