/*
 * Checks the fixed-width integer reads and writes in both byte orders, and the conversion between
 * doubles and their 64-bit patterns. One table drives all the integer widths from a single value,
 * of which the narrower ones store the low bytes.
 */
#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

// Every width in both orders, on a value whose bytes all differ and whose top bits are set,
// written at an odd offset between guard bytes that must stay untouched.
TEST(Bytes, EachWidthAndOrderLaysOutItsBytes) {
  // With the top bit set in each byte, a read that widened through a signed type would fill the
  // upper bits and fail the comparison.
  const uint64_t v = 0xF1E2D3C4B5A69788ull;
  // Lambdas without captures convert to these plain function pointers, and passing uint64_t
  // throughout lets one loop serve every width.
  struct Case {
    const char* name;
    size_t width;
    void (*write)(uint8_t*, uint64_t);
    uint64_t (*read)(const uint8_t*);
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"LE16", 2, [](uint8_t* p, uint64_t x) { WriteLE16(p, static_cast<uint16_t>(x)); },
       [](const uint8_t* p) -> uint64_t { return ReadLE16(p); }, {0x88, 0x97}},
      {"BE16", 2, [](uint8_t* p, uint64_t x) { WriteBE16(p, static_cast<uint16_t>(x)); },
       [](const uint8_t* p) -> uint64_t { return ReadBE16(p); }, {0x97, 0x88}},
      {"LE32", 4, [](uint8_t* p, uint64_t x) { WriteLE32(p, static_cast<uint32_t>(x)); },
       [](const uint8_t* p) -> uint64_t { return ReadLE32(p); }, {0x88, 0x97, 0xA6, 0xB5}},
      {"BE32", 4, [](uint8_t* p, uint64_t x) { WriteBE32(p, static_cast<uint32_t>(x)); },
       [](const uint8_t* p) -> uint64_t { return ReadBE32(p); }, {0xB5, 0xA6, 0x97, 0x88}},
      {"LE64", 8, [](uint8_t* p, uint64_t x) { WriteLE64(p, x); }, [](const uint8_t* p) { return ReadLE64(p); },
       {0x88, 0x97, 0xA6, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1}},
      {"BE64", 8, [](uint8_t* p, uint64_t x) { WriteBE64(p, x); }, [](const uint8_t* p) { return ReadBE64(p); },
       {0xF1, 0xE2, 0xD3, 0xC4, 0xB5, 0xA6, 0x97, 0x88}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(c.width + 2, 0x5A);
    c.write(buffer.data() + 1, v);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 1, buffer.end() - 1), c.bytes) << c.name;
    EXPECT_EQ(buffer.front(), 0x5A) << c.name;
    EXPECT_EQ(buffer.back(), 0x5A) << c.name;
    // Shifting a 64-bit value by 64 is undefined, so width 8 gets its mask directly. Width 2 gives
    // 0xFFFF, and the read must return 0x9788.
    const uint64_t mask = c.width == 8 ? ~0ull : (1ull << (8 * c.width)) - 1;
    EXPECT_EQ(c.read(buffer.data() + 1), v & mask) << c.name;
  }
}

TEST(Bytes, DoublesKeepEveryBit) {
  EXPECT_EQ(DoubleBits(1.0), 0x3FF0000000000000ull);
  // Compared as bits because -0.0 == 0.0 would hide a lost sign; the NaN below is compared as bits
  // because it never equals itself.
  EXPECT_EQ(DoubleBits(-0.0), 0x8000000000000000ull);
  EXPECT_EQ(BitsToDouble(0x4059000000000000ull), 100.0);
  EXPECT_TRUE(std::isnan(BitsToDouble(0x7FF8000000000001ull)));
  EXPECT_EQ(DoubleBits(BitsToDouble(0x7FF8000000000001ull)), 0x7FF8000000000001ull);
}
