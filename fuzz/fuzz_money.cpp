// Money text: an amount typed (with and without a sign allowed) and the bytes of a dBase N
// field. An amount taken must be within the limits and read back equal once shown and stored.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "club/money.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool negative : {false, true}) {
    const club::AmountParse typed = club::ParseAmount(text, negative);
    if (!typed.cents) {
      if (typed.reason.empty()) std::abort();  // a refusal always says why
      continue;
    }
    const int64_t cents = *typed.cents;
    if (cents > club::kMaxCents || cents < -club::kMaxCents || (!negative && cents < 0)) std::abort();
    if (club::ParseAmount(club::FormatAmount(cents), true).cents != cents) std::abort();
    const std::optional<std::string> field = club::FieldOfCents(cents, 13, 2);
    if (!field || club::CentsOfField(*field) != cents) std::abort();
  }
  if (const std::optional<int64_t> stored = club::CentsOfField(text)) {
    // What a damaged field reads as is never shown as something else than what it holds.
    if (const std::optional<std::string> again = club::FieldOfCents(*stored, 20, 2))
      if (club::CentsOfField(*again) != stored) std::abort();
    club::FormatAmount(*stored);
  }
  return 0;
}
