// Memo files. Block n starts at n * BlockSize; the 512-byte header (next free block, block
// length) lies at the start, so no value ever starts in block 0 with 512-byte blocks. A
// value is either length-prefixed (dBase IV/VII: FF FF 08 00 + length + 8, little-endian;
// FoxPro: a type word + length, big-endian; the value from byte 8) or, for dBase III,
// terminated by two 0x1A bytes. Every value written is appended at the end of the file in
// one write, under the header lock, and the next free block advanced after it: a value
// is never overwritten in place, so until the record that refers to a new value is
// written, a crash or a failed post leaves the record with its old value whole. Nothing
// reclaims unreferenced blocks.
#include "dbf/memo_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dbf/dbf_bytes.h"

namespace dbf {
namespace {

constexpr uint8_t kTerminator = 0x1A;
// FoxPro files with smaller blocks cannot hold a value header; they are treated as unreadable.
constexpr int32_t kMinFoxProBlockSize = 9;

// A dBase III memo header has no block length (bytes 20-21 zero) or carries version 3 in
// byte 16. Under a table that opens at level 4 because it names a language driver, such a
// file still takes dBase III values: the programs that made it read nothing else.
bool NamesNoBlockLength(const uint8_t* header) { return ReadLE16(header + 20) == 0; }
bool IsDbaseThreeHeader(const uint8_t* header) { return header[16] == 3 || NamesNoBlockLength(header); }

}  // namespace

MemoFile::MemoFile(const std::filesystem::path& fileName, PagedFileMode mode, bool autoCreate,
                   int32_t requestedBlockSize, DbfVersion tableVersion)
    : tableVersion_(tableVersion), requestedBlockSize_(requestedBlockSize) {
  SetFileName(fileName);
  SetMode(mode);
  SetAutoCreate(autoCreate);
}

MemoFile::~MemoFile() {
  try {
    Close();
  } catch (...) {
    // Destructors must not throw.
  }
}

void MemoFile::Open() {
  if (opened_) return;
  SetPagesAfterHeader(false);
  OpenFile();
  SetHeaderSize(kHeaderSize);
  ReadHeader();
  if (tableVersion_ == dvBase3) Header()[16] = 3;
  SetVirtualLocks(false);
  damage_.clear();
  if (IsCreateMode()) {
    int32_t requested = requestedBlockSize_;
    SetNextFreeBlock(requested > 0 && requested <= kHeaderSize ? kHeaderSize / requested : 1);
    SetBlockLength(requested);
    WriteHeader();
    FlushHeader();
  }
  const int64_t fileSize = FileSize();
  int32_t blockSize = BlockLength();
  if (tableVersion_ != dvFoxPro && !IsCreateMode()) {
    // Read with another block length, every reference lands in some other value; written
    // with dBase III rules under a dBase IV table, values lose their length.
    if (fileSize < kHeaderSize) {
      damage_.push_back("it holds " + std::to_string(fileSize) + " bytes, less than its " +
                        std::to_string(kHeaderSize) + "-byte header");
    } else if (NamesNoBlockLength(Header()) && valuesHeaded_) {
      damage_.push_back("its header gives a block length of 0, a dBase III memo header under a dBase IV table");
    } else if (!NamesNoBlockLength(Header()) && (blockSize <= 0 || blockSize % 128 != 0)) {
      damage_.push_back("its header gives a block length of " + std::to_string(blockSize) +
                        " bytes, not a multiple of 128");
    }
  }
  if (tableVersion_ != dvFoxPro && (blockSize <= 0 || blockSize % 128 != 0)) blockSize = 512;
  if (damage_.empty() && tableVersion_ != dvFoxPro && !IsCreateMode()) {
    // Every value is written before the header counts it, so a next free block past the
    // end means the file lost its tail.
    const int64_t blocks = (fileSize + blockSize - 1) / blockSize;
    if (NextFreeBlock() > blocks)
      damage_.push_back("its header's next free block " + std::to_string(NextFreeBlock()) +
                        " lies past its end (" + std::to_string(blocks) + " blocks of " + std::to_string(blockSize) +
                        " bytes): the file was cut short");
  }
  SetRecordSize(blockSize);
  blockBuffer_.assign(static_cast<size_t>(std::max<int32_t>(blockSize, 0)) + 2, 0);
  opened_ = true;
}

void MemoFile::Close() {
  CloseFile();
  blockBuffer_.clear();
  blockBuffer_.shrink_to_fit();
  opened_ = false;
}

// Reads block `block` into the block buffer; the bytes past what the file holds read as 0.
// Returns false when nothing could be read.
bool MemoFile::ReadMemoBlock(int32_t block) {
  int32_t blockSize = BlockSize();
  std::fill(blockBuffer_.begin(), blockBuffer_.end(), 0);
  return ReadPage(block, blockBuffer_.data()) > 0 && blockSize > 0;
}

std::string MemoFile::ReadMemo(int32_t block) {
  std::string out;
  ReadMemo(block, out);
  return out;
}

bool MemoFile::ValueStartsAt(int32_t block) {
  const int64_t start = static_cast<int64_t>(block) * BlockSize();
  if (!opened_ || block <= 0 || start < kHeaderSize || start >= FileSize() || !ReadMemoBlock(block)) return false;
  const int32_t stored = StoredLength();
  return stored >= 0;
}

[[noreturn]] void MemoFile::Damaged(const std::string& what) const {
  throw DbfDamageError("Memo file \"" + FileName().filename().string() + "\" is damaged: " + what + ".");
}

void MemoFile::ReadMemo(int32_t block, std::string& out) {
  out.clear();
  const int32_t blockSize = BlockSize();
  if (!opened_ || block <= 0 || blockSize <= 0) return;
  if (tableVersion_ == dvFoxPro && blockSize < kMinFoxProBlockSize) return;
  PageCount();  // refreshes the file size when other holders may have appended
  const int64_t fileSize = CachedSize();
  const int64_t start = static_cast<int64_t>(block) * blockSize;
  const std::string where = "the value at block " + std::to_string(block);
  // A reference that leads into the header or past the end was not written by a sound append.
  if (start < kHeaderSize) Damaged("block " + std::to_string(block) + " lies inside the file header");
  if (start >= fileSize)
    Damaged("block " + std::to_string(block) + " lies past the end of the file (" +
            std::to_string(fileSize / blockSize) + " blocks of " + std::to_string(blockSize) + " bytes)");
  if (!ReadMemoBlock(block)) return;
  const char* data = reinterpret_cast<const char*>(blockBuffer_.data());

  int32_t stored = StoredLength();
  if (stored == kBadLength) Damaged(where + " gives a length below its own header");
  // Read as terminated text, it would run on into whatever value follows: another member's.
  if (stored == -1 && valuesHeaded_) Damaged(where + " does not start with a value header (FF FF 08 00)");
  if (stored != -1) {
    if (start + 8 + static_cast<int64_t>(stored) > fileSize)
      Damaged(where + " is " + std::to_string(stored) + " bytes long and runs past the end of the file");
    int64_t remaining = stored;
    int64_t take = std::min<int64_t>(remaining, blockSize - 8);
    out.append(data + 8, static_cast<size_t>(std::max<int64_t>(take, 0)));
    remaining -= take;
    for (int32_t b = block + 1; remaining > 0 && b > 0; ++b) {
      if (!ReadMemoBlock(b)) break;
      take = std::min<int64_t>(remaining, blockSize);
      out.append(data, static_cast<size_t>(take));
      remaining -= take;
    }
    return;
  }

  // Tables of these levels always get length-prefixed values; a terminated one there that
  // finds no end mark is a block length or a reference that is not the file's.
  const bool markRequired = tableVersion_ == dvBase4 || tableVersion_ == dvBase7;
  for (int32_t b = block; b > 0;) {
    // The first 0x1A followed by 0x1A or 0x00 inside the block ends the value.
    const uint8_t* bytes = blockBuffer_.data();
    for (int32_t i = 0; i + 1 < blockSize; ++i) {
      if (bytes[i] == kTerminator && (bytes[i + 1] == kTerminator || bytes[i + 1] == 0)) {
        out.append(data, static_cast<size_t>(i));
        return;
      }
    }
    int64_t have = std::min<int64_t>(blockSize, std::max<int64_t>(fileSize - static_cast<int64_t>(b) * blockSize, 0));
    out.append(data, static_cast<size_t>(have));
    bool lastWasTerminator = bytes[blockSize - 1] == kTerminator;
    ++b;
    if (have < blockSize || b <= 0 || !ReadMemoBlock(b)) {
      if (markRequired) Damaged(where + " has neither a length nor an end mark before the end of the file");
      return;
    }
    if (lastWasTerminator && (bytes[0] == kTerminator || bytes[0] == 0)) {
      out.pop_back();
      return;
    }
  }
}

void MemoFile::WriteMemo(int32_t& block, int32_t /*oldSize*/, std::string_view data) {
  if (data.empty()) {
    block = 0;
    return;
  }
  const int32_t blockSize = BlockSize();
  if (!opened_ || blockSize <= 0 || (tableVersion_ == dvFoxPro && blockSize < kMinFoxProBlockSize) ||
      data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 16)) {
    // A value this file cannot take is a failed write, reported by the caller.
    SetWriteError("cannot write a memo of " + std::to_string(data.size()) + " bytes to \"" + FileName().string() +
                  "\"");
    return;
  }
  // The whole value, its block header, terminator and blank tail, goes out in one write.
  const int64_t size = static_cast<int64_t>(data.size());
  const int32_t h = ValueHeaderSize();
  const int32_t t = TerminatorSize();
  const int64_t needed = (size + h + t + blockSize - 1) / blockSize;
  if (needed * blockSize > std::numeric_limits<int32_t>::max()) {
    SetWriteError("cannot write a memo of " + std::to_string(data.size()) + " bytes to \"" + FileName().string() +
                  "\"");
    return;
  }
  valueBuffer_.assign(static_cast<size_t>(needed * blockSize), ' ');
  if (h > 0) FillValueHeader(valueBuffer_.data(), static_cast<int32_t>(size));
  std::memcpy(valueBuffer_.data() + h, data.data(), data.size());
  std::fill_n(valueBuffer_.begin() + h + static_cast<std::ptrdiff_t>(size), t, kTerminator);

