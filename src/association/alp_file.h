// The association table engine: one open table file per AlpFile (the engine's handle), in any
// format of the recognition table. Records are reached one block at a time through a single
// block buffer; positions (file offsets of a record's first byte) identify records for callers.
// Every operation returns a result code (kOk on success) and never throws on bad file content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "association/alp_bytes.h"
#include "association/alp_formats.h"
#include "association/alp_result.h"
#include "association/ibuffer.h"
#include "platform/file.h"

namespace association {

// A stored date that names no day (month 13, 31 February).
struct InvalidDate {
  friend bool operator==(const InvalidDate&, const InvalidDate&) = default;
};

// A decoded field value: nothing (an empty field), a logical, a whole number, a floating
// number or a date-time (days since 30/12/1899, the time as the fraction; dates and times use
// it too), text or raw bytes (as program text, code page 1252), or an impossible date.
using Value = std::variant<std::monostate, bool, int64_t, double, std::string, InvalidDate>;

// One field of the engine's field list.
struct FieldDef {
  int number = 0;        // from 1, in file order
  std::string name;      // up to 35 characters
  FieldKind kind = fkUndefined;
  int storedType = 0;    // the type letter or code as stored
  size_t length = 0;     // bytes in the record data
  int decimals = 0;
  int digits = 0;        // significant digits (Clarion decimals, Paradox BCD)
  size_t offset = 0;     // within the record data (the record without its prefix)
};

class AlpFile {
 public:
  AlpFile() = default;
  ~AlpFile();
  AlpFile(const AlpFile&) = delete;
  AlpFile& operator=(const AlpFile&) = delete;

  // Opens and recognises a table: read-write and shared unless the flags say otherwise.
  // kInvalidHandle when this handle is already open; a failed open leaves it closed.
  AlpResult Open(const std::filesystem::path& path, bool readOnly, bool exclusive);
  // Frees everything and closes the file; kInvalidHandle when not open.
  AlpResult Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // Before the first record / after the last one; no record is current afterwards.
  AlpResult First();
  AlpResult Last();
  // The following / preceding live record, its data copied into `data` when given
  // (at least DataLength() bytes). kEndOfFile / kBeginOfFile when there is none.
  AlpResult Next(MutableBytes data = {});
  AlpResult Prior(MutableBytes data = {});
  // The current record's data: kBeginOfFile / kEndOfFile outside the records, kBufferEmpty
  // when no record is selected, kRecordDeleted for a record with the deleted mark.
  AlpResult Current(MutableBytes data = {});
  // The file offset of the current record's first byte (prefix included).
  AlpResult Position(int64_t& position) const;
  // Makes the record at `position` current; kCannotSeek when no record starts there.
  AlpResult GoTo(int64_t position);
  // Writes `data` over the current record's data (the prefix is never written).
  AlpResult Update(Bytes data);
  // Deletes the current record (Paradox: removed from its block; others: marked).
  AlpResult Delete();
  // Adds a record holding `data` after the last one and makes it current (Paradox: in the last
  // block, or a new block linked at the end of the chain; dBase: at the end of the file).
  // kUnsupportedFormat for the Clarion and private formats.
  AlpResult Append(Bytes data);
  // Takes the table's change lock, retrying every 10 ms for up to `timeoutMs` while another
  // handle (of any process) holds it, then re-reads the header so that counts, blocks and
  // records are those of the file now; no record is current afterwards. A change is then a
  // read-modify-write that no other holder interleaves with. kTableLocked when the wait runs
  // out. When the header cannot be read again or the table's layout changed since it was
  // opened, the handle is closed and that code returned (kInvalidFile for a new layout).
  AlpResult LockTable(int timeoutMs = kDefaultLockWaitMs);
  AlpResult UnlockTable();
  bool TableLocked() const { return locked_; }
  static constexpr int kDefaultLockWaitMs = 10000;

