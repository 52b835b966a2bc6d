// The import's readers: any bytes as a CSV (encoding and delimiter found, fields parsed) and
// as an XML part. A refusal is a ClubError; nothing may read past the input, crash or grow
// without bound.
#include <cstdint>
#include <string>
#include <string_view>

#include "club/companion_table.h"
#include "club/sheet_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const club::SheetData sheet = club::ReadCsvBytes(bytes);
    size_t cells = 0;
    for (const auto& row : sheet.rows) cells += row.size();
    if (cells > size + 1 || sheet.rows.size() != sheet.lines.size()) __builtin_trap();
  } catch (const club::ClubError&) {
  }
  try {
    club::XmlReader xml{std::string(bytes)};
    size_t text = 0;
    for (club::XmlReader::Token t; (t = xml.Next()) != club::XmlReader::Token::kEndOfDocument;)
      if (t == club::XmlReader::Token::kText) text += xml.Text().size();
    // A character reference of a few bytes gives at most four.
    if (text > 4 * (size + 1)) __builtin_trap();
  } catch (const club::ClubError&) {
  }
  return 0;
}
