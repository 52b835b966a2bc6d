// Index files under a real table file: keys from the DBF expression parser, maintenance
// through the table's append, edit and delete, the production index at reopen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "dbf/dbf_test_support.h"
#include "dbf/index/index_cursor.h"
#include "dbf/index/table_indexes.h"
#include "support/temp_dir.h"

namespace dbf {
namespace {

using testing_support::TempDir;

// A record here is 204 bytes: one delete flag, NOM and PRENOM of 100 characters each and AGE of 3.
// The helpers change records through the table and not through the index, so a key the table fails
// to pass on shows up in Walk or in Check.
class IndexOnTable : public ::testing::Test {
 protected:
  // Member addresses the fields by number, so their order here is part of its contract: 0 is NOM,
  // 1 PRENOM, 2 AGE.
  void SetUp() override {
    DbfFieldDefs defs;
    defs.Add("NOM", 'C', 100);
    defs.Add("PRENOM", 'C', 100);
    defs.Add("AGE", 'N', 3);
    table_ = dbf_test::CreateTable(dir_ / "Tatamix.dbf", defs, dvBase4, pmExclusiveOpen);
    TableIndexes::Attach(*table_);
  }

  // The tag starts empty; the rebuild at the end brings in the records appended before the call.
  // The table owns the file once it is added, so the returned pointer is good until the table
  // drops the file or is itself replaced.
  IndexFile* CreateProductionIndex(const std::string& expression, const std::string& tag, IndexOptions options) {
    IndexOpenRequest request{dir_ / "Tatamix.mdx", pmExclusiveCreate, true, table_->UseCodePage()};
    std::unique_ptr<IndexFile> opened = TableIndexes::Attach(*table_).OpenFile(request);
    // Taken before the move below, which leaves opened null.
    auto* file = opened.get();
    file->AddTag(expression, tag, options);
    table_->AddIndexFile(std::move(opened), true);
    table_->RebuildIndex(file, tag);
    return file;
  }

  std::vector<uint8_t> Member(const std::string& nom, const std::string& prenom, int age) {
    std::vector<uint8_t> r = dbf_test::NewRecord(*table_);
    FieldValue n{nom}, p{prenom}, a{int32_t{age}};
    table_->SetFieldValue(0, ftString, r.data(), &n);
    table_->SetFieldValue(1, ftString, r.data(), &p);
    table_->SetFieldValue(2, ftSmallint, r.data(), &a);
    return r;
  }
  int32_t Append(const std::string& nom, const std::string& prenom = "", int age = 0) {
    std::vector<uint8_t> r = Member(nom, prenom, age);
    return table_->AppendRecord(r.data());
  }
  // Follows the current tag and reads the table record behind each entry, so the result proves the
  // record numbers as well as the order. First stands before the first entry, hence Next ahead of
  // each read. For a blank name find_last_not_of gives npos, and npos + 1 is 0, so an empty string
  // comes out.
  std::vector<std::string> Walk(IndexFile& file) {
    IndexCursor cursor(file);
    std::vector<std::string> names;
    std::vector<uint8_t> r(static_cast<size_t>(table_->RecordSize()));
    cursor.First();
    while (cursor.Next()) {
      table_->ReadRecord(cursor.RecNo(), r.data());
      std::string nom(table_->FieldBytes(0, r.data()));
      names.push_back(nom.substr(0, nom.find_last_not_of(' ') + 1));
    }
    return names;
  }

