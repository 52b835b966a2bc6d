// What the parts of IndexFile share beyond its header: a tag's state in memory and the
// pass over the table's records that a rebuild and a check make.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "dbf/index/index_file.h"
#include "dbf/record_pass.h"

namespace dbf {

struct IndexFile::Tag {
  std::vector<uint8_t> header;
  int32_t headerBlock = 0;
  bool headerModified = false;
  TagGeometry geometry;
  std::vector<std::unique_ptr<IndexPage>> levels;  // levels[0] is the root
  std::unique_ptr<KeyExpression> expression;       // prepared on first use
};

// A pass over the table's records through the owner.
inline RecordPass PassOver(IndexOwner& owner, int32_t count) {
  return RecordPass([&owner](int32_t first, int32_t n, uint8_t* out) { return owner.ReadRecords(first, n, out); },
                    owner.RecordSize(), count);
}

}  // namespace dbf
