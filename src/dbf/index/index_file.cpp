// Index files and their B-trees.
//
// MDX: a 2048-byte header (blocks 0-3) with the tag table, then 1024-byte pages addressed
// by 512-byte block numbers; each tag has a header page naming its root. NDX: a 512-byte
// header that is the tag header, then 512-byte pages.
//
// Tree invariants: a leaf holds (record number, key) entries in key order, equal keys in
// insertion order; an inner page holds n keys and n + 1 child pointers, the key of entry
// i being the highest key of child i's subtree; the extra entry n points to the rightmost
// child. A full page is always a leaf: inner pages hold at most maximum - 1 keys. Full
// pages are split on the way down, so an insertion never climbs back up; a leaf emptied
// by a deletion leaves its parent. Pages are never returned to the file.
//
// Sharing and crashes: a key change holds its tag's tree lock (the tag header page) from
// the first read of the tree to the last write, so holders change a tree one at a time and
// each reads it afresh under the lock. Every change reaches the file as single page writes
// in an order that leaves a whole tree after each one: a split writes both halves to new
// pages and links them last, in one write of the page above (or of the tag header for a
// new root); a page losing a child is written before the child.
#include "dbf/index/index_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <ctime>
#include <functional>
#include <set>
#include <string>

#include "dbf/dbf_bytes.h"
#include "dbf/language_drivers.h"
#include "platform/file.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace dbf {

namespace {

constexpr const char* kCorruptText = "Index file \"%s\" is damaged: %s.";

int RoundUp4(int v) { return (v + 3) / 4 * 4; }

void StampDate(uint8_t* p) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  p[0] = static_cast<uint8_t>(local.tm_year % 256);
  p[1] = static_cast<uint8_t>(local.tm_mon + 1);
  p[2] = static_cast<uint8_t>(local.tm_mday);
}

// Decodes a decimal key for messages.
std::string DecimalKeyText(const uint8_t* key) {
  int count = (key[1] & 0x7F) / 8;
  bool negative = (key[1] & 0x80) != 0;
  if (count == 0) return "0";
  std::string digits;
  for (int i = 0; i < 20 && i < std::max(count, 1); ++i) {
    uint8_t b = key[2 + i / 2];
    digits += static_cast<char>('0' + ((i % 2 == 0) ? (b >> 4) : (b & 15)));
  }
  int exponent = key[0] - 52;
  std::string text;
  if (exponent <= 0) {
    text = "0." + std::string(static_cast<size_t>(-exponent), '0') + digits;
  } else if (exponent >= static_cast<int>(digits.size())) {
    text = digits + std::string(static_cast<size_t>(exponent) - digits.size(), '0');
  } else {
    text = digits.substr(0, static_cast<size_t>(exponent)) + "." + digits.substr(static_cast<size_t>(exponent));
  }
  return negative ? "-" + text : text;
}

// Key maintenance runs over several tags but must leave the selected one (the cursor's)
// selected, also when it fails.
class KeepCurrentTag {
 public:
  explicit KeepCurrentTag(IndexFile& file) : file_(file), saved_(file.CurrentTag()) {}
  ~KeepCurrentTag() {
    if (file_.CurrentTag() != saved_) file_.SelectTag(saved_);
  }
  KeepCurrentTag(const KeepCurrentTag&) = delete;
  KeepCurrentTag& operator=(const KeepCurrentTag&) = delete;

 private:
  IndexFile& file_;
  int saved_;
};

}  // namespace

struct IndexFile::Tag {
  std::vector<uint8_t> header;
  int32_t headerBlock = 0;
  bool headerModified = false;
  TagGeometry geometry;
  std::vector<std::unique_ptr<IndexPage>> levels;  // levels[0] is the root
  std::unique_ptr<KeyExpression> expression;       // prepared on first use
};

// Holds the tree locks of the tags a key change touches, taken in tag order so that two
// holders never wait on each other.
class IndexFile::TreeLocks {
 public:
  TreeLocks(IndexFile& file, const std::vector<int>& tags) : file_(file) {
    if (!file.NeedLocks()) return;
    for (int t : tags) {
      if (count_ == pages_.size()) break;
      pages_[count_++] = file.TreeLockPage(t);
      file.LockIndexPage(pages_[count_ - 1]);
    }
  }
  ~TreeLocks() {
    while (count_ > 0) file_.UnlockIndexPage(pages_[--count_]);
  }
  TreeLocks(const TreeLocks&) = delete;
  TreeLocks& operator=(const TreeLocks&) = delete;

 private:
  IndexFile& file_;
  std::array<int32_t, mdx::kMaxTags> pages_{};
  size_t count_ = 0;
};

// A write that failed inside a key change: nothing more of the change is written (a page
// linking pages that did not reach the file would lose the keys below it).
struct IndexFile::ChangeAbandoned : DbfWriteError {
  ChangeAbandoned() : DbfWriteError(DbfMessage::kWriteIndexError) {}
};

void IndexFile::AbandonOnWriteError() {
  if (WriteError()) throw ChangeAbandoned();
}

// The change ends where it stands; the write error stays for the table, which takes the
// change back and reports it.
template <typename F>
void IndexFile::LockedChange(const std::vector<int>& tags, F&& change) {
  TreeLocks locks(*this, tags);
  try {
    change();
  } catch (const ChangeAbandoned&) {
    DropCachedState();
  }
}

// After a failed write, memory may hold more of a tree than the file: every tag is read
// again, and no lock of a page the change was editing stays held.
void IndexFile::DropCachedState() {
  std::set<int32_t> treeLocks;
  for (int t = 0; t < TagCount(); ++t) treeLocks.insert(TreeLockPage(t));
  for (auto held = heldLocks_.begin(); held != heldLocks_.end();) {
    if (treeLocks.count(held->first)) {
      ++held;
      continue;
    }
    UnlockPage(held->first);
    held = heldLocks_.erase(held);
  }
  for (auto& tag : tags_) {
    for (auto& level : tag->levels) level->Reset();
    try {
      ReadTagHeader(*tag);
    } catch (const std::exception&) {
    }
    InitRootChain(*tag);
  }
  try {
    ResetPosition();
  } catch (const std::exception&) {
  }
}

void IndexFile::ClearIndexWriteError() {
  if (!WriteError()) return;
  ClearWriteError();
  DropCachedState();
}

IndexFile::IndexFile(const std::filesystem::path& fileName, IndexOwner& owner) : owner_(owner) {
  SetFileName(fileName);
}

IndexFile::IndexFile(const std::filesystem::path& fileName, std::unique_ptr<IndexOwner> owner)
    : ownedOwner_(std::move(owner)), owner_(*ownedOwner_) {
  SetFileName(fileName);
}

IndexFile::~IndexFile() {
  try {
    Close();
  } catch (...) {
  }
}

