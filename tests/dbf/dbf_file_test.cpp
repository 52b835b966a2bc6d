// The table file: layout of what it creates, what it repairs at open, appends, edits and
// their locks, emptying, and refusing damaged files.
#include "dbf/dbf_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <set>

#include "dbf/dbf_bytes.h"
#include "dbf/language_drivers.h"
#include "dbf_test_support.h"
#include "platform/file.h"
#include "platform/file_faults.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using dbf_test::ReadAll;
using dbf_test::WriteAll;

// Gives records of 25 bytes: the deletion flag, 20 for the name and 4 for the age; a memo adds 10.
// The first name is in small letters on purpose, since the table is expected to store it as NOM.
dbf::DbfFieldDefs SmallDefs(bool memo) {
  dbf::DbfFieldDefs defs;
  defs.Add("nom", 'C', 20);
  defs.Add("AGE", 'N', 4, 0);
  if (memo) defs.Add("NOTES", 'M', 10);
  return defs;
}

// Changes only the caller's buffer; nothing reaches the table until the buffer is appended or
// posted.
void SetText(dbf::DbfFile& table, std::vector<uint8_t>& record, const char* field, const std::string& text) {
  dbf::FieldValue v = text;
  table.SetFieldValue(table.FieldIndex(field), dbf::ftString, record.data(), &v);
}

// Reads the record afresh through the given table, so it shows what that holder sees now and not
// what a test still has in a buffer. Text comes back without its padding, and a null field gives
// "<null>". A deleted record is read like any other.
std::string GetText(dbf::DbfFile& table, int32_t recNo, const char* field) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  EXPECT_TRUE(table.ReadRecord(recNo, record.data()));
  dbf::FieldValue v;
  if (!table.GetFieldValue(table.FieldIndex(field), dbf::ftString, &v, record.data())) return "<null>";
  return std::get<std::string>(v);
}

// Returns the number the record was given, counted from 1. It can be higher than the count plus
// one when another holder has that number locked.
int32_t Append(dbf::DbfFile& table, const std::string& name) {
  auto record = dbf_test::NewRecord(table);
  SetText(table, record, "NOM", name);
  return table.AppendRecord(record.data());
}

class DbfFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::filesystem::path path_ = dir_ / "t.dbf";
};

