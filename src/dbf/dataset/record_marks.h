// The filtered walk: one pass over the table in file order marks the records a filter keeps
// (one bit each), then a walk in any cursor's order reads only the marked ones. A filtered
// walk in index order otherwise reads every record at random, one by one; the pass reads them
// in large pieces, and the walk reads the few that pass.
//
// The marks are a hint, never the answer: the walk tests again every record it reads (another
// holder may have changed it since the pass) and reads every record past the last one the pass
// saw (appended since). Only a record the pass read and the filter refused is skipped unread;
// whoever rewrites a record after the pass forgets its mark.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace dbf {

class DbfFile;
class VirtualCursor;

class RecordMarks {
 public:
  // Nothing known: every record must be read.
  void Clear();
  // Sized for `count` records, none seen yet.
  void Reset(int32_t count);
  // Record `recNo` as a pass read it: kept or refused by the filter.
  void Set(int32_t recNo, bool kept);
  // Record `recNo` was rewritten since the pass: it must be read again.
  void Forget(int32_t recNo);
  // False only when the pass read `recNo` and the filter refused it.
  bool MayKeep(int32_t recNo) const;
  // The highest record number the pass read (0 before any).
  int32_t Seen() const { return seen_; }
  // The records the pass kept (those forgotten since count as kept).
  int32_t KeptCount() const;

 private:
  std::vector<uint64_t> refused_;  // bit n: record n was read and refused
  int32_t seen_ = 0;
};

// Tests a record image: true when the walk shows it. Whatever it throws is the walk's.
using RecordTest = std::function<bool(const uint8_t* record)>;

// The pass: every record of `table` in file order, read some tens of kilobytes at a time, each
// marked with `keeps`. A record `keeps` throws on is marked kept, so the walk reads it and
// meets the failure at its place.
void MarkRecords(DbfFile& table, const RecordTest& keeps, RecordMarks& marks);

// The walk: `cursor` from its first row, in its order; records the marks refuse are skipped
// unread, the others read and handed to `emit` when `shows` keeps them. Stops at the cursor's
// end or where a record cannot be read (the table cut by another holder).
void WalkMarked(VirtualCursor& cursor, DbfFile& table, const RecordMarks& marks, const RecordTest& shows,
                const std::function<void(int32_t recNo, const uint8_t* record)>& emit);

}  // namespace dbf