[[noreturn]] void IndexFile::Corrupt(const std::string& what) const {
  std::string name = FileName().filename().string();
  int n = std::snprintf(nullptr, 0, kCorruptText, name.c_str(), what.c_str());
  std::string text(static_cast<size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, kCorruptText, name.c_str(), what.c_str());
  throw DbfDamageError(text);
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void IndexFile::Open() {
  if (opened_) return;
  std::string ext = platform::AsciiUpper(FileName().extension().string());
  bool mdx = ext == ".MDX";
  version_ = mdx ? IndexVersion::ivMdx4 : IndexVersion::ivNdx;
  SetPagesAfterHeader(false);
  SetVirtualLocks(false);
  tags_.clear();
  current_ = -1;
  firstOwnPage_ = INT32_MAX;
  heldLocks_.clear();
  notOpened_ = noMaintenance_ = false;
  distinctOnly_ = false;
  expression_ = nullptr;
  expressionReady_ = false;
  OpenFile();
  // Opened again (a rebuilt file put in its place), the handle must not keep the header it
  // cached from the file it had before.
  if (HeaderSize() > 0 && !IsCreateMode()) ReadHeader();
  // Shared pages are checked against the file on every move: through a view that is free.
  if (NeedLocks()) view_.Map(Stream());
  bool creating = IsCreateMode();
  try {
    if (mdx)
      OpenMdx(creating);
    else
      OpenNdx(creating);
  } catch (...) {
    tags_.clear();
    current_ = -1;
    view_.Unmap();
    CloseFile();
    throw;
  }
  opened_ = true;
}

void IndexFile::OpenMdx(bool creating) {
  SetRecordSize(mdx::kPageSize);
  SetPageSize(mdx::kBlockSize);
  SetHeaderSize(mdx::kHeaderSize);
  if (creating) {
    version_ = owner_.TableVersion() == dvBase7 ? IndexVersion::ivMdx7 : IndexVersion::ivMdx4;
  } else {
    if (static_cast<int64_t>(Stream().Size()) < mdx::kHeaderSize) Corrupt("the file header is truncated");
    version_ = Header()[mdx::kVersion] == 3 ? IndexVersion::ivMdx7 : IndexVersion::ivMdx4;
  }
  tagAccessor_ = MakeTagAccessor(version_);
  if (creating) {
    std::memset(Header(), 0, mdx::kHeaderSize);
    tagEntrySize_ = version_ == IndexVersion::ivMdx7 ? 48 : mdx::kTagEntrySize;
    Header()[mdx::kLanguageDriver] = owner_.LanguageDriverId();
    ChooseCollation();
    RecreateFile();
  } else {
    ChooseCollation();
    if (notOpened_) return;
    tagEntrySize_ = Header()[mdx::kTagEntrySizeField];
    if (tagEntrySize_ < tagAccessor_->LayoutSize())
      Corrupt("tag entries of " + std::to_string(tagEntrySize_) + " bytes cannot hold a tag");
    int count = IndexReadLE16(Header() + mdx::kTagsInUse);
    maxTags_ = std::min(mdx::kMaxTags, (mdx::kHeaderSize - mdx::kTagTable) / tagEntrySize_ - 1);
    tagEntryOffset_ = mdx::kTagTable + tagEntrySize_;
    if (count > maxTags_) Corrupt("the header lists " + std::to_string(count) + " tags");
    for (int i = 0; i < count; ++i) LoadTag(i);
  }
  maxTags_ = std::min(mdx::kMaxTags, (mdx::kHeaderSize - mdx::kTagTable) / tagEntrySize_ - 1);
  tagEntryOffset_ = mdx::kTagTable + tagEntrySize_;
  SetCurrentTagOnly(false);
}

void IndexFile::OpenNdx(bool creating) {
  SetRecordSize(ndx::kPageSize);
  SetPageSize(ndx::kPageSize);
  SetHeaderSize(ndx::kHeaderSize);
  collation_ = KeyCollation();
  auto tag = std::make_unique<Tag>();
  tag->header.assign(ndx::kHeaderSize, 0);
  tag->headerBlock = 0;
  tags_.push_back(std::move(tag));
  if (creating) {
    // The single tag gets its expression from AddTag.
    IndexWriteLE32(tags_[0]->header.data() + taghdr::kPageCounter, 1);
    tags_[0]->geometry = {1, 12, 42};
    InitRootChain(*tags_[0]);
    current_ = 0;
    WriteTagHeader(*tags_[0]);
  } else {
    if (static_cast<int64_t>(Stream().Size()) < ndx::kHeaderSize) Corrupt("the file header is truncated");
    LoadTag(0);
  }
  SetCurrentTagOnly(false);
}

void IndexFile::ChooseCollation() {
  uint8_t d = owner_.LanguageDriverId();
  uint8_t h = Header()[mdx::kLanguageDriver];
  uint32_t lcid = 0;
  if (d == 0) {
    lcid = h == 0 ? 0 : LanguageDriverById(h).locale;
  } else if (h == 0 || h == d) {
    lcid = LanguageDriverById(d).locale;
  } else {
    // The index was built under another driver: its order may not be ours.
    int answer = onLocaleError_ ? onLocaleError_(h) : 0;
    if (answer == 0) {
      notOpened_ = true;
      return;
    }
    if (answer == 1) {
      noMaintenance_ = true;
      lcid = LanguageDriverById(d).locale;
    } else {
      lcid = static_cast<uint32_t>(answer);
    }
  }
  collation_ = lcid == 0 ? KeyCollation() : KeyCollation(lcid, owner_.UseCodePage());
}

void IndexFile::Close() {
  if (!opened_ && !IsOpen()) return;
  try {
    if (opened_ && Mode() != pmReadOnly) Flush();
  } catch (...) {
    tags_.clear();
    expression_ = nullptr;
    opened_ = false;
    view_.Unmap();
    CloseFile();
    throw;
  }
  tags_.clear();
  expression_ = nullptr;
  expressionReady_ = false;
  current_ = -1;
  opened_ = false;
  view_.Unmap();
  CloseFile();
}

void IndexFile::ReopenReadOnly() {
  if (Mode() == pmReadOnly) return;
  Close();
  SetMode(pmReadOnly);
  SetAutoCreate(false);
  Open();
}

void IndexFile::Flush() {
  if (!IsOpen()) return;
  for (auto& tag : tags_) {
    if (tag->headerModified) WriteTagHeader(*tag);
    for (auto& level : tag->levels) level->Flush();
  }
  FlushHeader();
}

// ---------------------------------------------------------------------------------------
// Tags

void IndexFile::AttachEntry(int tag) {
  tagAccessor_->Attach(Header() + tagEntryOffset_ + tag * tagEntrySize_);
}

std::unique_ptr<IndexPage> IndexFile::MakePage(Tag& tag) {
  if (IsMdx()) return std::make_unique<MdxPage>(*this, tag.geometry);
  return std::make_unique<NdxPage>(*this, tag.geometry);
}

void IndexFile::ReadTagHeader(Tag& tag) {
  std::vector<uint8_t> buffer(static_cast<size_t>(PageBytes()), 0);
  if (IsMdx())
    ReadIndexPage(tag.headerBlock, buffer.data());
  else
    ReadBytes(buffer.data(), ndx::kHeaderSize, 0);
  tag.header = std::move(buffer);
  RepairGeometry(tag);
}

void IndexFile::WriteTagHeader(Tag& tag) {
  if (IsMdx())
    WritePage(tag.headerBlock, tag.header.data());
  else
    WriteBlock(tag.header.data(), ndx::kHeaderSize, 0);
  tag.headerModified = false;
}

void IndexFile::RepairGeometry(Tag& tag) {
  uint8_t* h = tag.header.data();
  int keyLength = IndexReadLE16(h + taghdr::kKeyLength);
  int maxKeys = IndexReadLE16(h + taghdr::kMaxKeys);
  int entrySize = IndexReadLE16(h + taghdr::kEntrySize);
  int pointer = IsMdx() ? mdx::kPointerSize : ndx::kPointerSize;
  int room = PageBytes() - PagePrefix();
  if (keyLength <= 0) Corrupt("a tag header gives a key length of " + std::to_string(keyLength));
  uint8_t keyType = h[taghdr::kKeyType];
  if (keyType != 'C' && keyType != 'N') Corrupt("a tag header gives the key type " + std::to_string(keyType));
  if (entrySize < keyLength + pointer || maxKeys < 3 || static_cast<int64_t>(maxKeys) * entrySize > room) {
    // Other writers' headers may disagree with the page size: keep what fits, in memory.
    keyLength = std::min(keyLength, kMaxKeyLength);
    entrySize = RoundUp4(keyLength + pointer);
    maxKeys = room / entrySize;
  }
  // Numeric keys are compared over their full encoding, which must fit in the entry.
  int numeric = IsMdx() ? kDecimalKeySize : kNdxNumericKeySize;
  if (h[taghdr::kKeyType] == 'N' && keyLength < numeric)
    Corrupt("a numeric tag gives a key length of " + std::to_string(keyLength));
  tag.geometry = {keyLength, entrySize, maxKeys};
}

void IndexFile::InitRootChain(Tag& tag) {
  if (tag.levels.empty()) tag.levels.push_back(MakePage(tag));
  tag.levels.resize(1);
  tag.levels[0]->Link(nullptr, nullptr);
  tag.levels[0]->Clear();
}

void IndexFile::LoadTag(int index) {
  Tag* tag;
  if (IsMdx()) {
    auto created = std::make_unique<Tag>();
    AttachEntry(index);
    int64_t block = tagAccessor_->HeaderBlock();
    if (block < mdx::kFirstDataBlock || block + mdx::kBlocksPerPage > ValidPageLimit())
      Corrupt("the header of tag " + std::to_string(index) + " lies outside the file (block " +
              std::to_string(block) + ")");
    created->headerBlock = static_cast<int32_t>(block);
    tags_.push_back(std::move(created));
    tag = tags_.back().get();
  } else {
    tag = tags_[0].get();
  }
  ReadTagHeader(*tag);
  InitRootChain(*tag);
  int saved = current_;
  current_ = index;
  try {
    ResetPosition();
  } catch (...) {
    current_ = saved;
    throw;
  }
  current_ = saved;
}

std::vector<std::string> IndexFile::TagNames() const {
  std::vector<std::string> names;
  if (!IsMdx()) {
    if (!tags_.empty()) names.push_back(platform::AsciiUpper(FileName().stem().string()));
    return names;
  }
  auto accessor = MakeTagAccessor(version_);
  for (size_t i = 0; i < tags_.size(); ++i) {
    accessor->Attach(const_cast<uint8_t*>(Header()) + tagEntryOffset_ + static_cast<int>(i) * tagEntrySize_);
    names.push_back(accessor->TagName());
  }
  return names;
}

int IndexFile::FindTag(const std::string& name) const {
  std::vector<std::string> names = TagNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (platform::AnsiCompare(names[i], name, true) == 0) return static_cast<int>(i);
  return -1;
}

std::string IndexFile::CurrentTagName() const {
  if (current_ < 0) return {};
  return TagNames()[static_cast<size_t>(current_)];
}

void IndexFile::SelectTag(int tag) {
  if (tag < 0 || tag >= TagCount()) {
    current_ = -1;
    expression_ = nullptr;
    expressionReady_ = false;
    return;
  }
  current_ = tag;
  expression_ = nullptr;
  expressionReady_ = false;
  TakeTagSettings();
}

bool IndexFile::SelectTagByName(const std::string& name) {
  int tag = IsMdx() ? FindTag(name) : (tags_.empty() ? -1 : 0);
  if (tag < 0) return false;
  SelectTag(tag);
  return true;
}

void IndexFile::TakeTagSettings() {
  const uint8_t* h = tags_[static_cast<size_t>(current_)]->header.data();
  uint8_t flags = h[taghdr::kFlags];
  descending_ = (flags & taghdr::kFlagDescending) != 0;
  if (flags & taghdr::kFlagDistinct)
    uniqueMode_ = 2;
  else if (flags & taghdr::kFlagUnique)
    uniqueMode_ = 1;
  else
    uniqueMode_ = 0;
  searchKey_.assign(static_cast<size_t>(Geometry().keyLength) + 1, 0);
}

TagInfo IndexFile::GetTagInfo(int tag) const {
  TagInfo info;
  if (tag < 0 || tag >= TagCount()) return info;
  const Tag& t = *tags_[static_cast<size_t>(tag)];
  const uint8_t* h = t.header.data();
  info.name = TagNames()[static_cast<size_t>(tag)];
  const char* expr = reinterpret_cast<const char*>(h + taghdr::kExpression);
  info.expression.assign(expr, strnlen(expr, taghdr::kExpressionSize - 1));
  info.flags = h[taghdr::kFlags];
  info.keyType = static_cast<char>(h[taghdr::kKeyType]);
  info.keyLength = t.geometry.keyLength;
  info.entrySize = t.geometry.entrySize;
  info.maxKeys = t.geometry.maxKeys;
  info.options = ixExpression;
  if (info.flags & taghdr::kFlagDescending) info.options |= ixDescending;
  if (info.flags & taghdr::kFlagDistinct)
    info.options |= ixPrimary;
  else if (info.flags & taghdr::kFlagUnique)
    info.options |= ixUnique;
  if (IsMdx()) {
    auto accessor = MakeTagAccessor(version_);
    accessor->Attach(const_cast<uint8_t*>(Header()) + tagEntryOffset_ + tag * tagEntrySize_);
    info.keyFormat = accessor->KeyFormat();
  }
  return info;
}

void IndexFile::WriteFileHeader() {
  if (IsMdx()) WriteHeader();
}

// New pages start at the file's end as last seen when the header says less (a header not
// written before a crash), so a page in use is never handed out again. Shared, the
// header read under the lock is the truth: every holder writes it through.
int32_t IndexFile::AllocatePages(int32_t count) {
  LockIndexPage(0);
  int32_t page;
  if (IsMdx()) {
    // Holders sharing the file change nothing else of its header.
    if (NeedLocks()) ReadBytes(Header() + mdx::kNextFreeBlock, 4, mdx::kNextFreeBlock);
    page = static_cast<int32_t>(IndexReadLE32(Header() + mdx::kNextFreeBlock));
    int32_t end = static_cast<int32_t>((CachedSize() / mdx::kBlockSize + 1) / mdx::kBlocksPerPage * mdx::kBlocksPerPage);
    page = std::max({page, end, mdx::kFirstDataBlock});
    IndexWriteLE32(Header() + mdx::kNextFreeBlock, static_cast<uint32_t>(page + count * mdx::kBlocksPerPage));
    WriteHeader();
    FlushHeader();
    if (current_ >= 0) {
      Tag& tag = *tags_[static_cast<size_t>(current_)];
      uint8_t* counter = tag.header.data() + taghdr::kPageCounter;
      IndexWriteLE32(counter, IndexReadLE32(counter) + static_cast<uint32_t>(count * mdx::kBlocksPerPage));
      WriteTagHeader(tag);
    }
  } else {
    Tag& tag = *tags_[0];
    if (NeedLocks()) ReadBytes(tag.header.data() + taghdr::kPageCounter, 4, taghdr::kPageCounter);
    page = static_cast<int32_t>(IndexReadLE32(tag.header.data() + taghdr::kPageCounter));
    page = std::max({page, static_cast<int32_t>(CachedSize() / ndx::kPageSize), 1});
    IndexWriteLE32(tag.header.data() + taghdr::kPageCounter, static_cast<uint32_t>(page + count));
    WriteTagHeader(tag);
  }
  UnlockIndexPage(0);
  firstOwnPage_ = std::min(firstOwnPage_, page);
  AbandonOnWriteError();
  return page;
}

void IndexFile::RecreateFile() {
  if (!IsMdx()) {
    if (current_ < 0) SelectTag(0);
    NewRoot();
    return;
  }
  uint8_t* h = Header();
  std::vector<uint8_t> table(h + mdx::kTagTable, h + mdx::kHeaderSize);
  uint8_t driver = h[mdx::kLanguageDriver];
  int count = TagCount();
  std::memset(h, 0, mdx::kHeaderSize);
  h[mdx::kVersion] = version_ == IndexVersion::ivMdx7 ? 3 : 2;
  StampDate(h + mdx::kCreated);
  std::string name = FileName().stem().string().substr(0, 15);
  std::memcpy(h + mdx::kFileName, name.data(), name.size());
  IndexWriteLE16(h + mdx::kBlocksPerPageField, mdx::kBlocksPerPage);
  IndexWriteLE16(h + mdx::kBytesPerPage, mdx::kPageSize);
  h[mdx::kProductionFlag] = 1;
  h[mdx::kTagTableSize] = mdx::kTagTableEntries;
  h[mdx::kTagEntrySizeField] = static_cast<uint8_t>(tagEntrySize_);
  IndexWriteLE16(h + mdx::kTagsInUse, static_cast<uint16_t>(count));
  h[mdx::kLanguageDriver] = driver;
  IndexWriteLE32(h + mdx::kNextFreeBlock, mdx::kFirstDataBlock);
  StampDate(h + mdx::kUpdated);
  std::memcpy(h + mdx::kTagTable, table.data(), table.size());
  std::memset(h + mdx::kTagTable, 0, static_cast<size_t>(tagEntrySize_));
  h[mdx::kTagTable + 17] = 1;
  WriteHeader();
  int saved = current_;
  current_ = -1;
  for (int i = 0; i < count; ++i) {
    int32_t block = AllocatePage();
    AttachEntry(i);
    tagAccessor_->SetHeaderBlock(static_cast<uint32_t>(block));
    tags_[static_cast<size_t>(i)]->headerBlock = block;
    WriteTagHeader(*tags_[static_cast<size_t>(i)]);
  }
  WriteHeader();
  for (int i = 0; i < count; ++i) {
    SelectTag(i);
    NewRoot();
  }
  SelectTag(saved);
  SetPageCount(static_cast<int32_t>(IndexReadLE32(h + mdx::kNextFreeBlock)));
  WriteHeader();
}

void IndexFile::NewRoot() {
  if (current_ < 0) return;
  Tag& tag = *tags_[static_cast<size_t>(current_)];
  InitRootChain(tag);
  int32_t page = AllocatePage();
  IndexPage* root = tag.levels[0].get();
  root->AdoptNew(page);
  root->Flush();
  IndexWriteLE32(tag.header.data() + taghdr::kRoot, static_cast<uint32_t>(page));
  if (IsMdx()) IndexWriteLE32(tag.header.data() + taghdr::kPageCounter, 4);
  WriteTagHeader(tag);
  root->SetEntryIndex(-1);
}

// The request is kept as given and forced on only while the file has fewer than two tags,
// so a second tag added later is maintained too.
void IndexFile::SetCurrentTagOnly(bool on) { currentTagOnly_ = on; }

bool IndexFile::CurrentTagOnly() const { return currentTagOnly_ || !IsMdx() || TagCount() < 2; }

std::vector<int> IndexFile::TagsToMaintain() const {
  std::vector<int> list;
  if (CurrentTagOnly() && current_ >= 0) {
    list.push_back(current_);
  } else {
    for (int i = 0; i < TagCount(); ++i) list.push_back(i);
  }
  return list;
}

void IndexFile::AddTag(const std::string& expression, const std::string& tagName, IndexOptions options) {
  owner_.RequireExclusive();
  std::unique_ptr<KeyExpression> prepared = owner_.PrepareKey(expression);
  char keyType;
  int keyLength;
  switch (prepared->Kind()) {
    case KeyKind::kString:
      keyType = 'C';
      keyLength = prepared->ResultLength();
      if (keyLength > kMaxKeyLength) throw DbfError(DbfMessage::kIndexResultTooLong, expression, keyLength);
      if (keyLength <= 0) throw DbfError(DbfMessage::kInvalidIndexType);
      break;
    case KeyKind::kInteger:
    case KeyKind::kLargeInt:
    case KeyKind::kFloat:
      keyType = 'N';
      keyLength = IsMdx() ? kDecimalKeySize : kNdxNumericKeySize;
      break;
    default:
      throw DbfError(DbfMessage::kInvalidIndexType);
  }
  int tagNo;
  if (IsMdx()) {
    if (TagCount() >= maxTags_) throw DbfError(DbfMessage::kTooManyIndexes);
    tagNo = TagCount();
    auto tag = std::make_unique<Tag>();
    tag->header.assign(static_cast<size_t>(PageBytes()), 0);
    tags_.push_back(std::move(tag));
    AttachEntry(tagNo);
    std::memset(tagAccessor_->Entry(), 0, static_cast<size_t>(tagEntrySize_));
    tagAccessor_->SetTagName(platform::AsciiUpper(tagName));
    tagAccessor_->SetKeyFormat((options & ixExpression) ? 0 : 16);
    tagAccessor_->SetLeftThread(0);
    tagAccessor_->SetRightThread(0);
    tagAccessor_->SetBackwardThread(0);
    tagAccessor_->SetConstant2(2);
    tagAccessor_->SetKeyType(static_cast<uint8_t>(keyType));
    WriteFileHeader();
    current_ = tagNo;
    int32_t block = AllocatePage();
    AttachEntry(tagNo);
    tagAccessor_->SetHeaderBlock(static_cast<uint32_t>(block));
    tags_.back()->headerBlock = block;
    IndexWriteLE16(Header() + mdx::kTagsInUse, static_cast<uint16_t>(TagCount()));
    WriteFileHeader();
  } else {
    tagNo = 0;
    tags_[0]->header.assign(ndx::kHeaderSize, 0);
    tags_[0]->expression.reset();
    IndexWriteLE32(tags_[0]->header.data() + taghdr::kPageCounter, 1);
  }
  Tag& tag = *tags_[static_cast<size_t>(tagNo)];
  uint8_t* h = tag.header.data();
  int pointer = IsMdx() ? mdx::kPointerSize : ndx::kPointerSize;
  int entrySize = RoundUp4(keyLength + pointer);
  int maxKeys = (PageBytes() - PagePrefix()) / entrySize;
  uint8_t flags = 0;
  if (options & ixDescending) flags |= taghdr::kFlagDescending;
  if (keyType == 'C') flags |= taghdr::kFlagCharacter;
  uint8_t uniqueness = taghdr::kUniqueNone;
  if (options & ixPrimary) {
    flags |= taghdr::kFlagDistinct | taghdr::kFlagUnique;
    uniqueness = taghdr::kUniqueDistinct;
  } else if (options & ixUnique) {
    flags |= taghdr::kFlagUnique;
    uniqueness = taghdr::kUniqueUnique;
  }
  h[taghdr::kFlags] = flags;
  h[taghdr::kKeyType] = static_cast<uint8_t>(keyType);
  IndexWriteLE16(h + taghdr::kNdxMagic, IsMdx() ? 0 : 22528);
  IndexWriteLE16(h + taghdr::kKeyLength, static_cast<uint16_t>(keyLength));
  IndexWriteLE16(h + taghdr::kMaxKeys, static_cast<uint16_t>(maxKeys));
  IndexWriteLE16(h + taghdr::kNdxNumeric, (!IsMdx() && keyType == 'N') ? 1 : 0);
  IndexWriteLE16(h + taghdr::kEntrySize, static_cast<uint16_t>(entrySize));
  IndexWriteLE16(h + taghdr::kConstant2, 2);
  h[22] = 0;
  h[taghdr::kUniqueness] = uniqueness;
  std::memset(h + taghdr::kExpression, 0, taghdr::kExpressionSize);
  std::string text = expression.substr(0, taghdr::kExpressionSize - 1);
  std::memcpy(h + taghdr::kExpression, text.data(), text.size());
  h[taghdr::kConstant1] = 1;
  tag.geometry = {keyLength, entrySize, maxKeys};
  current_ = tagNo;
  NewRoot();
  WriteTagHeader(tag);
  SelectTag(tagNo);
}

void IndexFile::RemoveTag(const std::string& tagName) {
  owner_.RequireExclusive();
  if (!IsMdx()) {
    std::filesystem::path name = FileName();
    Close();
    platform::DeleteFile(name);
    return;
  }
  int tag = FindTag(tagName);
  if (tag < 0) return;
  expression_ = nullptr;
  uint8_t* first = Header() + tagEntryOffset_;
  int count = TagCount();
  std::memmove(first + tag * tagEntrySize_, first + (tag + 1) * tagEntrySize_,
               static_cast<size_t>((count - tag - 1) * tagEntrySize_));
  std::memset(first + (count - 1) * tagEntrySize_, 0, static_cast<size_t>(tagEntrySize_));
  tags_.erase(tags_.begin() + tag);
  IndexWriteLE16(Header() + mdx::kTagsInUse, static_cast<uint16_t>(TagCount()));
  WriteFileHeader();
  int current = current_ == tag ? -1 : (current_ > tag ? current_ - 1 : current_);
  SelectTag(current);
}

const TagGeometry& IndexFile::Geometry() const {
  static const TagGeometry none;
  if (current_ < 0) return none;
  return tags_[static_cast<size_t>(current_)]->geometry;
}

char IndexFile::KeyType() const {
  if (current_ < 0) return 'C';
  return static_cast<char>(tags_[static_cast<size_t>(current_)]->header[taghdr::kKeyType]) == 'N' ? 'N' : 'C';
}

IndexPage* IndexFile::Root() const {
  if (current_ < 0) return nullptr;
  return tags_[static_cast<size_t>(current_)]->levels[0].get();
}

IndexPage* IndexFile::Leaf() const {
  IndexPage* page = Root();
  if (!page) return nullptr;
  // The pointer tests first: they end the descent at the leaf without reading its entries.
  while (page->Lower() && page->Lower()->PageNo() > 0 && page->IsInner()) page = page->Lower();
  return page;
}

IndexPage* IndexFile::LowerOf(IndexPage* page) {
  if (page->Lower()) return page->Lower();
  for (auto& tag : tags_) {
    for (size_t i = 0; i < tag->levels.size(); ++i) {
      if (tag->levels[i].get() != page) continue;
      if (i + 1 >= static_cast<size_t>(kMaxDepth)) Corrupt("the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
      if (i + 1 == tag->levels.size()) tag->levels.push_back(MakePage(*tag));
      IndexPage* lower = tag->levels[i + 1].get();
      page->Link(page->Upper(), lower);
      lower->Link(page, lower->Lower());
      return lower;
    }
  }
  Corrupt("a page object lost its tag");
}

// ---------------------------------------------------------------------------------------
// Page transfer and locks

int32_t IndexFile::ValidPageLimit(bool fresh) {
  int64_t declared;
  if (IsMdx()) {
    declared = IndexReadLE32(Header() + mdx::kNextFreeBlock);
  } else {
    declared = tags_.empty() ? 0 : IndexReadLE32(tags_[0]->header.data() + taghdr::kPageCounter);
  }
  // The file size as last seen; asking again costs a query, so only when the page lies beyond.
  int64_t pages = PageSize() > 0 ? CachedSize() / PageSize() : 0;
  if (fresh) pages = PageCount();
  int64_t limit = std::max<int64_t>(declared, pages);
  return static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX));
}

