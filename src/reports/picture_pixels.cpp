/*
 * Turns stored picture bytes into RGB pixels, choosing the decoder by what the bytes are
 * recognised as; each failure ends in the same empty result.
 */
#include "reports/picture_pixels.h"

#include <exception>

#include "members/photo.h"

namespace reports {

PicturePixels DecodePicture(const Picture& picture) {
  members::RgbImage image;
  try {
    switch (members::RecognisePicture(picture.bytes)) {
      case members::PictureKind::kJpeg:
        image = members::DecodeJpeg(picture.bytes);
        break;
      case members::PictureKind::kBitmap:
        image = members::DecodeBitmap(picture.bytes);
        break;
      default:
        return {};
    }
  } catch (const std::exception&) {
    return {};
  }
  // Covers a decoder that returns without throwing but yields no image.
  if (image.Empty()) return {};
  return PicturePixels{image.width, image.height, std::move(image.pixels)};
}

}  // namespace reports
