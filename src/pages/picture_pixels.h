// The pixels of a report picture, decoded as the photo box decodes the member photo (JPEG
// through libjpeg, bitmap file images), so the card prints what the window shows.
#pragma once

#include "pages/report_page.h"

#include <cstdint>
#include <vector>

namespace pages {

// 3 bytes (red, green, blue) a pixel, rows top to bottom without padding.
struct PicturePixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Empty for no picture, for kinds a report does not draw (metafiles, icons) and for bytes that
// do not decode: such a picture leaves its box blank rather than stopping the report.
PicturePixels DecodePicture(const Picture& picture);

}  // namespace pages
