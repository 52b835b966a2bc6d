// What the data-aware photo box does, without the widget: it shows the picture stored in its
// blob field for each record, and changes it (file, pasted bitmap, clearing) only once the
// dataset has entered edit state. A loaded or pasted picture reaches the field when the record
// is written back; clearing empties the field at once.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "data/data_source.h"
#include "members/photo.h"

namespace widgets {

class ImageLink : public data::FieldDataLink {
 public:
  ImageLink();

  const members::MemberPhoto& Photo() const { return photo_; }
  bool HasPicture() const { return photo_.HasPicture(); }
  // The bytes the field holds now (empty without a field or a record).
  std::string StoredBytes() const;

  // Each returns false, changing nothing, when the field cannot change or the dataset does
  // not enter edit state. LoadFile throws MemberError for an unreadable picture and keeps the
  // previous one.
  bool LoadFile(const std::filesystem::path& path);
  bool PasteBitmap(const members::RgbImage& image);
  bool Clear();
  // Puts the stored picture back (Escape).
  void Escape() { Reset(); }

  std::function<void()> OnPictureChanged;

 private:
  bool BeginChange();
  void Load();
  void Store();

  members::MemberPhoto photo_;
};

}  // namespace widgets
