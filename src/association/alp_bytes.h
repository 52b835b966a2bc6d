// Byte layouts of the association table formats: little- and big-endian fields read from and
// written to byte spans. Every access is bounds checked; a field outside its span throws
// std::out_of_range, which the engine turns into "Invalid file".
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

#include "platform/bytes.h"

namespace association {

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

inline void CheckRange(size_t spanSize, size_t offset, size_t length) {
  if (offset > spanSize || length > spanSize - offset) throw std::out_of_range("association: field outside its bytes");
}

// The first of the `length` bytes at `offset`, checked.
inline const uint8_t* Checked(Bytes b, size_t offset, size_t length) {
  CheckRange(b.size(), offset, length);
  return b.data() + offset;
}
inline uint8_t* Checked(MutableBytes b, size_t offset, size_t length) {
  CheckRange(b.size(), offset, length);
  return b.data() + offset;
}

inline uint8_t ReadU8(Bytes b, size_t offset) { return *Checked(b, offset, 1); }
inline uint16_t ReadLE16(Bytes b, size_t offset) { return platform::ReadLE16(Checked(b, offset, 2)); }
inline uint32_t ReadLE32(Bytes b, size_t offset) { return platform::ReadLE32(Checked(b, offset, 4)); }
inline uint64_t ReadLE64(Bytes b, size_t offset) { return platform::ReadLE64(Checked(b, offset, 8)); }
inline uint16_t ReadBE16(Bytes b, size_t offset) { return platform::ReadBE16(Checked(b, offset, 2)); }
inline uint32_t ReadBE32(Bytes b, size_t offset) { return platform::ReadBE32(Checked(b, offset, 4)); }
inline uint64_t ReadBE64(Bytes b, size_t offset) { return platform::ReadBE64(Checked(b, offset, 8)); }

inline void WriteU8(MutableBytes b, size_t offset, uint8_t v) { *Checked(b, offset, 1) = v; }
inline void WriteLE16(MutableBytes b, size_t offset, uint16_t v) { platform::WriteLE16(Checked(b, offset, 2), v); }
inline void WriteLE32(MutableBytes b, size_t offset, uint32_t v) { platform::WriteLE32(Checked(b, offset, 4), v); }
inline void WriteLE64(MutableBytes b, size_t offset, uint64_t v) { platform::WriteLE64(Checked(b, offset, 8), v); }
inline void WriteBE16(MutableBytes b, size_t offset, uint16_t v) { platform::WriteBE16(Checked(b, offset, 2), v); }
inline void WriteBE32(MutableBytes b, size_t offset, uint32_t v) { platform::WriteBE32(Checked(b, offset, 4), v); }
inline void WriteBE64(MutableBytes b, size_t offset, uint64_t v) { platform::WriteBE64(Checked(b, offset, 8), v); }

// The `length` bytes at `offset`, checked.
inline Bytes FieldAt(Bytes b, size_t offset, size_t length) {
  CheckRange(b.size(), offset, length);
  return b.subspan(offset, length);
}
inline MutableBytes FieldAt(MutableBytes b, size_t offset, size_t length) {
  CheckRange(b.size(), offset, length);
  return b.subspan(offset, length);
}

using platform::BitsToDouble;
using platform::DoubleBits;

}  // namespace association
