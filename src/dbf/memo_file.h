// Memo files: the values of M, B and G fields, kept in fixed-size blocks beside the table.
// Block n covers bytes n * BlockSize .. (n + 1) * BlockSize - 1; block 0 holds the 512-byte
// header. The two variants differ only in the accessors of the header and value blocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dbf_common.h"
#include "dbf/paged_file.h"

namespace dbf {

class MemoFile : public PagedFile {
 public:
  static constexpr int32_t kHeaderSize = 512;

  // `requestedBlockSize` sizes a new file (0 when opening an existing one).
  MemoFile(const std::filesystem::path& fileName, PagedFileMode mode, bool autoCreate, int32_t requestedBlockSize,
           DbfVersion tableVersion);
  ~MemoFile() override;

  // Opens (or creates) the file and settles the block size. Throws DbfError for a missing
  // file without a create mode. Opening an existing file writes nothing: a header that
  // contradicts itself or the file is listed in Damage() and the file read with 512-byte
  // blocks, for a report.
  void Open();
  // The table's level promises a length header before every value (dBase IV with memos,
  // dBase VII): a header without a block length, and a value without its length header,
  // are damage rather than the dBase III layout. Set before Open.
  void SetValuesHeaded(bool headed) { valuesHeaded_ = headed; }
  // What Open found wrong with the header, one finding a line (empty when sound).
  const std::vector<std::string>& Damage() const { return damage_; }
  void Close();
  bool Opened() const { return opened_; }
  DbfVersion TableVersion() const { return tableVersion_; }
  int32_t BlockSize() const { return RecordSize(); }

  // The value starting at `block`; empty for block <= 0. Throws DbfDamageError for a block
  // inside the header or past the end of the file, a value that runs past the end, and a
  // dBase IV or VII value without a length that finds no end mark.
  void ReadMemo(int32_t block, std::string& out);
  std::string ReadMemo(int32_t block);
  // True when a value with its length header starts at `block` (past the header, inside
  // the file); reads only that block.
  bool ValueStartsAt(int32_t block);
  // Writes `data` as the new value of a field whose old value started at `block` with
  // `oldSize` bytes. The value is appended after the last block; the old blocks are left
  // as they are, so the record still refers to a whole value until it is rewritten. On
  // return `block` is where the value starts (0 for an empty value). A failed write sets
  // WriteError, leaves `block` and the file as they were (the blocks written are cut off).
  void WriteMemo(int32_t& block, int32_t oldSize, std::string_view data);
  // Takes back, newest first, the values written since the last call of either, as far as
  // no other holder appended after them; for a post that failed after writing its values.
  void UndoWrites();
  // Keeps the values written since the last call (the post that refers to them succeeded).
  void KeepWrites() { writes_.clear(); }

  // Variant accessors, on the header and on the first block of a value in the block buffer.
  virtual int32_t BlockLength() const = 0;
  // Length of the value whose first block is in the block buffer, -1 when terminated, or
  // kBadLength when its header gives a length shorter than itself.
  static constexpr int32_t kBadLength = -2;
  virtual int32_t StoredLength() const = 0;
  virtual int32_t NextFreeBlock() const = 0;
  virtual void SetNextFreeBlock(int32_t block) = 0;
  virtual void SetBlockLength(int32_t length) = 0;
  // True when every value starts with a length header (dBase IV and VII), false for values
  // ended by a terminator (dBase III).
  bool HeadedValues() const { return ValueHeaderSize() > 0; }

 protected:
  // Bytes of the value block header written before a value, and of its terminator.
  virtual int32_t ValueHeaderSize() const = 0;
  virtual int32_t TerminatorSize() const = 0;
  virtual void FillValueHeader(uint8_t* block, int32_t valueLength) const = 0;
  const uint8_t* BlockBuffer() const { return blockBuffer_.data(); }
  bool ValuesPromisedHeaded() const { return valuesHeaded_; }

 private:
  bool ReadMemoBlock(int32_t block);
  [[noreturn]] void Damaged(const std::string& what) const;

  DbfVersion tableVersion_;
  int32_t requestedBlockSize_;
  std::vector<uint8_t> blockBuffer_;  // one block plus two zero bytes
  std::vector<uint8_t> valueBuffer_;  // a value as written
  struct Write {
    int64_t oldSize, newSize;
    int32_t oldNext, newNext;
  };
  std::vector<Write> writes_;  // values written since KeepWrites or UndoWrites
  std::vector<std::string> damage_;
  bool valuesHeaded_ = false;
  bool opened_ = false;
};

// ".dbt" memo files of dBase III, IV and VII tables.
class DbaseMemoFile : public MemoFile {
 public:
  using MemoFile::MemoFile;
  int32_t BlockLength() const override;
  int32_t StoredLength() const override;
  int32_t NextFreeBlock() const override;
  void SetNextFreeBlock(int32_t block) override;
  void SetBlockLength(int32_t length) override;

 protected:
  int32_t ValueHeaderSize() const override;
  int32_t TerminatorSize() const override;
  void FillValueHeader(uint8_t* block, int32_t valueLength) const override;
};

// ".fpt" memo files of FoxPro tables.
class FoxProMemoFile : public MemoFile {
 public:
  using MemoFile::MemoFile;
  int32_t BlockLength() const override;
  int32_t StoredLength() const override;
  int32_t NextFreeBlock() const override;
  void SetNextFreeBlock(int32_t block) override;
  void SetBlockLength(int32_t length) override;

 protected:
  int32_t ValueHeaderSize() const override { return 8; }
  int32_t TerminatorSize() const override { return 0; }
  void FillValueHeader(uint8_t* block, int32_t valueLength) const override;
};

}  // namespace dbf
