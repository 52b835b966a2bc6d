// Memo files. Block n starts at n * BlockSize; the 512-byte header (next free block, block
// length) lies at the start, so no value ever starts in block 0 with 512-byte blocks. A
// value is either length-prefixed (dBase IV/VII: FF FF 08 00 + length + 8, little-endian;
// FoxPro: a type word + length, big-endian; the value from byte 8) or, for dBase III,
// terminated by two 0x1A bytes. Blocks are reused only when the new value fits in the
// blocks the old one's length implies; otherwise the value is appended at the next free
// block, taken and advanced under the header lock. Nothing reclaims unreferenced blocks.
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
  if (IsCreateMode()) {
    int32_t requested = requestedBlockSize_;
    SetNextFreeBlock(requested > 0 && requested <= kHeaderSize ? kHeaderSize / requested : 1);
    SetBlockLength(requested);
    WriteHeader();
    FlushHeader();
  }
  int32_t blockSize = BlockLength();
  if (tableVersion_ != dvFoxPro && (blockSize <= 0 || blockSize % 128 != 0)) {
    blockSize = 512;
    // A header without a block length is kept so: it is what marks the dBase III layout.
    if (!NamesNoBlockLength(Header())) {
      SetBlockLength(blockSize);
      WriteHeader();
    }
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

void MemoFile::WriteMemo(int32_t& block, int32_t oldSize, std::string_view data) {
  if (data.empty()) {
    block = 0;
    return;
  }
  const int32_t blockSize = BlockSize();
  if (!opened_ || blockSize <= 0 || (tableVersion_ == dvFoxPro && blockSize < kMinFoxProBlockSize) ||
      data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 16)) {
    // A value this file cannot take is a failed write, reported by the table's next append.
    SetWriteError();
    return;
  }
  const int64_t size = static_cast<int64_t>(data.size());
  int32_t h = ValueHeaderSize();
  int32_t owed = TerminatorSize();
  int64_t needed = (size + h + owed + blockSize - 1) / blockSize;
  int64_t held = block > 0 && oldSize > 0 ? (static_cast<int64_t>(oldSize) + blockSize - 1) / blockSize : 0;
  bool append = needed > held;
  if (append) {
    LockPage(0, true);
    if (NeedLocks()) ReadHeader();  // alone, the cached header is the truth
    PageCount();  // the file size as other holders left it
    int64_t next = NextFreeBlock();
    int64_t endBlock = (CachedSize() + blockSize - 1) / blockSize;
    int64_t firstBlock = (kHeaderSize + blockSize - 1) / blockSize;
    // A counter beyond the end of the file would leave a hole; one inside the header would
    // overwrite it.
    if (next > endBlock) next = std::max(endBlock, firstBlock);
    // One below the end points inside values in use (a damaged header or a block length
    // that is not the file's): the end of the file is the only place known to be free.
    if (next < endBlock) next = endBlock;
    if (next <= 0) {
      next = 1;
      SetNextFreeBlock(1);
    }
    if (next < firstBlock) next = firstBlock;
    if (next + needed > std::numeric_limits<int32_t>::max()) {
      UnlockPage(0);
      SetWriteError();
      return;
    }
    block = static_cast<int32_t>(next);
  }

  std::fill(blockBuffer_.begin(), blockBuffer_.begin() + blockSize, ' ');
  if (h > 0) FillValueHeader(blockBuffer_.data(), static_cast<int32_t>(size));
  int64_t position = 0;
  int32_t page = block;
  for (;;) {
    int64_t chunk = std::min<int64_t>(blockSize - h, size - position);
    std::memcpy(blockBuffer_.data() + h, data.data() + position, static_cast<size_t>(chunk));
    position += chunk;
    int32_t fill = h + static_cast<int32_t>(chunk);
    int64_t placed = chunk;
    while (fill < blockSize && owed > 0) {
      blockBuffer_[static_cast<size_t>(fill++)] = kTerminator;
      --owed;
      ++placed;
    }
    if (placed == 0) break;
    std::fill(blockBuffer_.begin() + fill, blockBuffer_.begin() + blockSize, ' ');
    WritePage(page, blockBuffer_.data());
    ++page;
    h = 0;
  }

  if (append) {
    SetNextFreeBlock(page);
    WriteHeader();
    UnlockPage(0);
  }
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
  return TableVersion() == dvBase3 || IsDbaseThreeHeader(Header()) ? 0 : 8;
}

int32_t DbaseMemoFile::TerminatorSize() const {
  return TableVersion() == dvBase3 || IsDbaseThreeHeader(Header()) ? 2 : 0;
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
