// Index files: the multiple-index file of dBase IV (".mdx", up to 47 named tags) and the
// single-index file of dBase III (any other extension), each tag a B-tree of sorted keys
// that follows the records of one table. IndexFile opens and creates the files and tags,
// computes keys from the tags' key expressions, and keeps the trees in step on every
// append, edit and delete of the table (the TableIndex seam).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_common.h"
#include "dbf/index/bulk_sorter.h"
#include "dbf/index/index_keys.h"
#include "dbf/index/index_page.h"
#include "dbf/index/index_tags.h"
#include "dbf/paged_file.h"
#include "dbf/table_index.h"
#include "platform/file_view.h"

namespace dbf {

// Options of an index definition.
enum IndexOption : uint32_t {
  ixPrimary = 1,  // distinct: a second record with a key is refused
  ixUnique = 2,   // only the first record of a key is indexed
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
};
using IndexOptions = uint32_t;

// Result kinds of a key expression.
enum class KeyKind { kString, kInteger, kLargeInt, kFloat, kOther };

// A prepared key expression over the records of one table.
class KeyExpression {
 public:
  virtual ~KeyExpression() = default;
  virtual KeyKind Kind() const = 0;
  // Bytes of a string result (at most 100 for a key).
  virtual int ResultLength() const = 0;
  // Evaluates the expression on a record image. The result stays valid until the next
  // call: text (ResultLength bytes, or less when a zero byte ends it), int32_t, int64_t
  // or double by Kind().
  virtual const void* Evaluate(const uint8_t* record) = 0;
};

// What an index file needs of its table.
class IndexOwner {
 public:
  virtual ~IndexOwner() = default;
  virtual int32_t RecordSize() const = 0;
  virtual int32_t RecordCount() = 0;
  // Reads record `recNo` (from 1); false past the end.
  virtual bool ReadRecord(int32_t recNo, uint8_t* record) = 0;
  // Reads up to `count` records from `first` into `records`, one after the other; returns
  // how many whole records it read. Passes over the whole table read this way.
  virtual int32_t ReadRecords(int32_t first, int32_t count, uint8_t* records) {
    const int32_t size = RecordSize();
    int32_t n = 0;
    while (n < count && ReadRecord(first + n, records + static_cast<size_t>(n) * static_cast<size_t>(size))) ++n;
    return n;
  }
  // The table's language driver (dBase VII: the one its driver name stands for); 0 none.
  virtual uint8_t LanguageDriverId() const = 0;
  virtual DbfVersion TableVersion() const = 0;
  virtual int UseCodePage() const = 0;
  // Throws DbfError "Exclusive access is required for this operation." when shared.
  virtual void RequireExclusive() const = 0;
  // Prepares `expression`; throws DbfError for unknown fields, refused types, too long results.
  virtual std::unique_ptr<KeyExpression> PrepareKey(const std::string& expression) = 0;
  // Keeps appends out (true) or lets them go on (false): while held, no append is between
  // its record and its keys. Nothing to do for an owner that no one else appends to.
  virtual void HoldAppends(bool /*hold*/) {}
  // True while another holder has record `recNo` locked: its post may be between the
  // record and its keys.
  virtual bool RecordInUse(int32_t /*recNo*/) { return false; }
};

// What a tag header says of its tag.
struct TagInfo {
  std::string name;
  std::string expression;
  IndexOptions options = 0;  // ixExpression plus ixDescending, ixUnique or ixPrimary
  char keyType = 'C';
  int keyLength = 0;
  int entrySize = 0;
  int maxKeys = 0;
  uint8_t flags = 0;
  uint8_t keyFormat = 0;
};

// Findings of Check(): empty `problems` means the file is sound. Records without their key
// and entries holding another key than their record are what a program that changes the
// records without the index leaves (stale); every other finding is damage.
struct IndexCheckReport {
  std::vector<std::string> problems;  // at most 200 lines
  int64_t keysChecked = 0;
  int64_t pagesChecked = 0;
  int64_t staleFindings = 0;
  int64_t damageFindings = 0;
  bool Ok() const { return problems.empty(); }
  bool Damaged() const { return damageFindings > 0; }
};

class IndexFile : public PagedFile, public TableIndex {
 public:
  // Deepest tree accepted; deeper (or looping) trees are refused as corrupt.
  static constexpr int kMaxDepth = 16;

