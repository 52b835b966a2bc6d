// Little- and big-endian fields read from and written to byte spans, every access bounds
// checked: a field outside its span throws std::out_of_range, which each file format's reader
// turns into its own error (the association engine's "Invalid file", a picture's "Image bitmap
// incorrecte"). The unchecked forms for buffers checked once are in bytes.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

#include "platform/bytes.h"

namespace platform {

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

// Whether the `length` bytes at `offset` lie within `spanSize` bytes (no overflow).
inline bool InRange(size_t spanSize, size_t offset, size_t length) {
  return offset <= spanSize && length <= spanSize - offset;
}
inline void CheckRange(size_t spanSize, size_t offset, size_t length) {
  if (!InRange(spanSize, offset, length)) throw std::out_of_range("field outside its bytes");
}

// The bytes of a string, for the readers below.
inline Bytes BytesOf(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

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
inline uint16_t ReadLE16(Bytes b, size_t offset) { return ReadLE16(Checked(b, offset, 2)); }
inline uint32_t ReadLE32(Bytes b, size_t offset) { return ReadLE32(Checked(b, offset, 4)); }
inline uint64_t ReadLE64(Bytes b, size_t offset) { return ReadLE64(Checked(b, offset, 8)); }
inline uint16_t ReadBE16(Bytes b, size_t offset) { return ReadBE16(Checked(b, offset, 2)); }
inline uint32_t ReadBE32(Bytes b, size_t offset) { return ReadBE32(Checked(b, offset, 4)); }
inline uint64_t ReadBE64(Bytes b, size_t offset) { return ReadBE64(Checked(b, offset, 8)); }

inline void WriteU8(MutableBytes b, size_t offset, uint8_t v) { *Checked(b, offset, 1) = v; }
inline void WriteLE16(MutableBytes b, size_t offset, uint16_t v) { WriteLE16(Checked(b, offset, 2), v); }
inline void WriteLE32(MutableBytes b, size_t offset, uint32_t v) { WriteLE32(Checked(b, offset, 4), v); }
inline void WriteLE64(MutableBytes b, size_t offset, uint64_t v) { WriteLE64(Checked(b, offset, 8), v); }
inline void WriteBE16(MutableBytes b, size_t offset, uint16_t v) { WriteBE16(Checked(b, offset, 2), v); }
inline void WriteBE32(MutableBytes b, size_t offset, uint32_t v) { WriteBE32(Checked(b, offset, 4), v); }
inline void WriteBE64(MutableBytes b, size_t offset, uint64_t v) { WriteBE64(Checked(b, offset, 8), v); }

// The `length` bytes at `offset`, checked.
inline Bytes FieldAt(Bytes b, size_t offset, size_t length) {
  CheckRange(b.size(), offset, length);
  return b.subspan(offset, length);
}
inline MutableBytes FieldAt(MutableBytes b, size_t offset, size_t length) {
  CheckRange(b.size(), offset, length);
  return b.subspan(offset, length);
}

}  // namespace platform
