// Cursors walk a table's records for the dataset: in record order (DbfCursor) or in the
// order of an index tag (the index layer's cursor). Both derive from VirtualCursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dbf {

class DbfFile;

class VirtualCursor {
 public:
  explicit VirtualCursor(DbfFile& file) : file_(file) {}
  virtual ~VirtualCursor() = default;
  VirtualCursor(const VirtualCursor&) = delete;
  VirtualCursor& operator=(const VirtualCursor&) = delete;

  DbfFile& File() const { return file_; }

  virtual int32_t RecNo() = 0;     // the physical record number at the cursor
  virtual int32_t Position() = 0;  // the sequential number in the cursor's order
  virtual int32_t Count() = 0;     // rows the cursor can reach (deleted records included)
  virtual void SetRecNo(int32_t recNo) = 0;
  virtual void SetPosition(int32_t position) = 0;
  virtual bool Next() = 0;   // false when it moved past the last row
  virtual bool Prior() = 0;  // false when it moved before the first row
  virtual void First() = 0;  // before the first row
  virtual void Last() = 0;   // after the last row
  virtual int32_t Bookmark() = 0;
  virtual void GotoBookmark(int32_t bookmark) = 0;
  // A record was appended as `recNo` / rewritten: the cursor places itself accordingly.
  virtual void InsertKeys(int32_t recNo, const uint8_t* record) = 0;
  virtual void UpdateKeys(int32_t recNo, const uint8_t* oldRecord, const uint8_t* newRecord) = 0;

  // Key search for Locate over `keyFields` with one text value. nullopt when this cursor
  // cannot search them (record order never can); otherwise whether a record was found,
  // the cursor then standing on it (and back where it was when not).
  virtual std::optional<bool> SearchKey(std::string_view /*keyFields*/, std::string_view /*keyText*/,
                                        bool /*partialKey*/) {
    return std::nullopt;
  }

 private:
  DbfFile& file_;
};

// Record order with one integer p: 0 before the first record, count + 1 after the last.
// Next re-reads the table's count only when it reaches the end of the records it knows of,
// so a walk costs no size query per record and still sees other holders' appends.
class DbfCursor : public VirtualCursor {
 public:
  using VirtualCursor::VirtualCursor;

  int32_t RecNo() override { return p_; }
  int32_t Position() override { return p_; }
  int32_t Count() override;
  void SetRecNo(int32_t recNo) override { p_ = recNo; }
  void SetPosition(int32_t position) override { p_ = position; }
  bool Next() override;
  bool Prior() override;
  void First() override { p_ = 0; }
  void Last() override;
  int32_t Bookmark() override { return p_; }
  void GotoBookmark(int32_t bookmark) override { p_ = bookmark; }
  void InsertKeys(int32_t recNo, const uint8_t* record) override;
  void UpdateKeys(int32_t, const uint8_t*, const uint8_t*) override {}

 private:
  int32_t p_ = 0;
  int32_t knownCount_ = 0;
};

}  // namespace dbf
