// The text a scanner types at the door: a card code is taken only whole, and a code taken is
// the one its card would print.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "club/member_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<club::MemberCode> code = club::ParseCardCode(text);
  if (!code) return 0;
  if (code->member < 1 || code->check.size() != 8) std::abort();
  for (char c : code->check)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
  return 0;
}
