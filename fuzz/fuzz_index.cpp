// Index reader: a .mdx of any bytes is opened as the production index of a small sound
// member table, every tag is walked and checked, then a member is appended, which inserts
// its key into every tag. Writes go to scratch copies; the table is restored per input.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/index/index_cursor.h"
#include "dbf/index/table_indexes.h"
#include "dbf/index/index_file.h"
#include "fuzz_support.h"
#include "fuzz_tables.h"

namespace {

constexpr int kMembers = 12;

std::vector<uint8_t> Member(const dbf::DbfFile& table, const std::string& nom, int age) {
  std::vector<uint8_t> r(static_cast<size_t>(table.RecordSize()));
  table.InitRecord(r.data());
  dbf::FieldValue n{nom}, p{std::string("Claire")}, a{int32_t{age}};
  table.SetFieldValue(0, dbf::ftString, r.data(), &n);
  table.SetFieldValue(1, dbf::ftString, r.data(), &p);
  table.SetFieldValue(2, dbf::ftSmallint, r.data(), &a);
  return r;
}

// The table file's bytes, with its production-index flag set, built once. The matching
// index (tag NOM) is the corpus seed; TATAMIX_FUZZ_SEED_OUT names where to write it.
const std::string& BaseTable() {
  static const std::string bytes = [] {
    const auto dir = fuzz::ScratchDir() / "base";
    std::filesystem::create_directories(dir);
    dbf::DbfFieldDefs defs;
    defs.Add("NOM", 'C', 30);
    defs.Add("PRENOM", 'C', 20);
    defs.Add("AGE", 'N', 3);
    fuzz::CreateTable(dir / "Tatamix.dbf", defs);
    dbf::DbfFile table(dir / "Tatamix.dbf");
    table.SetMode(dbf::pmExclusiveOpen);
    table.Open();
    dbf::TableIndexes::Attach(table);
    dbf::IndexOpenRequest request{dir / "Tatamix.mdx", dbf::pmExclusiveCreate, true, table.UseCodePage()};
    std::unique_ptr<dbf::IndexFile> index = dbf::TableIndexes::Attach(table).OpenFile(request);
    auto* file = index.get();
    file->AddTag("NOM", "NOM", dbf::ixExpression);
    table.AddIndexFile(std::move(index), true);
    for (int i = 0; i < kMembers; ++i) {
      std::vector<uint8_t> r = Member(table, "NOM" + std::to_string((i * 5) % kMembers), 10 + i);
      table.AppendRecord(r.data());
    }
    table.Close();
    if (const char* out = std::getenv("TATAMIX_FUZZ_SEED_OUT")) {
      std::string mdx = fuzz::ReadFile(dir / "Tatamix.mdx");
      fuzz::WriteFile(out, reinterpret_cast<const uint8_t*>(mdx.data()), mdx.size());
    }
    return fuzz::ReadFile(dir / "Tatamix.dbf");
  }();
  return bytes;
}

void WalkEveryTag(dbf::DbfFile& table) {
  auto* index = dbf::TableIndexes::Of(table)->Production();
  if (!index) return;
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  for (int tag = 0; tag < index->TagCount() && tag < 16; ++tag) {
    index->SelectTag(tag);
    dbf::IndexCursor cursor(*index);
    cursor.First();
    for (int steps = 0; steps < 4 * kMembers + 64 && cursor.Next(); ++steps) table.ReadRecord(cursor.RecNo(), record.data());
    cursor.Last();
    for (int steps = 0; steps < 4 * kMembers + 64 && cursor.Prior(); ++steps) {
    }
    index->Check();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& base = BaseTable();
  const auto dbfPath = fuzz::ScratchDir() / "Tatamix.dbf";
  fuzz::WriteFile(dbfPath, reinterpret_cast<const uint8_t*>(base.data()), base.size());
  fuzz::WriteFile(fuzz::ScratchDir() / "Tatamix.mdx", data, size);
  try {
    dbf::DbfFile table(dbfPath);
    table.SetMode(dbf::pmReadWriteOpen);
    dbf::TableIndexes::Attach(table);
    table.Open();
    try {
      WalkEveryTag(table);
    } catch (const std::exception& e) {
      fuzz::Refused(e);
    }
    std::vector<uint8_t> r = Member(table, "AAFUZZ", 33);
    table.AppendRecord(r.data());
    WalkEveryTag(table);
    table.Close();
  } catch (const std::exception& e) {
      fuzz::Refused(e);
  }
  return 0;
}
