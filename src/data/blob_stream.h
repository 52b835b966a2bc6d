// In-memory stream over one blob or memo value of a dataset's current record.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace data {

class Field;

enum class BlobMode { Read, Write, ReadWrite };

// The value's bytes with a position. The dataset that hands it out owns it; callers hold
// it through a BlobStreamPtr, whose release goes back to the dataset.
class BlobStream {
 public:
  virtual ~BlobStream() = default;
  BlobStream(const BlobStream&) = delete;
  BlobStream& operator=(const BlobStream&) = delete;

  Field& OwnerField() const { return *field_; }
  BlobMode Mode() const { return mode_; }
  void SetMode(BlobMode mode) { mode_ = mode; }

  // Transfers at the position, which then advances; a write past the end grows the value.
  size_t Read(void* dest, size_t length);
  void Write(const void* source, size_t length);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void Seek(size_t position) { position_ = position; }
  size_t Position() const { return position_; }
  size_t Size() const { return bytes_.size(); }
  void Truncate() {
    if (position_ < bytes_.size()) bytes_.resize(position_);
  }  // cut at the position
  void Clear() {
    bytes_.clear();
    position_ = 0;
  }

  const std::string& Bytes() const { return bytes_; }
  std::string& MutableBytes() { return bytes_; }

 protected:
  BlobStream(Field& field, BlobMode mode) : field_(&field), mode_(mode) {}

  // Called when a holder lets go of the stream (the dataset decides whether it lives on).
  virtual void Release() = 0;

 private:
  friend struct BlobStreamRelease;

  Field* field_;
  BlobMode mode_;
  std::string bytes_;
  size_t position_ = 0;
};

// Hands a released stream back: a stream written to announces its field's change first.
struct BlobStreamRelease {
  BlobMode mode = BlobMode::Read;  // the mode the holder asked for
  void operator()(BlobStream* stream) const;
};
using BlobStreamPtr = std::unique_ptr<BlobStream, BlobStreamRelease>;

}  // namespace data
