// The seam to the index layer: what the table file asks of its index files on append,
// edit, delete and emptying, how a refusal or a failed index write is undone, and what
// happens at open when the production index is missing or cannot be kept up to date.
#include <gtest/gtest.h>

#include "dbf/dbf_bytes.h"
#include "dbf_test_support.h"
#include "support/temp_dir.h"

namespace {

using dbf_test::ReadAll;
using dbf_test::WriteAll;

// Records every call; can refuse keys or fail its writes on demand.
class FakeIndex : public dbf::TableIndex {
 public:
  explicit FakeIndex(std::filesystem::path name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  const std::filesystem::path& IndexFileName() const override { return name_; }
  std::vector<std::string> TagNames() const override { return {"NOM"}; }
  void CloseIndex() override { log_->push_back("close"); }
  void CheckKeyViolation(const uint8_t*) override {
    log_->push_back("check");
    // The call is logged before the throw, so a refused check still shows in the log.
    if (refuse) throw dbf::DbfError(dbf::DbfMessage::kKeyViolation, std::string("NOM"), 1, std::string("X"));
  }
  void InsertKeys(int32_t recNo, const uint8_t*) override {
    log_->push_back("insert " + std::to_string(recNo));
    // The failure is not thrown: it sets a flag that the table has to query after the call, as
    // with a real write that fails quietly.
    if (failWrites) writeError_ = true;
  }
  void DeleteKeys(int32_t recNo, const uint8_t*) override { log_->push_back("delete " + std::to_string(recNo)); }
  void UpdateKeys(int32_t recNo, const uint8_t* previous, const uint8_t* record) override {
    // Byte 0 is the deletion flag, so byte 1 is the first letter of NOM; an edit from A to C logs
    // A>C.
    log_->push_back("update " + std::to_string(recNo) + " " + std::string(1, static_cast<char>(previous[1])) + ">" +
                    std::string(1, static_cast<char>(record[1])));
  }
  void RecordDeleted(int32_t recNo, const uint8_t*) override { log_->push_back("deleted " + std::to_string(recNo)); }
  bool IndexWriteError() const override { return writeError_; }
  void ClearIndexWriteError() override { writeError_ = false; }
  void BeginRebuild(const std::string& tag) override { log_->push_back("rebuild '" + tag + "'"); }
  void EndRebuild() override { log_->push_back("end rebuild"); }
  void BeginIndexExclusive() override {}
  void EndIndexExclusive() override {}

  bool refuse = false;
  bool failWrites = false;

 private:
  std::filesystem::path name_;
  std::vector<std::string>* log_;
  bool writeError_ = false;
};

dbf::DbfFieldDefs Defs() {
  dbf::DbfFieldDefs defs;
  defs.Add("NOM", 'C', 10);
  return defs;
}

class TableIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = dbf_test::CreateTable(path_, Defs());
    // The table owns the index and this pointer only borrows it, so it must not be used once the
    // table has closed its index files. The downcast holds because the object handed in is a
    // FakeIndex.
    index_ = static_cast<FakeIndex*>(
        table_->AddIndexFile(std::make_unique<FakeIndex>(dir_ / "t.mdx", &log_), /*production=*/true));
  }
  // Returns the number of the new record, whose name is one letter followed by blanks.
  int32_t Append(char first) {
    auto record = dbf_test::NewRecord(*table_);
    record[1] = static_cast<uint8_t>(first);
    return table_->AppendRecord(record.data());
  }

  // Declared first and so destroyed last: the table closes its file before the directory is
  // removed.
  testing_support::TempDir dir_;
  std::filesystem::path path_ = dir_ / "t.dbf";
  std::vector<std::string> log_;  // outlives the table, whose index logs its closing
  std::unique_ptr<dbf::DbfFile> table_;
  FakeIndex* index_ = nullptr;
};

