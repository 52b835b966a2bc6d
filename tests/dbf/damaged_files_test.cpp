// Randomly damaged tables and memo files: opening and reading everything either works or
// raises the engine's error (memo values: the damage error), and never reads outside a
// buffer (the sanitizer build checks).
#include <gtest/gtest.h>

#include <random>

#include "dbf_test_support.h"
#include "support/temp_dir.h"

namespace {

using dbf_test::ReadAll;
using dbf_test::WriteAll;

// Checks the engine against files that were sound and then had random bytes overwritten or their
// end cut off. The test builds one table with memos per format version, keeps both files as
// strings, and damages fresh copies in each round. ReadEverything then goes through the result
// read-only, and AppendToIt opens it for writing, which may change the files, so it comes second.
// An exception other than the expected engine errors escapes and fails the test.
void ReadEverything(const std::filesystem::path& path) {
  dbf::DbfFile table(path);
  table.SetMode(dbf::pmReadOnly);
  try {
    table.Open();
  } catch (const dbf::DbfError&) {
    return;
  }
  // An open can also give up without throwing, which ForceClose reports; there is then nothing to
  // read.
  if (table.ForceClose()) return;
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  // A damaged header may claim a huge record count, so the cap bounds the time of a round.
  const int32_t count = std::min(table.RecordCount(), 50);
  for (int32_t n = 1; n <= count; ++n) {
    ASSERT_TRUE(table.ReadRecord(n, record.data()));
    for (int i = 0; i < table.FieldDefs().Count(); ++i) {
      const dbf::DbfFieldDef& def = table.FieldDefs()[i];
      // Each field is read as its own type and as seven others, so the conversions also meet bytes
      // that do not suit them.
      for (dbf::FieldType type : {def.GetFieldType(), dbf::ftString, dbf::ftInteger, dbf::ftFloat, dbf::ftDate,
                                  dbf::ftDateTime, dbf::ftLargeint, dbf::ftBoolean}) {
        dbf::FieldValue v;
        if (table.GetFieldValue(i, type, &v, record.data()) && def.IsMemo() && table.GetMemoFile() &&
            type == def.GetFieldType()) {
          try {
            table.GetMemoFile()->ReadMemo(std::get<int32_t>(v));
          } catch (const dbf::DbfDamageError&) {
            // A reference or a value the file cannot hold is reported, never read past.
          }
        }
      }
    }
  }
}

// Opening for writing repairs what it can; appending a record with a memo must stay safe.
void AppendToIt(const std::filesystem::path& path) {
  dbf::DbfFile table(path);
  table.SetMode(dbf::pmReadWriteOpen);
  try {
    table.Open();
    if (table.ForceClose()) return;
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    table.InitRecord(record.data());
    if (dbf::MemoFile* memo = table.GetMemoFile()) {
      // WriteMemo takes the block by reference, and the read that follows uses the number it
      // leaves there.
      int32_t block = 0;
      memo->WriteMemo(block, 0, std::string(700, 'w'));
      memo->ReadMemo(block);
    }
    // Appending first gives the edit below a record 1 even when the table held none.
    table.AppendRecord(record.data());
    table.LockRecordForEdit(1, record.data());
    table.PostEditedRecord(1, record.data());
  } catch (const dbf::DbfError&) {
  }
}

TEST(DamagedFiles, RandomDamageNeverBreaksTheReader) {
  testing_support::TempDir dir;
  const auto path = dir / "t.dbf";
  dbf::DbfFieldDefs defs;
  defs.Add("NOM", 'C', 12);
  defs.Add("N", 'N', 8, 2);
  defs.Add("D", 'D', 8);
  defs.Add("L", 'L', 1);
  defs.Add("M", 'M', 10);
  defs.Add("B", 'B', 10);
  for (dbf::DbfVersion version : {dbf::dvBase3, dbf::dvBase4, dbf::dvFoxPro, dbf::dvBase7}) {
    // A copy for each version keeps the dBase 7 fields out of the shared definitions.
    dbf::DbfFieldDefs levelDefs = defs;
    if (version == dbf::dvBase7) {
      levelDefs.Add("I", 'I', 4);
      levelDefs.Add("O", 'O', 8);
      levelDefs.Add("AT", '@', 8);
    }
    auto table = dbf_test::CreateTable(path, levelDefs, version, dbf::pmExclusiveOpen);
    for (int i = 0; i < 6; ++i) {
      auto record = dbf_test::NewRecord(*table);
      dbf::FieldValue text = std::string("name") + std::to_string(i);
      table->SetFieldValue(0, dbf::ftString, record.data(), &text);
      int32_t block = 0;
      // Memo lengths run from 1 to 1001 bytes in steps of 200, so short and long values are both
      // present.
      table->GetMemoFile()->WriteMemo(block, 0, std::string(static_cast<size_t>(200 * i + 1), 'm'));
      dbf::FieldValue ref = block;
      table->SetFieldValue(4, dbf::ftMemo, record.data(), &ref);
      table->AppendRecord(record.data());
    }
    const std::filesystem::path memoPath = table->GetMemoFile()->FileName();
    table->Close();
    const std::string goodTable = ReadAll(path);
    const std::string goodMemo = ReadAll(memoPath);

    // A fixed seed per version makes a failing round repeatable.
    std::mt19937 rng(1234 + static_cast<unsigned>(version));
    for (int round = 0; round < 200; ++round) {
      std::string t = goodTable, m = goodMemo;
      // Rounds 2, 5, 8 and so on damage the memo file, the others the table.
      std::string& victim = round % 3 == 2 ? m : t;
      int damage = 1 + static_cast<int>(rng() % 8);
      for (int d = 0; d < damage; ++d) {
        // Odd rounds keep the damage within the first 544 bytes, where a table has its header and
        // field descriptors; even rounds may hit any byte.
        size_t limit = round % 2 ? std::min<size_t>(victim.size(), 64 + 48 * 10) : victim.size();
        if (limit == 0) break;
        victim[rng() % limit] = static_cast<char>(rng());
      }
      // The + 1 allows the full length as a result and avoids a modulo by zero on an empty file.
      if (round % 7 == 0) victim.resize(rng() % (victim.size() + 1));
      // Both files are rewritten each round, so damage does not pile up and changes made by
      // AppendToIt are undone.
      WriteAll(path, t);
      WriteAll(memoPath, m);
      SCOPED_TRACE(round);
      ReadEverything(path);
      AppendToIt(path);
    }
  }
}

}  // namespace