  IndexFile(const std::filesystem::path& fileName, IndexOwner& owner);
  // The same, owning its owner adapter.
  IndexFile(const std::filesystem::path& fileName, std::unique_ptr<IndexOwner> owner);
  ~IndexFile() override;

  // Called when the MDX file's language driver disagrees with the table's; answers 0
  // (refuse the file), 1 (use it without maintenance) or a locale identifier.
  void SetOnLocaleError(std::function<int(int error)> handler) { onLocaleError_ = std::move(handler); }

  // Opens (and, in a create mode, creates) the file; nothing when open. Throws DbfError for
  // a header that is truncated or does not describe an index file.
  void Open();
  // Flushes and closes.
  void Close();
  bool IsOpened() const { return opened_; }
  // Writes modified tag headers, pages and the file header.
  void Flush();
  // Overwrites with zeros every byte of the file no tag uses: the pages no tree reaches (left
  // by splits, emptied leaves, rebuilds) and the room after the last entry of every page, so
  // a key removed leaves no copy behind. Holds every tree and the page allocation meanwhile;
  // each write only clears bytes no reader follows. MDX files only (an NDX is left as it is).
  // Throws DbfDamageError for a tree that cannot be walked, DbfWriteError when a write fails.
  void ZeroUnusedBytes();
  // From now on reads the file like the read-only table it was made for; nothing when it
  // already does.
  void ReopenReadOnly();
  // The locale-error answer refused the file; the table drops it.
  bool Unusable() const { return notOpened_; }
  bool WithoutMaintenance() const { return noMaintenance_; }
  IndexVersion Version() const { return version_; }
  bool IsMdx() const { return version_ != IndexVersion::ivNdx; }
  const KeyCollation& Collation() const { return collation_; }

  // Tags. Numbers from 0 in tag-table order; an NDX file has tag 0 only.
  int TagCount() const { return static_cast<int>(tags_.size()); }
  std::vector<std::string> TagNames() const override;
  // First tag named `name` ignoring case; -1 when none.
  int FindTag(const std::string& name) const;
  void SelectTag(int tag);
  // Unknown names change nothing; returns whether the tag exists.
  bool SelectTagByName(const std::string& name);
  int CurrentTag() const { return current_; }
  std::string CurrentTagName() const;
  TagInfo GetTagInfo(int tag) const;
  // Adds an empty tag (MDX) or sets up the single tag (NDX). Requires exclusive access.
  // Throws DbfError for a 48th tag, a key of a refused kind or a result over 100 bytes.
  void AddTag(const std::string& expression, const std::string& tagName, IndexOptions options);
  // Removes a tag (NDX: closes and deletes the file). Requires exclusive access.
  void RemoveTag(const std::string& tagName);
  // Rewrites the file header and every tag header and gives every tag an empty root.
  void RecreateFile();
  // Gives the current tag an empty root (the old tree is abandoned).
  void NewRoot();
  // Key operations on the current tag only (forced for NDX and single-tag files).
  void SetCurrentTagOnly(bool on);
  bool CurrentTagOnly() const;

  // Keys. Each operation runs on the current tag (current-tag-only) or every tag.
  // The key of `record` for the current tag, as stored (key length bytes).
  std::string KeyOfRecord(const uint8_t* record);
  // Throws the key violation when a distinct tag already holds the key; nothing changes then.
  void InsertKey(int32_t recNo, const uint8_t* record);
  void DeleteKey(int32_t recNo, const uint8_t* record);
  // Moves the entry when the key changed; a distinct tag refusing the new key leaves every
  // tag as it was.
  void UpdateKey(int32_t recNo, const uint8_t* previous, const uint8_t* record);
  // Deleting a record: only distinct tags lose its key.
  void DeleteKeyForDistinct(int32_t recNo, const uint8_t* record);
  // True when a distinct tag already holds the key of `record` (that tag is left current),
  // and for every record of a file opened without maintenance.
  bool CheckUnique(const uint8_t* record);
  // Throws the key violation for the current tag at its current entry.
  [[noreturn]] void RaiseKeyViolation();
  // Positions the current tag on the entry of record `recNo`; 0 when found.
  int GotoRecord(int32_t recNo);
  // Re-keys every record of the table into one tag, or every tag for an empty name.
  void Rebuild(const std::string& tagName);

