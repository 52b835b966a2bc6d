// What the photo box knows of pictures without knowing their formats: the kinds it tells apart,
// pixels to draw, where a picture shows in the box, and the decoder that turns stored bytes,
// files and pasted bitmaps into pictures. The window hands the box the decoder of its domain.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture_codecs.h"

namespace controls {

// The kinds and pixels are the picture codecs'.
using pictures::PictureKind;
using pictures::RgbImage;

// A picture as the box holds it: its kind, its bytes in its own format (what the field stores)
// and its decoded pixels (empty for the kinds the box draws itself, and when blank).
struct Picture {
  PictureKind kind = PictureKind::kNone;
  std::string bytes;
  RgbImage image;

  bool Blank() const { return kind == PictureKind::kNone; }
};

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;

  // The picture stored bytes hold; blank (no bytes either) for bytes it does not recognise or
  // cannot decode. Never throws: a field's content is shown, not judged.
  virtual Picture FromStored(std::string_view bytes) const = 0;
  // A picture file, its bytes kept as they are. Throws the decoder's own error for a file it
  // cannot read, a kind it does not take or content it cannot decode.
  virtual Picture FromFile(const std::filesystem::path& path) const = 0;
  // A pasted bitmap in the form it is stored. Throws the decoder's own error for an image it
  // cannot store (empty, too large, pixels missing).
  virtual Picture FromBitmap(const RgbImage& image) const = 0;
};

// Where a picture drawn at its natural size, centred in a box and clipped to it, shows: the
// part of the picture (`sourceX`, `sourceY`, `width` × `height`) drawn at (`boxX`, `boxY`).
struct VisiblePart {
  int sourceX = 0, sourceY = 0, boxX = 0, boxY = 0, width = 0, height = 0;
  friend bool operator==(const VisiblePart&, const VisiblePart&) = default;
};
VisiblePart CentredPart(int imageWidth, int imageHeight, int boxWidth, int boxHeight);

}  // namespace controls
