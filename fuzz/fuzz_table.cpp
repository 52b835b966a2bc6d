// Table reader: a .dbf of any bytes is opened read-only, beside an empty sound memo file, and
// every field of every record is decoded as its own type. Refusing the file with the engine's error is fine; reading past a
// buffer, a hang or an unbounded allocation is a finding.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "fuzz_support.h"
#include "fuzz_tables.h"

namespace {

// The memo file of a new table with a memo field, made once.
const std::string& EmptyMemoFile() {
  static const std::string bytes = [] {
    const auto path = fuzz::ScratchDir() / "memo-base.dbf";
    dbf::DbfFieldDefs defs;
    defs.Add("NOTES", 'M', 10);
    fuzz::CreateTable(path, defs);
    return fuzz::ReadFile(fuzz::ScratchDir() / "memo-base.dbt");
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& memo = EmptyMemoFile();
  const auto path = fuzz::ScratchDir() / "table.dbf";
  fuzz::WriteFile(path, data, size);
  fuzz::WriteFile(fuzz::ScratchDir() / "table.dbt", reinterpret_cast<const uint8_t*>(memo.data()), memo.size());
  try {
    dbf::DbfFile table(path);
    table.SetMode(dbf::pmReadOnly);
    table.Open();
    if (table.ForceClose()) return 0;
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    const int32_t count = table.RecordCount();
    const dbf::DbfFieldDefs& defs = table.FieldDefs();
    for (int32_t n = 1; n <= count && n <= 4096; ++n) {
      if (!table.ReadRecord(n, record.data())) break;
      for (int f = 0; f < defs.Count(); ++f) {
        dbf::FieldValue value{0.0};
        table.GetFieldValue(f, defs[f].GetFieldType(), &value, record.data());
        table.FieldBytes(f, record.data());
      }
    }
    table.Close();
  } catch (const std::exception& e) {
    fuzz::Refused(e);
  }
  return 0;
}