TEST_F(DbfFileTest, CreatesTheHeaderOfEachLevel) {
  struct Case {
    dbf::DbfVersion version;
    bool memo;
    uint8_t versionByte;
    int base, descriptor;
    const char* memoExt;
  };
  const Case cases[] = {
      {dbf::dvBase3, false, 0x03, 32, 32, ""},    {dbf::dvBase3, true, 0x83, 32, 32, ".dbt"},
      {dbf::dvBase4, false, 0x03, 32, 32, ""},    {dbf::dvBase4, true, 0x8B, 32, 32, ".dbt"},
      {dbf::dvFoxPro, false, 0x05, 32, 32, ""},   {dbf::dvFoxPro, true, 0xF5, 32, 32, ".fpt"},
      {dbf::dvBase7, false, 0x04, 68, 48, ""},    {dbf::dvBase7, true, 0x8C, 68, 48, ".dbt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.versionByte));
    testing_support::TempDir dir;
    auto table = dbf_test::CreateTable(dir / "t.dbf", SmallDefs(c.memo), c.version);
    EXPECT_EQ(table->Version(), c.version);
    int fields = c.memo ? 3 : 2;
    // The fixed part, one descriptor for each field and the 0x0D that ends them. At level 4 with a
    // memo that is 32 + 3 * 32 + 1 = 129, at level 7 it is 68 + 3 * 48 + 1 = 213. The empty file
    // has one byte more, the end-of-file byte.
    int headerSize = c.base + fields * c.descriptor + 1;
    EXPECT_EQ(table->HeaderSize(), headerSize);
    EXPECT_EQ(table->RecordSize(), 1 + 20 + 4 + (c.memo ? 10 : 0));
    EXPECT_EQ(table->FieldDefs()[0].FieldName(), "NOM");
    table->Close();
    std::string bytes = ReadAll(dir / "t.dbf");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(headerSize + 1));
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), c.versionByte);
    EXPECT_EQ(static_cast<uint8_t>(bytes[headerSize - 1]), 0x0D);
    EXPECT_EQ(static_cast<uint8_t>(bytes[headerSize]), 0x1A);
    const uint8_t* h = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(dbf::ReadLE16(h + 8), headerSize);
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    // tm_year counts from 1900 and the header has a single byte for it, hence the remainder. The
    // month is stored from 1, while tm_mon starts at 0.
    EXPECT_EQ(h[1], local.tm_year % 256);
    EXPECT_EQ(h[2], local.tm_mon + 1);
    if (c.version == dbf::dvBase3) {
      EXPECT_EQ(h[29], 0);
    }
    if (c.version == dbf::dvBase4) {
      EXPECT_EQ(h[29], 0x0E);  // French: code page 850
    }
    // AGE is the second field, so its descriptor begins one descriptor length after the fixed
    // part. dBase 7 gives the name 32 bytes instead of 11, which moves the type from byte 11 to 32
    // and the size from byte 16 to 33.
    const uint8_t* second = h + c.base + c.descriptor;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second), 3), "AGE");
    EXPECT_EQ(second[c.version == dbf::dvBase7 ? 32 : 11], 'N');
    EXPECT_EQ(second[c.version == dbf::dvBase7 ? 33 : 16], 4);
    if (*c.memoExt) {
      std::filesystem::path memo = dir / "t.dbf";
      memo.replace_extension(c.memoExt);
      EXPECT_TRUE(std::filesystem::exists(memo));
    }
  }
}

TEST_F(DbfFileTest, FrenchDbaseFourTableStoresTextInCodePage850) {
  auto table = dbf_test::CreateTable(path_, SmallDefs(true));
  EXPECT_EQ(table->LanguageDriverId(), 0x0E);
  EXPECT_EQ(table->UseCodePage(), 850);
}

TEST_F(DbfFileTest, LongCharacterFieldSplitsItsSizeOverTwoBytes) {
  dbf::DbfFieldDefs defs;
  defs.Add("LONG", 'C', 300);
  dbf_test::CreateTable(path_, defs)->Close();
  std::string bytes = ReadAll(path_);
  // 300 is 1 * 256 + 44. The low byte is in the usual place for the size and the high byte in the
  // place of the decimals, which a character field does not need. Reopening must put the two
  // together again.
  EXPECT_EQ(static_cast<uint8_t>(bytes[32 + 16]), 44);
  EXPECT_EQ(static_cast<uint8_t>(bytes[32 + 17]), 1);
  dbf::DbfFile table(path_);
  table.SetMode(dbf::pmReadOnly);
  table.Open();
  EXPECT_EQ(table.FieldDefs()[0].Size(), 300);
  EXPECT_EQ(table.RecordSize(), 301);
}

// Read at dBase III level, its memos would run on to the end of the file: it is refused,
// and opens for a report only.
TEST_F(DbfFileTest, MemoVersionWithoutLanguageDriverIsRefusedAndOpensAsDbaseThreeForAReport) {
  auto table = dbf_test::CreateTable(path_, SmallDefs(true));
  table->Close();
  std::string bytes = ReadAll(path_);
  // Byte 29 of the header holds the language driver; the version byte still announces a level 4
  // table with a memo.
  bytes[29] = 0;
  WriteAll(path_, bytes);
  EXPECT_THROW(table->Open(), dbf::DbfStructureError);
  EXPECT_FALSE(table->Opened());
  // The refused open left the table closed, so the same object can be told to accept damage and
  // opened again. It then lists what it found in StructureDamage, and the memo file has to work at
  // the same lowered level as the table.
  table->SetAcceptDamage(true);
  table->Open();
  ASSERT_EQ(table->StructureDamage().size(), 1u);
  EXPECT_NE(table->StructureDamage()[0].find("no language driver"), std::string::npos);
  EXPECT_EQ(table->Version(), dbf::dvBase3);
  ASSERT_NE(table->GetMemoFile(), nullptr);
  EXPECT_EQ(table->GetMemoFile()->TableVersion(), dbf::dvBase3);
}

