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

inline uint8_t ReadU8(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 1);
  return b[offset];
}
inline uint16_t ReadLE16(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 2);
  return platform::ReadLE16(b.data() + offset);
}
inline uint32_t ReadLE32(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 4);
  return platform::ReadLE32(b.data() + offset);
}
inline uint64_t ReadLE64(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 8);
  return platform::ReadLE64(b.data() + offset);
}
inline uint16_t ReadBE16(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 2);
  return platform::ReadBE16(b.data() + offset);
}
inline uint32_t ReadBE32(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 4);
  return platform::ReadBE32(b.data() + offset);
}
inline uint64_t ReadBE64(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 8);
  return platform::ReadBE64(b.data() + offset);
}

inline void WriteU8(MutableBytes b, size_t offset, uint8_t v) {
  CheckRange(b.size(), offset, 1);
  b[offset] = v;
}
inline void WriteLE16(MutableBytes b, size_t offset, uint16_t v) {
  CheckRange(b.size(), offset, 2);
  platform::WriteLE16(b.data() + offset, v);
}
inline void WriteLE32(MutableBytes b, size_t offset, uint32_t v) {
  CheckRange(b.size(), offset, 4);
  platform::WriteLE32(b.data() + offset, v);
}
inline void WriteLE64(MutableBytes b, size_t offset, uint64_t v) {
  CheckRange(b.size(), offset, 8);
  platform::WriteLE64(b.data() + offset, v);
}
inline void WriteBE16(MutableBytes b, size_t offset, uint16_t v) {
  CheckRange(b.size(), offset, 2);
  platform::WriteBE16(b.data() + offset, v);
}
inline void WriteBE32(MutableBytes b, size_t offset, uint32_t v) {
  CheckRange(b.size(), offset, 4);
  platform::WriteBE32(b.data() + offset, v);
}
inline void WriteBE64(MutableBytes b, size_t offset, uint64_t v) {
  CheckRange(b.size(), offset, 8);
  platform::WriteBE64(b.data() + offset, v);
}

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
