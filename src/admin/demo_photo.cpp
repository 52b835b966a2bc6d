// Demo photos, compressed at run time with libjpeg: 48 x 64 pixels, quality 80.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "admin/demo_members.h"
#include "pictures/picture_codecs.h"

namespace admin {

// Paints an RGB buffer pixel by pixel in three flat colours, for face, jacket and background,
// chosen by two ellipse tests, then hands the buffer to the JPEG encoder.
std::string DemoPhotoJpeg(int variant) {
  const int width = 48, height = 64;
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 3));
  // Ranges from 0 to 119 for variants from 0 up, which keeps the colour sums below 256: variant 10
  // gives 370 % 120 = 10.
  const int tint = (variant * 37) % 120;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &pixels[static_cast<size_t>((y * width + x) * 3)];
      double head = std::hypot((x - 24) / 11.0, (y - 22) / 14.0);
      // The centre lies below the last row, 63, so just the shoulders show.
      double body = std::hypot((x - 24) / 22.0, (y - 68) / 22.0);
      if (head < 1.0) {  // face
        p[0] = 224; p[1] = static_cast<unsigned char>(180 + tint / 6); p[2] = 150;
      } else if (body < 1.0) {  // white karate jacket
        p[0] = 245; p[1] = 245; p[2] = 240;
      } else {  // background
        p[0] = static_cast<unsigned char>(60 + tint); p[1] = 90; p[2] = static_cast<unsigned char>(160 - tint / 2);
      }
    }
  }
  return pictures::EncodeJpeg(pictures::RgbImage{width, height, std::move(pixels)}, 80);
}

}  // namespace admin