void IndexFile::ReadIndexPage(int32_t pageNo, uint8_t* buffer, bool whole) {
  // A page this handle allocated may not be written yet; any other page past the end is a
  // cut file, and reading it as empty would hide every key below it. The size is asked
  // again only for a page beyond the size last seen.
  const int64_t end = PageOffset(pageNo) + PageBytes();
  if (pageNo < firstOwnPage_ && end > CachedSize()) {
    const uint64_t size = Stream().Size();
    if (end > static_cast<int64_t>(size))
      Corrupt("page " + std::to_string(pageNo) + " lies past the end of the file (" + std::to_string(size) + " bytes)");
  }
  ReadBytes(buffer, PageBytes(), PageOffset(pageNo), whole);
}

void IndexFile::WriteIndexPage(int32_t pageNo, const uint8_t* buffer) { WritePage(pageNo, buffer); }

// A writer changes a shared page under its lock, as one write; reading under a shared lock
// of the same bytes waits that write out, so a reader never sees half a page (on Windows
// the locked bytes themselves refuse the read). Inside a change of our own the tree lock
// already keeps other writers out.
void IndexFile::ReadBytes(void* out, int32_t length, int64_t position, bool whole) {
  const bool lock = whole && NeedLocks() && heldLocks_.empty() && length > 0;
  const auto offset = static_cast<uint64_t>(position), bytes = static_cast<uint64_t>(length);
  if (lock) {
    for (;;) {
      platform::LockResult r = Stream().Lock(offset, bytes, false);
      if (r == platform::LockResult::Ok) break;
      if (r != platform::LockResult::Violation) return ReadBytes(out, length, position, false);
      platform::SleepMs(1);
    }
  }
  if (!view_.Read(offset, out, static_cast<size_t>(length))) {
    std::memset(out, 0, static_cast<size_t>(length));
    ReadBlock(out, length, position);
  }
  if (lock) Stream().Unlock(offset, bytes);
}

