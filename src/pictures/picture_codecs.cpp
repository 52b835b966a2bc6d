// Picture recognition, decoding and encoding. JPEG goes through libjpeg, whose fatal
// errors come back by longjmp to the one function that set the jump, so no C++ object lives in
// the frames it skips. Bitmap file images are read here through bounds-checked helpers:
//   file header  0 "BM", 2 file size, 10 offset of the pixels (little-endian)
//   info header 14 size (12 core, 40 and up), then width, height (< 0: top-down), planes,
//                 bits per pixel, compression (0 plain, 3 bit fields), ..., colours used;
//   palette after the info header (and after the three masks of a 40-byte bit-field header),
//   rows padded to four bytes.
#include "pictures/picture_codecs.h"

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/checked_bytes.h"

namespace pictures {
namespace {

// Shared by the header checks, the bounds-checked reads and CheckStorable, so every malformed
// bitmap gives the same message.
[[noreturn]] void BadBitmap() { throw PictureError("Image bitmap incorrecte"); }

[[noreturn]] void TooLarge(int64_t width, int64_t height) {
  throw PictureError("Image trop grande (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)");
}

// --- little-endian helpers -------------------------------------------------------------

// The bitmap's bytes through the platform's checked readers: a field past the end is a bad
// bitmap, never a read outside `data`.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(platform::BytesOf(data)) {}
  size_t Size() const { return data_.size(); }
  // Tests a whole block at once without adding offset and length, so a huge offset from the file
  // cannot wrap round and pass.
  bool Has(size_t offset, size_t length) const { return platform::InRange(data_.size(), offset, length); }
  uint8_t U8(size_t offset) const { return Read(platform::ReadU8, offset); }
  uint16_t U16(size_t offset) const { return Read(platform::ReadLE16, offset); }
  uint32_t U32(size_t offset) const { return Read(platform::ReadLE32, offset); }
  int32_t S32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }

 private:
  // T is deduced from the caller's return type, which also picks the checked overload of the
  // reader. Its std::out_of_range becomes a PictureError here, so DecodeBitmap can read any field
  // without testing the length first.
  template <typename T>
  T Read(T (*reader)(platform::Bytes, size_t), size_t offset) const {
    try {
      return reader(data_, offset);
    } catch (const std::out_of_range&) {
      BadBitmap();
    }
  }
  // Only a view: the string handed to the constructor must outlive this object.
  platform::Bytes data_;
};

// Low byte first whatever the machine's own order: 0x1234 is written as 34 12.
void PutU16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutU32(std::string& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}

// Both sides come in as 64-bit values, so the product of two 32-bit dimensions cannot overflow
// before the comparison.
void CheckSize(int64_t width, int64_t height) {
  if (width * height > kMaxPicturePixels) TooLarge(width, height);
}

// --- JPEG ------------------------------------------------------------------------------

struct JpegErrors {
  // Must stay the first member: JpegErrorExit gets a pointer to it and casts that to the whole
  // structure to reach `jump`.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, so this jumps back to the setjmp in
// DecodeJpegInto.
void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}  // warnings (a truncated file, say) are not shown

enum class JpegResult { kOk, kError, kTooLarge };

