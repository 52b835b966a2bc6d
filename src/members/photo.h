// The member photo: the picture bytes kept in IMAGEKAR, recognised by their first bytes, and
// decoded for the photo box by the picture codecs. Stored bytes are never re-encoded: what a
// file or the field brings in is what goes back out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "controls/picture_decoder.h"
#include "pictures/picture_codecs.h"

namespace members {

// The picture types are the photo box's; the member photo is one decoder of them.
using controls::PictureKind;
using controls::RgbImage;

// The picture file dialogs of the photo box (plain ASCII, so the same in ANSI).
inline constexpr const char* kImportDialogCaption = " Importer une image";
inline constexpr const char* kExportDialogCaption = " Sauvegarder l' image ";
inline constexpr const char* kPictureDialogFilter = " JPEG Formats|*.JPG";
inline constexpr const char* kImportDefaultExtension = "jpg";
inline constexpr const char* kExportDefaultExtension = ".jpg";

// The codecs' limit on a picture's pixels.
using pictures::kMaxPicturePixels;

// The extension an export proposes for the stored kind: ".jpg", ".bmp", ".wmf", ".ico".
const char* ExportExtension(PictureKind kind);
// The file name an export proposes: surname, a blank, first name (ANSI).
std::string ExportBaseName(std::string_view surname, std::string_view firstName);

// The decoder the main window hands its photo box: JPEG and bitmap file images, and icons and
// metafiles recognised by their first bytes and kept as they are (the box draws icons itself).
// It throws MemberError (a codec's error keeps its message).
class PhotoDecoder final : public controls::PictureDecoder {
 public:
  // Decoded when recognised, blank otherwise (unreadable content shows a blank box).
  controls::Picture FromStored(std::string_view bytes) const override;
  // The kind follows the extension (.jpg/.jpeg/.jpe/.jfif, .bmp); the file's bytes are kept.
  controls::Picture FromFile(const std::filesystem::path& path) const override;
  // Kept as its bitmap file image.
  controls::Picture FromBitmap(const RgbImage& image) const override;
};

// Reads a whole file. Throws MemberError "Impossible d'ouvrir le fichier %s".
std::string ReadPictureFile(const std::filesystem::path& path);

// Export: writes `storedBytes` (the field's bytes) unchanged to `path`, replacing a file of that
// name, when the box has a picture and the field holds bytes; returns whether it wrote a file.
// Throws MemberError "Impossible de créer le fichier %s".
bool ExportPhoto(const std::filesystem::path& path, std::string_view storedBytes, bool boxHasPicture);

}  // namespace members