// A change holds a handful of locks at most: a short list, searched from its end.
void IndexFile::LockIndexPage(int32_t pageNo) {
  if (pageNo < 0 || !NeedLocks()) return;
  for (auto& held : heldLocks_)
    if (held.first == pageNo) {
      ++held.second;
      return;
    }
  LockPage(pageNo, true);
  heldLocks_.emplace_back(pageNo, 1);
}

void IndexFile::UnlockIndexPage(int32_t pageNo) {
  for (auto held = heldLocks_.rbegin(); held != heldLocks_.rend(); ++held) {
    if (held->first != pageNo) continue;
    if (--held->second == 0) {
      heldLocks_.erase(std::next(held).base());
      UnlockPage(pageNo);
    }
    return;
  }
}

// In tag order, as every key change takes them.
void IndexFile::HoldTrees() {
  for (int t = 0; t < TagCount(); ++t) LockIndexPage(TreeLockPage(t));
}

void IndexFile::ReleaseTrees() {
  for (int t = TagCount() - 1; t >= 0; --t) UnlockIndexPage(TreeLockPage(t));
}

int32_t IndexFile::TreeLockPage(int tag) const {
  return IsMdx() ? tags_[static_cast<size_t>(tag)]->headerBlock : 0;
}

// ---------------------------------------------------------------------------------------
// Keys

int IndexFile::CompareSearchKey(const uint8_t* search, const uint8_t* stored) const {
  int r;
  if (KeyType() == 'N')
    r = IsMdx() ? CompareDecimalKeys(search, stored) : CompareNdxNumericKeys(search, stored);
  else
    r = collation_.CompareSearch(search, stored, Geometry().keyLength);
  return descending_ ? -r : r;
}

int IndexFile::CompareStoredKeys(const uint8_t* a, const uint8_t* b) const {
  int r;
  if (KeyType() == 'N')
    r = IsMdx() ? CompareDecimalKeys(a, b) : CompareNdxNumericKeys(a, b);
  else
    r = collation_.CompareStored(a, b, Geometry().keyLength);
  return descending_ ? -r : r;
}

void IndexFile::TranslateKey(const uint8_t* key, uint8_t* out) const {
  int length = Geometry().keyLength;
  if (KeyType() == 'C')
    collation_.Translate(key, length, out);
  else
    std::memmove(out, key, static_cast<size_t>(length));
}

void IndexFile::PrepareExpression() {
  if (expression_ || current_ < 0) return;
  Tag& tag = *tags_[static_cast<size_t>(current_)];
  if (!tag.expression) {
    const char* text = reinterpret_cast<const char*>(tag.header.data() + taghdr::kExpression);
    tag.expression = owner_.PrepareKey(std::string(text, strnlen(text, taghdr::kExpressionSize - 1)));
  }
  expression_ = tag.expression.get();
  expressionReady_ = !noMaintenance_;
}

bool IndexFile::ExpressionReady() {
  if (current_ < 0) return false;
  PrepareExpression();
  return expressionReady_ && Geometry().keyLength > 0;
}

bool IndexFile::ComputeKey(const uint8_t* record, std::string& out) {
  if (!ExpressionReady()) return false;
  int length = Geometry().keyLength;
  const void* result = expression_->Evaluate(record);
  out.assign(static_cast<size_t>(length), KeyType() == 'C' ? ' ' : '\0');
  auto* key = reinterpret_cast<uint8_t*>(out.data());
  if (KeyType() == 'C') {
    if (expression_->Kind() != KeyKind::kString) return false;
    const auto* text = static_cast<const uint8_t*>(result);
    int n = std::min(length, expression_->ResultLength());
    for (int i = 0; i < n && text[i] != 0; ++i) key[i] = text[i];
    return true;
  }
  double d = 0;
  int64_t i = 0;
  bool integral = false;
  switch (expression_->Kind()) {
    case KeyKind::kInteger:
      std::memcpy(&i, result, 0);
      {
        int32_t v;
        std::memcpy(&v, result, sizeof v);
        i = v;
      }
      integral = true;
      break;
    case KeyKind::kLargeInt:
      std::memcpy(&i, result, sizeof i);
      integral = true;
      break;
    case KeyKind::kFloat:
      std::memcpy(&d, result, sizeof d);
      break;
    default:
      return false;
  }
  if (IsMdx()) {
    if (length < kDecimalKeySize) return false;
    if (integral)
      EncodeDecimalKey(i, key);
    else
      EncodeDecimalKey(d, key);
  } else {
    if (length < kNdxNumericKeySize) return false;
    EncodeNdxNumericKey(integral ? static_cast<double>(i) : d, key);
  }
  return true;
}

std::string IndexFile::KeyOfRecord(const uint8_t* record) {
  std::string key;
  if (!ComputeKey(record, key)) return {};
  return key;
}

void IndexFile::SetSearchKey(const std::string& storedKey) {
  searchKey_.assign(storedKey.size() + 1, 0);
  TranslateKey(reinterpret_cast<const uint8_t*>(storedKey.data()), searchKey_.data());
}