  LockPage(0, true);
  if (NeedLocks()) ReadHeader();  // alone, the cached header is the truth
  const int64_t oldFileSize = FileSize();
  const int64_t endBlock = (oldFileSize + blockSize - 1) / blockSize;
  const int64_t firstBlock = (kHeaderSize + blockSize - 1) / blockSize;
  // A counter behind the end of the file (a crash before the header reached the disk, or
  // damage) would hand out blocks other values live in; one beyond it would leave a hole.
  const int64_t next = std::max(endBlock, firstBlock);
  if (next + needed > std::numeric_limits<int32_t>::max()) {
    UnlockPage(0);
    SetWriteError("\"" + FileName().string() + "\" is full: no memo block numbers are left");
    return;
  }
  const int32_t oldNext = NextFreeBlock();
  WriteBlock(valueBuffer_.data(), static_cast<int32_t>(valueBuffer_.size()), next * blockSize);
  bool headerWritten = false;
  if (!WriteError()) {
    SetNextFreeBlock(static_cast<int32_t>(next + needed));
    WriteHeader();
    headerWritten = true;
  }
  if (WriteError()) {
    // Nothing of a failed value stays: the counter gets its old value back and the blocks
    // written are cut off again.
    SetNextFreeBlock(oldNext);
    if (headerWritten) WriteHeader();
    SetFileSize(oldFileSize);
    UnlockPage(0);
    return;
  }
  UnlockPage(0);
  block = static_cast<int32_t>(next);
  writes_.push_back({oldFileSize, FileSize(), oldNext, NextFreeBlock()});
}