TEST_F(DbfFileTest, RecordCountIsRepairedFromTheFileSize) {
  auto table = dbf_test::CreateTable(path_, SmallDefs(false), dbf::dvBase4, dbf::pmExclusiveOpen);
  for (int i = 0; i < 12; ++i) Append(*table, "N" + std::to_string(i));
  int32_t headerSize = table->HeaderSize(), recordSize = table->RecordSize();
  table->Close();
  std::string bytes = ReadAll(path_);
  bytes[1] = 90;  // an old date
  // The header now claims 10 records while the file holds 12. With a header of 97 bytes and
  // records of 25, the 397 bytes that remain can only mean (397 - 97) / 25 = 12.
  dbf::WriteLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 4, 10);
  bytes.resize(static_cast<size_t>(headerSize + 12 * recordSize));  // no end-of-file byte either
  WriteAll(path_, bytes);

  // Opening corrects the count in memory; after the close the file must carry it too, with a new
  // date and the end-of-file byte put back, 398 bytes in all.
  table->Open();
  EXPECT_EQ(table->RecordCount(), 12);
  table->Close();
  bytes = ReadAll(path_);
  EXPECT_EQ(dbf::ReadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), 12u);
  EXPECT_NE(bytes[1], 90);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(headerSize + 12 * recordSize + 1));
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST_F(DbfFileTest, EveryAppendLeavesTheEndOfFileByteAfterTheLastRecord) {
  for (dbf::PagedFileMode mode : {dbf::pmExclusiveOpen, dbf::pmReadWriteOpen}) {
    auto table = dbf_test::CreateTable(path_, SmallDefs(false), dbf::dvBase4, mode);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(Append(*table, "X"), i);
      // Only the shared mode is checked after each append, because other holders may read the file
      // at that moment. In exclusive mode the file is looked at once it is closed.
      if (mode == dbf::pmReadWriteOpen) {
        std::string bytes = ReadAll(path_);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(table->HeaderSize() + i * table->RecordSize() + 1));
        EXPECT_EQ(bytes.back(), '\x1A');
        EXPECT_EQ(dbf::ReadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), static_cast<uint32_t>(i));
      }
    }
    table->Close();
    std::string bytes = ReadAll(path_);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(table->HeaderSize() + 3 * table->RecordSize() + 1));
    EXPECT_EQ(bytes.back(), '\x1A');
  }
}

TEST_F(DbfFileTest, ZapLeavesTheHeaderAndTheEndOfFileByte) {
  auto table = dbf_test::CreateTable(path_, SmallDefs(false));
  for (int i = 0; i < 5; ++i) Append(*table, "Z");
  table->Zap();
  EXPECT_EQ(table->RecordCount(), 0);
  int32_t headerSize = table->HeaderSize();
  table->Close();
  std::string bytes = ReadAll(path_);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(headerSize + 1));
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(dbf::ReadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), 0u);
}

TEST_F(DbfFileTest, TwoHandlesSeeEachOthersAppends) {
  auto a = dbf_test::CreateTable(path_, SmallDefs(false));
  dbf::DbfFile b(path_);
  b.SetMode(dbf::pmReadWriteOpen);
  b.Open();
  Append(*a, "DUPONT");
  // b opened the table while it was empty, so a count remembered from its opening would still say
  // 0. The appends of each holder must show in the other without reopening.
  EXPECT_EQ(b.RecordCount(), 1);
  EXPECT_EQ(GetText(b, 1, "NOM"), "DUPONT");
  Append(b, "MARTIN");
  EXPECT_EQ(a->RecordCount(), 2);
  EXPECT_EQ(GetText(*a, 2, "NOM"), "MARTIN");
  a->Close();
  b.Close();
  std::string bytes = ReadAll(path_);
  // Both holders have closed by now, and neither may have written back a count older than the
  // other's append.
  EXPECT_EQ(dbf::ReadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), 2u);
}

