#include "platform/checked_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace platform;

// Reads and writes at the last place a field fits succeed; one byte further, or an offset
// whose sum with the length would wrap, throws before touching memory.
TEST(CheckedBytes, FieldsFitToTheLastByteAndNoFurther) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Bytes b(data);
  EXPECT_EQ(ReadU8(b, 8), 9);
  EXPECT_EQ(ReadLE16(b, 7), 0x0908);
  EXPECT_EQ(ReadBE32(b, 5), 0x06070809u);
  EXPECT_EQ(ReadLE64(b, 1), 0x0908070605040302ull);
  EXPECT_EQ(FieldAt(b, 9, 0).size(), 0u);
  const size_t huge = std::numeric_limits<size_t>::max();
  struct Case {
    size_t offset, length;
  };
  for (const Case& c : {Case{9, 1}, Case{8, 2}, Case{10, 0}, Case{1, huge}, Case{huge, 2}, Case{huge - 1, 4}}) {
    EXPECT_FALSE(InRange(b.size(), c.offset, c.length)) << c.offset << "+" << c.length;
    EXPECT_THROW(FieldAt(b, c.offset, c.length), std::out_of_range) << c.offset << "+" << c.length;
  }
  EXPECT_THROW(ReadLE32(b, 6), std::out_of_range);
  EXPECT_THROW(ReadBE64(Bytes{}, 0), std::out_of_range);
  MutableBytes m(data);
  EXPECT_THROW(WriteLE16(m, 8, 0xFFFF), std::out_of_range);
  EXPECT_EQ(data[8], 9);  // a refused write leaves the byte
  WriteBE16(m, 7, 0xABCD);
  EXPECT_EQ(data[7], 0xAB);
  EXPECT_EQ(data[8], 0xCD);
}
