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
//
// This file opens and closes the files, keeps the tag table, moves pages and locks, and
// computes keys; index_tree.cpp searches, steps and edits the trees, index_build.cpp
// rebuilds tags, index_check.cpp checks them.
#include "dbf/index/index_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "dbf/dbf_bytes.h"
#include "dbf/index/index_file_parts.h"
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

}  // namespace

// After a failed write, memory may hold more of a tree than the file: every tag is read
// again, and no lock of a page the change was editing stays held.
void IndexFile::DropCachedState() {
  DropReadAhead();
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
  DropReadAhead();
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
  DropReadAhead();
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
  DropReadAhead();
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
  Allocation taken{0, 0, -1, 0, 0, FileSize()};
  if (IsMdx()) {
    // Holders sharing the file change nothing else of its header.
    if (NeedLocks()) ReadBytes(Header() + mdx::kNextFreeBlock, 4, mdx::kNextFreeBlock);
    taken.oldNext = IndexReadLE32(Header() + mdx::kNextFreeBlock);
    page = static_cast<int32_t>(taken.oldNext);
    int32_t end = static_cast<int32_t>((CachedSize() / mdx::kBlockSize + 1) / mdx::kBlocksPerPage * mdx::kBlocksPerPage);
    page = std::max({page, end, mdx::kFirstDataBlock});
    taken.newNext = static_cast<uint32_t>(page + count * mdx::kBlocksPerPage);
    IndexWriteLE32(Header() + mdx::kNextFreeBlock, taken.newNext);
    WriteHeader();
    FlushHeader();
    if (current_ >= 0 && !WriteError()) {
      Tag& tag = *tags_[static_cast<size_t>(current_)];
      uint8_t* counter = tag.header.data() + taghdr::kPageCounter;
      taken.tag = current_;
      taken.oldCounter = IndexReadLE32(counter);
      taken.newCounter = taken.oldCounter + static_cast<uint32_t>(count * mdx::kBlocksPerPage);
      IndexWriteLE32(counter, taken.newCounter);
      WriteTagHeader(tag);
    }
  } else {
    Tag& tag = *tags_[0];
    if (NeedLocks()) ReadBytes(tag.header.data() + taghdr::kPageCounter, 4, taghdr::kPageCounter);
    page = static_cast<int32_t>(IndexReadLE32(tag.header.data() + taghdr::kPageCounter));
    page = std::max({page, static_cast<int32_t>(CachedSize() / ndx::kPageSize), 1});
    taken.tag = 0;
    taken.oldCounter = IndexReadLE32(tag.header.data() + taghdr::kPageCounter);
    taken.newCounter = static_cast<uint32_t>(page + count);
    IndexWriteLE32(tag.header.data() + taghdr::kPageCounter, taken.newCounter);
    WriteTagHeader(tag);
  }
  UnlockIndexPage(0);
  allocations_.push_back(taken);
  firstOwnPage_ = std::min(firstOwnPage_, page);
  AbandonOnWriteError();
  return page;
}

void IndexFile::UndoAllocations() {
  if (allocations_.empty()) return;
  const std::string error = WriteErrorText();
  const bool failed = WriteError();
  ClearWriteError();
  LockIndexPage(0);
  for (auto a = allocations_.rbegin(); a != allocations_.rend(); ++a) {
    if (IsMdx()) {
      // The header as the file has it (its write may have failed): the old value needs
      // nothing, another one is another holder's pages after these.
      ReadBytes(Header() + mdx::kNextFreeBlock, 4, mdx::kNextFreeBlock);
      const uint32_t next = IndexReadLE32(Header() + mdx::kNextFreeBlock);
      if (next != a->newNext && next != a->oldNext) break;
      if (next == a->newNext) {
        IndexWriteLE32(Header() + mdx::kNextFreeBlock, a->oldNext);
        WriteHeader();
        FlushHeader();
      }
    }
    if (a->tag >= 0 && a->tag < TagCount()) {
      Tag& tag = *tags_[static_cast<size_t>(a->tag)];
      uint8_t* counter = tag.header.data() + taghdr::kPageCounter;
      if (!IsMdx()) ReadBytes(counter, 4, taghdr::kPageCounter);
      const uint32_t now = IndexReadLE32(counter);
      if (now != a->newCounter && now != a->oldCounter) break;
      if (now == a->newCounter) {
        IndexWriteLE32(counter, a->oldCounter);
        WriteTagHeader(tag);
      }
    }
    // Pages written before the failure lie past the old end, linked from nowhere.
    if (FileSize() > a->oldSize) SetFileSize(a->oldSize);
  }
  UnlockIndexPage(0);
  allocations_.clear();
  ClearWriteError();
  if (failed) SetWriteError(error);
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
  if (whole && ReadAhead(pageNo, buffer)) return;
  ReadBytes(buffer, PageBytes(), PageOffset(pageNo), whole);
}

