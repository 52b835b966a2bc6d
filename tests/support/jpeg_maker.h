// Real JPEG files for the photo tests, compressed with libjpeg from a pattern the test gives.
#pragma once

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// Compresses a picture in memory with libjpeg, one row at a time from the top, asking the caller's
// function for the colour of each pixel, and returns the finished file as a string.
struct Rgb {
  uint8_t r, g, b;
};

// `pixel(x, y)` gives the colour of each pixel.
template <typename Pixel>
std::string MakeJpeg(int width, int height, Pixel pixel, int quality = 75) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one itself and leaves it to the caller to free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the colour space set above and would overwrite a quality set earlier.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, y);
      row[static_cast<size_t>(x) * 3] = c.r;
      row[static_cast<size_t>(x) * 3 + 1] = c.g;
      row[static_cast<size_t>(x) * 3 + 2] = c.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

// A colour pattern whose every pixel can be told from its place (for 640 × 480).
inline Rgb PatternPixel(int x, int y) {
  return Rgb{static_cast<uint8_t>(x * 255 / 639), static_cast<uint8_t>(y * 255 / 479),
             static_cast<uint8_t>(((x / 80) + (y / 80)) % 2 ? 200 : 40)};
}

// The pattern compressed with libjpeg.
inline std::string MakePatternJpeg(int width = 640, int height = 480) {
  return MakeJpeg(width, height, PatternPixel, 95);
}

}  // namespace testing_support
