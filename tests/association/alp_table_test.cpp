/*
 * Exercises ALPTable, the data set layer over the table files, against real files in a temporary
 * folder. The fixture creates a Paradox table with one blank record and points a closed table at
 * it; each test opens it when it has set what it needs. Edits stay in the record buffer until
 * Post, so tests that care about the stored state close and reopen before they look. AlpFile is
 * used directly where a test needs a second holder with the lock or the engine's own position.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "association/alp_table.h"
#include "association/paradox_create.h"
#include "alp_fixtures.h"
#include "data/messages.h"
#include "support/temp_dir.h"

namespace association {
namespace {

namespace pt = paradox_type;

// One row of the folder rule: the database name and table name set, and the path that must come
// out.
struct PathCase {
  std::string database;
  std::string table;
  std::string path;
};

TEST(ALPTablePath, FolderRule) {
  const PathCase cases[] = {
      {"", "Tatamix.db", "Tatamix.db"},
      {"C:", "Tatamix.db", "C:Tatamix.db"},
      {"C:\\Tatamix", "Tatamix.db", "C:\\Tatamix\\Tatamix.db"},
      {"C:\\Tatamix\\", "Tatamix.db", "C:\\Tatamix\\Tatamix.db"},
      {"/home/club/Tatamix", "Tatamix.db", "/home/club/Tatamix/Tatamix.db"},
      {"/home/club/Tatamix/", "Tatamix.db", "/home/club/Tatamix/Tatamix.db"},
  };
  for (const PathCase& c : cases) {
    // Each row gets a fresh table, because a path found earlier can stay in force, as the second
    // half of the test shows.
    ALPTable t;
    t.SetDatabaseName(c.database);
    t.SetTableName(c.table);
    EXPECT_EQ(t.FilePath().string(), c.path) << c.database;
  }
  // A folder name without a separator or colon is not used: the previous path stays.
  ALPTable t;
  // No path has been worked out yet when the unusable folder is set, so the one that stays is
  // empty. After "/data" the same folder name leaves "/data/Tatamix.db" in place.
  t.SetTableName("Tatamix.db");
  t.SetDatabaseName("Tatamix");
  EXPECT_EQ(t.FilePath().string(), "");
  t.SetDatabaseName("/data");
  EXPECT_EQ(t.FilePath().string(), "/data/Tatamix.db");
  t.SetDatabaseName("Tatamix");
  EXPECT_EQ(t.FilePath().string(), "/data/Tatamix.db");
}

class ALPTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // VILLE appears twice on purpose, to test how duplicate names are told apart. NUM counts by
    // itself and is there for the read-only checks.
    ASSERT_EQ(CreateParadoxTable(dir_ / "Tatamix.db",
                                 {{"TITRE", pt::kAlpha, 250}, {"VILLE", pt::kAlpha, 30}, {"VILLE", pt::kAlpha, 10},
                                  {"NUM", pt::kAutoInc, 0}, {"NE", pt::kDate, 0}, {"POIDS", pt::kNumber, 0}},
                                 1),
              AlpResult::kOk);
    table_.SetDatabaseName(dir_.path().string());
    table_.SetTableName("Tatamix.db");
  }
  // Drops what the table holds in memory and starts again on the first record, so the checks that
  // follow see what the file contains.
  void Reopen() {
    table_.Close();
    table_.Open();
  }

  // Members are destroyed in reverse order, so the table goes before the folder that holds its
  // file.
  testing_support::TempDir dir_;
  ALPTable table_;
};

TEST_F(ALPTableTest, FieldDefinitionsFromTheFile) {
  const data::FieldDefs& defs = table_.GetFieldDefs();  // while closed: read from the file
  ASSERT_EQ(defs.Count(), 6);
  EXPECT_EQ(defs[1].name, "VILLE");
  // The second VILLE is renamed with a suffix, but its fieldNo still gives its place in the file,
  // counted from 1, so index 2 has number 3.
  EXPECT_EQ(defs[2].name, "VILLE_1");
  EXPECT_EQ(defs[2].fieldNo, 3);
  EXPECT_EQ(defs[0].type, data::FieldType::String);
  EXPECT_EQ(defs[0].size, 250);
  EXPECT_EQ(defs[3].type, data::FieldType::AutoInc);
  EXPECT_TRUE(defs[3].readOnly);
  EXPECT_EQ(defs[3].size, 0);
  EXPECT_EQ(defs[4].type, data::FieldType::Date);
  EXPECT_FALSE(defs[0].required);
  table_.Open();
  EXPECT_EQ(table_.FieldCount(), 6);
  EXPECT_TRUE(table_.FieldByName("NUM").ReadOnly());
  table_.Edit();
  // The table is in edit mode here, so the exception comes from the field itself being read-only.
  EXPECT_THROW(table_.FieldByName("NUM").SetAsInteger(5), data::DatabaseError);
  table_.Cancel();
  // A table name changed to a missing file leaves the definitions as they were.
  table_.Close();
  table_.SetTableName("absent.db");
  EXPECT_EQ(table_.GetFieldDefs().Count(), 6);
}

TEST_F(ALPTableTest, PropertiesOnlyWhileClosedAndOpenFailures) {
  table_.Open();
  EXPECT_TRUE(table_.Active());
  try {
    table_.SetTableName("x.db");
    FAIL();
  } catch (const data::DatabaseError& e) {
    // The message is in code page 1252. The literal is split after \xE9 because the following "e"
    // is a hex digit and would be read as part of the escape.
    EXPECT_STREQ(e.what(), "Impossible d'effectuer cette op\xE9ration sur un ensemble de donn\xE9""es ouvert");
  }
  EXPECT_THROW(table_.SetDatabaseName("/x"), data::DatabaseError);
  EXPECT_THROW(table_.SetExclusive(true), data::DatabaseError);
  table_.Close();
  table_.SetTableName("absent.db");
  try {
    table_.Open();
    FAIL();
  } catch (const ALPException& e) {
    EXPECT_STREQ(e.what(), "Cannot open file");
  }
  // A failed open must leave the table closed and without an engine handle, not half open.
  EXPECT_FALSE(table_.Active());
  EXPECT_EQ(table_.Handle(), nullptr);
}

TEST_F(ALPTableTest, EditPostCancel) {
  table_.Open();
  EXPECT_TRUE(table_.FieldByName("TITRE").IsNull());
  table_.Edit();
  table_.FieldByName("TITRE").SetAsString("Karat\xe9 Club");
  // Text is read in French form: day before month, and a comma as the decimal sign. DisplayText
  // gives the same form back below.
  table_.FieldByName("NE").SetAsString("15/03/2026");
  table_.FieldByName("POIDS").SetAsString("62,8575");
  table_.Post();
  table_.Edit();
  table_.FieldByName("TITRE").SetAsString("Autre");
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), "Autre");
  table_.Cancel();
  // Cancel returns to the value posted before, not to the null the record had when the table was
  // opened.
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), "Karat\xe9 Club");
  Reopen();
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), "Karat\xe9 Club");
  EXPECT_EQ(table_.FieldByName("NE").DisplayText(), "15/03/2026");
  EXPECT_EQ(table_.FieldByName("POIDS").DisplayText(), "62,8575");
  EXPECT_EQ(table_.RecNo(), 0);
}

// Two holders edit the same record; each post writes only its own fields over the record
// as the file holds it, so neither change is lost. A post waits for the change lock.
TEST_F(ALPTableTest, PostKeepsFieldsAnotherHolderChangedMeanwhile) {
  ALPTable other;
  other.SetDatabaseName(dir_.path().string());
  other.SetTableName("Tatamix.db");
  table_.Open();
  other.Open();
  // This edit starts before the other table posts, so its copy of the record still has VILLE and
  // POIDS empty. Writing the whole copy back would erase both.
  table_.Edit();
  table_.FieldByName("TITRE").SetAsString("Karat\xe9 Club");
  other.Edit();
  other.FieldByName("VILLE").SetAsString("Dole");
  other.FieldByName("POIDS").SetAsString("62,5");
  other.Post();
  table_.Post();
  EXPECT_EQ(table_.FieldByName("VILLE").AsString(), "Dole");  // shown as stored

  other.Edit();
  // Clearing a field counts as a change like any other: the null must reach the file.
  other.FieldByName("POIDS").Clear();
  {
    AlpFile holder;
    ASSERT_EQ(holder.Open(dir_ / "Tatamix.db", false, false), AlpResult::kOk);
    // Declared after the file it locks, so at the end of the block the lock is destroyed first and
    // the file after it, both before the other table posts.
    ChangeLock lock(holder);
    ASSERT_EQ(lock.result(), AlpResult::kOk);
    // The holder changes TITRE too late for `other`'s read of the record to have seen it.
    auto d = alp_test::Data(holder);
    ASSERT_EQ(holder.Next(d), AlpResult::kOk);
    ASSERT_EQ(holder.PutField(1, std::string("Titre"), d), AlpResult::kOk);
    ASSERT_EQ(holder.Update(d), AlpResult::kOk);
  }
  other.Post();
  other.Close();
  Reopen();
  // TITRE comes from the holder, VILLE from the earlier post and the null POIDS from the last one:
  // three writers, none overwritten.
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), "Titre");
  EXPECT_EQ(table_.FieldByName("VILLE").AsString(), "Dole");
  EXPECT_TRUE(table_.FieldByName("POIDS").IsNull());
}

TEST_F(ALPTableTest, InsertedRecordIsStoredAndDeleteRemovesIt) {
  table_.Open();
  table_.Append();
  // While an insert is not yet posted there is no record number and -1 is returned.
  EXPECT_EQ(table_.RecNo(), -1);
  table_.FieldByName("VILLE").SetAsString("Besan\xe7on");
  table_.Post();
  EXPECT_EQ(table_.FieldByName("VILLE").AsString(), "Besan\xe7on");
  EXPECT_EQ(table_.RecordCount(), 2);
  Reopen();
  EXPECT_EQ(table_.RecordCount(), 2);
  table_.Last();
  EXPECT_EQ(table_.FieldByName("VILLE").AsString(), "Besan\xe7on");
  table_.Delete();
  EXPECT_EQ(table_.RecordCount(), 1);
  EXPECT_TRUE(table_.FieldByName("VILLE").IsNull());  // back on the first, blank record
}

TEST_F(ALPTableTest, BookmarksAreEnginePositionsAndCountKeepsTheRecord) {
  table_.Open();
  for (int i = 1; i <= 40; ++i) {
    table_.Append();
    table_.FieldByName("TITRE").SetAsString("T" + std::to_string(i));
    table_.Post();
  }
  table_.First();
  // The blank record comes first, so 20 steps on from it is "T20", the 21st record, and the Next
  // at the end of the test gives "T21".
  table_.MoveBy(20);
  std::string title = table_.FieldByName("TITRE").AsString();
  data::Bookmark mark = table_.GetBookmark();
  ASSERT_TRUE(mark);
  int64_t position = 0;
  ASSERT_EQ(table_.Handle()->Position(position), AlpResult::kOk);
  EXPECT_EQ(*mark, position);
  // Counting must not move the table: 40 appended records and the blank one make 41, and the title
  // read next is still the same.
  EXPECT_EQ(table_.RecordCount(), 41);
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), title);
  table_.Last();
  table_.GotoBookmark(mark);
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), title);
  table_.Next();
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), "T21");
}

// While alive, every write to a file fails (a file size limit of 0, its signal ignored).
class WritesFail {
 public:
  WritesFail() {
    // By default this signal ends the process. When it is ignored, the write returns an error that
    // the engine can report.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit none = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without privileges.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~WritesFail() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_F(ALPTableTest, FailedPostKeepsTheEditWithTheEngineMessage) {
  table_.Open();
  table_.Edit();
  table_.FieldByName("TITRE").SetAsString("Nouveau titre");
  {
    // The inner scope restores the limit before the second Post, which must then store the very
    // edit that failed the first time.
    WritesFail failing;
    try {
      table_.Post();
      FAIL() << "posted";
    } catch (const ALPException& e) {
      EXPECT_STREQ(e.what(), "Cannot write file");
    }
  }
  EXPECT_EQ(table_.State(), data::DataSetState::Edit);
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), "Nouveau titre");
  table_.Post();
  Reopen();
  EXPECT_EQ(table_.FieldByName("TITRE").AsString(), "Nouveau titre");
}

TEST_F(ALPTableTest, ReadOnlyTableRefusesEditing) {
  // Set before opening, like the other properties; editing is then refused before any field is
  // touched.
  table_.SetReadOnly(true);
  table_.Open();
  EXPECT_THROW(table_.Edit(), data::DatabaseError);
  EXPECT_FALSE(table_.CanModify());
}

TEST(ALPTableDBase, CountWalksAndReturnsImpossibleDatesShowEmpty) {
  testing_support::TempDir dir;
  std::vector<std::string> recs;
  std::vector<bool> del;
  for (int i = 1; i <= 10; ++i) {
    // Each record is exactly 12 characters, four for NOM and eight for NE. Record 4 has month 13,
    // which must show as null and not as an error.
    recs.push_back(i == 4 ? "R04 20261301" : "R" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 20260315");
    del.push_back(i == 2 || i == 9);
  }
  alp_test::WriteBytes(dir / "t.dbf", alp_test::BuildDbf(0x03, false, {{"NOM", 'C', 4}, {"NE", 'D', 8}}, recs, del));
  ALPTable t;
  t.SetDatabaseName(dir.path().string());
  t.SetTableName("t.dbf");
  t.Open();
  // Deleted records are skipped, so two steps from R01 pass over R02 and reach R04 by way of R03.
  t.MoveBy(2);
  EXPECT_EQ(t.FieldByName("NOM").AsString(), "R04");
  EXPECT_TRUE(t.FieldByName("NE").IsNull());
  // Ten records less the two deleted. The count walks the file and has to come back to R04
  // afterwards, or the Next below would not reach R05.
  EXPECT_EQ(t.RecordCount(), 8);
  EXPECT_EQ(t.FieldByName("NOM").AsString(), "R04");
  t.Next();
  EXPECT_EQ(t.FieldByName("NOM").AsString(), "R05");
  EXPECT_EQ(t.FieldByName("NE").DisplayText(), "15/03/2026");
}

}  // namespace
}  // namespace association