// Only a read that would take a lock of its own gains: inside a change of ours, or under a
// lock over the whole file, reads are plain copies already. A copy taken under the lock is
// a whole page; the file still holding it byte for byte means it is the page now.
bool IndexFile::ReadAhead(int32_t pageNo, uint8_t* buffer) {
  if (!NeedLocks() || !heldLocks_.empty() || wholeFileRead_ != 0 || !view_.IsMapped()) return false;
  const int32_t step = IsMdx() ? mdx::kBlocksPerPage : 1;
  const int32_t previous = lastPageRead_;
  lastPageRead_ = pageNo;
  auto held = [&] {
    return readAheadCount_ > 0 && pageNo >= readAheadFirst_ && (pageNo - readAheadFirst_) % step == 0 &&
           (pageNo - readAheadFirst_) / step < readAheadCount_;
  };
  if (!held()) {
    // A walk in file order, either way: copy the run it is heading into.
    int32_t first;
    if (previous > 0 && pageNo == previous + step)
      first = pageNo;
    else if (previous > 0 && pageNo == previous - step)
      first = std::max(pageNo - (kReadAheadPages - 1) * step, IsMdx() ? mdx::kFirstDataBlock : 1);
    else
      return false;
    if (!FillReadAhead(first, kReadAheadPages) || !held()) return false;
  }
  const auto bytes = static_cast<size_t>(PageBytes());
  const uint8_t* copy = readAhead_.data() + static_cast<size_t>((pageNo - readAheadFirst_) / step) * bytes;
  auto same = view_.Matches(static_cast<uint64_t>(PageOffset(pageNo)), copy, bytes);
  if (same && *same) {
    std::memcpy(buffer, copy, bytes);
    return true;
  }
  // Someone changed the page since it was copied: its neighbours are suspect too.
  readAheadCount_ = 0;
  return false;
}

bool IndexFile::FillReadAhead(int32_t first, int32_t count) {
  readAheadCount_ = 0;
  const int64_t offset = PageOffset(first);
  // Whole pages of the file only; its size is asked again when the run reaches past the
  // size last seen (once a run, not once a page).
  const int64_t want = offset + static_cast<int64_t>(count) * PageBytes();
  const int64_t size = want > CachedSize() ? FileSize() : CachedSize();
  const int64_t fit = (size - offset) / PageBytes();
  count = static_cast<int32_t>(std::min<int64_t>(count, fit));
  if (count < 2) return false;
  const auto length = static_cast<uint64_t>(count) * static_cast<uint64_t>(PageBytes());
  if (static_cast<uint64_t>(offset) + length > kPagesLockEnd) return false;
  readAhead_.resize(static_cast<size_t>(length));
  // A writer in the run is not waited for: its page is then read alone, under its own lock.
  if (Stream().Lock(static_cast<uint64_t>(offset), length, false) != platform::LockResult::Ok) return false;
  const bool read = view_.Read(static_cast<uint64_t>(offset), readAhead_.data(), static_cast<size_t>(length));
  Stream().Unlock(static_cast<uint64_t>(offset), length);
  if (!read) return false;
  readAheadFirst_ = first;
  readAheadCount_ = count;
  return true;
}

void IndexFile::WriteIndexPage(int32_t pageNo, const uint8_t* buffer) {
  DropReadAhead();
  WritePage(pageNo, buffer);
}

bool IndexFile::PageOnDiskIs(int32_t pageNo, const uint8_t* buffer, std::vector<uint8_t>& scratch) {
  // Compared in place in the view when it shows the page: no copy on every step of a walk.
  const int64_t offset = PageOffset(pageNo);
  if (offset + PageBytes() <= CachedSize()) {
    if (auto same = view_.Matches(static_cast<uint64_t>(offset), buffer, static_cast<size_t>(PageBytes()))) return *same;
  }
  scratch.resize(static_cast<size_t>(PageBytes()));
  ReadIndexPage(pageNo, scratch.data(), false);
  return std::memcmp(scratch.data(), buffer, scratch.size()) == 0;
}

// A writer changes a shared page under its lock, as one write; reading under a shared lock
// of the same bytes waits that write out, so a reader never sees half a page (on Windows
// the locked bytes themselves refuse the read). Inside a change of our own the tree lock
// already keeps other writers out.
void IndexFile::ReadBytes(void* out, int32_t length, int64_t position, bool whole) {
  const bool covered = static_cast<uint64_t>(position) + static_cast<uint64_t>(length) <= wholeFileRead_;
  const bool lock = whole && NeedLocks() && heldLocks_.empty() && !covered && length > 0;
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
    // The value ends at its first NUL, if any; the rest of the key stays blank.
    const auto* text = static_cast<const uint8_t*>(result);
    const size_t n = static_cast<size_t>(std::max(0, std::min(length, expression_->ResultLength())));
    if (n > 0) {
      const auto* nul = static_cast<const uint8_t*>(std::memchr(text, 0, n));
      std::memcpy(key, text, nul ? static_cast<size_t>(nul - text) : n);
    }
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

}  // namespace dbf
