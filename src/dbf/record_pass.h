// The records of a table from the first, read some tens of kilobytes at a time: a pass
// over the whole table costs a few hundred reads instead of one per record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace dbf {

class RecordPass {
 public:
  // Reads up to `count` consecutive records from `first` into `out`; returns the whole
  // records read.
  using Read = std::function<int32_t(int32_t first, int32_t count, uint8_t* out)>;

  // Records 1 to `count` of `recordSize` bytes.
  RecordPass(Read read, int32_t recordSize, int32_t count)
      : read_(std::move(read)), size_(std::max(recordSize, 1)), count_(count),
        batch_(std::max<int32_t>(1, kBatchBytes / size_)) {
    buffer_.assign(static_cast<size_t>(batch_) * static_cast<size_t>(size_), ' ');
  }
  // The next record, or nullptr after the last (or where the file ends early).
  const uint8_t* Next() {
    if (at_ + 1 >= got_) {
      if (done_) return nullptr;
      first_ += got_;
      at_ = -1;
      const int32_t want = std::min(batch_, count_ - first_ + 1);
      got_ = want > 0 ? read_(first_, want, buffer_.data()) : 0;
      done_ = got_ < want || want <= 0;
      if (got_ <= 0) return nullptr;
    }
    ++at_;
    return buffer_.data() + static_cast<size_t>(at_) * static_cast<size_t>(size_);
  }
  int32_t RecNo() const { return first_ + at_; }

 private:
  static constexpr int32_t kBatchBytes = 64 * 1024;
  Read read_;
  int32_t size_;
  int32_t count_;
  int32_t batch_;
  std::vector<uint8_t> buffer_;
  int32_t first_ = 1, got_ = 0, at_ = -1;
  bool done_ = false;
};

}  // namespace dbf
