// The spreadsheets' XML reader over any text: tokens until the end or a ClubError, the
// depth never below zero and every start tag closed by its own end tag.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "club/companion_table.h"
#include "club/sheet_reading.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  club::XmlReader xml(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> open;
  try {
    for (;;) {
      const club::XmlReader::Token token = xml.Next();
      if (token == club::XmlReader::Token::kEndOfDocument) break;
      if (token == club::XmlReader::Token::kStart) {
        open.emplace_back(xml.Name());
        xml.Attribute("value-type");
      } else if (token == club::XmlReader::Token::kEnd) {
        if (open.empty() || open.back() != xml.Name()) std::abort();
        open.pop_back();
      }
      if (xml.Depth() != static_cast<int>(open.size())) std::abort();
    }
  } catch (const club::ClubError& e) {
    fuzz::Refused(e);
  }
  return 0;
}