void MemoFile::UndoWrites() {
  if (writes_.empty()) return;
  LockPage(0, true);
  if (NeedLocks()) ReadHeader();
  for (auto w = writes_.rbegin(); w != writes_.rend(); ++w) {
    if (FileSize() != w->newSize || NextFreeBlock() != w->newNext) break;  // another value follows
    // The counter first: a crash before the cut leaves blocks nobody refers to, never a
    // counter past the end of the file.
    SetNextFreeBlock(w->oldNext);
    WriteHeader();
    SetFileSize(w->oldSize);
  }
  writes_.clear();
  ClearWriteError();
  UnlockPage(0);
}

int32_t DbaseMemoFile::BlockLength() const {
  return TableVersion() == dvBase3 ? 512 : ReadLE16(Header() + 20);
}

int32_t DbaseMemoFile::StoredLength() const {
  const uint8_t* b = BlockBuffer();
  if (TableVersion() != dvBase3 && b[0] == 0xFF && b[1] == 0xFF && b[2] == 0x08 && b[3] == 0x00) {
    uint32_t length = ReadLE32(b + 4);
    if (length < 8) return kBadLength;
    return static_cast<int32_t>(std::min<uint32_t>(length - 8, std::numeric_limits<int32_t>::max()));
  }
  return -1;
}

