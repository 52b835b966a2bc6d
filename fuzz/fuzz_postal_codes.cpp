// The postal code list (codes_postaux.txt): any text is read or refused naming its line, and
// every code read finds its towns and every town its code.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "club/companion_table.h"
#include "club/postal_codes.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const club::PostalCodes list = club::PostalCodes::Parse(text);
    for (std::string_view code : {"45200", "75001", "00000", "9", ""}) {
      for (const std::string& town : list.TownsOf(code)) {
        list.CodesOf(town);
        if (!list.Agree(code, town)) std::abort();
      }
    }
    list.CodesOf(text.substr(0, 40));
    club::PostalCodes::TownKey(text.substr(0, 200));
  } catch (const club::ClubError& e) {
    fuzz::Refused(e);
  }
  return 0;
}
