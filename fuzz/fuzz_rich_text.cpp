// Rich-text reader: any bytes as the results memo, read as rich text (forced to look like
// RTF too) and as plain text. Nothing may read past the input or grow without bound.
#include <cstdint>
#include <string>
#include <string_view>

#include "pages/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const std::string& input : {std::string(bytes), "{\\rtf1 " + std::string(bytes)}) {
    for (const pages::RichParagraph& p : pages::ParseRichText(input, pages::Font{}))
      for (const pages::RichRun& run : p.runs) total += run.text.size();
  }
  // Each input byte yields at most one character of four UTF-8 bytes.
  if (total > 8 * (size + 16)) __builtin_trap();
  return 0;
}