TEST_F(DbfFileTest, AppendSkipsARecordNumberAnotherHolderIsAppendingAt) {
  auto a = dbf_test::CreateTable(path_, SmallDefs(false));
  Append(*a, "ONE");
  dbf::DbfFile b(path_);
  b.SetMode(dbf::pmReadWriteOpen);
  b.Open();
  // b takes the lock on record 2, as an append under way would, but writes nothing there. The
  // append of a must then go on to record 3 instead of failing or using number 2.
  ASSERT_TRUE(b.LockPage(2, false));
  EXPECT_EQ(Append(*a, "THREE"), 3);
  EXPECT_EQ(GetText(*a, 3, "NOM"), "THREE");
  a->Close();
  std::string bytes = ReadAll(path_);
  EXPECT_EQ(dbf::ReadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), 2u);  // one more per append
}

TEST_F(DbfFileTest, EditingARecordLockedElsewhereFailsAtOnce) {
  auto a = dbf_test::CreateTable(path_, SmallDefs(false));
  Append(*a, "ONE");
  dbf::DbfFile b(path_);
  b.SetMode(dbf::pmReadWriteOpen);
  b.Open();
  auto record = dbf_test::NewRecord(*a);
  a->LockRecordForEdit(1, record.data());
  auto other = dbf_test::NewRecord(b);
  try {
    b.LockRecordForEdit(1, other.data());
    FAIL() << "no error";
  } catch (const dbf::DbfError& e) {
    EXPECT_STREQ(e.what(), "Record locked.");
  }
  // The buffer is changed after the lock was taken and posted under it. Until that post b is
  // refused at once, and afterwards it can take the lock itself; UnlockRecord gives it back
  // without writing.
  SetText(*a, record, "NOM", "UN");
  a->PostEditedRecord(1, record.data());
  b.LockRecordForEdit(1, other.data());  // released by the post
  b.UnlockRecord(1);
  EXPECT_EQ(GetText(b, 1, "NOM"), "UN");
  // The table has one record, so there is nothing to lock at number 7 and the call throws instead
  // of reserving it.
  EXPECT_THROW(a->LockRecordForEdit(7, record.data()), dbf::DbfError);
}

TEST_F(DbfFileTest, DeletedRecordKeepsItsDataUnderTheFlag) {
  auto table = dbf_test::CreateTable(path_, SmallDefs(false));
  Append(*table, "GONE");
  auto record = dbf_test::NewRecord(*table);
  // Taking the lock also loads the stored record into the buffer, which was blank until here. That
  // is why changing byte 0 alone and posting the buffer keeps the name GONE.
  table->LockRecordForEdit(1, record.data());
  record[0] = '*';
  table->NotifyRecordDeleted(1, record.data());
  table->PostEditedRecord(1, record.data());
  ASSERT_TRUE(table->ReadRecord(1, record.data()));
  EXPECT_TRUE(dbf::DbfFile::IsDeleted(record.data()));
  EXPECT_EQ(GetText(*table, 1, "NOM"), "GONE");
}

