// On-disk layouts of index files: the MDX file header and its tag table (entries of the
// level-4 and level-7 layouts), and the tag header that starts every tag's tree (for NDX
// files, the file header itself). All integers are little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "dbf/index/index_keys.h"

namespace dbf {

enum class IndexVersion { ivNdx, ivMdx4, ivMdx7 };

// MDX file header (blocks 0-3).
namespace mdx {
constexpr int kBlockSize = 512;
constexpr int kHeaderSize = 2048;
constexpr int kPageSize = 1024;  // one index page or tag header: two blocks
constexpr int kBlocksPerPage = 2;
constexpr int kPagePrefix = 8;
constexpr int kPointerSize = 4;
constexpr int kMaxTags = 47;
constexpr int kTagEntrySize = 32;
constexpr int kTagTableEntries = 48;  // the dummy entry included
constexpr int kFirstDataBlock = 4;

constexpr int kVersion = 0;
constexpr int kCreated = 1;
constexpr int kFileName = 4;
constexpr int kFileNameSize = 16;
constexpr int kBlocksPerPageField = 20;
constexpr int kBytesPerPage = 22;
constexpr int kProductionFlag = 24;
constexpr int kTagTableSize = 25;
constexpr int kTagEntrySizeField = 26;
constexpr int kTagsInUse = 28;
constexpr int kLanguageDriver = 31;
constexpr int kNextFreeBlock = 32;
constexpr int kUpdated = 44;
constexpr int kTagTable = 512;  // the dummy entry; entry i follows at 512 + e * (i + 1)
}  // namespace mdx

namespace ndx {
constexpr int kHeaderSize = 512;
constexpr int kPageSize = 512;
constexpr int kPagePrefix = 4;
constexpr int kPointerSize = 8;
}  // namespace ndx

// Tag header fields.
namespace taghdr {
constexpr int kRoot = 0;
constexpr int kPageCounter = 4;
constexpr int kFlags = 8;
constexpr int kKeyType = 9;
constexpr int kNdxMagic = 10;  // 22528 in NDX files
constexpr int kKeyLength = 12;
constexpr int kMaxKeys = 14;
constexpr int kNdxNumeric = 16;
constexpr int kEntrySize = 18;
constexpr int kConstant2 = 20;
constexpr int kUniqueness = 23;
constexpr int kExpression = 24;
constexpr int kExpressionSize = 220;  // at most 219 characters, zero-terminated
constexpr int kConstant1 = 246;

constexpr uint8_t kFlagDescending = 8;
constexpr uint8_t kFlagCharacter = 16;
constexpr uint8_t kFlagDistinct = 32;
constexpr uint8_t kFlagUnique = 64;

constexpr uint8_t kUniqueNone = 0;
constexpr uint8_t kUniqueUnique = 1;
constexpr uint8_t kUniqueDistinct = 33;
}  // namespace taghdr

// Accessor of one tag table entry, in the layout of the file's kind. The slots follow the
// entry: block number, name, key format, the three tag threads, the byte holding 2, key type.
class MdxTag {
 public:
  virtual ~MdxTag() = default;
  void Attach(uint8_t* entry) { entry_ = entry; }
  uint8_t* Entry() const { return entry_; }

  uint32_t HeaderBlock() const { return IndexReadLE32(entry_); }
  std::string TagName() const {
    const char* p = reinterpret_cast<const char*>(entry_ + NameOffset());
    size_t n = strnlen(p, static_cast<size_t>(NameSize()));
    return std::string(p, n);
  }
  uint8_t KeyFormat() const { return entry_[ByteOffset(0)]; }
  uint8_t LeftThread() const { return entry_[ByteOffset(1)]; }
  uint8_t RightThread() const { return entry_[ByteOffset(2)]; }
  uint8_t BackwardThread() const { return entry_[ByteOffset(3)]; }
  uint8_t Constant2() const { return entry_[ByteOffset(4)]; }
  uint8_t KeyType() const { return entry_[ByteOffset(5)]; }

  void SetHeaderBlock(uint32_t block) { IndexWriteLE32(entry_, block); }
  // Stores the name cut to the layout's limit, zero-terminated and zero-filled.
  void SetTagName(const std::string& name) {
    std::memset(entry_ + NameOffset(), 0, static_cast<size_t>(NameSize()));
    size_t n = name.size() < static_cast<size_t>(MaxNameLength()) ? name.size() : static_cast<size_t>(MaxNameLength());
    std::memcpy(entry_ + NameOffset(), name.data(), n);
  }
  void SetKeyFormat(uint8_t v) { entry_[ByteOffset(0)] = v; }
  void SetLeftThread(uint8_t v) { entry_[ByteOffset(1)] = v; }
  void SetRightThread(uint8_t v) { entry_[ByteOffset(2)] = v; }
  void SetBackwardThread(uint8_t v) { entry_[ByteOffset(3)] = v; }
  void SetConstant2(uint8_t v) { entry_[ByteOffset(4)] = v; }
  void SetKeyType(uint8_t v) { entry_[ByteOffset(5)] = v; }

  virtual int NameOffset() const = 0;
  virtual int NameSize() const = 0;
  virtual int MaxNameLength() const = 0;
  // Offset of single byte k: key format, left, right and backward thread, 2, key type.
  virtual int ByteOffset(int k) const = 0;
  // Bytes of the entry that the layout covers.
  virtual int LayoutSize() const = 0;

 protected:
  uint8_t* entry_ = nullptr;
};

// Level-4 entry: block 0-3, name 4-14, key format 15, threads 16-18, 2 at 19, key type 20.
class Mdx4Tag final : public MdxTag {
 public:
  int NameOffset() const override { return 4; }
  int NameSize() const override { return 11; }
  int MaxNameLength() const override { return 10; }
  int ByteOffset(int k) const override { return 15 + k; }
  int LayoutSize() const override { return 21; }
};

// Level-7 entry: block 0-3, name 4-36, key format 37, threads 38-40, 2 at 41, key type 42.
class Mdx7Tag final : public MdxTag {
 public:
  int NameOffset() const override { return 4; }
  int NameSize() const override { return 33; }
  int MaxNameLength() const override { return 32; }
  int ByteOffset(int k) const override { return 37 + k; }
  int LayoutSize() const override { return 43; }
};

inline std::unique_ptr<MdxTag> MakeTagAccessor(IndexVersion version) {
  if (version == IndexVersion::ivMdx7) return std::make_unique<Mdx7Tag>();
  return std::make_unique<Mdx4Tag>();
}

}  // namespace dbf
