// Small table files built byte by byte for the engine's tests: dBase (32- and 48-byte
// descriptors), Clarion 2 and the private format. Paradox tables come from the engine's own
// creation or from pxlib.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "association/alp_file.h"

namespace alp_test {

// A zeroed record-data area for `f`.
inline std::vector<uint8_t> Data(const association::AlpFile& f) { return std::vector<uint8_t>(f.DataLength(), 0); }

// Field `n` of a record-data area, expected to decode.
inline association::Value Field(const association::AlpFile& f, int n, const std::vector<uint8_t>& data) {
  // A failed decode is recorded but does not stop the test, so the caller still gets whatever `v`
  // holds, and a std::get on it may then throw.
  association::Value v;
  EXPECT_EQ(f.GetField(n, data, v), association::AlpResult::kOk);
  return v;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps bytes such as 0Ah from being translated on Windows, and truncation ensures
  // that a shorter vector leaves no tail of the old file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites two bytes that must already exist, since nothing here grows the vector. Low byte
// first: 3000 (0BB8h) is stored as B8 0B. Bits above 16 are dropped.
inline void PutLE16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Copies the characters without a terminator or a bounds check. The builders rely on their zeroed
// buffer, or on padding done beforehand, to end the name.
inline void PutText(std::vector<uint8_t>& b, size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); }

// The name is copied to the start of the descriptor and the type byte is stored after it, at 11 or
// 32, so a longer name would be partly overwritten. `length` is stored in one byte but enters the
// record length in full, so it must stay within 255.
struct DbfField {
  std::string name;
  char type;
  int length;
  int decimals = 0;
};

// A dBase file: `version` byte, 48-byte descriptors from 68 when `wide`, else 32-byte ones from
// 32. Each record is given without its prefix; `deleted` marks records with "*".
inline std::vector<uint8_t> BuildDbf(uint8_t version, bool wide, const std::vector<DbfField>& fields,
                                     const std::vector<std::string>& records, const std::vector<bool>& deleted = {}) {
  const size_t descSize = wide ? 48 : 32, start = wide ? 68 : 32;
  // Starts at 1 for the deletion mark that precedes each record's data.
  size_t recLen = 1;
  for (const auto& f : fields) recLen += static_cast<size_t>(f.length);
  // The extra byte is the terminator after the last descriptor: two fields in the narrow layout
  // give 32 + 64 + 1 = 97, where the first record starts.
  const size_t hdrLen = start + descSize * fields.size() + 1;
  std::vector<uint8_t> b(hdrLen, 0);
  b[0] = version;
  b[1] = 126;
  b[2] = 1;
  b[3] = 1;
  PutLE32(b, 4, static_cast<uint32_t>(records.size()));
  PutLE16(b, 8, static_cast<uint32_t>(hdrLen));
  PutLE16(b, 10, static_cast<uint32_t>(recLen));
  size_t pos = start;
  for (const auto& f : fields) {
    PutText(b, pos, f.name);
    b[pos + (wide ? 32 : 11)] = static_cast<uint8_t>(f.type);
    b[pos + (wide ? 33 : 16)] = static_cast<uint8_t>(f.length);
    b[pos + (wide ? 34 : 17)] = static_cast<uint8_t>(f.decimals);
    pos += descSize;
  }
  // The loop has left `pos` just past the last descriptor, on the byte reserved for the end mark.
  b[pos] = 0x0D;
  for (size_t r = 0; r < records.size(); ++r) {
    std::string rec = records[r];
    // Pads a short record and cuts a long one, so the records stay at multiples of `recLen`.
    rec.resize(recLen - 1, ' ');
    // `deleted` may be shorter than `records`; the entries it lacks count as not deleted.
    b.push_back(r < deleted.size() && deleted[r] ? '*' : ' ');
    b.insert(b.end(), rec.begin(), rec.end());
  }
  b.push_back(0x1A);
  return b;
}

struct ClarionField {
  std::string name;  // without its "PRE:" prefix
  int type;          // 1 long, 2 real, 3 string, 5 byte, 6 short, 8 decimal
  int length;
  int digits = 0;
  int decimals = 0;
};

// A Clarion 2 file without keys, pictures or arrays; records given without their prefix,
// `flags` the first prefix byte of each (10h: deleted).
inline std::vector<uint8_t> BuildClarion(const std::vector<ClarionField>& fields, const std::vector<std::string>& records,
                                         const std::vector<uint8_t>& flags = {}, uint32_t deletedCount = 0) {
  // Five prefix bytes come before the data: the flag byte and four that are left zero.
  size_t recLen = 5;
  for (const auto& f : fields) recLen += static_cast<size_t>(f.length);
  std::vector<uint8_t> b(85 + 27 * fields.size(), 0);
  b[0] = 0x43;
  b[1] = 0x33;
  PutLE32(b, 5, static_cast<uint32_t>(records.size()));
  // Taken as given and not counted from `flags`, so a caller that marks records deleted must pass
  // the matching number. The record count above includes the deleted ones.
  PutLE32(b, 9, deletedCount);
  PutLE16(b, 13, static_cast<uint32_t>(fields.size()));
  PutLE16(b, 19, static_cast<uint32_t>(recLen));
  size_t offset = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    size_t d = 85 + 27 * i;
    b[d] = static_cast<uint8_t>(fields[i].type);
    // Name and prefix share 16 bytes, which leaves 12 for the name itself; the rest is cut.
    std::string name = "PRE:" + fields[i].name;
    name.resize(16, ' ');
    PutText(b, d + 1, name);
    // Counted from the start of the data, not of the prefix: fields of 4 and 20 bytes get offsets
    // 0 and 4.
    PutLE16(b, d + 17, static_cast<uint32_t>(offset));
    PutLE16(b, d + 19, static_cast<uint32_t>(fields[i].length));
    b[d + 21] = static_cast<uint8_t>(fields[i].digits);
    b[d + 22] = static_cast<uint8_t>(fields[i].decimals);
    offset += static_cast<size_t>(fields[i].length);
  }
  for (size_t r = 0; r < records.size(); ++r) {
    std::string rec = records[r];
    rec.resize(recLen - 5, '\0');
    b.push_back(r < flags.size() ? flags[r] : 0x02);
    for (int k = 0; k < 4; ++k) b.push_back(0);
    b.insert(b.end(), rec.begin(), rec.end());
  }
  return b;
}