  // Verifies every tag against the table: each record (live or deleted) has exactly the
  // keys its tags say, keys ascend, separators equal the highest key of their child.
  // `onRecord`, when given, sees every record the check reads, so a caller that needs a
  // pass over the records too has it without a second read. On a shared file the check
  // runs with no append half done and no key being changed; a pass that finds a problem is
  // run once more (`onRecord` then sees the records again), so that a post another holder
  // was between its record and its keys is not taken for damage.
  using RecordVisitor = std::function<void(int32_t recNo, const uint8_t* record)>;
  IndexCheckReport Check(const RecordVisitor& onRecord = {});

  // TableIndex.
  const std::filesystem::path& IndexFileName() const override { return FileName(); }
  void CloseIndex() override { Close(); }
  void CheckKeyViolation(const uint8_t* record) override;
  void InsertKeys(int32_t recNo, const uint8_t* record) override { InsertKey(recNo, record); }
  void DeleteKeys(int32_t recNo, const uint8_t* record) override { DeleteKey(recNo, record); }
  void UpdateKeys(int32_t recNo, const uint8_t* previous, const uint8_t* record) override {
    UpdateKey(recNo, previous, record);
  }
  void RecordDeleted(int32_t recNo, const uint8_t* record) override { DeleteKeyForDistinct(recNo, record); }
  bool IndexWriteError() const override { return WriteError(); }
  std::string IndexWriteErrorText() const override { return WriteErrorText(); }
  // Clears the write error; memory is then read again from the file.
  void ClearIndexWriteError() override;
  void BeginRebuild(const std::string& tagName) override;
  void EndRebuild() override;
  void BeginIndexExclusive() override { BeginExclusive(); }
  void EndIndexExclusive() override { EndExclusive(); }
  void HoldTrees() override;
  void ReleaseTrees() override;

  // The cursor's view of the current tag.
  IndexPage* Root() const;
  IndexPage* Leaf() const;  // the deepest level of the current position
  const TagGeometry& Geometry() const;
  char KeyType() const;
  bool IsDescending() const { return descending_; }
  int UniqueMode() const { return uniqueMode_; }
  // Compares a search key (collation code page) with a stored key.
  int CompareSearchKey(const uint8_t* search, const uint8_t* stored) const;
  int CompareStoredKeys(const uint8_t* a, const uint8_t* b) const;
  // Search modes beside a record number, which walks the equal keys to that record.
  static constexpr int32_t kAnyRecord = -2;       // record numbers do not count
  static constexpr int32_t kAfterEqualKeys = -3;  // goes after the equal keys
  // Searches the current tag for `key` (collation code page) in `mode`.
  // Returns the comparison of the key with the entry reached (0 = equal).
  int Search(const uint8_t* key, int32_t mode);
  // One move of the current position to the next / previous entry; false at the end
  // (the leaf then stands after-last / stays).
  bool StepForward();
  bool StepBackward();
  // Every level to its low (high) bound, the leaf before-first (after-last).
  void GoFirst();
  void GoLast();
  // Re-reads the current tag header and the root when shared.
  void RefreshRoot();
  // Loads the current tag's root and selects the first entry on every level.
  void ResetPosition();
  // Recomputes the bounds of every level of the current tag.
  void RecomputeBounds();
  // Key of `record` translated for searching (collation code page), in an internal buffer.
  const uint8_t* SearchKeyOfRecord(const uint8_t* record);
  // Translates a stored key to the collation's code page (into `out`).
  void TranslateKey(const uint8_t* key, uint8_t* out) const;

