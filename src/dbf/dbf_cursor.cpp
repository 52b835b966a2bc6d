#include "dbf/dbf_cursor.h"

#include "dbf/dbf_file.h"

namespace dbf {

int32_t DbfCursor::Count() {
  knownCount_ = File().RecordCount();
  return knownCount_;
}

bool DbfCursor::Next() {
  if (p_ >= knownCount_) Count();
  p_ = p_ > knownCount_ ? knownCount_ + 1 : p_ + 1;
  return p_ <= knownCount_;
}

bool DbfCursor::Prior() {
  p_ = p_ < 1 ? 0 : p_ - 1;
  return p_ > 0;
}

void DbfCursor::Last() {
  int32_t count = Count();
  p_ = count > 0 ? count + 1 : 0;
}

// On the record just appended: its own number, which is the last one unless another
// holder appended meanwhile.
void DbfCursor::InsertKeys(int32_t recNo, const uint8_t*) {
  p_ = recNo;
}

}  // namespace dbf
