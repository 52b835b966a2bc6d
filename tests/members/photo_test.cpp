/*
 * Checks how a member's photo moves between picture files, the stored field and the box, using
 * files in a temporary folder and generated images. A picture enters through a PhotoDecoder, from
 * a file or a pasted bitmap, and its bytes then go back through FromStored, as when the member is
 * shown again. The two ways in report bad input by throwing MemberError, while FromStored answers
 * with a blank picture. ExportPhoto closes the loop by writing the stored bytes out unchanged.
 */
#include "members/photo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "members/member_messages.h"
#include "support/jpeg_maker.h"
#include "support/temp_dir.h"

namespace members {
namespace {

std::string MakeJpeg(int width = 640, int height = 480) { return testing_support::MakePatternJpeg(width, height); }

// Binary mode keeps the bytes as given; the temporary stream closes at the end of the statement,
// so a test can read the file straight afterwards.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows follow each other without padding, three bytes a pixel: pixel (1, 2) is 40, 120, 3.
RgbImage Pattern(int width, int height) {
  RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60),
                                               static_cast<uint8_t>(x + y)});
  return image;
}

TEST(Photo, InsertedJpegIsStoredAndExportedByteForByte) {
  testing_support::TempDir dir;
  std::string jpeg = MakeJpeg();
  WriteFile(dir / "photo.JPG", jpeg);
  const PhotoDecoder decoder;
  controls::Picture photo = decoder.FromFile(dir / "photo.JPG");
  EXPECT_EQ(photo.kind, PictureKind::kJpeg);
  EXPECT_EQ(photo.bytes, jpeg);
  EXPECT_EQ(photo.image.width, 640);

  // After the post the field holds those bytes; showing the member again decodes them.
  controls::Picture shown = decoder.FromStored(photo.bytes);
  EXPECT_EQ(shown.image.height, 480);
  ASSERT_TRUE(ExportPhoto(dir / "DUPONT Jean.jpg", shown.bytes, !shown.Blank()));
  EXPECT_EQ(ReadFile(dir / "DUPONT Jean.jpg"), jpeg);
}

TEST(Photo, UnreadablePictureFileIsRefused) {
  testing_support::TempDir dir;
  std::string jpeg = MakeJpeg(64, 48);
  WriteFile(dir / "good.jpg", jpeg);
  // Twenty bytes keep the JPEG signature but stop before the image data, so recognising the kind
  // is not enough to accept the file.
  std::string truncatedHeader = jpeg.substr(0, 20);
  const PhotoDecoder decoder;
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"garbage.jpg", std::string(5000, '\x5A')}, Case{"cut.jpg", truncatedHeader},
                        Case{"empty.jpg", ""}, Case{"garbage.bmp", "BM garbage"}}) {
    WriteFile(dir / c.name, c.bytes);
    EXPECT_THROW(decoder.FromFile(dir / c.name), MemberError) << c.name;
  }
  // The same decoder still reads a good file after four refusals.
  EXPECT_EQ(decoder.FromFile(dir / "good.jpg").image.width, 64);
  EXPECT_THROW(decoder.FromFile(dir / "absent.jpg"), MemberError);
  EXPECT_THROW(decoder.FromFile(dir / "good.gif"), MemberError);
  try {
    decoder.FromFile(dir / "garbage.jpg");
  } catch (const MemberError& e) {
    // rfind from position 0 finds the text only at the very start, so this tests a prefix. No
    // FAIL() is needed after the call, since the loop already expects this file to throw.
    EXPECT_EQ(std::string(e.what()).rfind("JPEG error #", 0), 0u) << e.what();
  }
}

