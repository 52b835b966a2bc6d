// The index-order cursor: the current tag of an index file seen as an ordered sequence of
// record numbers. It has no position of its own: the position is the current entry of
// each level of the tag's page chain, so key maintenance on the same tag moves it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/index/index_file.h"

namespace dbf {

class IndexCursor {
 public:
  static constexpr int32_t kAfterLast = INT32_MAX;

  // Walks `file`'s current tag (selected by the caller); `file` must outlive the cursor.
  explicit IndexCursor(IndexFile& file);
  IndexCursor(const IndexCursor&) = delete;
  IndexCursor& operator=(const IndexCursor&) = delete;

  IndexFile& File() const { return file_; }

  // Record number of the current entry; -1 before the first or after the last.
  int32_t RecNo() const;
  // Sequential number of the current entry from 1 (exact while pages are full); 0 before
  // the first, kAfterLast after the last.
  int32_t Position() const;
  // Estimate of the entries: the root's weight times its entries.
  int32_t Count() const;
  // Positions on the entry of record `recNo` (its present key is searched).
  void SetRecNo(int32_t recNo);
  void SetPosition(int32_t position);
  // Moves to the next / previous entry carrying another record number; false at the end
  // (Next then stands after the last, Prior stays).
  bool Next();
  bool Prior();
  // Before the first / after the last entry; fetch with Next / Prior.
  void First();
  void Last();
  // Record number without the bounds check (0 before the first and after the last).
  int32_t Bookmark() const;
  // 0: First; kAfterLast: Last; else the entry of that record.
  void GotoBookmark(int32_t bookmark);
  void InsertKeys(int32_t recNo, const uint8_t* record) { file_.InsertKey(recNo, record); }
  void UpdateKeys(int32_t recNo, const uint8_t* previous, const uint8_t* record) {
    file_.UpdateKey(recNo, previous, record);
  }

  // Ranges: the current position becomes the low (high) end on every level.
  void SetRangeLow();
  void SetRangeHigh();
  void CancelRange();
  // Restricts the cursor to the keys from `low` to `high`, both inclusive (search keys in
  // the collation's code page), as the dataset sets a range; ends before the first entry.
  void SetKeyRange(const std::string& low, const std::string& high);

  // A search key from a value: text cut or blank-padded to the key length (taken to be in
  // the collation's code page); a number in the tag's numeric key format.
  std::string KeyFromValue(std::string_view text) const;
  std::string KeyFromValue(double value) const;
  // Searches the current tag ignoring record numbers. Mode 0: an equal key; 1: the first
  // key not below `key`; 2: just after the last key equal to `key`. On failure the
  // position is set back.
  bool SearchKey(const std::string& key, int mode);

 private:
  // Finds the position again when others changed the tag; returns the leaf.
  IndexPage* Resync();
  void FullResync();
  // Before a move off `leaf`, makes sure the upper pages it will read are still current.
  void CheckPathForMove(IndexPage* leaf, bool forward);
  bool Move(bool forward);

  IndexFile& file_;
};

}  // namespace dbf
