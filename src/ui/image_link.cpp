/*
 * Moves a picture between a blob field and the photo held in memory. The link's data-change event
 * loads the photo, its update event stores it, and each user edit passes BeginChange before
 * touching the photo, then marks the link modified.
 */
#include "ui/image_link.h"

namespace widgets {

ImageLink::ImageLink() {
  OnDataChange = [this] { Load(); };
  OnUpdateData = [this] { Store(); };
}

std::string ImageLink::StoredBytes() const {
  data::Field* field = GetField();
  if (!field || !field->IsBlob() || field->IsNull()) return {};
  data::BlobStreamPtr stream = field->OwnerDataSet().CreateBlobStream(*field, data::BlobMode::Read);
  return stream ? stream->Bytes() : std::string();
}

void ImageLink::Load() {
  photo_.ShowStored(StoredBytes());
  if (OnPictureChanged) OnPictureChanged();
}

// A photo not modified since the last store is left out, so its blob is not rewritten.
void ImageLink::Store() {
  data::Field* field = GetField();
  if (!field || !photo_.Modified()) return;
  data::BlobStreamPtr stream =
      field->OwnerDataSet().CreateBlobStream(*field, data::BlobMode::Write);
  stream->Clear();
  stream->Write(photo_.Bytes());
  photo_.SetModified(false);
}

// Edit() comes last, so a field that is not a blob never puts the dataset into edit state.
bool ImageLink::BeginChange() { return CanModify() && GetField()->IsBlob() && Edit(); }

bool ImageLink::LoadFile(const std::filesystem::path& path) {
  if (!BeginChange()) return false;
  // If this throws, Modified() and the notification are skipped, though Edit() has already
  // succeeded.
  photo_.LoadFile(path);
  Modified();
  if (OnPictureChanged) OnPictureChanged();
  return true;
}

bool ImageLink::PasteBitmap(const members::RgbImage& image) {
  if (!BeginChange()) return false;
  photo_.SetBitmap(image);
  Modified();
  if (OnPictureChanged) OnPictureChanged();
  return true;
}

bool ImageLink::Clear() {
  if (!BeginChange()) return false;
  photo_.Clear();
  Modified();
  UpdateRecord();  // the field is emptied now, not at the post
  if (OnPictureChanged) OnPictureChanged();
  return true;
}

}  // namespace widgets
