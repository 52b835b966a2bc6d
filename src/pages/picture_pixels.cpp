/*
 * Chooses the decoder from the picture's bytes and moves the decoded pixels into the result.
 */
#include "pages/picture_pixels.h"

#include <exception>

#include "pictures/picture_codecs.h"

namespace pages {

PicturePixels DecodePicture(const Picture& picture) {
  pictures::RgbImage image;
  try {
    switch (pictures::RecognisePicture(picture.bytes)) {
      case pictures::PictureKind::kJpeg:
        image = pictures::DecodeJpeg(picture.bytes);
        break;
      case pictures::PictureKind::kBitmap:
        image = pictures::DecodeBitmap(picture.bytes);
        break;
      default:
        return {};
    }
  } catch (const std::exception&) {
    // A decoder's exception ends here, so PaintPicture gets an empty result and fills the box
    // white instead of abandoning the page.
    return {};
  }
  if (image.Empty()) return {};
  return PicturePixels{image.width, image.height, std::move(image.pixels)};
}

}  // namespace pages