int32_t DbaseMemoFile::NextFreeBlock() const {
  return static_cast<int32_t>(std::min<uint32_t>(ReadLE32(Header()), std::numeric_limits<int32_t>::max()));
}

void DbaseMemoFile::SetNextFreeBlock(int32_t block) { WriteLE32(Header(), static_cast<uint32_t>(block)); }

void DbaseMemoFile::SetBlockLength(int32_t length) { WriteLE16(Header() + 20, static_cast<uint16_t>(length)); }

int32_t DbaseMemoFile::ValueHeaderSize() const {
  // A dBase IV table's values carry their length whatever another program put in byte 16.
  return TableVersion() == dvBase3 || (!ValuesPromisedHeaded() && IsDbaseThreeHeader(Header())) ? 0 : 8;
}

int32_t DbaseMemoFile::TerminatorSize() const {
  return TableVersion() == dvBase3 || (!ValuesPromisedHeaded() && IsDbaseThreeHeader(Header())) ? 2 : 0;
}

void DbaseMemoFile::FillValueHeader(uint8_t* block, int32_t valueLength) const {
  block[0] = 0xFF;
  block[1] = 0xFF;
  block[2] = 0x08;
  block[3] = 0x00;
  WriteLE32(block + 4, static_cast<uint32_t>(valueLength) + 8);
}

int32_t FoxProMemoFile::BlockLength() const { return ReadBE16(Header() + 6); }

int32_t FoxProMemoFile::StoredLength() const {
  return static_cast<int32_t>(std::min<uint32_t>(ReadBE32(BlockBuffer() + 4), std::numeric_limits<int32_t>::max()));
}

int32_t FoxProMemoFile::NextFreeBlock() const {
  return static_cast<int32_t>(std::min<uint32_t>(ReadBE32(Header()), std::numeric_limits<int32_t>::max()));
}

void FoxProMemoFile::SetNextFreeBlock(int32_t block) { WriteBE32(Header(), static_cast<uint32_t>(block)); }

void FoxProMemoFile::SetBlockLength(int32_t length) { WriteBE16(Header() + 6, static_cast<uint16_t>(length)); }

void FoxProMemoFile::FillValueHeader(uint8_t* block, int32_t valueLength) const {
  WriteBE32(block, 1);
  WriteBE32(block + 4, static_cast<uint32_t>(valueLength));
}

}  // namespace dbf
