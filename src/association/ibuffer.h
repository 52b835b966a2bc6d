// The engine's one-block cache: the raw bytes of the block last read and where its records
// lie in them. Paradox blocks start with a 6-byte header (next, previous, last-record
// offset); the blocks of the other families are runs of consecutive records.
#pragma once

#include <cstdint>
#include <vector>

#include "association/alp_bytes.h"

namespace association {

class IBuffer {
 public:
  IBuffer(size_t blockSize, size_t headerLength, size_t recordLength)
      : raw_(blockSize, 0), headerLength_(headerLength), recordLength_(recordLength) {}
  IBuffer(const IBuffer&) = delete;
  IBuffer& operator=(const IBuffer&) = delete;

  MutableBytes Raw() { return raw_; }
  Bytes Raw() const { return raw_; }
  // Record `index` (from 1) of the block, prefix included.
  MutableBytes Record(int index) {
    return FieldAt(MutableBytes(raw_), headerLength_ + static_cast<size_t>(index - 1) * recordLength_, recordLength_);
  }
  size_t BlockSize() const { return raw_.size(); }
  size_t HeaderLength() const { return headerLength_; }
  size_t RecordLength() const { return recordLength_; }

  int blockNumber = 0;  // 0: nothing loaded
  uint64_t fileOffset = 0;
  int next = 0;
  int prior = 0;
  int count = 0;  // records in the block
  int index = 0;  // current record, from 1; 0 when none is selected
  size_t bytesRead = 0;

 private:
  std::vector<uint8_t> raw_;
  size_t headerLength_;
  size_t recordLength_;
};

}  // namespace association