  // Declared before table_ and therefore destroyed after it: the directory outlives the table
  // whose files lie in it.
  TempDir dir_;
  std::unique_ptr<DbfFile> table_;
};

TEST_F(IndexOnTable, TagNomFollowsAppendsEditsAndDeletes) {
  Append("MARTIN");
  Append("DUPONT");
  IndexFile* nom = CreateProductionIndex("NOM", "NOM", ixExpression);
  TagInfo info = nom->GetTagInfo(0);
  // An entry is a 4-byte number and the 100-byte key. Behind the 8-byte start of a 1024-byte page
  // nine of them fit: 8 + 9 * 104 = 944, while a tenth would need 1048.
  EXPECT_EQ(info.keyLength, 100);
  EXPECT_EQ(info.entrySize, 104);
  EXPECT_EQ(info.maxKeys, 9);
  EXPECT_EQ(Walk(*nom), (std::vector<std::string>{"DUPONT", "MARTIN"}));
  Append("BERNARD");
  Append("DUPONT");
  EXPECT_EQ(Walk(*nom), (std::vector<std::string>{"BERNARD", "DUPONT", "DUPONT", "MARTIN"}));
  // Rename record 1.
  std::vector<uint8_t> r(static_cast<size_t>(table_->RecordSize()));
  // Record 1 was last as MARTIN and must come first as AUBERT. If the old entry stayed behind, the
  // walk would give five names.
  table_->LockRecordForEdit(1, r.data());
  FieldValue renamed{std::string("AUBERT")};
  table_->SetFieldValue(0, ftString, r.data(), &renamed);
  table_->PostEditedRecord(1, r.data());
  EXPECT_EQ(Walk(*nom), (std::vector<std::string>{"AUBERT", "BERNARD", "DUPONT", "DUPONT"}));
  // Delete record 3: it keeps its key in an ordinary tag.
  table_->LockRecordForEdit(3, r.data());
  // Byte 0 is the delete flag. It is set before both calls, so the notice and the post get the
  // image of a deleted record.
  r[0] = '*';
  table_->NotifyRecordDeleted(3, r.data());
  table_->PostEditedRecord(3, r.data());
  EXPECT_EQ(Walk(*nom).size(), 4u);
  IndexCheckReport report = nom->Check();
  EXPECT_TRUE(report.Ok()) << (report.problems.empty() ? "" : report.problems[0]);
  EXPECT_EQ(report.keysChecked, 4);
}

TEST_F(IndexOnTable, ProductionIndexComesBackWithTheTable) {
  CreateProductionIndex("NOM", "NOM", ixExpression);
  // 7 and 300 have no common factor, so i * 7 % 300 gives each number from 0 to 299 once and out
  // of order: 300 different names.
  for (int i = 0; i < 300; ++i) Append("NOM" + std::to_string((i * 7) % 300));
  table_->Close();
  table_ = std::make_unique<DbfFile>(dir_ / "Tatamix.dbf");
  // Attached before Open, because the table looks for its production index while it opens.
  TableIndexes::Attach(*table_);
  table_->SetMode(pmReadWriteOpen);
  table_->Open();
  ASSERT_NE(table_->MdxFile(), nullptr);
  auto* nom = TableIndexes::Of(*table_)->Production();
  ASSERT_TRUE(nom->SelectTagByName("nom"));
  EXPECT_EQ(nom->GetTagInfo(0).expression, "NOM");
  std::vector<std::string> walk = Walk(*nom);
  ASSERT_EQ(walk.size(), 300u);
  EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end()));
  EXPECT_TRUE(nom->Check().Ok());
  // Shared now: appends are written through and still checked.
  Append("AAA");
  EXPECT_EQ(Walk(*nom).front(), "AAA");
  EXPECT_TRUE(nom->Check().Ok());
}

TEST_F(IndexOnTable, DistinctTagRefusesTheAppendBeforeAnythingIsWritten) {
  IndexFile* file = CreateProductionIndex("NOM", "NOM", ixExpression);
  file->AddTag("AGE", "AGE", ixPrimary);
  table_->RebuildIndex(file, "AGE");
  Append("MARTIN", "", 30);
  try {
    Append("DURAND", "", 30);
    FAIL();
  } catch (const DbfError& e) {
    EXPECT_STREQ(e.what(), "Key violation. (Key already present in file).\r\nIndex: AGE\r\nRecord=1 Key='30'.");
  }
  // The count is still 1, so the key was tested before the record was added; the message names
  // record 1, the holder of the key.
  EXPECT_EQ(table_->RecordCount(), 1);
  // Walk follows the current tag, so NOM is selected explicitly after the work on AGE.
  file->SelectTag(0);
  EXPECT_EQ(Walk(*file), std::vector<std::string>{"MARTIN"});
  EXPECT_TRUE(file->Check().Ok());
}

TEST_F(IndexOnTable, CompiledExpressionsMakeKeys) {
  IndexFile* file = CreateProductionIndex("UPPER(PRENOM)", "PRENOM", 0);
  Append("A", "zoe");
  Append("B", "Anne");
  Append("C", "marc");
  EXPECT_EQ(Walk(*file), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_TRUE(file->Check().Ok());
  EXPECT_THROW(file->AddTag("NOM + PRENOM", "BOTH", 0), DbfError);  // 200 bytes
  EXPECT_THROW(file->AddTag("NOMS", "BAD", 0), DbfError);
}

}  // namespace
}  // namespace dbf

#include "dbf/index/index_dbf_cursor.h"

