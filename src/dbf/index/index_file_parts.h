// What the parts of IndexFile share beyond its header: a tag's state in memory and the
// pass over the table's records that a rebuild and a check make.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "dbf/index/index_file.h"

namespace dbf {

struct IndexFile::Tag {
  std::vector<uint8_t> header;
  int32_t headerBlock = 0;
  bool headerModified = false;
  TagGeometry geometry;
  std::vector<std::unique_ptr<IndexPage>> levels;  // levels[0] is the root
  std::unique_ptr<KeyExpression> expression;       // prepared on first use
};

// The table's records from the first, read some tens of kilobytes at a time: a pass over
// the whole table costs a few hundred reads instead of one per record.
class RecordPass {
 public:
  explicit RecordPass(IndexOwner& owner) : RecordPass(owner, owner.RecordCount()) {}
  RecordPass(IndexOwner& owner, int32_t count)
      : owner_(owner), size_(std::max(owner.RecordSize(), 1)), count_(count),
        batch_(std::max<int32_t>(1, kBatchBytes / size_)) {
    buffer_.assign(static_cast<size_t>(batch_) * static_cast<size_t>(size_), ' ');
  }
  // The next record, or nullptr after the last (or where the file ends early).
  const uint8_t* Next() {
    if (at_ + 1 >= read_) {
      if (done_) return nullptr;
      first_ += read_;
      at_ = -1;
      int32_t want = std::min(batch_, count_ - first_ + 1);
      read_ = want > 0 ? owner_.ReadRecords(first_, want, buffer_.data()) : 0;
      done_ = read_ < want || want <= 0;
      if (read_ == 0) return nullptr;
    }
    ++at_;
    return buffer_.data() + static_cast<size_t>(at_) * static_cast<size_t>(size_);
  }
  int32_t RecNo() const { return first_ + at_; }

 private:
  static constexpr int32_t kBatchBytes = 64 * 1024;
  IndexOwner& owner_;
  const int32_t size_;
  const int32_t count_;
  const int32_t batch_;
  std::vector<uint8_t> buffer_;
  int32_t first_ = 1, read_ = 0, at_ = -1;
  bool done_ = false;
};

}  // namespace dbf