// Only C objects live here, so the longjmp skips nothing that has a destructor. `out` and the
// row buffer belong to the caller.
JpegResult DecodeJpegInto(const unsigned char* data, unsigned long size, RgbImage* out, std::vector<JSAMPLE>* row,
                          int* errorCode, JDIMENSION* width, JDIMENSION* height) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegErrorExit;
  errors.manager.output_message = JpegQuiet;
  // Returns 0 when the jump is set, and 1 when a libjpeg call below fails. It has to come before
  // those calls, since JpegErrorExit needs a filled `jump`.
  if (setjmp(errors.jump)) {
    *errorCode = errors.manager.msg_code;
    jpeg_destroy_decompress(&info);
    return JpegResult::kError;
  }
  jpeg_create_decompress(&info);
  // libjpeg reads straight from `data` without copying it, so the bytes must stay in place until
  // decoding ends.
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  *width = info.image_width;
  *height = info.image_height;
  // The header alone gives the size, so an oversized picture is turned away before any pixel
  // memory is allocated. The cast makes the product 64-bit.
  if (static_cast<int64_t>(info.image_width) * info.image_height > kMaxPicturePixels) {
    jpeg_destroy_decompress(&info);
    return JpegResult::kTooLarge;
  }
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // libjpeg turns grey and YCbCr into RGB itself but has no conversion from CMYK to RGB, so
  // four-ink pictures come out as CMYK and are converted below. The choice must be made between
  // reading the header and starting decompression.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  const size_t components = static_cast<size_t>(info.output_components);
  const size_t w = info.output_width;
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(info.output_height);
  out->pixels.assign(w * info.output_height * 3, 0);
  row->resize(w * components);
  while (info.output_scanline < info.output_height) {
    uint8_t* target = out->pixels.data() + static_cast<size_t>(info.output_scanline) * w * 3;
    // RGB rows are decoded directly into the image; CMYK rows need the side buffer, because four
    // bytes per pixel would overrun the three-byte target row.
    JSAMPROW rows[1] = {components == 3 ? target : row->data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    if (components == 4) {
      // Adobe writes CMYK inverted: each sample is 255 - ink.
      for (size_t x = 0; x < w; ++x) {
        const JSAMPLE* p = row->data() + x * 4;
        // With inverted samples, the light left by an ink times the light left by black gives the
        // channel: 200 and 128 give 200 * 128 / 255 = 100.
        for (size_t c = 0; c < 3; ++c) target[x * 3 + c] = static_cast<uint8_t>(p[c] * p[3] / 255);
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return JpegResult::kOk;
}

// --- bitmap ----------------------------------------------------------------------------

// One channel of a bit-field pixel scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // An empty mask has no lowest set bit, so the search below would never end.
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  uint32_t max = mask >> shift;
  uint32_t value = (pixel & mask) >> shift;
  // Scales by the largest value the mask can hold: with mask 0x7C00 the shift is 10 and the
  // maximum 31, so 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255.
  return static_cast<uint8_t>(value * 255 / max);
}

}  // namespace

PictureKind RecognisePicture(std::string_view bytes) {
  if (bytes.size() < 3) return PictureKind::kNone;
  auto b0 = static_cast<uint8_t>(bytes[0]), b1 = static_cast<uint8_t>(bytes[1]);
  if (b0 == 0xFF && b1 == 0xD8) return PictureKind::kJpeg;
  if (b0 == 'B' && b1 == 'M') return PictureKind::kBitmap;
  if (b0 == 0xD7 && b1 == 0xCD) return PictureKind::kMetafile;
  if (b0 == 0 && b1 == 0) return PictureKind::kIcon;
  return PictureKind::kNone;
}

RgbImage DecodeJpeg(std::string_view bytes) {
  RgbImage image;
  // The vectors live in this frame, outside the one longjmp returns to, so they are destroyed
  // normally after a failed decode.
  std::vector<JSAMPLE> row;
  int code = 0;
  JDIMENSION width = 0, height = 0;
  JpegResult result = DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<unsigned long>(bytes.size()), &image, &row, &code, &width, &height);
  if (result == JpegResult::kTooLarge) TooLarge(width, height);
  if (result == JpegResult::kError) throw PictureError("JPEG error #" + std::to_string(code));
  return image;
}

