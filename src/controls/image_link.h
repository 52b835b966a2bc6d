// What the data-aware photo box does, without the widget: it shows the picture stored in its
// blob field for each record, and changes it (file, pasted bitmap, clearing) only once the
// dataset has entered edit state. A loaded or pasted picture reaches the field when the record
// is written back; clearing empties the field at once. The formats are the decoder's business.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "controls/picture_decoder.h"
#include "data/data_source.h"

namespace controls {

class ImageLink : public data::FieldDataLink {
 public:
  ImageLink();

  // The decoder of the field's pictures, not owned: it must outlive the link. Without one the
  // box stays blank and takes no picture. Setting it shows the stored picture again.
  void SetDecoder(const PictureDecoder* decoder);

  const Picture& Shown() const { return picture_; }
  bool HasPicture() const { return !picture_.Blank(); }
  // The bytes the field holds now (empty without a field or a record).
  std::string StoredBytes() const;

  // Each returns false, changing nothing, when the link has no decoder, the field cannot
  // change or the dataset does not enter edit state. LoadFile and PasteBitmap pass on what the
  // decoder throws for a picture it refuses, keeping the previous one.
  bool LoadFile(const std::filesystem::path& path);
  bool PasteBitmap(const RgbImage& image);
  bool Clear();
  // Puts the stored picture back (Escape).
  void Escape() { Reset(); }

  std::function<void()> OnPictureChanged;

 private:
  bool BeginChange();
  // A changed picture, for the post to write.
  void Take(Picture picture);
  void Changed();
  void Load();
  void Store();

  const PictureDecoder* decoder_ = nullptr;
  Picture picture_;
  bool modified_ = false;  // the picture differs from the field's; the post writes it
};

}  // namespace controls