  // Used by the page objects.
  // Pages below the limit may be loaded; `fresh` asks the file size again.
  int32_t ValidPageLimit(bool fresh = true);
  // `whole`: wait out a writer of the page first (see ReadBytes); a mere comparison with a
  // copy held need not.
  void ReadIndexPage(int32_t pageNo, uint8_t* buffer, bool whole = true);
  // Whether page `pageNo` on disk still holds `buffer` (a page being written just differs).
  bool PageOnDiskIs(int32_t pageNo, const uint8_t* buffer, std::vector<uint8_t>& scratch);
  void WriteIndexPage(int32_t pageNo, const uint8_t* buffer);
  // Reads through the view of a shared file, else from the file; bytes past its end read 0.
  void ReadBytes(void* out, int32_t length, int64_t position, bool whole = true);
  // Counted locks of page `pageNo` (0 = the file header): the first takes the file lock,
  // waiting, the last releases it, so nested holders of one page do not free it early.
  void LockIndexPage(int32_t pageNo);
  void UnlockIndexPage(int32_t pageNo);
  int PageBytes() const { return RecordSize(); }
  int PagePrefix() const { return IsMdx() ? mdx::kPagePrefix : ndx::kPagePrefix; }
  [[noreturn]] void Corrupt(const std::string& what) const;
  // Page objects of the level below `page`, created on first use.
  IndexPage* LowerOf(IndexPage* page);

 private:
  struct Tag;
  class TreeLocks;
  struct ChangeAbandoned;
  platform::FileView view_;

  void OpenMdx(bool creating);
  void OpenNdx(bool creating);
  void ChooseCollation();
  void LoadTag(int tag);
  void ReadTagHeader(Tag& tag);
  void WriteTagHeader(Tag& tag);
  void RepairGeometry(Tag& tag);
  void TakeTagSettings();
  void WriteFileHeader();
  void AttachEntry(int tag);
  int32_t AllocatePage() { return AllocatePages(1); }
  // `count` consecutive pages; returns the first. Inside a key change, the counters it
  // advanced are put back when the change is abandoned (UndoAllocations).
  int32_t AllocatePages(int32_t count);
  // Gives back the pages the abandoned key change took, newest first, as far as no other
  // holder took pages after them: the header's next free block, the tag's page counter and
  // the file's size as they were. The change's write error stays.
  void UndoAllocations();
  std::unique_ptr<IndexPage> MakePage(Tag& tag);
  void InitRootChain(Tag& tag);
  void PrepareExpression();
  bool ExpressionReady();
  // Computes the key of `record` into keyBuffer_ (stored form); false when no key.
  bool ComputeKey(const uint8_t* record, std::string& out);
  void SetSearchKey(const std::string& storedKey);

  // One-tag operations on the current tag.
  bool InsertKeyInTag(int32_t recNo, const uint8_t* record);
  bool DeleteKeyInTag(int32_t recNo, const uint8_t* record);
  bool InsertStoredKey(int32_t recNo, const std::string& key, bool raise);
  bool DeleteStoredKey(int32_t recNo, const std::string& key);
  // The record of the distinct tag's entry equal to `key`, 0 when none.
  int32_t FindDistinct(const std::string& key);
  template <typename F>
  void ForEachTag(F&& f);
  std::vector<int> TagsToMaintain() const;

  // Tree changes at the current position.
  int SearchTree(const uint8_t* key, int32_t mode, bool insert);
  bool SkipTag() const;
  void FlushCurrentTag();
  void SetKeyUp(IndexPage* page, const uint8_t* key);
  void InsertEntry(IndexPage* page, int32_t recNo, const uint8_t* key, int32_t child);
  void SetEntry(IndexPage* page, int32_t recNo, const uint8_t* key, int32_t child);
  void DeleteEntry(IndexPage* page);
  void Split(IndexPage* page);
  // Runs a key change under the tree locks of `tags`; a failed write ends it (see cpp).
  template <typename F>
  void LockedChange(const std::vector<int>& tags, F&& change);
  void InsertKeyLocked(int32_t recNo, const uint8_t* record, const std::vector<int>& tags);
  void UpdateKeyLocked(int32_t recNo, const uint8_t* previous, const uint8_t* record, const std::vector<int>& tags);
  void AbandonOnWriteError();
  void DropCachedState();
  // The page that stands for tag `tag` among holders: its tag header page.
  int32_t TreeLockPage(int tag) const;

