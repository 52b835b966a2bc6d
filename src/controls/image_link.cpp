/*
 * Holds the picture of a blob field between the dataset and a view: Load decodes the stored bytes,
 * and the file, paste and clear actions replace the picture once BeginChange agrees. modified_
 * marks a picture not yet written, so that Store writes it once and otherwise leaves the blob
 * alone.
 */
#include "controls/image_link.h"

namespace controls {

ImageLink::ImageLink() {
  OnDataChange = [this] { Load(); };
  OnUpdateData = [this] { Store(); };
}

void ImageLink::SetDecoder(const PictureDecoder* decoder) {
  decoder_ = decoder;
  Load();
}

std::string ImageLink::StoredBytes() const {
  data::Field* field = GetField();
  if (!field || !field->IsBlob() || field->IsNull()) return {};
  data::BlobStreamPtr stream = field->OwnerDataSet().CreateBlobStream(*field, data::BlobMode::Read);
  return stream ? stream->Bytes() : std::string();
}

void ImageLink::Changed() {
  if (OnPictureChanged) OnPictureChanged();
}

void ImageLink::Load() {
  picture_ = decoder_ ? decoder_->FromStored(StoredBytes()) : Picture();
  modified_ = false;
  Changed();
}

void ImageLink::Take(Picture picture) {
  picture_ = std::move(picture);
  modified_ = true;
  Modified();
}

void ImageLink::Store() {
  data::Field* field = GetField();
  if (!field || !modified_) return;
  data::BlobStreamPtr stream =
      field->OwnerDataSet().CreateBlobStream(*field, data::BlobMode::Write);
  // Clearing first leaves only the new picture's bytes in the stream.
  stream->Clear();
  stream->Write(picture_.bytes);
  modified_ = false;
}

// Edit() comes last, so a missing decoder or a field that is no blob is refused without putting
// the dataset in edit state.
bool ImageLink::BeginChange() { return decoder_ && CanModify() && GetField()->IsBlob() && Edit(); }

bool ImageLink::LoadFile(const std::filesystem::path& path) {
  if (!BeginChange()) return false;
  Take(decoder_->FromFile(path));
  Changed();
  return true;
}

bool ImageLink::PasteBitmap(const RgbImage& image) {
  if (!BeginChange()) return false;
  Take(decoder_->FromBitmap(image));
  Changed();
  return true;
}

bool ImageLink::Clear() {
  if (!BeginChange()) return false;
  Take(Picture());
  UpdateRecord();  // the field is emptied now, not at the post
  Changed();
  return true;
}

}  // namespace controls
