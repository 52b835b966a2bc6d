// One level of a tag's B-tree: the page loaded at that level, its current entry and its
// bounds. A tag keeps one page object per level, root first; walking the tree replaces the
// content of the object of each level, so a position in the tree is one current entry per
// level. MdxPage and NdxPage give the entry layouts of the two file kinds.
#pragma once

#include <cstdint>
#include <vector>

namespace dbf {

class IndexFile;

// Geometry of one tag's pages (from its tag header).
struct TagGeometry {
  int keyLength = 0;
  int entrySize = 0;
  int maxKeys = 0;
};

class IndexPage {
 public:
  IndexPage(IndexFile& file, const TagGeometry& geometry, int pageBytes, int prefix);
  virtual ~IndexPage();
  IndexPage(const IndexPage&) = delete;
  IndexPage& operator=(const IndexPage&) = delete;

  // Entry layout.
  virtual int32_t EntryRecNo(int i) const = 0;  // leaf: record number
  virtual int32_t EntryChild(int i) const = 0;  // inner: page number of the child
  virtual void SetEntryPointers(int i, int32_t recNo, int32_t child) = 0;
  virtual bool IsInner() const = 0;
  virtual int PointerSize() const = 0;

  int32_t StoredKeyCount() const;  // as stored, unchecked
  int NumKeys() const { return numKeys_; }
  void SetNumKeys(int n);
  int EntryOffset(int i) const { return prefix_ + i * geometry_->entrySize; }
  bool EntryFits(int i) const { return EntryOffset(i) + geometry_->entrySize <= pageBytes_; }
  bool PointerFits(int i) const { return EntryOffset(i) + PointerSize() <= pageBytes_; }
  uint8_t* EntryAt(int i) { return buffer_.data() + EntryOffset(i); }
  const uint8_t* EntryAt(int i) const { return buffer_.data() + EntryOffset(i); }
  const uint8_t* KeyAt(int i) const { return EntryAt(i) + PointerSize(); }
  uint8_t* KeyAt(int i) { return EntryAt(i) + PointerSize(); }
  // Highest selectable index when unrestricted: the extra pointer entry of an inner page.
  int LastEntry() const { return IsInner() ? numKeys_ : numKeys_ - 1; }
  // Free entry slots for a new key (an inner page keeps one slot for its extra pointer).
  int FreeSlots() const { return geometry_->maxKeys - numKeys_ - (IsInner() ? 1 : 0); }
  bool IsFull() const { return FreeSlots() <= 0; }

  uint8_t* Buffer() { return buffer_.data(); }
  const uint8_t* Buffer() const { return buffer_.data(); }
  int PageBytes() const { return pageBytes_; }
  const TagGeometry& Geometry() const { return *geometry_; }

  int32_t PageNo() const { return pageNo_; }
  int Entry() const { return entry_; }
  bool Modified() const { return modified_; }
  void SetModified() { modified_ = true; }
  // Drops the changes of a page no longer reachable, so that it is not written.
  void ForgetChanges() { modified_ = false; }
  int64_t Weight() const { return weight_; }
  void SetWeight(int64_t w) { weight_ = w; }

  IndexPage* Upper() const { return upper_; }
  IndexPage* Lower() const { return lower_; }
  void Link(IndexPage* upper, IndexPage* lower) {
    upper_ = upper;
    lower_ = lower;
  }

  // Effective bounds on the loaded page (ranges narrow them).
  int LowBound() const { return effLow_; }
  int HighBound() const { return effHigh_; }
  void RecomputeBounds();
  void ResetBoundsToPage();  // insertion ignores ranges
  bool WithinBounds() const { return entry_ >= effLow_ && entry_ <= effHigh_; }

  // Range ends (page number 0: no range end on this level).
  int32_t lowPage = 0, lowIndex = 0, highPage = 0, highIndex = 0;

  // Loads page `pageNo` (no read when it is already loaded, unless the file is shared).
  // Throws DbfError for a page number outside the file or a page whose key count does not
  // fit. A leaf selects its low bound.
  void Load(int32_t pageNo);
  // Reads the loaded page again.
  void Reload();
  // Takes a fresh empty page just allocated at `pageNo`.
  void AdoptNew(int32_t pageNo);
  // Makes the object stand for no page.
  void Clear();
  // Clear, and forgets any lock count left by a change that failed.
  void Reset() {
    Clear();
    lockCount_ = 0;
  }
  // Writes the loaded page when modified.
  void Flush();
  // True when the file still holds exactly the loaded page (another writer did not change it).
  bool MatchesDisk();

  // Selects entry i: below the low bound gives before-first, above the high bound
  // after-last; an inner page loads the child of the entry into the level below.
  void Select(int i);
  // Record number of the current entry; 0 outside the bounds.
  int32_t CurrentRecNo() const { return WithinBounds() && !IsInner() ? EntryRecNo(entry_) : 0; }
  int32_t CurrentChild() const { return entry_ >= 0 && entry_ <= numKeys_ ? EntryChild(entry_) : 0; }
  void SetEntryIndex(int i) { entry_ = i; }

  void Lock();
  void Unlock();

 protected:
  IndexFile& file_;
  const TagGeometry* geometry_;
  int pageBytes_;
  int prefix_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> disk_;  // scratch for MatchesDisk
  int numKeys_ = 0;
  int32_t pageNo_ = -1;
  int entry_ = -1;
  int lockCount_ = 0;
  int32_t lockedNo_ = -1;  // the page the lock was taken on
  bool modified_ = false;
  int64_t weight_ = 1;
  int effLow_ = 0, effHigh_ = -1;
  IndexPage* upper_ = nullptr;
  IndexPage* lower_ = nullptr;

 private:
  void AfterRead();
};

// MDX page: n (4 bytes), 4 zero bytes, entries of a 4-byte pointer then the key.
class MdxPage final : public IndexPage {
 public:
  MdxPage(IndexFile& file, const TagGeometry& geometry);
  int32_t EntryRecNo(int i) const override;
  int32_t EntryChild(int i) const override;
  void SetEntryPointers(int i, int32_t recNo, int32_t child) override;
  bool IsInner() const override;
  int PointerSize() const override { return 4; }
};

// NDX page: n (4 bytes), entries of child page, record number, key.
class NdxPage final : public IndexPage {
 public:
  NdxPage(IndexFile& file, const TagGeometry& geometry);
  int32_t EntryRecNo(int i) const override;
  int32_t EntryChild(int i) const override;
  void SetEntryPointers(int i, int32_t recNo, int32_t child) override;
  bool IsInner() const override;
  int PointerSize() const override { return 8; }
};

}  // namespace dbf
