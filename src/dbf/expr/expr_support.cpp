/*
 * Holds evaluation values in a buffer that starts as one zeroed step and grows on demand, and
 * gives names a single ASCII-only ordering. Growing replaces the block, so addresses taken from a
 * buffer earlier stop being valid. Lower-casing and comparison share one folding function, which
 * keeps stored names and lookups consistent.
 */
#include "dbf/expr/expr_support.h"

namespace dbf {

ValueKind KindOfLetter(char letter) {
  switch (letter) {
    case 'B': return ValueKind::vkBoolean;
    case 'I': return ValueKind::vkInteger;
    case 'L': return ValueKind::vkLargeInt;
    case 'F': return ValueKind::vkFloat;
    case 'D': return ValueKind::vkDateTime;
    case 'S': return ValueKind::vkString;
    default: return ValueKind::vkUnknown;
  }
}

void DynamicType::Allocate() {
  block_ = std::make_unique<char[]>(kStep);  // value-initialised: zeroed
  size_ = kStep;
  pos_ = block_.get();
}

// With 44 bytes needed the size becomes 64, and with exactly 64 it becomes 96.
void DynamicType::Grow(int64_t needed) {
  // (needed div 32) * 32 + 32: always strictly more than needed, so the zero byte fits.
  int64_t newSize = (needed / kStep) * kStep + kStep;
  if (newSize > INT32_MAX) throw std::length_error("expression value too long");
  auto block = std::make_unique<char[]>(static_cast<size_t>(newSize));
  // The write offset has to be read while pos_ still points into the old block; it is applied to
  // the new one below.
  int32_t written = block_ ? Written() : 0;
  if (block_) std::memcpy(block.get(), block_.get(), static_cast<size_t>(size_));
  block_ = std::move(block);
  size_ = static_cast<int32_t>(newSize);
  pos_ = block_.get() + written;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

int CompareNames(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Comparing as unsigned puts bytes above 127 after ASCII whatever the signedness of char.
    auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // On an equal prefix the shorter name sorts first, so "ab" comes before "abc".
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace dbf
