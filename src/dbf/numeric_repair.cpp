/*
 * Finds comma-decimal numbers with an unlocked scan, then mends each record that holds one under
 * its lock. The numeric columns are listed once; a first read of a record decides whether to lock
 * it, and only the image read under the lock is changed and posted. The report counts just the
 * records whose post succeeded.
 */
#include "dbf/numeric_repair.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/numeric_text.h"

namespace dbf {
namespace {

bool IsTextNumber(const DbfFieldDef& def) {
  return !def.IsBinary() && (def.NativeFieldType() == 'N' || def.NativeFieldType() == 'F');
}

bool HasComma(const DbfFile& table, const DbfFieldDef& def, int index, const uint8_t* record) {
  return IsTextNumber(def) &&
         platform::ReadNumericText(table.FieldBytes(index, record)).kind == platform::NumericKind::kCommaDecimal;
}

}  // namespace

NumericRepairReport RepairCommaNumbers(DbfFile& table) {
  NumericRepairReport report;
  const DbfFieldDefs& defs = table.FieldDefs();
  std::vector<int> numeric;
  for (int i = 0; i < defs.Count(); ++i)
    if (IsTextNumber(defs[i])) numeric.push_back(i);
  if (numeric.empty()) return report;
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  // Taken once: records appended while the walk runs are not visited.
  const int32_t count = table.RecordCount();
  for (int32_t n = 1; n <= count; ++n) {
    // The first record that cannot be read ends the walk; the counts so far are still returned.
    if (!table.ReadRecord(n, record.data())) break;
    bool found = false;
    for (int i : numeric) found = found || HasComma(table, defs[i], i, record.data());
    if (!found) continue;
    table.LockRecordForEdit(n, record.data());  // the image again, under the lock
    int64_t fields = 0;
    for (int i : numeric) {
      const DbfFieldDef& def = defs[i];
      platform::NumericReading reading = platform::ReadNumericText(table.FieldBytes(i, record.data()));
      // Judged anew on the locked image, since another holder may have changed the field after the
      // scan.
      if (reading.kind != platform::NumericKind::kCommaDecimal) continue;
      const std::string text = platform::FormatNumericText(reading.value, def.Size(), def.Precision());
      std::memcpy(record.data() + def.Offset(), text.data(), text.size());
      ++fields;
    }
    if (fields == 0) {  // mended elsewhere since
      table.UnlockRecord(n);
      continue;
    }
    try {
      table.PostEditedRecord(n, record.data());  // unlocks
    } catch (...) {
      // A post that throws has not released the lock, so it is released here before the error goes
      // on.
      table.UnlockRecord(n);
      throw;
    }
    report.fields += fields;
    ++report.records;
  }
  return report;
}

}  // namespace dbf
