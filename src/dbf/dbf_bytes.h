// Byte layouts of the engine's files: explicit little- and big-endian fields read from and
// written to byte buffers. Callers check bounds once, at the record or block level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bytes.h"

namespace dbf {

using platform::ReadBE16;
using platform::ReadBE32;
using platform::ReadBE64;
using platform::ReadLE16;
using platform::ReadLE32;

using platform::WriteBE16;
using platform::WriteBE32;
using platform::WriteBE64;
using platform::WriteLE16;
using platform::WriteLE32;

using platform::BitsToDouble;
using platform::DoubleBits;

// The length of the `n` bytes at `p` without their trailing blanks. Text fields are mostly
// padding, so the blanks go eight at a time first.
inline size_t TrimmedLength(const uint8_t* p, size_t n) {
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p + n - 8, 8);
    if (word != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

}  // namespace dbf
