// The picture formats a member photo or a report decoration is stored in: JPEG through libjpeg,
// bitmap file images read and written here. Stored bytes are never re-encoded by a decoder:
// what comes in is what the caller keeps.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pictures {

enum class PictureKind { kNone, kJpeg, kBitmap, kMetafile, kIcon };

// Pixels as 3 bytes (red, green, blue) each, rows top to bottom without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  bool Empty() const { return width <= 0 || height <= 0; }
  const uint8_t* Pixel(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// A picture that cannot be read or stored; what() is the message shown to the user (ASCII, so
// the same in ANSI).
class PictureError : public std::runtime_error {
 public:
  explicit PictureError(const std::string& message) : std::runtime_error(message) {}
};

// Pictures above this many pixels are refused rather than decoded.
inline constexpr int64_t kMaxPicturePixels = 64LL * 1024 * 1024;

// The kind of the stored bytes, by their first two: FF D8 JPEG, "BM" bitmap, D7 CD placeable
// metafile, 00 00 icon. Anything else, or fewer than three bytes, is kNone.
PictureKind RecognisePicture(std::string_view bytes);

// Decodes a JPEG picture into RGB. Throws PictureError ("JPEG error #n", or the too-large
// message); never reads outside `bytes`.
RgbImage DecodeJpeg(std::string_view bytes);

// Decodes a bitmap file image (uncompressed 1, 4, 8, 16, 24 or 32 bits, bit fields, bottom-up
// or top-down). Throws PictureError "Image bitmap incorrecte" for anything else.
RgbImage DecodeBitmap(std::string_view bytes);

// Throws PictureError unless `image` can be stored: not empty, not too large, every pixel there.
void CheckStorable(const RgbImage& image);

// The 24-bit bitmap file image of `image`, as a pasted bitmap is stored.
std::string EncodeBitmap(const RgbImage& image);

// `image` compressed as a JPEG file image at `quality` (1 to 100), for pictures the program
// draws itself (demo photos, the reports' decoration).
std::string EncodeJpeg(const RgbImage& image, int quality);

}  // namespace pictures