RgbImage DecodeBitmap(std::string_view data) {
  Bytes b(data);
  // 26 bytes is the 14-byte file header plus the smallest info header, 12 bytes.
  if (b.Size() < 26 || b.U8(0) != 'B' || b.U8(1) != 'M') BadBitmap();
  const uint32_t pixelOffset = b.U32(10);
  const uint32_t headerSize = b.U32(14);
  int64_t width, height;
  uint16_t bits;
  uint32_t compression = 0, coloursUsed = 0;
  size_t paletteEntry = 4;
  // The core header has 16-bit dimensions, three-byte palette entries and no compression or colour
  // count, so those two keep their zero defaults.
  if (headerSize == 12) {
    width = b.U16(18);
    height = static_cast<int16_t>(b.U16(20));
    bits = b.U16(24);
    paletteEntry = 3;
  } else if (headerSize >= 40) {
    width = b.S32(18);
    height = b.S32(22);
    bits = b.U16(28);
    compression = b.U32(30);
    coloursUsed = b.U32(46);
  } else {
    BadBitmap();
  }
  const bool topDown = height < 0;
  // Negating in 64 bits keeps even the lowest 32-bit height valid.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) BadBitmap();
  // Done before any size is computed from the dimensions, which keeps the stride and buffer
  // arithmetic below within bounds.
  CheckSize(width, height);

  size_t afterHeader = 14 + static_cast<size_t>(headerSize);
  std::array<uint32_t, 3> masks{};
  if (compression == 3) {  // bit fields: red, green, blue masks
    // Both cases give 54: the masks follow a 40-byte header directly, and larger headers hold them
    // at that same place. Only in the first case do they push the palette 12 bytes further.
    size_t at = headerSize == 40 ? afterHeader : 54;
    if (headerSize == 40) afterHeader += 12;
    for (size_t i = 0; i < 3; ++i) masks[i] = b.U32(at + 4 * i);
    if (bits != 16 && bits != 32) BadBitmap();
  } else if (compression != 0) {
    BadBitmap();
  } else if (bits == 16) {
    masks = {0x7C00, 0x03E0, 0x001F};
  } else if (bits == 32) {
    masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  }

  std::vector<std::array<uint8_t, 3>> palette;
  if (bits == 1 || bits == 4 || bits == 8) {
    // A colour count of zero means the full palette, so 4 bits give 16 entries. The limit of 256
    // is tested before anything is allocated.
    size_t count = coloursUsed ? coloursUsed : size_t{1} << bits;
    if (count > 256) BadBitmap();
    palette.resize(count);
    for (size_t i = 0; i < count; ++i) {
      size_t at = afterHeader + i * paletteEntry;
      // Entries are stored blue, green, red; a fourth byte, when there is one, is skipped.
      palette[i] = {b.U8(at + 2), b.U8(at + 1), b.U8(at)};
    }
  } else if (bits != 16 && bits != 24 && bits != 32) {
    BadBitmap();
  }

  // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 words, so 16 bytes.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  if (!b.Has(pixelOffset, stride * static_cast<size_t>(height))) BadBitmap();

  RgbImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width) * height * 3);
  for (int64_t y = 0; y < height; ++y) {
    // Output rows run top to bottom, so a bottom-up file is read from its last stored row: with
    // height 3, y = 0 takes stored row 2.
    size_t row = pixelOffset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    uint8_t* target = image.pixels.data() + static_cast<size_t>(y) * width * 3;
    for (int64_t x = 0; x < width; ++x, target += 3) {
      size_t ux = static_cast<size_t>(x);
      // The palette is filled only for 1, 4 and 8 bits, and then has at least one entry, so this
      // test stands for the depth.
      if (!palette.empty()) {
        size_t bit = ux * bits;
        uint8_t byte = b.U8(row + bit / 8);
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, the low half.
        size_t index = static_cast<size_t>(byte >> (8 - bits - bit % 8) & ((1u << bits) - 1));
        static constexpr std::array<uint8_t, 3> kBlack{};
        // A file may declare fewer colours than its depth can index; an index past them is drawn
        // black.
        const auto& c = index < palette.size() ? palette[index] : kBlack;
        std::copy(c.begin(), c.end(), target);
      } else if (bits == 24) {
        size_t at = row + ux * 3;
        target[0] = b.U8(at + 2);
        target[1] = b.U8(at + 1);
        target[2] = b.U8(at);
      } else {
        uint32_t pixel = bits == 16 ? b.U16(row + ux * 2) : b.U32(row + ux * 4);
        for (size_t c = 0; c < 3; ++c) target[c] = Channel(pixel, masks[c]);
      }
    }
  }
  return image;
}

void CheckStorable(const RgbImage& image) {
  // Comes first so that both dimensions are positive when they are multiplied and converted to
  // size_t below.
  if (image.Empty()) BadBitmap();
  CheckSize(image.width, image.height);
  // The encoders index `pixels` from the dimensions alone and do not test its length, so the two
  // must agree exactly.
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3) BadBitmap();
}

std::string EncodeJpeg(const RgbImage& image, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);  // compressing pixels in memory has nothing to fail on
  jpeg_create_compress(&info);
  // A null buffer and zero size make libjpeg allocate the output itself and enlarge it as needed;
  // the caller then has to free it.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Derives its settings from the input colour space, so that must be set first; the quality comes
  // after, or the defaults would replace it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, but the compressor only reads the samples.
    JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + static_cast<size_t>(info.next_scanline) * image.width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // `buffer` and `size` are final only once compression has finished. Destroying the compressor
  // does not release the buffer, hence the separate free.
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return jpeg;
}

std::string EncodeBitmap(const RgbImage& image) {
  // Rounds each row up to four bytes: width 5 gives 15 bytes of colour and a stride of 16.
  const size_t stride = (static_cast<size_t>(image.width) * 3 + 3) / 4 * 4;
  const size_t pixelBytes = stride * static_cast<size_t>(image.height);
  std::string out;
  out.reserve(54 + pixelBytes);
  out += "BM";
  PutU32(out, static_cast<uint32_t>(54 + pixelBytes));
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(image.width));
  PutU32(out, static_cast<uint32_t>(image.height));  // bottom-up, as bitmaps usually are
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);
  PutU32(out, static_cast<uint32_t>(pixelBytes));
  // The field counts pixels per metre: 96 / 0.0254 is about 3780.
  PutU32(out, 3780);  // 96 dots per inch
  PutU32(out, 3780);
  PutU32(out, 0);
  PutU32(out, 0);
  // The positive height written above promises bottom-up rows, so the last image row goes out
  // first.
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.Pixel(x, y);
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
    }
    // Adds the zero to three bytes that complete the stride, keeping the file's length equal to
    // the size in its header.
    out.append(stride - static_cast<size_t>(image.width) * 3, '\0');
  }
  return out;
}

}  // namespace pictures