TEST_F(TableIndexTest, EveryChangeOfTheRecordsReachesTheIndex) {
  EXPECT_TRUE(table_->HasProductionIndexFlag());
  EXPECT_EQ(table_->MdxFile(), index_);
  // The index is found by the name of its tag, in any case of letters.
  EXPECT_EQ(table_->IndexFileByName("nom"), index_);
  Append('A');
  Append('B');
  auto record = dbf_test::NewRecord(*table_);
  // Locking also fills the buffer with the stored record. That is how the buffer of the first edit
  // serves for record 2, whose update shows B on both sides.
  table_->LockRecordForEdit(1, record.data());
  record[1] = 'C';
  table_->PostEditedRecord(1, record.data());
  table_->LockRecordForEdit(2, record.data());
  record[0] = '*';
  // Deleting takes two calls: this one logs the deletion, and the post that follows stores the
  // flag and logs an ordinary update in which the name is the same.
  table_->NotifyRecordDeleted(2, record.data());
  table_->PostEditedRecord(2, record.data());
  table_->Zap();
  // Each append is checked before its insert, while the edits here log no check. Emptying the
  // table rebuilds with an empty tag name and inserts nothing, as no records are left.
  const std::vector<std::string> expected = {"check",     "insert 1",  "check",    "insert 2",
                                             "update 1 A>C", "deleted 2", "update 2 B>B", "rebuild ''",
                                             "end rebuild"};
  EXPECT_EQ(log_, expected);
}

TEST_F(TableIndexTest, RebuildFeedsEveryRecordDeletedOnesIncluded) {
  Append('A');
  Append('B');
  // Drops the checks and inserts of the two appends, so that only the rebuild is compared.
  log_.clear();
  table_->RebuildIndex(index_, "NOM");
  // The inserts must lie between the begin and end calls, in record order, and no key is checked
  // on the way.
  const std::vector<std::string> expected = {"rebuild 'NOM'", "insert 1", "insert 2", "end rebuild"};
  EXPECT_EQ(log_, expected);
}

TEST_F(TableIndexTest, RefusedKeyWritesNothingAndFreesTheNumber) {
  Append('A');
  std::string before = ReadAll(path_);
  index_->refuse = true;
  EXPECT_THROW(Append('B'), dbf::DbfError);
  // The check comes before any write, so the refused append leaves the file the same byte for
  // byte.
  EXPECT_EQ(ReadAll(path_), before);
  dbf::DbfFile other(path_);
  other.SetMode(dbf::pmReadWriteOpen);
  other.Open();
  // A second handle would be refused this lock if the first still held number 2 for the failed
  // append.
  EXPECT_TRUE(other.LockPage(2, false));  // the candidate number was released
}

TEST_F(TableIndexTest, FailedIndexWriteIsUndoneAndReported) {
  index_->failWrites = true;
  try {
    Append('A');
    FAIL() << "no error";
  } catch (const dbf::DbfWriteError& e) {
    EXPECT_STREQ(e.what(), "Error while writing occurred; indexes probably corrupted. (Disk full?)");
  }
  // The insert had already been made when the error was noticed, so its keys are taken out again.
  EXPECT_EQ(log_.back(), "delete 1");
  // A flag left standing would make the next change look failed too.
  EXPECT_FALSE(index_->IndexWriteError());
  // The record is undone together with its keys, so table and index agree again.
  EXPECT_EQ(table_->RecordCount(), 0);
}

// A closed table whose header byte 28 claims a production index.
void CreateFlaggedTable(const std::filesystem::path& path) {
  // Closed before the bytes are read and patched, so that no open table writes its own header over
  // the change.
  dbf_test::CreateTable(path, Defs())->Close();
  std::string bytes = ReadAll(path);
  bytes[28] = 1;
  WriteAll(path, bytes);
}