const uint8_t* IndexFile::SearchKeyOfRecord(const uint8_t* record) {
  if (!ComputeKey(record, keyScratch_)) return nullptr;
  SetSearchKey(keyScratch_);
  return searchKey_.data();
}

// ---------------------------------------------------------------------------------------
// Searching

void IndexFile::RefreshRoot() {
  if (current_ < 0) return;
  Tag& tag = *tags_[static_cast<size_t>(current_)];
  if (NeedLocks()) {
    if (IsMdx()) {
      // Another holder may have rebuilt the file, moving the tag headers: the tag's entry
      // is read again, and its block taken while it still names this tag.
      int offset = tagEntryOffset_ + current_ * tagEntrySize_;
      std::vector<uint8_t> fresh(static_cast<size_t>(tagEntrySize_), 0);
      ReadBytes(fresh.data(), tagEntrySize_, offset);
      AttachEntry(current_);
      int nameAt = tagAccessor_->NameOffset(), nameSize = tagAccessor_->NameSize();
      int64_t block = IndexReadLE32(fresh.data());
      if (std::memcmp(fresh.data() + nameAt, tagAccessor_->Entry() + nameAt, static_cast<size_t>(nameSize)) == 0 &&
          block >= mdx::kFirstDataBlock &&
          (block + mdx::kBlocksPerPage <= ValidPageLimit(false) || block + mdx::kBlocksPerPage <= ValidPageLimit(true))) {
        tag.headerBlock = static_cast<int32_t>(block);
        IndexWriteLE32(tagAccessor_->Entry(), static_cast<uint32_t>(block));
      }
    }
    ReadTagHeader(tag);
  }
  tag.levels[0]->Load(static_cast<int32_t>(IndexReadLE32(tag.header.data() + taghdr::kRoot)));
}

void IndexFile::ResetPosition() {
  if (current_ < 0) return;
  Tag& tag = *tags_[static_cast<size_t>(current_)];
  int32_t root = static_cast<int32_t>(IndexReadLE32(tag.header.data() + taghdr::kRoot));
  IndexPage* page = tag.levels[0].get();
  page->Load(root);
  for (int depth = 0; page; ++depth) {
    page->Select(page->LowBound());
    if (!page->IsInner()) break;
    page = page->Lower();
  }
}

void IndexFile::RecomputeBounds() {
  if (current_ < 0) return;
  for (auto& level : tags_[static_cast<size_t>(current_)]->levels)
    if (level->PageNo() > 0) level->RecomputeBounds();
}

int IndexFile::Search(const uint8_t* key, int32_t mode) { return SearchTree(key, mode, false); }

int IndexFile::SearchTree(const uint8_t* key, int32_t mode, bool insert) {
  if (current_ < 0) return 1;
  RefreshRoot();
  IndexPage* page = Root();
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxDepth) Corrupt("the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
    if (insert) page->ResetBoundsToPage();
    int lo = page->LowBound(), hi = page->NumKeys();
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      int c = CompareSearchKey(key, page->KeyAt(mid));
      if (c < 0 || (c == 0 && mode != kAfterEqualKeys))
        hi = mid;
      else
        lo = mid + 1;
    }
    if (insert && page->IsFull()) {
      page->SetEntryIndex(lo);
      Split(page);
      lo = page->Entry();
      if (insert) page->ResetBoundsToPage();
    }
    bool inner = page->IsInner();
    page->Select(lo);
    if (!inner) break;
    page = page->Lower();
  }
  IndexPage* leaf = page;
  if (!leaf->WithinBounds()) {
    if (insert || mode < 0) return 1;
  }
  for (int guard = 0;; ++guard) {
    if (!leaf->WithinBounds()) {
      if (insert) return 1;
      if (!StepForward()) return 1;
      leaf = Leaf();
      continue;
    }
    int c = CompareSearchKey(key, leaf->KeyAt(leaf->Entry()));
    if (mode < 0 || c != 0) return c;
    if (leaf->CurrentRecNo() == mode) return 0;
    if (!StepForward()) return 1;
    leaf = Leaf();
  }
}

bool IndexFile::StepForward() {
  IndexPage* leaf = Leaf();
  if (!leaf) return false;
  for (int guard = 0; guard < 1 << 30; ++guard) {
    if (leaf->Entry() < leaf->HighBound()) {
      leaf->Select(leaf->Entry() + 1);
      return true;
    }
    IndexPage* u = leaf->Upper();
    while (u && u->Entry() >= u->HighBound()) u = u->Upper();
    if (!u) {
      leaf->Select(leaf->HighBound() + 1);
      return false;
    }
    u->Select(u->Entry() + 1);
    IndexPage* p = u->Lower();
    while (p) {
      p->Select(p->LowBound());
      if (!p->IsInner()) break;
      p = p->Lower();
    }
    leaf = p ? p : Leaf();
    if (leaf->WithinBounds()) return true;
    // An empty page (left by another writer or damage): keep going.
    leaf->SetEntryIndex(leaf->HighBound());
  }
  return false;
}

bool IndexFile::StepBackward() {
  IndexPage* leaf = Leaf();
  if (!leaf) return false;
  for (int guard = 0; guard < 1 << 30; ++guard) {
    if (leaf->Entry() > leaf->LowBound()) {
      leaf->Select(std::min(leaf->Entry() - 1, leaf->HighBound()));
      if (leaf->WithinBounds()) return true;
    }
    IndexPage* u = leaf->Upper();
    while (u && u->Entry() <= u->LowBound()) u = u->Upper();
    if (!u) return false;
    u->Select(std::min(u->Entry() - 1, u->HighBound()));
    IndexPage* p = u->Lower();
    while (p) {
      p->Select(p->HighBound());
      if (!p->IsInner()) break;
      p = p->Lower();
    }
    leaf = p ? p : Leaf();
    if (leaf->WithinBounds()) return true;
    leaf->SetEntryIndex(leaf->LowBound());
  }
  return false;
}

void IndexFile::GoFirst() {
  if (current_ < 0) return;
  if (NeedLocks()) RefreshRoot();
  IndexPage* page = Root();
  if (page->PageNo() <= 0) ResetPosition();
  while (page) {
    page->Select(page->LowBound());
    if (!page->IsInner()) break;
    page = page->Lower();
  }
  IndexPage* leaf = Leaf();
  leaf->Select(leaf->LowBound() - 1);
}

void IndexFile::GoLast() {
  if (current_ < 0) return;
  if (NeedLocks()) RefreshRoot();
  IndexPage* page = Root();
  if (page->PageNo() <= 0) ResetPosition();
  while (page) {
    page->Select(page->HighBound());
    if (!page->IsInner()) break;
    page = page->Lower();
  }
  IndexPage* leaf = Leaf();
  leaf->Select(leaf->HighBound() + 1);
}

// ---------------------------------------------------------------------------------------
// Tree changes

void IndexFile::InsertEntry(IndexPage* page, int32_t recNo, const uint8_t* key, int32_t child) {
  page->Lock();
  int n = page->NumKeys();
  bool inner = page->IsInner();
  if (page->FreeSlots() <= 0) {
    page->Unlock();
    throw DbfError("Assertion failed: inserting into a full index page (Dbf_IdxFile)");
  }
  int i = std::clamp(page->Entry(), 0, n + (inner ? 0 : 0));
  if (inner && i > n) i = n;
  int s = page->Geometry().entrySize;
  int moved = n - i;
  // The entry after the last carries the extra pointer (inner) or the end marker (leaf).
  if (page->EntryFits(n + 1)) {
    std::memmove(page->EntryAt(i + 1), page->EntryAt(i), static_cast<size_t>((moved + 1) * s));
  } else {
    if (moved > 0) std::memmove(page->EntryAt(i + 1), page->EntryAt(i), static_cast<size_t>(moved * s));
    if (page->PointerFits(n + 1))
      std::memmove(page->EntryAt(n + 1), page->EntryAt(n), static_cast<size_t>(page->PointerSize()));
  }
  page->SetNumKeys(n + 1);
  page->ResetBoundsToPage();
  page->SetEntryIndex(i);
  SetEntry(page, recNo, key, child);
  page->Unlock();
}

void IndexFile::SetKeyUp(IndexPage* page, const uint8_t* key) {
  int i = page->Entry();
  if (i < 0 || i > page->LastEntry()) return;
  page->Lock();
  if (page->Upper() && i == page->LastEntry()) SetKeyUp(page->Upper(), key);
  std::memcpy(page->KeyAt(i), key, static_cast<size_t>(page->Geometry().keyLength));
  page->SetModified();
  page->Unlock();
}

void IndexFile::SetEntry(IndexPage* page, int32_t recNo, const uint8_t* key, int32_t child) {
  int i = page->Entry();
  if (i < 0 || i > page->LastEntry() || !page->EntryFits(i))
    throw DbfError("Assertion failed: setting an index entry outside the page (Dbf_IdxFile)");
  if (page->Upper() && i == page->LastEntry() && key) SetKeyUp(page->Upper(), key);
  int length = page->Geometry().keyLength;
  if (key)
    std::memmove(page->KeyAt(i), key, static_cast<size_t>(length));
  else
    page->KeyAt(i)[0] = 0;
  page->SetEntryPointers(i, recNo, child);
  page->SetModified();
}