TEST_F(DbfFileTest, LockFieldIsStampedOnAppendAndEdit) {
  dbf::DbfFieldDefs defs = SmallDefs(false);
  defs.Add("_DBASELOCK", 'C', 24);
  auto table = dbf_test::CreateTable(path_, defs);
  ASSERT_TRUE(table->HasLockField());
  EXPECT_TRUE(table->FieldDefs()[2].IsLockField());
  Append(*table, "A");
  auto record = dbf_test::NewRecord(*table);
  table->LockRecordForEdit(1, record.data());
  // The stamp is on disk while the record is held.
  auto disk = dbf_test::NewRecord(*table);
  // Read into a buffer of its own, so the check sees the file and not the copy that
  // LockRecordForEdit filled. The record is then unlocked without a post, so the second stamp
  // comes from taking the lock.
  ASSERT_TRUE(table->ReadRecord(1, disk.data()));
  table->UnlockRecord(1);
  // The 24 bytes are a change count of two bytes, three for the time starting with the hour, three
  // for the date as year, month and day, and 16 for the computer name, cut or padded with blanks
  // to fit.
  const uint8_t* lock = disk.data() + table->LockFieldOffset();
  EXPECT_EQ(dbf::ReadLE16(lock), 2);  // once at append, once at edit
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  EXPECT_EQ(lock[5], local.tm_year % 256);
  EXPECT_EQ(lock[6], local.tm_mon + 1);
  EXPECT_EQ(lock[7], local.tm_mday);
  EXPECT_LE(lock[2], 23);
  std::string name = dbf::Globals().ComputerName.substr(0, 16);
  std::string stored(reinterpret_cast<const char*>(lock + 8), 16);
  EXPECT_EQ(stored, name + std::string(16 - name.size(), ' '));
}

TEST_F(DbfFileTest, AutoIncrementCountersAreSharedThroughTheHeader) {
  dbf::DbfFieldDefs defs;
  defs.Add("ID", '+', 4);
  defs.Add("NOM", 'C', 10);
  auto a = dbf_test::CreateTable(path_, defs, dbf::dvBase7);
  dbf::DbfFile b(path_);
  b.SetMode(dbf::pmReadWriteOpen);
  b.Open();
  ASSERT_TRUE(a->HasAutoInc());
  auto id = [&](dbf::DbfFile& t, int32_t recNo) {
    auto r = dbf_test::NewRecord(t);
    t.ReadRecord(recNo, r.data());
    dbf::FieldValue v;
    EXPECT_TRUE(t.GetFieldValue(0, dbf::ftAutoInc, &v, r.data()));
    return std::get<int32_t>(v);
  };
  // The holders take turns, and each must go on from the value the other used last: 1, 2, 3. A
  // counter kept by each holder from its own opening would give 1 to both A and B.
  Append(*a, "A");
  Append(b, "B");
  Append(*a, "C");
  EXPECT_EQ(id(*a, 1), 1);
  EXPECT_EQ(id(*a, 2), 2);
  EXPECT_EQ(id(*a, 3), 3);
  a->Close();
  b.Close();
  // With both holders closed and the table opened again, the next value can come only from the
  // file.
  a->Open();
  Append(*a, "D");
  EXPECT_EQ(id(*a, 4), 4);
}

TEST_F(DbfFileTest, AnExclusiveHolderThatEndsWithoutClosingGivesNoCounterValueTwice) {
  dbf::DbfFieldDefs defs;
  defs.Add("ID", '+', 4);
  defs.Add("NOM", 'C', 10);
  dbf_test::CreateTable(path_, defs, dbf::dvBase7)->Close();
  // The child ends through _exit, which runs no destructors, so its table is never closed. It has
  // used the values 1 and 2 by then.
  int status = testing_support::RunInChild([&] {
    dbf::DbfFile table(path_);
    table.SetMode(dbf::pmExclusiveOpen);
    table.Open();
    Append(table, "A");
    Append(table, "B");
    _exit(0);  // as a crash: the header is never flushed
  });
  ASSERT_EQ(status, 0);
  // Both records must be found although nobody closed the table. The next value must be 3; a
  // counter still as it was when the table was created would hand out 1 again.
  dbf::DbfFile table(path_);
  table.SetMode(dbf::pmExclusiveOpen);
  table.Open();
  EXPECT_EQ(table.RecordCount(), 2);
  Append(table, "C");
  auto r = dbf_test::NewRecord(table);
  table.ReadRecord(3, r.data());
  dbf::FieldValue v;
  ASSERT_TRUE(table.GetFieldValue(0, dbf::ftAutoInc, &v, r.data()));
  EXPECT_EQ(std::get<int32_t>(v), 3);
}

