/*
 * Tests the picture codecs on bytes in memory: telling the kind from the first bytes, decoding
 * JPEG and bitmap data into RGB pixels, and refusing damaged bitmaps. Inputs are generated, and
 * the bad or unusual bitmaps are made by patching header fields in EncodeBitmap's output. Those
 * patches rely on the fixed offsets of the 54-byte bitmap header.
 */
#include "pictures/picture_codecs.h"

#include <gtest/gtest.h>

#include "support/jpeg_maker.h"

namespace pictures {
namespace {

std::string MakeJpeg(int width = 640, int height = 480) { return testing_support::MakePatternJpeg(width, height); }

RgbImage Pattern(int width, int height) {
  RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60),
                                               static_cast<uint8_t>(x + y)});
  return image;
}

TEST(PictureCodecs, RecognisesKindByFirstBytes) {
  struct Case {
    std::string bytes;
    PictureKind kind;
  };
  // Two bytes of the JPEG signature are not enough, the third is needed. The icon's length is
  // explicit because its signature begins with zero bytes.
  for (const Case& c : {Case{"\xFF\xD8\xFF", PictureKind::kJpeg}, Case{"BM6", PictureKind::kBitmap},
                        Case{"\xD7\xCD\xC6\x9A", PictureKind::kMetafile}, Case{std::string("\0\0\1", 3), PictureKind::kIcon},
                        Case{"\xFF\xD8", PictureKind::kNone}, Case{"GIF89a", PictureKind::kNone},
                        Case{"", PictureKind::kNone}, Case{"\x89PNG", PictureKind::kNone}})
    EXPECT_EQ(RecognisePicture(c.bytes), c.kind) << c.bytes.size();
}

TEST(PictureCodecs, DecodesJpegIntoRgb) {
  RgbImage image = DecodeJpeg(MakeJpeg());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  // Guards the Pixel reads below, which need the full buffer.
  ASSERT_EQ(image.pixels.size(), 640u * 480 * 3);
  for (auto [x, y] : {std::pair{40, 40}, std::pair{360, 280}, std::pair{600, 120}, std::pair{120, 440}}) {
    const uint8_t* p = image.Pixel(x, y);
    // JPEG is lossy, so each channel may differ by up to 8 from the pattern.
    EXPECT_NEAR(p[0], testing_support::PatternPixel(x, y).r, 8) << x << "," << y;
    EXPECT_NEAR(p[1], testing_support::PatternPixel(x, y).g, 8) << x << "," << y;
    EXPECT_NEAR(p[2], testing_support::PatternPixel(x, y).b, 8) << x << "," << y;
  }
}

// A bitmap file image with an 8-bit palette, stored top-down.
std::string PaletteBitmap() {
  // Keeps only the headers of a 24-bit image; the fields that differ are overwritten below.
  std::string b = EncodeBitmap(Pattern(1, 1)).substr(0, 54);
  // Writes the value low byte first, as bitmap headers store numbers.
  auto put32 = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  put32(10, 54 + 4 * 2);      // pixels after a two-colour palette
  put32(18, 3);               // width
  // A negative height marks rows stored from the top; -2 is written as 0xFFFFFFFE.
  put32(22, static_cast<uint32_t>(-2));  // top-down, two rows
  b[28] = 8;                  // bits per pixel
  put32(46, 2);               // colours used
  b += std::string("\x10\x20\x30\0\xF0\xE0\xD0\0", 8);           // blue, green, red, 0
  // One byte per pixel: three indexes and a zero to pad each row to four bytes.
  b += std::string("\0\1\0\0", 4) + std::string("\1\1\7\0", 4);  // index 7 is past the palette
  return b;
}

TEST(PictureCodecs, DecodesBitmapVariantsAndRefusesBadOnes) {
  RgbImage image = DecodeBitmap(PaletteBitmap());
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  // The palette entry 10 20 30 is blue first, so it comes out reversed as RGB.
  EXPECT_EQ(std::vector<uint8_t>(image.Pixel(0, 0), image.Pixel(0, 0) + 3), (std::vector<uint8_t>{0x30, 0x20, 0x10}));
  EXPECT_EQ(std::vector<uint8_t>(image.Pixel(1, 0), image.Pixel(1, 0) + 3), (std::vector<uint8_t>{0xD0, 0xE0, 0xF0}));
  // Index 7 with only two colours gives black instead of an error.
  EXPECT_EQ(std::vector<uint8_t>(image.Pixel(2, 1), image.Pixel(2, 1) + 3), (std::vector<uint8_t>{0, 0, 0}));

  std::string good = EncodeBitmap(Pattern(4, 4));
  std::string rle = good;
  rle[30] = 1;  // run-length compression
  std::string wide = good;
  // Sets the second byte of the width: 4 becomes 0x7F04, or 32516 pixels.
  wide[19] = '\x7F';  // width far beyond the pixels stored
  // The full file has 54 + 4 x 12 = 102 bytes; 60 cuts it within the pixels, 30 within the
  // headers.
  for (const std::string& bad : {good.substr(0, 60), rle, wide, std::string("BM"), good.substr(0, 30)}) {
    try {
      DecodeBitmap(bad);
      FAIL() << bad.size();
    } catch (const PictureError& e) {
      EXPECT_STREQ(e.what(), "Image bitmap incorrecte");
    }
  }
}

}  // namespace
}  // namespace pictures