void IndexFile::DeleteEntry(IndexPage* page) {
  page->Lock();
  int n = page->NumKeys();
  bool inner = page->IsInner();
  int a = n + (inner ? 1 : 0);
  int i = page->Entry();
  if (i < 0 || i >= a) {
    page->Unlock();
    throw DbfError("Assertion failed: deleting an index entry outside the page (Dbf_IdxFile)");
  }
  int s = page->Geometry().entrySize;
  if (inner && n == 0) {
    // The only child is gone: the page itself goes.
    page->SetEntryPointers(0, 0, 0);
    page->SetNumKeys(0);
    page->ResetBoundsToPage();
    page->SetEntryIndex(0);
    if (page->Upper()) {
      page->ForgetChanges();  // unreachable once the page above drops it
      DeleteEntry(page->Upper());
    } else {
      page->SetEntryIndex(-1);
    }
    page->Unlock();
    return;
  }
  bool wasLast = i == a - 1;
  if (!wasLast) std::memmove(page->EntryAt(i), page->EntryAt(i + 1), static_cast<size_t>((a - 1 - i) * s));
  page->SetEntryPointers(a - 1, 0, 0);
  page->SetNumKeys(n - 1);
  page->ResetBoundsToPage();
  if (page->highPage == page->PageNo() && page->highPage != 0 && page->highIndex > i) --page->highIndex;
  if (page->lowPage == page->PageNo() && page->lowPage != 0 && page->lowIndex > i) --page->lowIndex;
  int remaining = page->LastEntry() + 1;
  if (wasLast && remaining > 0 && page->Upper()) {
    page->SetEntryIndex(page->LastEntry());
    SetKeyUp(page->Upper(), page->KeyAt(page->LastEntry()));
  }
  if (page->Entry() > page->LastEntry()) page->SetEntryIndex(page->LastEntry());
  if (!inner && n - 1 == 0 && page->Upper()) {
    page->ForgetChanges();  // unreachable once the page above drops it
    DeleteEntry(page->Upper());
  } else if (inner && page->Entry() >= 0) {
    page->Select(page->Entry());
    IndexPage* p = page->Lower();
    while (p) {
      p->Select(p->LowBound());
      if (!p->IsInner()) break;
      p = p->Lower();
    }
  }
  page->SetModified();
  page->Unlock();
}

// Both halves go to new pages, written before the page above links them in one write (a
// new root: before the tag header names it); the old page stays as it was, unreachable.
void IndexFile::Split(IndexPage* page) {
  Tag& tag = *tags_[static_cast<size_t>(current_)];
  const int n = page->NumKeys();
  const bool inner = page->IsInner();
  int b = n / 2 + ((inner && n % 2 == 1) ? 1 : 0);
  int c = n - b;
  const int ci = page->Entry();
  if (c > b && ci > b) {
    ++b;
    --c;
  } else if (c < b && ci < b) {
    --b;
    ++c;
  }
  const bool newRoot = page->Upper() == nullptr;
  const int32_t step = IsMdx() ? mdx::kBlocksPerPage : 1;
  const int32_t first = AllocatePages(newRoot ? 3 : 2);
  const int32_t oldNo = page->PageNo();
  const int32_t leftNo = newRoot ? first + step : first;
  const int32_t rightNo = leftNo + step;
  const int s = page->Geometry().entrySize;
  const int keyLength = page->Geometry().keyLength;

  auto left = MakePage(tag), right = MakePage(tag);
  left->AdoptNew(leftNo);
  right->AdoptNew(rightNo);
  std::memcpy(left->EntryAt(0), page->EntryAt(0), static_cast<size_t>(b * s));
  std::memcpy(right->EntryAt(0), page->EntryAt(b), static_cast<size_t>(c * s));
  if (inner) {
    // The left half's entry b - 1 becomes its extra pointer; the right half takes the old one.
    std::memcpy(right->EntryAt(c), page->EntryAt(n), static_cast<size_t>(page->EntryFits(n) ? s : page->PointerSize()));
    left->SetNumKeys(b - 1);
  } else {
    left->SetNumKeys(b);
  }
  right->SetNumKeys(c);
  std::vector<uint8_t> separator(page->KeyAt(b - 1), page->KeyAt(b - 1) + keyLength);
  left->Flush();
  right->Flush();
  AbandonOnWriteError();

  IndexPage* upper;
  int upperIndex;
  if (newRoot) {
    auto root = MakePage(tag);
    root->AdoptNew(first);
    std::memcpy(root->KeyAt(0), separator.data(), static_cast<size_t>(keyLength));
    root->SetEntryPointers(0, 0, leftNo);
    root->SetEntryPointers(1, 0, rightNo);
    root->SetNumKeys(1);
    root->Flush();
    AbandonOnWriteError();
    root->Link(nullptr, page);
    page->Link(root.get(), page->Lower());
    tag.levels.insert(tag.levels.begin(), std::move(root));
    IndexWriteLE32(tag.header.data() + taghdr::kRoot, static_cast<uint32_t>(first));
    WriteTagHeader(tag);
    upper = tag.levels[0].get();
    upperIndex = 0;
  } else {
    upper = page->Upper();
    upperIndex = upper->Entry();
    upper->Lock();
    upper->ResetBoundsToPage();
    upper->SetEntryIndex(upperIndex);
    InsertEntry(upper, 0, separator.data(), leftNo);
    upper->SetEntryPointers(upperIndex + 1, 0, rightNo);
    upper->Unlock();
  }

  // Range ends on the old page follow their entries.
  auto follow = [&](int32_t& rangePage, int32_t& rangeIndex) {
    if (rangePage != oldNo) return;
    if (rangeIndex >= b) {
      rangePage = rightNo;
      rangeIndex -= b;
    } else {
      rangePage = leftNo;
    }
  };
  follow(page->lowPage, page->lowIndex);
  follow(page->highPage, page->highIndex);
  // A leaf key that falls between the halves goes to the smaller one.
  const bool goesLeft = ci < b || (!inner && ci == b && b < c);
  upper->ResetBoundsToPage();
  upper->Select(goesLeft ? upperIndex : upperIndex + 1);
  page->ResetBoundsToPage();
  page->SetEntryIndex(goesLeft ? ci : ci - b);
}

// ---------------------------------------------------------------------------------------
// Key operations on one tag

bool IndexFile::InsertStoredKey(int32_t recNo, const std::string& key, bool raise) {
  SetSearchKey(key);
  int mode = uniqueMode_ != 0 ? kAnyRecord : kAfterEqualKeys;
  int r = SearchTree(searchKey_.data(), mode, true);
  bool inserted = false;
  if (r != 0 || uniqueMode_ == 0) {
    InsertEntry(Leaf(), recNo, reinterpret_cast<const uint8_t*>(key.data()), 0);
    inserted = true;
  } else if (uniqueMode_ == 2 && raise) {
    distinctOnly_ = false;
    RecomputeBounds();
    RaiseKeyViolation();
  }
  RecomputeBounds();
  FlushCurrentTag();
  return inserted;
}

bool IndexFile::DeleteStoredKey(int32_t recNo, const std::string& key) {
  IndexPage* leaf = Leaf();
  bool found = false;
  if (!NeedLocks() && leaf && leaf->WithinBounds() && leaf->CurrentRecNo() == recNo &&
      std::memcmp(leaf->KeyAt(leaf->Entry()), key.data(), key.size()) == 0) {
    found = true;
  } else {
    SetSearchKey(key);
    int r = SearchTree(searchKey_.data(), uniqueMode_ != 0 ? kAnyRecord : recNo, false);
    leaf = Leaf();
    found = r == 0 && leaf->WithinBounds() && leaf->CurrentRecNo() == recNo;
  }
  if (found) {
    for (auto& level : tags_[static_cast<size_t>(current_)]->levels)
      if (level->PageNo() > 0) level->ResetBoundsToPage();
    DeleteEntry(leaf);
  }
  RecomputeBounds();
  FlushCurrentTag();
  return found;
}

void IndexFile::FlushCurrentTag() {
  if (current_ < 0) return;
  for (auto& level : tags_[static_cast<size_t>(current_)]->levels) level->Flush();
}

bool IndexFile::SkipTag() const { return distinctOnly_ && uniqueMode_ != 2; }

bool IndexFile::InsertKeyInTag(int32_t recNo, const uint8_t* record) {
  if (SkipTag() || !ExpressionReady()) return false;
  std::string key;
  if (!ComputeKey(record, key)) return false;
  return InsertStoredKey(recNo, key, true);
}

bool IndexFile::DeleteKeyInTag(int32_t recNo, const uint8_t* record) {
  if (SkipTag() || !ExpressionReady()) return false;
  std::string key;
  if (!ComputeKey(record, key)) return false;
  return DeleteStoredKey(recNo, key);
}

int32_t IndexFile::FindDistinct(const std::string& key) {
  SetSearchKey(key);
  int r = SearchTree(searchKey_.data(), kAnyRecord, false);
  IndexPage* leaf = Leaf();
  if (r == 0 && leaf->WithinBounds()) return leaf->CurrentRecNo();
  return 0;
}

void IndexFile::InsertKey(int32_t recNo, const uint8_t* record) {
  KeepCurrentTag keep(*this);
  std::vector<int> list = TagsToMaintain();
  int saved = current_;
  if (bulk_) {
    for (int t : list) {
      if (current_ != t) SelectTag(t);
      std::string key;
      if (!SkipTag() && ExpressionReady() && ComputeKey(record, key))
        bulkEntries_[static_cast<size_t>(t)].push_back({recNo, std::move(key)});
    }
    if (current_ != saved) SelectTag(saved);
    return;
  }
  // Under the locks, so that the check and the insertion see the same tree.
  LockedChange(list, [&] { InsertKeyLocked(recNo, record, list); });
}

void IndexFile::InsertKeyLocked(int32_t recNo, const uint8_t* record, const std::vector<int>& list) {
  int saved = current_;
  // A distinct tag that would refuse the key refuses it before any tag changes.
  for (int t : list) {
    if (current_ != t) SelectTag(t);
    if (uniqueMode_ != 2 || SkipTag() || !ExpressionReady()) continue;
    std::string key;
    if (ComputeKey(record, key) && FindDistinct(key) != 0) RaiseKeyViolation();
  }
  std::vector<int> done;
  try {
    for (int t : list) {
      if (current_ != t) SelectTag(t);
      if (InsertKeyInTag(recNo, record)) done.push_back(t);
    }
  } catch (...) {
    for (int t : done) {
      try {
        SelectTag(t);
        DeleteKeyInTag(recNo, record);
      } catch (...) {
      }
    }
    if (current_ != saved) SelectTag(saved);
    throw;
  }
  if (current_ != saved) SelectTag(saved);
}

void IndexFile::DeleteKey(int32_t recNo, const uint8_t* record) {
  KeepCurrentTag keep(*this);
  std::vector<int> list = TagsToMaintain();
  int saved = current_;
  LockedChange(list, [&] {
    for (int t : list) {
      if (current_ != t) SelectTag(t);
      DeleteKeyInTag(recNo, record);
    }
  });
  if (current_ != saved) SelectTag(saved);
}