TEST_F(DbfFileTest, FailedAppendIsUndoneAndReported) {
  dbf_test::CreateTable(path_, SmallDefs(false))->Close();
  std::string before = ReadAll(path_);
  dbf::DbfFile table(path_);
  // Read-only mode is what makes the append fail. The file is compared after the close, so neither
  // the failed append, nor undoing it, nor closing may have altered a byte.
  table.SetMode(dbf::pmReadOnly);
  table.Open();
  auto record = dbf_test::NewRecord(table);
  try {
    table.AppendRecord(record.data());
    FAIL() << "no error";
  } catch (const dbf::DbfWriteError& e) {
    EXPECT_STREQ(e.what(), "Error while writing occurred. (Disk full?)");
  }
  table.Close();
  EXPECT_EQ(ReadAll(path_), before);
}

TEST_F(DbfFileTest, ProcessesAppendingAtOnceLeaveEveryRecordWholeAndOneEndOfFileByte) {
  // The end-of-file byte and the count are written under the header lock by whoever
  // appends last; a holder writing them at an end it saw before another's append would
  // put the byte on that record's deletion flag.
  dbf_test::CreateTable(path_, SmallDefs(false))->Close();
  constexpr int kProcesses = 4, kAppends = 150;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // The table is closed before the first fork, so each child opens it for itself and shares no
    // open file or lock with the others.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        dbf::DbfFile table(path_);
        table.SetMode(dbf::pmReadWriteOpen);
        table.Open();
        for (int i = 0; i < kAppends; ++i) Append(table, "P" + std::to_string(p) + "-" + std::to_string(i));
      } catch (...) {
        status = 1;
      }
      // Leaves at once, with 1 if anything was thrown. A child that returned from here would go on
      // with the loop, start children of its own and run the test's clean-up while the others
      // still work.
      _exit(status);
    }
    children.push_back(pid);
  }
  // Every child must have ended before the table is examined, or the totals below would be taken
  // from a file still growing.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  dbf::DbfFile table(path_);
  table.SetMode(dbf::pmReadOnly);
  table.Open();
  const int32_t total = kProcesses * kAppends;
  ASSERT_EQ(table.RecordCount(), total);
  std::set<std::string> names;
  auto record = dbf_test::NewRecord(table);
  for (int32_t n = 1; n <= total; ++n) {
    ASSERT_TRUE(table.ReadRecord(n, record.data()));
    // The flag of a record is the byte where the end-of-file byte stood before the append, so one
    // written too late by another process would show here in place of the blank.
    EXPECT_EQ(record[0], ' ') << "record " << n;
    names.insert(GetText(table, n, "NOM"));
  }
  // Process and turn number make each name unique, so a record overwritten by another process
  // would leave fewer than 600 different names.
  EXPECT_EQ(names.size(), static_cast<size_t>(total));
  std::string bytes = ReadAll(path_);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(table.HeaderSize() + total * table.RecordSize() + 1));
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(dbf::ReadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4), static_cast<uint32_t>(total));
}