struct PrivateField {
  std::string name;
  int kind;
  int length;
  int decimals = 0;
};

// A file of the private format; records given without their 1-byte prefix.
inline std::vector<uint8_t> BuildPrivate(const std::vector<PrivateField>& fields, const std::vector<std::string>& records) {
  size_t recLen = 1;
  for (const auto& f : fields) recLen += static_cast<size_t>(f.length);
  std::vector<uint8_t> b(85 + 3 * fields.size(), 0);
  b[0] = 0x09;
  b[1] = 0x04;
  b[2] = 0x4A;
  b[3] = 0x13;
  for (size_t i = 0; i < fields.size(); ++i) {
    b[85 + 3 * i] = static_cast<uint8_t>(fields[i].kind);
    b[85 + 3 * i + 1] = static_cast<uint8_t>(fields[i].length);
    b[85 + 3 * i + 2] = static_cast<uint8_t>(fields[i].decimals);
  }
  // The names vary in length, so the header size is known only after this loop. One field NOM
  // gives 85 + 3 + 4 = 92, which is stored at 5 as the place of the first record; storing it
  // earlier would leave out the names.
  for (const auto& f : fields) {
    b.insert(b.end(), f.name.begin(), f.name.end());
    b.push_back(0);
  }
  PutLE32(b, 5, static_cast<uint32_t>(b.size()));
  PutLE16(b, 9, static_cast<uint32_t>(recLen));
  PutLE16(b, 13, static_cast<uint32_t>(fields.size()));
  PutLE32(b, 15, static_cast<uint32_t>(records.size()));
  for (const auto& r : records) {
    std::string rec = r;
    rec.resize(recLen - 1, '\0');
    b.push_back(' ');
    b.insert(b.end(), rec.begin(), rec.end());
  }
  return b;
}

// The braces build a string from the listed characters, so zero bytes are kept: 1 gives 01 00.
// These helpers return text to be joined into a record, while the Put functions patch a buffer.
inline std::string LE16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string LE32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
// Takes the bit pattern through memcpy and puts the low half first, so 1.0 becomes six zero bytes,
// then F0 3F.
inline std::string LEDouble(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return LE32(static_cast<uint32_t>(bits)) + LE32(static_cast<uint32_t>(bits >> 32));
}

}  // namespace alp_test
