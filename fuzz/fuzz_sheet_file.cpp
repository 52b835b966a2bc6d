// A file of members to import, as a file: CSV, XLSX or ODS told by its bytes, the spreadsheets read
// through minizip and the XML reader. Refusing with a ClubError is fine; anything else, a
// read past a buffer or an allocation beyond the reader's limits is a finding.
#include <cstdint>
#include <cstdlib>

#include "club/companion_table.h"
#include "club/sheet_reading.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchDir() / "members.sheet";
  fuzz::WriteFile(path, data, size);
  try {
    const club::SheetData sheet = club::ReadSheetFile(path);
    if (sheet.rows.size() != sheet.lines.size() || sheet.rows.size() > club::kMaxSheetRows) std::abort();
    for (const auto& row : sheet.rows)
      if (row.size() > club::kMaxSheetColumns) std::abort();
  } catch (const club::ClubError& e) {
    fuzz::Refused(e);
  }
  return 0;
}