TEST_F(DbfFileTest, AMissingProductionIndexClearsTheFlagOnlyWithAChangeThatSucceeds) {
  dbf_test::CreateTable(path_, SmallDefs(false))->Close();
  {
    std::string bytes = ReadAll(path_);
    bytes[28] = 1;  // the table says it has Tt.mdx, which is not there
    WriteAll(path_, bytes);
  }
  // Reads byte 28 from the file each time. The table's own answer differs from it: once open it
  // already reports no production index, while the file keeps its flag until a change succeeds.
  auto flag = [&] { return ReadAll(path_).at(28); };
  dbf::DbfFile table(path_);
  table.SetMode(dbf::pmReadWriteOpen);
  table.Open();
  EXPECT_FALSE(table.HasProductionIndexFlag());
  EXPECT_EQ(flag(), 1) << "opening alone changed the file";
  auto record = dbf_test::NewRecord(table);
  // The append is made to fail at two different points, and the flag must survive both. The plan
  // is cleared before the file is read, so that it cannot touch anything but the append.
  for (int at = 1; at <= 2; ++at) {
    platform::InstallFaultPlan({.at = static_cast<uint64_t>(at), .action = platform::FaultAction::Fail});
    EXPECT_THROW(table.AppendRecord(record.data()), dbf::DbfWriteError);
    platform::ClearFaultPlan();
    EXPECT_EQ(flag(), 1) << "a failed append cleared the flag";
  }
  // The failed attempts left no record behind, so this append still gets number 1.
  EXPECT_EQ(table.AppendRecord(record.data()), 1);
  EXPECT_EQ(flag(), 0);
}

TEST_F(DbfFileTest, FieldPropertiesOfDbaseSevenAreRead) {
  dbf::DbfFieldDefs defs;
  defs.Add("A", 'C', 10);
  defs.Add("B", 'N', 5, 0);
  dbf_test::CreateTable(path_, defs, dbf::dvBase7)->Close();
  std::string bytes = ReadAll(path_);
  // The 165 bytes of header and descriptors are kept: 68 + 2 * 48 + 1. The resize drops the
  // end-of-file byte, so that the property block can follow directly; the byte is added again
  // after it.
  const size_t start = 68 + 2 * 48 + 1;
  bytes.resize(start);
  std::string block(16, '\0');
  block[0] = 3;   // three property descriptors
  block[2] = 16;  // right after this block
  // Builds one property of 15 bytes: the field counted from 1, the kind, and where its value lies
  // and how long it is. Of the kinds used here, 1 makes a field required, 2 gives its minimum and
  // 4 its default. Offsets count from the start of the block.
  auto descriptor = [](int field, int kind, int offset, int length) {
    std::string d(15, '\0');
    d[2] = static_cast<char>(field);
    d[4] = static_cast<char>(kind);
    d[11] = static_cast<char>(offset);
    d[13] = static_cast<char>(length);
    return d;
  };
  // The values begin after the block's 16 bytes and three descriptors, at 61. The default of A
  // takes 10 bytes there, so the minimum of B lies at 71. Both have to be appended in this order
  // and with these lengths.
  const int values = 16 + 3 * 15;
  block += descriptor(1, 4, values, 10) + descriptor(2, 2, values + 10, 5) + descriptor(2, 1, 0, 0);
  block += "dflt      ";
  block += "    1";
  bytes += block;
  // The header size must grow to cover the block, here 165 + 76 = 241. Left at 165, the table
  // would take the block for records, four of them at 16 bytes each; the count of 0 below checks
  // this.
  dbf::WriteLE16(reinterpret_cast<uint8_t*>(bytes.data()) + 8, static_cast<uint16_t>(bytes.size()));
  bytes += '\x1A';
  WriteAll(path_, bytes);

  dbf::DbfFile table(path_);
  table.SetMode(dbf::pmReadWriteOpen);
  table.Open();
  const dbf::DbfFieldDef& a = table.FieldDefs()[0];
  const dbf::DbfFieldDef& b = table.FieldDefs()[1];
  EXPECT_TRUE(a.HasDefault());
  EXPECT_FALSE(a.Required());
  EXPECT_TRUE(b.Required());
  EXPECT_TRUE(b.HasMin());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.MinValue()), 5), "    1");
  auto record = dbf_test::NewRecord(table);
  // A new record is not simply blank: A starts with its default value, at the full width of the
  // field.
  EXPECT_EQ(std::string(table.FieldBytes(0, record.data())), "dflt      ");
  EXPECT_EQ(table.RecordCount(), 0);
}