  // The code page the header names for text (Paradox 4 and later), 0 when it names none.
  int CodePage() const { return codePage_; }
  // True when a text field stores the program text `ansi` (code page 1252) and reads it back
  // unchanged: its code page (OEM for dBase and Clarion, the header's for Paradox) has each
  // of its characters.
  bool KeepsText(std::string_view ansi) const;

  // Fills a record-data area with the family's blank byte.
  AlpResult Blank(MutableBytes data) const;
  // Live records. dBase and Clarion count them by walking and return to the current record.
  AlpResult RecordCount(int64_t& count);

  // Decodes field `number` (from 1) of a record-data area; an empty field gives monostate.
  AlpResult GetField(int number, Bytes data, Value& value) const;
  // Encodes `value` into field `number` of a record-data area (monostate blanks the field).
  // kInvalidFieldDescriptor for a wrong field number or a value the field cannot hold.
  AlpResult PutField(int number, const Value& value, MutableBytes data) const;

  const std::vector<FieldDef>& Fields() const { return fields_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // The record without its prefix.
  size_t DataLength() const { return recordLength_ - prefixLength_; }
  size_t RecordLength() const { return recordLength_; }
  int Format() const { return format_; }
  std::string_view FormatName() const;
  Family family() const { return family_; }

 private:
  enum class Where { kBefore, kOn, kAfter };

  AlpResult OpenFile(const std::filesystem::path& path, bool readOnly, bool exclusive);
  AlpResult LoadHeader();
  AlpResult ParseDBase();
  AlpResult ParseParadox();
  AlpResult ParseClarion();
  AlpResult ParsePrivate();
  AlpResult CheckParadoxChains();
  AlpResult CheckLayout();
  void Reset();

  uint64_t BlockOffset(int block) const;
  int BlockLimit() const;
  AlpResult LoadBlock(int block);
  bool IsDeleted(Bytes record) const;
  bool HasRecord() const;
  // Next (forward) or Prior: along the records, then the block chain.
  AlpResult Step(bool forward, MutableBytes data);
  void CopyOut(MutableBytes data);
  AlpResult WriteAt(Bytes bytes, uint64_t position);
  AlpResult AppendParadox(Bytes data);
  AlpResult AppendDBase(Bytes data);

  // Text between the table's code page and the program's (1252); unchanged when the header
  // names none or names 1252.
  std::string FromTableText(std::string_view bytes) const;
  std::string ToTableText(std::string_view text) const;
  AlpResult Decode(const FieldDef& field, Bytes bytes, Value& value) const;
  AlpResult Encode(const FieldDef& field, const Value& value, MutableBytes bytes) const;

  platform::File file_;
  int format_ = 0;
  Family family_ = fmNone;
  size_t recordLength_ = 0;  // prefix included
  size_t prefixLength_ = 0;
  int64_t recordCount_ = 0;  // live records as the handle knows them
  int64_t deletedCount_ = 0;
  int64_t recordsInFile_ = 0;  // non-Paradox: records stored, deleted ones included
  int firstBlock_ = 0;
  int lastBlock_ = 0;
  int blocksInFile_ = 0;       // Paradox: blocks the file holds
  uint64_t firstRecordOffset_ = 0;  // Paradox: the header length
  size_t blockSize_ = 0;
  size_t recordsPerRun_ = 0;   // non-Paradox blocks
  std::vector<uint8_t> header_;
  std::vector<FieldDef> fields_;
  std::unique_ptr<IBuffer> buffer_;
  Where where_ = Where::kBefore;
  int codePage_ = 0;
  bool locked_ = false;
};

// Holds a handle's change lock for a scope (taken only when `take` is set).
class ChangeLock {
 public:
  explicit ChangeLock(AlpFile& file, bool take = true)
      : file_(file), result_(take ? file.LockTable() : AlpResult::kOk), held_(take && result_ == AlpResult::kOk) {}
  ~ChangeLock() {
    if (held_) file_.UnlockTable();
  }
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;
  // kOk, or why the lock could not be had.
  AlpResult result() const { return result_; }

 private:
  AlpFile& file_;
  AlpResult result_;
  bool held_;
};

}  // namespace association