namespace dbf {
namespace {

// SearchKey has three answers: nullopt when the tag cannot serve the expression, false when no key
// fits, true when the cursor stands on a match. Its last argument allows a match on the beginning
// of the key: "DU" finds DUPONT with it, "DUR" finds nothing without it.
TEST_F(IndexOnTable, DatasetCursorLocatesThroughTheTagRespectingCase) {
  IndexFile* file = CreateProductionIndex("NOM", "NOM", ixExpression);
  for (const char* n : {"MARTIN", "DUPONT", "DURAND", "AUBERT", "\x90TIENNE"}) Append(n);  // 0x90: É in 850
  std::unique_ptr<VirtualCursor> cursor = TableIndexes::Of(*table_)->OpenCursor(*file, "nom");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(TableIndexes::Of(*table_)->OpenCursor(*file, "NOSUCHTAG"), nullptr);
  cursor->First();
  std::vector<int32_t> order;
  while (cursor->Next()) order.push_back(cursor->RecNo());
  // The accented name, record 5, comes between DURAND and MARTIN as the locale wants. By byte
  // value 0x90 is above every capital letter and would put it last.
  EXPECT_EQ(order, (std::vector<int32_t>{4, 2, 3, 5, 1}));
  EXPECT_EQ(cursor->SearchKey("PRENOM", "DU", true), std::nullopt);  // not the tag's expression
  ASSERT_EQ(cursor->SearchKey("NOM", "DU", true), std::optional<bool>(true));
  EXPECT_EQ(cursor->RecNo(), 2);
  EXPECT_EQ(cursor->SearchKey("NOM", "du", true), std::optional<bool>(false));
  EXPECT_EQ(cursor->RecNo(), 2);  // stays
  EXPECT_EQ(cursor->SearchKey("NOM", "DURAND", false), std::optional<bool>(true));
  EXPECT_EQ(cursor->RecNo(), 3);
  EXPECT_EQ(cursor->SearchKey("NOM", "DUR", false), std::optional<bool>(false));
  EXPECT_EQ(cursor->RecNo(), 3);
  // The program's text is ANSI: É is 0xC9 there.
  ASSERT_EQ(cursor->SearchKey("NOM", "\xC9T", true), std::optional<bool>(true));
  EXPECT_EQ(cursor->RecNo(), 5);
  // After a post the cursor stands on the record.
  int32_t n = Append("BERNARD");
  std::vector<uint8_t> r(static_cast<size_t>(table_->RecordSize()));
  table_->ReadRecord(n, r.data());
  cursor->InsertKeys(n, r.data());
  EXPECT_EQ(cursor->RecNo(), n);
  // BERNARD sorts between AUBERT and DUPONT, so one step back must reach record 4.
  ASSERT_TRUE(cursor->Prior());
  EXPECT_EQ(cursor->RecNo(), 4);
}

TEST_F(IndexOnTable, CheckReadsTheTableInBatchesAndNamesTheRecordThatDisagrees) {
  IndexFile* file = CreateProductionIndex("NOM", "NOM", ixExpression);
  for (int i = 1; i <= 1000; ++i) Append("N" + std::to_string(i));
  IndexCheckReport sound = file->Check();
  ASSERT_TRUE(sound.Ok()) << sound.problems.front();
  EXPECT_EQ(sound.keysChecked, 1000);
  // Records of 204 bytes come 321 to a read: the first, both sides of a batch's end, the last.
  for (int32_t recNo : {1, 321, 322, 700, 1000}) {
    SCOPED_TRACE(recNo);
    // The extra 1 skips the delete flag, so the write starts at the first byte of NOM. As for the
    // batch, 321 * 204 = 65484 is the last multiple below 65536.
    const auto at = static_cast<std::streamoff>(table_->HeaderSize()) +
                    static_cast<std::streamoff>(recNo - 1) * table_->RecordSize() + 1;
    std::fstream raw(dir_ / "Tatamix.dbf", std::ios::in | std::ios::out | std::ios::binary);
    raw.seekp(at);
    raw.write("CHANGED", 7);  // behind the index's back, as another program would
    // Closing flushes the bytes to the file before the check reads it.
    raw.close();
    IndexCheckReport report = file->Check();
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.staleFindings, 1);
    EXPECT_NE(report.problems[0].find("record " + std::to_string(recNo) + " holds"), std::string::npos)
        << report.problems[0];
    std::string name = "N" + std::to_string(recNo);
    // Padded to the seven bytes that CHANGED covered: "N1" alone would leave part of it in the
    // record, and the next round would report two records.
    name.resize(7, ' ');
    raw.open(dir_ / "Tatamix.dbf", std::ios::in | std::ios::out | std::ios::binary);
    raw.seekp(at);
    raw.write(name.data(), 7);
  }
  EXPECT_TRUE(file->Check().Ok());
}

TEST_F(IndexOnTable, TheOwnerHandsOutOnlyTheFilesItOpenedAndForgetsDroppedOnes) {
  TableIndexes* owner = TableIndexes::Of(*table_);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(&TableIndexes::Attach(*table_), owner);  // attaching again changes nothing
  EXPECT_EQ(owner->Production(), nullptr);
  IndexFile* file = CreateProductionIndex("NOM", "NOM", ixExpression);
  EXPECT_EQ(owner->Production(), file);
  EXPECT_EQ(owner->FileWithTag("nom"), file);
  EXPECT_EQ(owner->FileWithTag("PRENOM"), nullptr);
  // Dropping destroys the index file. After this the test uses its pointer as a mere address to
  // ask about and does not follow it.
  table_->DropIndexFile(table_->MdxFile());
  EXPECT_EQ(table_->MdxFile(), nullptr);
  EXPECT_EQ(owner->FileOf(file), nullptr);  // destroyed: never handed out again
  EXPECT_EQ(owner->Production(), nullptr);

  // A second table object on the same path, not opened; its factory was set directly instead of
  // through Attach, so there is no owner to find.
  DbfFile other(dir_ / "Tatamix.dbf");
  other.SetIndexFileFactory([](const IndexOpenRequest&) { return std::unique_ptr<TableIndex>(); });
  EXPECT_EQ(TableIndexes::Of(other), nullptr);  // its index files are another layer's
}

}  // namespace
}  // namespace dbf
