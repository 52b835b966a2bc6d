/*
 * Keeps one refusal bit per record, so that a walk in cursor order can skip records an earlier
 * pass in file order turned down. MarkRecords resets the marks and fills them from the table;
 * WalkMarked then asks them before each read. A clear bit means only that the record must be read
 * and tested.
 */
#include "dbf/dataset/record_marks.h"

#include <algorithm>
#include <bit>

#include "dbf/dbf_cursor.h"
#include "dbf/dbf_file.h"
#include "dbf/record_pass.h"

namespace dbf {

void RecordMarks::Clear() {
  refused_.clear();
  seen_ = 0;
}

void RecordMarks::Reset(int32_t count) {
  // Bit n stands for record n and bit 0 stays unused, hence the extra word: 64 records need two
  // words, since record 64 is bit 0 of the second.
  refused_.assign(static_cast<size_t>(std::max(count, 0)) / 64 + 1, 0);
  seen_ = 0;
}

void RecordMarks::Set(int32_t recNo, bool kept) {
  if (recNo < 1) return;
  const auto n = static_cast<size_t>(recNo);
  if (n / 64 >= refused_.size()) refused_.resize(n / 64 + 1, 0);
  // Record 200 is bit 8 of word 3.
  const uint64_t bit = uint64_t{1} << (n % 64);
  if (kept)
    refused_[n / 64] &= ~bit;
  else
    refused_[n / 64] |= bit;
  seen_ = std::max(seen_, recNo);
}

void RecordMarks::Forget(int32_t recNo) {
  const auto n = static_cast<size_t>(recNo);
  if (recNo >= 1 && n / 64 < refused_.size()) refused_[n / 64] &= ~(uint64_t{1} << (n % 64));
}

bool RecordMarks::MayKeep(int32_t recNo) const {
  const auto n = static_cast<size_t>(recNo);
  if (recNo < 1 || recNo > seen_ || n / 64 >= refused_.size()) return true;
  return (refused_[n / 64] & (uint64_t{1} << (n % 64))) == 0;
}

int32_t RecordMarks::KeptCount() const {
  int64_t refused = 0;
  for (uint64_t word : refused_) refused += std::popcount(word);
  // Set raises seen_ along with each bit it sets, so refusals cannot outnumber the records seen.
  return static_cast<int32_t>(seen_ - refused);
}

void MarkRecords(DbfFile& table, const RecordTest& keeps, RecordMarks& marks) {
  const int32_t count = std::max(table.RecordCount(), 0);
  marks.Reset(count);
  RecordPass pass([&table](int32_t first, int32_t n, uint8_t* out) { return table.ReadRecords(first, n, out); },
                  table.RecordSize(), count);
  while (const uint8_t* record = pass.Next()) {
    bool kept = true;
    try {
      kept = keeps(record);
    } catch (...) {
    }
    marks.Set(pass.RecNo(), kept);
  }
}

void WalkMarked(VirtualCursor& cursor, DbfFile& table, const RecordMarks& marks, const RecordTest& shows,
                const std::function<void(int32_t recNo, const uint8_t* record)>& emit) {
  // One buffer serves every row, so emit must copy whatever it keeps.
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  for (cursor.First(); cursor.Next();) {
    const int32_t n = cursor.RecNo();
    if (n < 1) break;
    if (!marks.MayKeep(n)) continue;
    if (!table.ReadRecord(n, record.data())) break;
    if (shows(record.data())) emit(n, record.data());
  }
}

}  // namespace dbf
