// The spreadsheets' parts past the zip: the input's first byte tells an ODS (odd) from an
// XLSX (even), the rest is its XML parts separated by "@@PART@@" (ODS: content.xml; XLSX:
// workbook, sheet, shared strings, styles), stored in a sound zip so every input reaches the
// sheet readers. Refusing with a ClubError is fine.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "club/companion_table.h"
#include "club/sheet_reading.h"
#include "fuzz_support.h"

namespace {

void Store(zipFile zip, const char* name, std::string_view bytes) {
  if (zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK ||
      zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
      zipCloseFileInZip(zip) != ZIP_OK)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool ods = data[0] & 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t cut = rest.find("@@PART@@");
    parts.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 8);
  }
  const auto path = fuzz::ScratchDir() / "parts.zip";
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) std::abort();
  if (ods) {
    Store(zip, "mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    Store(zip, "content.xml", parts[0]);
  } else {
    const char* names[] = {"xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"};
    for (size_t i = 0; i < parts.size() && i < 4; ++i) Store(zip, names[i], parts[i]);
  }
  if (zipClose(zip, nullptr) != ZIP_OK) std::abort();
  try {
    const club::SheetData sheet = club::ReadSheetFile(path);
    if (sheet.rows.size() != sheet.lines.size()) std::abort();
  } catch (const club::ClubError& e) {
    fuzz::Refused(e);
  }
  return 0;
}