void IndexFile::DeleteKeyForDistinct(int32_t recNo, const uint8_t* record) {
  distinctOnly_ = true;
  try {
    DeleteKey(recNo, record);
  } catch (...) {
    distinctOnly_ = false;
    throw;
  }
  distinctOnly_ = false;
}

void IndexFile::UpdateKey(int32_t recNo, const uint8_t* previous, const uint8_t* record) {
  KeepCurrentTag keep(*this);
  std::vector<int> list = TagsToMaintain();
  LockedChange(list, [&] { UpdateKeyLocked(recNo, previous, record, list); });
}

void IndexFile::UpdateKeyLocked(int32_t recNo, const uint8_t* previous, const uint8_t* record,
                                const std::vector<int>& list) {
  int saved = current_;
  struct Change {
    int tag;
    std::string oldKey, newKey;
  };
  std::vector<Change> changes;
  for (int t : list) {
    if (current_ != t) SelectTag(t);
    if (SkipTag() || !ExpressionReady()) continue;
    Change change{t, {}, {}};
    if (!ComputeKey(record, change.newKey) || !ComputeKey(previous, change.oldKey)) continue;
    if (change.oldKey == change.newKey) continue;
    // A refused new key is refused before anything moves.
    if (uniqueMode_ == 2) {
      int32_t holder = FindDistinct(change.newKey);
      if (holder != 0 && holder != recNo) RaiseKeyViolation();
    }
    changes.push_back(std::move(change));
  }
  std::vector<const Change*> done;
  try {
    for (const Change& change : changes) {
      SelectTag(change.tag);
      // The new key goes in before the old one goes: a process ending in between leaves
      // the member listed twice (which the check reports) rather than missing.
      bool inserted = InsertStoredKey(recNo, change.newKey, true);
      try {
        DeleteStoredKey(recNo, change.oldKey);
      } catch (...) {
        if (inserted) DeleteStoredKey(recNo, change.newKey);
        throw;
      }
      done.push_back(&change);
    }
  } catch (...) {
    for (const Change* change : done) {
      try {
        SelectTag(change->tag);
        DeleteStoredKey(recNo, change->newKey);
        InsertStoredKey(recNo, change->oldKey, false);
      } catch (...) {
      }
    }
    if (current_ != saved) SelectTag(saved);
    throw;
  }
  if (current_ != saved) SelectTag(saved);
}

bool IndexFile::CheckUnique(const uint8_t* record) {
  if (noMaintenance_) return true;
  std::vector<int> list;
  bool allTags = IsMdx() && (owner_.TableVersion() == dvBase3 || owner_.TableVersion() == dvBase4);
  if (allTags) {
    for (int i = 0; i < TagCount(); ++i) list.push_back(i);
  } else if (current_ >= 0) {
    list.push_back(current_);
  }
  for (int t : list) {
    if (current_ != t) SelectTag(t);
    if (uniqueMode_ != 2) continue;
    if (!ExpressionReady()) return true;
    std::string key;
    if (ComputeKey(record, key) && FindDistinct(key) != 0) return true;
  }
  return false;
}

void IndexFile::CheckKeyViolation(const uint8_t* record) {
  KeepCurrentTag keep(*this);
  int saved = current_;
  if (CheckUnique(record)) RaiseKeyViolation();
  if (current_ != saved) SelectTag(saved);
}

std::string IndexFile::KeyText(const uint8_t* k) const {
  std::string key;
  int length = Geometry().keyLength;
  if (KeyType() == 'N') {
    if (IsMdx()) return DecimalKeyText(k);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(k[i]) << (8 * i);
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", BitsToDouble(bits));
    return text;
  }
  key.assign(reinterpret_cast<const char*>(k), static_cast<size_t>(length));
  size_t end = key.find('\0');
  if (end != std::string::npos) key.resize(end);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

void IndexFile::ThrowKeyViolation(int32_t recNo, const uint8_t* key) const {
  std::string name = IsMdx() ? CurrentTagName() : FileName().filename().string();
  throw DbfError(DbfMessage::kKeyViolation, name, recNo, key ? KeyText(key) : std::string());
}

void IndexFile::RaiseKeyViolation() {
  IndexPage* leaf = Leaf();
  if (leaf && leaf->WithinBounds()) ThrowKeyViolation(leaf->CurrentRecNo(), leaf->KeyAt(leaf->Entry()));
  ThrowKeyViolation(0, nullptr);
}

int IndexFile::GotoRecord(int32_t recNo) {
  if (!ExpressionReady()) return 1;
  std::vector<uint8_t> record(static_cast<size_t>(std::max(owner_.RecordSize(), 1)), ' ');
  if (!owner_.ReadRecord(recNo, record.data())) return 1;
  std::string key;
  if (!ComputeKey(record.data(), key)) return 1;
  SetSearchKey(key);
  int r = SearchTree(searchKey_.data(), uniqueMode_ != 0 ? kAnyRecord : recNo, false);
  IndexPage* leaf = Leaf();
  if (r == 0 && leaf->CurrentRecNo() != recNo) r = 1;
  return r;
}

void IndexFile::BeginRebuild(const std::string& tagName) {
  rebuildSavedTag_ = current_;
  rebuildSavedOnly_ = currentTagOnly_;
  rebuildAside_ = false;
  if (tagName.empty()) {
    // Alone with the file, the index is rebuilt beside it and takes its place at the end;
    // shared, other holders have it open, so it is rebuilt where it is.
    if (NeedLocks())
      RecreateFile();
    else
      rebuildAside_ = true;
    SetCurrentTagOnly(false);
  } else {
    if (!SelectTagByName(tagName)) return;
    NewRoot();
    SetCurrentTagOnly(true);
  }
  bulk_ = true;
  bulkEntries_.assign(static_cast<size_t>(TagCount()), {});
}

void IndexFile::EndRebuild() {
  bool building = bulk_;
  bulk_ = false;
  std::vector<std::vector<BulkEntry>> entries = std::move(bulkEntries_);
  bulkEntries_.clear();
  auto restore = [&] {
    currentTagOnly_ = rebuildSavedOnly_;
    SelectTag(rebuildSavedTag_);
  };
  try {
    if (building && rebuildAside_) {
      ReplaceWithRebuilt(entries);
    } else if (building) {
      for (size_t t = 0; t < entries.size(); ++t) {
        if (entries[t].empty()) continue;
        SelectTag(static_cast<int>(t));
        BuildFromEntries(entries[t]);
      }
    }
    Flush();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Sorts the collected (record, key) pairs as insertion would have ordered them (equal
// keys in record order) and writes full leaves, then the inner levels above them.
void IndexFile::BuildFromEntries(std::vector<BulkEntry>& entries) {
  Tag& tag = *tags_[static_cast<size_t>(current_)];
  const TagGeometry& g = tag.geometry;
  size_t n = entries.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  auto key = [&](size_t i) { return reinterpret_cast<const uint8_t*>(entries[i].key.data()); };
  std::function<bool(size_t, size_t)> equal;
  if (KeyType() == 'C') {
    std::vector<std::string> sortKeys(n);
    for (size_t i = 0; i < n; ++i) collation_.SortKey(key(i), g.keyLength, sortKeys[i]);
    bool descending = descending_;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      int c = sortKeys[a].compare(sortKeys[b]);
      return descending ? c > 0 : c < 0;
    });
    std::vector<std::string> kept(std::move(sortKeys));
    equal = [kept = std::move(kept)](size_t a, size_t b) { return kept[a] == kept[b]; };
  } else {
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return CompareStoredKeys(key(a), key(b)) < 0; });
    equal = [&](size_t a, size_t b) { return CompareStoredKeys(key(a), key(b)) == 0; };
  }
  if (uniqueMode_ != 0) {
    std::vector<size_t> firsts;
    for (size_t i : order) {
      if (!firsts.empty() && equal(firsts.back(), i)) {
        if (uniqueMode_ == 2) ThrowKeyViolation(entries[firsts.back()].recNo, key(firsts.back()));
        continue;  // a unique tag indexes only the first record of a key
      }
      firsts.push_back(i);
    }
    order = std::move(firsts);
  }
  if (order.empty()) return;

  int m = g.maxKeys;
  int32_t step = IsMdx() ? mdx::kBlocksPerPage : 1;
  auto page = MakePage(tag);
  std::vector<std::pair<int32_t, std::string>> level;  // page number, highest key
  int32_t leaves = static_cast<int32_t>((order.size() + static_cast<size_t>(m) - 1) / static_cast<size_t>(m));
  int32_t first = AllocatePages(leaves);
  for (int32_t p = 0; p < leaves; ++p) {
    page->AdoptNew(first + p * step);
    size_t from = static_cast<size_t>(p) * static_cast<size_t>(m);
    int count = static_cast<int>(std::min(order.size() - from, static_cast<size_t>(m)));
    for (int k = 0; k < count; ++k) {
      const BulkEntry& e = entries[order[from + static_cast<size_t>(k)]];
      std::memcpy(page->KeyAt(k), e.key.data(), static_cast<size_t>(g.keyLength));
      page->SetEntryPointers(k, e.recNo, 0);
    }
    page->SetNumKeys(count);
    page->Flush();
    level.emplace_back(first + p * step, entries[order[from + static_cast<size_t>(count) - 1]].key);
  }
  while (level.size() > 1) {
    std::vector<std::pair<int32_t, std::string>> upper;
    int32_t pages = static_cast<int32_t>((level.size() + static_cast<size_t>(m) - 1) / static_cast<size_t>(m));
    first = AllocatePages(pages);
    for (int32_t p = 0; p < pages; ++p) {
      page->AdoptNew(first + p * step);
      size_t from = static_cast<size_t>(p) * static_cast<size_t>(m);
      int count = static_cast<int>(std::min(level.size() - from, static_cast<size_t>(m)));
      for (int k = 0; k < count; ++k) {
        const auto& child = level[from + static_cast<size_t>(k)];
        std::memcpy(page->KeyAt(k), child.second.data(), static_cast<size_t>(g.keyLength));
        page->SetEntryPointers(k, 0, child.first);
      }
      page->SetNumKeys(count - 1);
      page->Flush();
      upper.emplace_back(first + p * step, level[from + static_cast<size_t>(count) - 1].second);
    }
    level = std::move(upper);
  }
  IndexWriteLE32(tag.header.data() + taghdr::kRoot, static_cast<uint32_t>(level[0].first));
  WriteTagHeader(tag);
  InitRootChain(tag);
  ResetPosition();
}