// Damaged files: each must be refused with the engine's error (or abandoned through
// ForceClose), never read outside its buffers.
TEST_F(DbfFileTest, DamagedFilesAreRefused) {
  // An undamaged empty table of 98 bytes, made once in a directory of its own. Each case alters a
  // copy, so the damages do not add up.
  auto good = [&] {
    testing_support::TempDir d;
    dbf_test::CreateTable(d / "g.dbf", SmallDefs(false))->Close();
    return ReadAll(d / "g.dbf");
  }();
  auto with = [&](auto change) {
    std::string b = good;
    change(b);
    return b;
  };
  // Overwrites a two-byte header number: at 8 the header size, at 10 the record size. The
  // undamaged values are 97 and 25, so 50 cuts off the second field's descriptor, 65535 reaches
  // far past the file and a record of 5 cannot hold the fields.
  auto u16 = [](std::string& b, size_t at, uint16_t v) { dbf::WriteLE16(reinterpret_cast<uint8_t*>(b.data()) + at, v); };
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // nullptr: opens with ForceClose
  };
  const Case cases[] = {
      {"empty file", "", "Invalid DBF file."},
      {"truncated header", good.substr(0, 20), "Invalid DBF file."},
      {"truncated descriptors", good.substr(0, 40), "Invalid DBF file."},
      {"version byte 0", with([](std::string& b) { b[0] = 0; }), "Invalid DBF file."},
      {"version byte 0x07", with([](std::string& b) { b[0] = 7; }), "Invalid DBF file."},
      {"unknown type", with([](std::string& b) { b[32 + 11] = 'Q'; }), "Invalid DBF file."},
      {"empty name", with([](std::string& b) { b[32] = 0; }), "Invalid DBF file."},
      {"header too small", with([&](std::string& b) { u16(b, 8, 20); }), "Invalid DBF file."},
      {"fields past the record", with([&](std::string& b) { u16(b, 10, 5); }), "Invalid DBF file."},
      {"descriptors past the header", with([&](std::string& b) { u16(b, 8, 50); }), nullptr},
      {"huge header", with([&](std::string& b) { u16(b, 8, 65535); }), "Invalid DBF file."},
      {"record size 0", with([&](std::string& b) { u16(b, 10, 0); }), nullptr},
      {"header size 0", with([&](std::string& b) { u16(b, 8, 0); }), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(path_, c.bytes);
    dbf::DbfFile table(path_);
    table.SetMode(dbf::pmReadOnly);
    if (c.error) {
      try {
        table.Open();
        FAIL() << "opened";
      } catch (const dbf::DbfError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      // Three outcomes are accepted here: an engine error, a table that asks to be closed through
      // ForceClose, or one that can be used.
      try {
        table.Open();
        if (!table.ForceClose()) {
          // A shortened header still has to give a usable, bounded table.
          auto record = dbf_test::NewRecord(table);
          // Visits every field without fetching a value. The buffer is only as long as the record
          // size the table settled on, so a field that reached beyond it would be read outside its
          // bounds.
          for (int i = 0; i < table.FieldDefs().Count(); ++i) table.GetFieldValue(i, dbf::ftUnknown, nullptr, record.data());
        }
      } catch (const dbf::DbfError&) {
      }
    }
  }
}

TEST_F(DbfFileTest, MissingTableIsReportedWithItsFullName) {
  // Nothing was ever created at this path. Opening must fail with the full path in the message,
  // and must not create the file.
  dbf::DbfFile table(path_);
  table.SetMode(dbf::pmReadWriteOpen);
  try {
    table.Open();
    FAIL() << "opened";
  } catch (const dbf::DbfError& e) {
    EXPECT_EQ(std::string(e.what()), "Open: file not found: \"" + path_.string() + "\".");
  }
}

}  // namespace