  void CheckTag(int tag, IndexCheckReport& report, const RecordVisitor& onRecord);
  IndexCheckReport CheckOnce(const RecordVisitor& onRecord);
  int32_t checkedRecords_ = 0;  // the records a check holds the tags against

  // Rebuilding collects the keys of every record first (sorted in bounded runs) and builds
  // each tree bottom-up from them.
  using BulkEntries = std::vector<std::unique_ptr<BulkSorter>>;
  // Orders two entries of the current tag as its tree does (sort keys for text keys).
  BulkSorter::Compare BulkCompare() const;
  void BuildFromEntries(BulkSorter& entries);
  // Builds every tag from `entries` into a new file and renames it over this one.
  void ReplaceWithRebuilt(BulkEntries& entries);
  std::string KeyText(const uint8_t* key) const;
  [[noreturn]] void ThrowKeyViolation(int32_t recNo, const uint8_t* key) const;

  std::unique_ptr<IndexOwner> ownedOwner_;
  IndexOwner& owner_;
  IndexVersion version_ = IndexVersion::ivMdx4;
  std::unique_ptr<MdxTag> tagAccessor_;
  int tagEntrySize_ = mdx::kTagEntrySize;
  int tagEntryOffset_ = mdx::kTagTable + mdx::kTagEntrySize;
  int maxTags_ = mdx::kMaxTags;
  std::vector<std::unique_ptr<Tag>> tags_;
  int current_ = -1;
  bool descending_ = false;
  int uniqueMode_ = 0;
  KeyExpression* expression_ = nullptr;  // the current tag's, owned by its Tag
  bool expressionReady_ = false;
  bool currentTagOnly_ = false;
  bool distinctOnly_ = false;
  bool notOpened_ = false;
  bool noMaintenance_ = false;
  bool opened_ = false;
  bool bulk_ = false;
  BulkEntries bulkEntries_;
  int rebuildSavedTag_ = -1;
  bool rebuildSavedOnly_ = false;
  int32_t firstOwnPage_ = INT32_MAX;  // the first page this handle allocated since it opened
  struct Allocation {
    uint32_t oldNext, newNext;        // MDX header's next free block
    int tag;                          // whose page counter moved; -1 for none
    uint32_t oldCounter, newCounter;  // that counter
    int64_t oldSize;                  // the file's size before
  };
  std::vector<Allocation> allocations_;  // pages taken by the key change under way
  bool rebuildAside_ = false;
  std::vector<std::pair<int32_t, int>> heldLocks_;  // page, nesting count
  // A shared lock covers the file's bytes below this (during a check); 0 for none. It
  // stays below the bytes at the top of the 32-bit range where files hold their sharing.
  static constexpr uint64_t kPagesLockEnd = 0xE0000000u;
  uint64_t wholeFileRead_ = 0;
  // Read-ahead of a shared walk: when the walk loads the page next to the one it loaded
  // last, the run of pages after it is copied under one shared lock; a copy serves a later
  // load only while the file still holds exactly it. Dropped when the file or tag changes.
  static constexpr int32_t kReadAheadPages = 32;
  std::vector<uint8_t> readAhead_;
  int32_t readAheadFirst_ = 0;  // page number of the first copy
  int32_t readAheadCount_ = 0;
  int32_t lastPageRead_ = -1;
  // Serves page `pageNo` from the read-ahead, filling it first when the walk goes on in
  // file order; false when the page must be read on its own.
  bool ReadAhead(int32_t pageNo, uint8_t* buffer);
  bool FillReadAhead(int32_t first, int32_t count);
  void DropReadAhead() {
    readAheadCount_ = 0;
    lastPageRead_ = -1;
  }
  KeyCollation collation_;
  std::function<int(int)> onLocaleError_;
  std::vector<uint8_t> searchKey_;
  std::string keyScratch_;
};

}  // namespace dbf
