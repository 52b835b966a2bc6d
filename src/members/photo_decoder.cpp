// The photo box's decoder over the picture codecs, and the photo's file import and export. The
// codecs' errors become MemberError, which the member commands report.
#include "members/photo.h"

#include <fstream>
#include <iterator>

#include "members/member_messages.h"
#include "platform/codepage.h"
#include "platform/file_place.h"
#include "platform/locale.h"

namespace members {
namespace {

// The codec's work, its error turned into the member layer's.
template <typename Work>
auto Decoded(Work work) {
  try {
    // The return type follows the work, so this also serves work that returns nothing, such as the
    // check in FromBitmap.
    return work();
  } catch (const pictures::PictureError& error) {
    throw MemberError(error.what());
  }
}

}  // namespace

// A box without a picture shares ".jpg" with JPEG.
const char* ExportExtension(PictureKind kind) {
  switch (kind) {
    case PictureKind::kBitmap: return ".bmp";
    case PictureKind::kMetafile: return ".wmf";
    case PictureKind::kIcon: return ".ico";
    case PictureKind::kJpeg:
    case PictureKind::kNone: break;
  }
  return ".jpg";
}

std::string ExportBaseName(std::string_view surname, std::string_view firstName) {
  std::string name(surname);
  name += ' ';
  name += firstName;
  return name;
}

// The kind comes from the bytes, not from a name. Icons and metafiles are passed on with an empty
// image, since just JPEG and bitmap are decoded here. A codec error gives a blank picture instead
// of the MemberError that FromFile throws.
controls::Picture PhotoDecoder::FromStored(std::string_view bytes) const {
  PictureKind kind = pictures::RecognisePicture(bytes);
  RgbImage image;
  try {
    if (kind == PictureKind::kJpeg) image = pictures::DecodeJpeg(bytes);
    if (kind == PictureKind::kBitmap) image = pictures::DecodeBitmap(bytes);
  } catch (const pictures::PictureError&) {
    return {};  // unreadable content shows a blank box
  }
  if (kind == PictureKind::kNone) return {};
  return {kind, std::string(bytes), std::move(image)};
}

controls::Picture PhotoDecoder::FromFile(const std::filesystem::path& path) const {
  std::string extension = platform::AnsiLowerCase(platform::Utf8ToAnsi(path.extension().string()));
  PictureKind kind;
  // The extension still has its dot and is in lower case, so "photo.PNG" is refused as "png". The
  // empty case is kept apart because substr(1) throws on an empty string. An unknown extension is
  // refused before the file is read.
  if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe" || extension == ".jfif")
    kind = PictureKind::kJpeg;
  else if (extension == ".bmp")
    kind = PictureKind::kBitmap;
  else
    throw MemberError(FormatMessage(MemberMessage::kUnknownPictureExtension,
                                    extension.empty() ? std::string() : extension.substr(1)));
  std::string bytes = ReadPictureFile(path);
  // The extension picks the codec, so a bitmap named .jpg goes to the JPEG one. `bytes` is moved
  // into the result afterwards, once decoding no longer needs it.
  RgbImage image = Decoded([&] { return kind == PictureKind::kJpeg ? pictures::DecodeJpeg(bytes) : pictures::DecodeBitmap(bytes); });
  return {kind, std::move(bytes), std::move(image)};
}

controls::Picture PhotoDecoder::FromBitmap(const RgbImage& image) const {
  // Comes before the encoding, so an image that fails the check is reported as a MemberError and
  // not encoded.
  Decoded([&] { pictures::CheckStorable(image); });
  return {PictureKind::kBitmap, pictures::EncodeBitmap(image), image};
}

std::string ReadPictureFile(const std::filesystem::path& path) {
  std::error_code error;
  std::ifstream in;
  // The error_code form does not throw: a folder or a missing file just leaves the stream
  // unopened.
  if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // is_open() is needed because a stream that was never opened has no error flag set. An empty
  // file is no error and returns an empty string.
  if (!in.is_open() || in.bad())
    throw MemberError(FormatMessage(MemberMessage::kCannotOpenFile, platform::Utf8ToAnsi(path.string())));
  return bytes;
}

bool ExportPhoto(const std::filesystem::path& path, std::string_view storedBytes, bool boxHasPicture) {
  // Leaves before touching `path`, so a file already there is kept.
  if (!boxHasPicture || storedBytes.empty()) return false;
  try {
    platform::WriteFileAside(path, storedBytes);
  } catch (const platform::FileError&) {
    throw MemberError(FormatMessage(MemberMessage::kCannotCreateFile, platform::Utf8ToAnsi(path.string())));
  }
  return true;
}

}  // namespace members