TEST(ProductionIndex, MissingFileClearsTheFlagOrAbandonsTheOpen) {
  testing_support::TempDir dir;
  auto path = dir / "t.dbf";
  CreateFlaggedTable(path);

  dbf::DbfFile keep(path);
  keep.SetMode(dbf::pmReadWriteOpen);
  // Keeping the link makes Open give up, which ForceClose reports. The flag in the file stays, so
  // the second table below meets the same missing index.
  keep.SetOnIndexMissing([](bool& deleteLink) { deleteLink = false; });
  keep.Open();
  EXPECT_TRUE(keep.ForceClose());
  keep.Close();

  dbf::DbfFile table(path);
  table.SetMode(dbf::pmReadWriteOpen);
  table.Open();
  EXPECT_FALSE(table.ForceClose());
  EXPECT_FALSE(table.HasProductionIndexFlag());
  // Opening cleared the flag only in memory; the append brings about the header write that stores
  // it.
  auto record = dbf_test::NewRecord(table);
  table.AppendRecord(record.data());
  table.Close();
  EXPECT_EQ(ReadAll(path)[28], 0);  // reached the file with the next header write
}

TEST(ProductionIndex, IndexNobodyCanMaintainMakesTheTableReadOnly) {
  // Declared before the tables, because an index may still log its closing while they are
  // destroyed.
  std::vector<std::string> log;
  testing_support::TempDir dir;
  auto path = dir / "t.dbf";
  CreateFlaggedTable(path);
  // The index file exists this time, but no factory is set to open it. The table opens, and then
  // refuses changes that would leave the index out of date.
  WriteAll(dir / "t.mdx", std::string(2048, '\0'));

  dbf::DbfFile table(path);
  table.SetMode(dbf::pmReadWriteOpen);
  table.Open();
  auto record = dbf_test::NewRecord(table);
  EXPECT_THROW(table.AppendRecord(record.data()), dbf::DbfError);
  EXPECT_THROW(table.Zap(), dbf::DbfError);
  // The refusal comes before anything is stored.
  EXPECT_EQ(table.RecordCount(), 0);

  // With a factory the index is opened and its tags become known.
  dbf::DbfFile indexed(path);
  indexed.SetMode(dbf::pmReadWriteOpen);
  dbf::IndexOpenRequest seen;
  indexed.SetIndexFileFactory([&](const dbf::IndexOpenRequest& request) {
    // Copied out because the checks below run after the callback has returned.
    seen = request;
    return std::make_unique<FakeIndex>(request.fileName, &log);
  });
  indexed.Open();
  EXPECT_EQ(seen.fileName, dir / "t.mdx");
  EXPECT_EQ(seen.mode, dbf::pmReadWriteOpen);
  EXPECT_EQ(seen.codePage, 850);
  ASSERT_NE(indexed.MdxFile(), nullptr);
  // The one name is the tag NOM that the fake index reports.
  EXPECT_EQ(indexed.IndexNames().size(), 1u);
  // The same record that was refused above is accepted now that an index can take its key.
  indexed.AppendRecord(record.data());
  EXPECT_EQ(log.back(), "insert 1");
  indexed.Close();
  // Closing the table also lets go of its index files, so pointers obtained before are no longer
  // valid.
  EXPECT_EQ(indexed.MdxFile(), nullptr);
  EXPECT_TRUE(indexed.IndexFiles().empty());
}

TEST(ProductionIndex, MissingMemoFileIsReported) {
  testing_support::TempDir dir;
  auto path = dir / "t.dbf";
  dbf::DbfFieldDefs defs = Defs();
  defs.Add("NOTES", 'M', 10);
  dbf_test::CreateTable(path, defs)->Close();
  // The memo field gave the table a memo file; it is removed only after the table is closed.
  std::filesystem::remove(dir / "t.dbt");
  dbf::DbfFile table(path);
  table.SetMode(dbf::pmReadWriteOpen);
  try {
    table.Open();
    FAIL() << "opened";
  } catch (const dbf::DbfError& e) {
    // The message is checked in two parts because the path between them contains the temporary
    // directory.
    EXPECT_NE(std::string(e.what()).find("Open: file not found: \""), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("t.dbt\"."), std::string::npos);
  }
  // A failed open must not leave the table half open.
  EXPECT_FALSE(table.Opened());
}

}  // namespace
