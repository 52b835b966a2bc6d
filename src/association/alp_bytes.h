// Byte layouts of the association table formats: little- and big-endian fields read from and
// written to byte spans. Every access is bounds checked; a field outside its span throws
// std::out_of_range, which the engine turns into "Invalid file".
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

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
  return static_cast<uint16_t>(b[offset] | (b[offset + 1] << 8));
}
inline uint32_t ReadLE32(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 4);
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[offset + static_cast<size_t>(i)];
  return v;
}
inline uint64_t ReadLE64(Bytes b, size_t offset) {
  return static_cast<uint64_t>(ReadLE32(b, offset)) | (static_cast<uint64_t>(ReadLE32(b, offset + 4)) << 32);
}
inline uint16_t ReadBE16(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 2);
  return static_cast<uint16_t>((b[offset] << 8) | b[offset + 1]);
}
inline uint32_t ReadBE32(Bytes b, size_t offset) {
  CheckRange(b.size(), offset, 4);
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | b[offset + i];
  return v;
}
inline uint64_t ReadBE64(Bytes b, size_t offset) {
  return (static_cast<uint64_t>(ReadBE32(b, offset)) << 32) | ReadBE32(b, offset + 4);
}

inline void WriteU8(MutableBytes b, size_t offset, uint8_t v) {
  CheckRange(b.size(), offset, 1);
  b[offset] = v;
}
inline void WriteLE16(MutableBytes b, size_t offset, uint16_t v) {
  CheckRange(b.size(), offset, 2);
  b[offset] = static_cast<uint8_t>(v);
  b[offset + 1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLE32(MutableBytes b, size_t offset, uint32_t v) {
  CheckRange(b.size(), offset, 4);
  for (size_t i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void WriteLE64(MutableBytes b, size_t offset, uint64_t v) {
  WriteLE32(b, offset, static_cast<uint32_t>(v));
  WriteLE32(b, offset + 4, static_cast<uint32_t>(v >> 32));
}
inline void WriteBE16(MutableBytes b, size_t offset, uint16_t v) {
  CheckRange(b.size(), offset, 2);
  b[offset] = static_cast<uint8_t>(v >> 8);
  b[offset + 1] = static_cast<uint8_t>(v);
}
inline void WriteBE32(MutableBytes b, size_t offset, uint32_t v) {
  CheckRange(b.size(), offset, 4);
  for (size_t i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void WriteBE64(MutableBytes b, size_t offset, uint64_t v) {
  WriteBE32(b, offset, static_cast<uint32_t>(v >> 32));
  WriteBE32(b, offset + 4, static_cast<uint32_t>(v));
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

inline uint64_t DoubleBits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}
inline double BitsToDouble(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace association