TEST(Photo, HugeJpegIsRefusedBeforeDecoding) {
  std::string jpeg = MakeJpeg(16, 16);
  size_t sof = jpeg.find("\xFF\xC0");
  // The offsets below count from the marker, so the test must stop if it was not found.
  ASSERT_NE(sof, std::string::npos);
  // SOF0: marker, length (2), precision (1), height (2), width (2), big-endian.
  jpeg[sof + 5] = jpeg[sof + 7] = '\xEA';
  // Both sizes become 0xEA60, that is 60000 by 60000: about 10.8 billion bytes as RGB, from a tiny
  // file.
  jpeg[sof + 6] = jpeg[sof + 8] = '\x60';
  EXPECT_THROW(pictures::DecodeJpeg(jpeg), pictures::PictureError);
  // The same bytes make DecodeJpeg throw, but in a stored field they only give a blank picture.
  EXPECT_TRUE(PhotoDecoder().FromStored(jpeg).Blank());
}

TEST(Photo, PastedBitmapIsStoredAsBitmapFileImage) {
  RgbImage image = Pattern(5, 3);  // rows need padding
  const PhotoDecoder decoder;
  controls::Picture photo = decoder.FromBitmap(image);
  EXPECT_EQ(photo.kind, PictureKind::kBitmap);
  ASSERT_EQ(photo.bytes.substr(0, 2), "BM");
  // A row of 5 pixels takes 15 bytes and is padded to 16; with 54 bytes of headers and 3 rows the
  // file image has 102 bytes.
  EXPECT_EQ(photo.bytes.size(), 54u + 16 * 3);

  controls::Picture again = decoder.FromStored(photo.bytes);  // moving away and back
  EXPECT_EQ(again.kind, PictureKind::kBitmap);
  EXPECT_EQ(again.image.pixels, image.pixels);
  EXPECT_EQ(again.bytes, photo.bytes);

  RgbImage cut = Pattern(5, 3);
  // Leaves 44 bytes where 5 x 3 x 3 = 45 are needed, so the pixels no longer match the stated
  // size.
  cut.pixels.pop_back();
  for (const RgbImage& bad : {RgbImage{}, cut}) EXPECT_THROW(decoder.FromBitmap(bad), MemberError);
}

TEST(Photo, StoredBytesItCannotReadShowBlank) {
  const PhotoDecoder decoder;
  for (const std::string& stored : {std::string(), std::string("ab"), std::string("\xFF\xD8 not a jpeg"),
                                    std::string("BMxxxxxxxx")}) {
    controls::Picture shown = decoder.FromStored(stored);
    EXPECT_TRUE(shown.Blank());
    // The unreadable bytes are not handed on with the blank picture.
    EXPECT_TRUE(shown.bytes.empty());
  }
  // Icons and metafiles are kept for the box to draw, undecoded.
  controls::Picture icon = decoder.FromStored(std::string("\0\0\1\0", 4));
  // The length is given explicitly above because the signature starts with zero bytes, which would
  // end a plain literal.
  EXPECT_EQ(icon.kind, PictureKind::kIcon);
  EXPECT_EQ(icon.bytes.size(), 4u);
  EXPECT_TRUE(icon.image.Empty());
}

TEST(Photo, ExportWritesNothingWithoutPicture) {
  testing_support::TempDir dir;
  // Either condition alone stops the export: no bytes here, the flag on the next line.
  EXPECT_FALSE(ExportPhoto(dir / "a.jpg", "", true));
  EXPECT_FALSE(ExportPhoto(dir / "b.jpg", "\xFF\xD8\xFF", false));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  try {
    ExportPhoto(dir / "absent" / "c.jpg", "\xFF\xD8\xFF", true);
    FAIL();
  } catch (const MemberError& e) {
    // The literal is split after \xE9 because the following "e" is also a hexadecimal digit and
    // would be taken into the escape.
    EXPECT_EQ(std::string(e.what()).rfind("Impossible de cr\xE9" "er le fichier ", 0), 0u);
  }
}

TEST(Photo, ExportProposesAFileNameForTheStoredKind) {
  EXPECT_STREQ(ExportExtension(PictureKind::kBitmap), ".bmp");
  EXPECT_STREQ(ExportExtension(PictureKind::kJpeg), ".jpg");
  EXPECT_EQ(ExportBaseName("DUPONT", "Jean"), "DUPONT Jean");
}

}  // namespace
}  // namespace members
