// The member photo: the picture bytes kept in IMAGEKAR, recognised by their first bytes, and
// decoded for the photo box (JPEG through libjpeg, bitmap file images here). Stored bytes are
// never re-encoded: what a file or the field brings in is what goes back out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace members {

enum class PictureKind { kNone, kJpeg, kBitmap, kMetafile, kIcon };

// Pixels as 3 bytes (red, green, blue) each, rows top to bottom without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  bool Empty() const { return width <= 0 || height <= 0; }
  const uint8_t* Pixel(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// The picture file dialogs of the photo box (plain ASCII, so the same in ANSI).
inline constexpr const char* kImportDialogCaption = " Importer une image";
inline constexpr const char* kExportDialogCaption = " Sauvegarder l' image ";
inline constexpr const char* kPictureDialogFilter = " JPEG Formats|*.JPG";
inline constexpr const char* kImportDefaultExtension = "jpg";
inline constexpr const char* kExportDefaultExtension = ".jpg";

// Pictures above this many pixels are refused rather than decoded.
inline constexpr int64_t kMaxPicturePixels = 64LL * 1024 * 1024;

// The kind of the stored bytes, by their first two: FF D8 JPEG, "BM" bitmap, D7 CD placeable
// metafile, 00 00 icon. Anything else, or fewer than three bytes, is kNone.
PictureKind RecognisePicture(std::string_view bytes);

// Decodes a JPEG picture into RGB through libjpeg. Throws MemberError ("JPEG error #n", or the
// too-large message); never reads outside `bytes`.
RgbImage DecodeJpeg(std::string_view bytes);

// Decodes a bitmap file image (uncompressed 1, 4, 8, 16, 24 or 32 bits, bit fields, bottom-up
// or top-down). Throws MemberError "Image bitmap incorrecte" for anything else.
RgbImage DecodeBitmap(std::string_view bytes);

// The 24-bit bitmap file image of `image`, as a pasted bitmap is stored.
std::string EncodeBitmap(const RgbImage& image);

// `image` compressed as a JPEG file image at `quality` (1 to 100), for pictures the program
// draws itself (demo photos, the reports' decoration).
std::string EncodeJpeg(const RgbImage& image, int quality);

// Where a picture drawn at its natural size, centred in a box and clipped to it, shows: the
// part of the picture (`sourceX`, `sourceY`, `width` × `height`) drawn at (`boxX`, `boxY`).
struct VisiblePart {
  int sourceX = 0, sourceY = 0, boxX = 0, boxY = 0, width = 0, height = 0;
  friend bool operator==(const VisiblePart&, const VisiblePart&) = default;
};
VisiblePart CentredPart(int imageWidth, int imageHeight, int boxWidth, int boxHeight);

// The extension an export proposes for the stored kind: ".jpg", ".bmp", ".wmf", ".ico".
const char* ExportExtension(PictureKind kind);
// The file name an export proposes: surname, a blank, first name (ANSI).
std::string ExportBaseName(std::string_view surname, std::string_view firstName);

// The picture of the photo box, apart from the field: what it shows, in which kind, and the
// bytes a post writes into IMAGEKAR once the picture was changed.
class MemberPhoto {
 public:
  MemberPhoto() = default;
  MemberPhoto(const MemberPhoto&) = delete;
  MemberPhoto& operator=(const MemberPhoto&) = delete;

  // Shows the field's bytes (a member is shown): decoded when recognised, blank otherwise.
  // Never throws; leaves the picture unchanged in the sense of Modified().
  void ShowStored(std::string_view bytes);
  // Loads a picture file, its kind following the extension (.jpg/.jpeg/.jpe/.jfif, .bmp); the
  // file's bytes are kept as they are. Throws MemberError, keeping the previous picture.
  void LoadFile(const std::filesystem::path& path);
  // A bitmap pasted from the clipboard, kept as its bitmap file image.
  void SetBitmap(const RgbImage& image);
  // Blanks the box.
  void Clear();

  bool HasPicture() const { return kind_ != PictureKind::kNone; }
  PictureKind Kind() const { return kind_; }
  // The picture in its own format; empty when blank.
  const std::string& Bytes() const { return bytes_; }
  // Decoded pixels; empty when blank, and for icons and metafiles, which the window draws.
  const RgbImage& Image() const { return image_; }
  // Set by LoadFile, SetBitmap and Clear; cleared by ShowStored.
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

 private:
  void Take(PictureKind kind, std::string bytes, RgbImage image);

  PictureKind kind_ = PictureKind::kNone;
  std::string bytes_;
  RgbImage image_;
  bool modified_ = false;
};

// Reads a whole file. Throws MemberError "Impossible d'ouvrir le fichier %s".
std::string ReadPictureFile(const std::filesystem::path& path);

// Export: writes `storedBytes` (the field's bytes) unchanged to `path`, replacing a file of that
// name, when the box has a picture and the field holds bytes; returns whether it wrote a file.
// Throws MemberError "Impossible de créer le fichier %s".
bool ExportPhoto(const std::filesystem::path& path, std::string_view storedBytes, bool boxHasPicture);

}  // namespace members