// The new file is complete and on disk before its name replaces the old one's, so a
// process ending at any point leaves either the old index or the new one.
void IndexFile::ReplaceWithRebuilt(std::vector<std::vector<BulkEntry>>& entries) {
  const std::filesystem::path target = FileName();
  const std::filesystem::path aside =
      target.parent_path() / (target.stem().string() + ".rebuild" + target.extension().string());
  std::vector<TagInfo> tags;
  for (int t = 0; t < TagCount(); ++t) tags.push_back(GetTagInfo(t));
  try {
    IndexFile fresh(aside, owner_);
    fresh.SetMode(pmExclusiveCreate);
    fresh.SetOnLocaleError(onLocaleError_);
    fresh.Open();
    if (IsMdx()) {
      std::memcpy(fresh.Header() + mdx::kFileName, Header() + mdx::kFileName, mdx::kFileNameSize);
      fresh.WriteHeader();
    }
    for (size_t t = 0; t < tags.size(); ++t) {
      IndexOptions options = tags[t].options;
      if (tags[t].keyFormat != 0) options &= ~static_cast<IndexOptions>(ixExpression);
      fresh.AddTag(tags[t].expression, tags[t].name, options);
      if (t < entries.size()) fresh.BuildFromEntries(entries[t]);
    }
    fresh.Flush();
    if (fresh.WriteError()) throw DbfWriteError(DbfMessage::kWriteIndexError);
    fresh.Stream().Sync();
    fresh.Close();
  } catch (...) {
    try {
      platform::DeleteFile(aside);
    } catch (...) {
    }
    throw;
  }
  Close();
  platform::ReplaceFile(aside, target);
  if (Mode() == pmExclusiveCreate) SetMode(pmExclusiveOpen);
  Open();
}

void IndexFile::Rebuild(const std::string& tagName) {
  BeginRebuild(tagName);
  try {
    std::vector<uint8_t> record(static_cast<size_t>(std::max(owner_.RecordSize(), 1)), ' ');
    int32_t count = owner_.RecordCount();
    for (int32_t n = 1; n <= count; ++n) {
      if (!owner_.ReadRecord(n, record.data())) break;
      InsertKey(n, record.data());
    }
  } catch (...) {
    EndRebuild();
    throw;
  }
  EndRebuild();
}

// ---------------------------------------------------------------------------------------
// Consistency check

IndexCheckReport IndexFile::Check() {
  IndexCheckReport report;
  Flush();
  int saved = current_;
  for (int t = 0; t < TagCount(); ++t) {
    try {
      CheckTag(t, report);
    } catch (const std::exception& e) {
      ++report.damageFindings;
      report.problems.push_back("Tag " + GetTagInfo(t).name + ": " + e.what());
    }
  }
  SelectTag(saved);
  if (saved >= 0) {
    try {
      ResetPosition();
    } catch (...) {
    }
  }
  return report;
}

void IndexFile::CheckTag(int t, IndexCheckReport& report) {
  SelectTag(t);
  Tag& tag = *tags_[static_cast<size_t>(t)];
  const std::string prefix = "Tag " + GetTagInfo(t).name + ": ";
  auto problem = [&](const std::string& text) {
    ++report.damageFindings;
    if (report.problems.size() < 200) report.problems.push_back(prefix + text);
  };
  // What a program that changes records without their index leaves: not damage.
  auto stale = [&](const std::string& text) {
    ++report.staleFindings;
    if (report.problems.size() < 200) report.problems.push_back(prefix + text);
  };
  const TagGeometry& g = tag.geometry;
  int32_t limit = ValidPageLimit();
  int32_t first = IsMdx() ? mdx::kFirstDataBlock : 1;
  int32_t blocks = IsMdx() ? 2 : 1;
  int32_t records = owner_.RecordCount();

  struct Entry {
    std::string key;
    int32_t recNo;
  };
  std::vector<Entry> entries;
  std::set<int32_t> visited;
  int leafDepth = -1;
  auto page = MakePage(tag);

  // Walks one subtree; returns false when the page cannot be used. `highest` receives the
  // subtree's highest key.
  std::function<bool(int32_t, int, std::string&)> walk = [&](int32_t pageNo, int depth, std::string& highest) {
    if (depth >= kMaxDepth) {
      problem("the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
      return false;
    }
    if (pageNo < first || static_cast<int64_t>(pageNo) + blocks > limit) {
      problem("page number " + std::to_string(pageNo) + " lies outside the file");
      return false;
    }
    if (!visited.insert(pageNo).second) {
      problem("page " + std::to_string(pageNo) + " is reached twice (a loop or a shared page)");
      return false;
    }
    ++report.pagesChecked;
    std::vector<uint8_t> buffer(static_cast<size_t>(PageBytes()), 0);
    ReadIndexPage(pageNo, buffer.data());
    int32_t n = static_cast<int32_t>(IndexReadLE32(buffer.data()));
    if (n < 0 || n > g.maxKeys) {
      problem("page " + std::to_string(pageNo) + " holds " + std::to_string(n) + " keys, at most " +
              std::to_string(g.maxKeys) + " fit");
      return false;
    }
    std::memcpy(page->Buffer(), buffer.data(), buffer.size());
    page->SetNumKeys(n);
    bool inner = page->IsInner();
    if (!inner) {
      if (leafDepth < 0) leafDepth = depth;
      if (leafDepth != depth) problem("page " + std::to_string(pageNo) + " is a leaf at another depth");
      if (n == 0 && depth > 0) problem("leaf page " + std::to_string(pageNo) + " is empty");
      for (int i = 0; i < n; ++i) {
        std::string key(reinterpret_cast<const char*>(page->KeyAt(i)), static_cast<size_t>(g.keyLength));
        int32_t recNo = page->EntryRecNo(i);
        if (!entries.empty() &&
            CompareStoredKeys(reinterpret_cast<const uint8_t*>(entries.back().key.data()),
                              reinterpret_cast<const uint8_t*>(key.data())) > 0)
          problem("page " + std::to_string(pageNo) + ": key " + std::to_string(i) + " sorts below the key before it");
        entries.push_back({key, recNo});
        ++report.keysChecked;
      }
      if (n > 0) highest.assign(reinterpret_cast<const char*>(page->KeyAt(n - 1)), static_cast<size_t>(g.keyLength));
      return true;
    }
    std::vector<std::pair<int32_t, std::string>> children;
    for (int i = 0; i <= n; ++i) {
      std::string key = i < n ? std::string(reinterpret_cast<const char*>(page->KeyAt(i)), static_cast<size_t>(g.keyLength))
                              : std::string();
      children.emplace_back(page->EntryChild(i), key);
    }
    bool ok = true;
    for (int i = 0; i <= n; ++i) {
      std::string childHighest;
      if (!walk(children[static_cast<size_t>(i)].first, depth + 1, childHighest)) {
        ok = false;
        continue;
      }
      if (i < n && childHighest != children[static_cast<size_t>(i)].second)
        problem("page " + std::to_string(pageNo) + ": separator " + std::to_string(i) +
                " differs from the highest key of its child page " +
                std::to_string(children[static_cast<size_t>(i)].first));
      if (i == n) highest = childHighest;
    }
    return ok;
  };
  std::string highest;
  int32_t root = static_cast<int32_t>(IndexReadLE32(tag.header.data() + taghdr::kRoot));
  walk(root, 0, highest);

  if (!ExpressionReady()) return;
  if ((KeyType() == 'C') != (expression_->Kind() == KeyKind::kString)) {
    problem("its key expression gives another kind of value than its key type " + std::string(1, KeyType()));
    return;
  }
  // The entry of each record, by record number: one pass over the table, no lookups.
  constexpr int32_t kNone = -1, kSeveral = -2;
  std::vector<int32_t> entryOf(static_cast<size_t>(std::max(records, 0)) + 1, kNone);
  for (size_t i = 0; i < entries.size(); ++i) {
    int32_t recNo = entries[i].recNo;
    if (recNo < 1 || recNo > records) {
      problem("an entry points to record " + std::to_string(recNo) + ", outside the " + std::to_string(records) +
              " records of the table");
      continue;
    }
    int32_t& slot = entryOf[static_cast<size_t>(recNo)];
    slot = slot == kNone ? static_cast<int32_t>(i) : kSeveral;
  }
  std::vector<uint8_t> record(static_cast<size_t>(std::max(owner_.RecordSize(), 1)), ' ');
  std::string key;
  for (int32_t n = 1; n <= records; ++n) {
    if (!owner_.ReadRecord(n, record.data())) break;
    if (!ComputeKey(record.data(), key)) continue;
    int32_t slot = entryOf[static_cast<size_t>(n)];
    bool deleted = record[0] == '*';
    bool expected = !(uniqueMode_ == 2 && deleted);
    if (slot == kSeveral) {
      problem("record " + std::to_string(n) + " has more than one entry");
    } else if (slot != kNone) {
      if (!expected) stale("deleted record " + std::to_string(n) + " still holds its key in a distinct tag");
      if (entries[static_cast<size_t>(slot)].key != key)
        stale("the entry of record " + std::to_string(n) + " holds another key than the record");
    } else if (expected && uniqueMode_ == 0) {
      stale("record " + std::to_string(n) + " has no entry");
    }
  }
  if (uniqueMode_ != 0) {
    for (size_t i = 1; i < entries.size(); ++i)
      if (CompareStoredKeys(reinterpret_cast<const uint8_t*>(entries[i - 1].key.data()),
                            reinterpret_cast<const uint8_t*>(entries[i].key.data())) == 0)
        problem("key of record " + std::to_string(entries[i].recNo) + " appears twice in a unique tag");
  }
}

// ---------------------------------------------------------------------------------------

IndexFileFactory MakeIndexFileFactory(IndexOwner& owner) {
  return [&owner](const IndexOpenRequest& request) -> std::unique_ptr<TableIndex> {
    auto file = std::make_unique<IndexFile>(request.fileName, owner);
    file->SetMode(request.mode);
    file->SetAutoCreate(request.autoCreate);
    file->Open();
    if (file->Unusable()) return nullptr;
    return file;
  };
}

}  // namespace dbf
