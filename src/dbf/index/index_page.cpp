// Page objects of the B-tree levels. A loaded page is checked before use: its number must
// lie inside the file and its key count inside the page, so a damaged file cannot make
// the tree code read beyond a buffer.
#include "dbf/index/index_page.h"

#include <cstring>
#include <string>

#include "dbf/index/index_file.h"
#include "dbf/index/index_keys.h"

namespace dbf {

// Keeps the loaded page of one tree level in step with the index file. Load writes out the old
// page, checks the new number, reads the page and has AfterRead verify the key count and set the
// bounds. Select on an inner page then loads the chosen child one level down, so a descent is a
// chain of Select calls. Changes only mark the page modified and reach the file through Flush. The
// geometry is kept by pointer and must outlive the page.
IndexPage::IndexPage(IndexFile& file, const TagGeometry& geometry, int pageBytes, int prefix)
    : file_(file), geometry_(&geometry), pageBytes_(pageBytes), prefix_(prefix),
      buffer_(static_cast<size_t>(pageBytes), 0) {}

IndexPage::~IndexPage() = default;

int32_t IndexPage::StoredKeyCount() const { return static_cast<int32_t>(IndexReadLE32(buffer_.data())); }

// Updates the count in memory and in the buffer together. On an MDX page it also moves the entry
// that IsInner examines.
void IndexPage::SetNumKeys(int n) {
  numKeys_ = n;
  IndexWriteLE32(buffer_.data(), static_cast<uint32_t>(n));
  modified_ = true;
}

// A range end narrows the bounds only while its own page is loaded. An empty leaf gets 0 and -1,
// so no entry lies within them.
void IndexPage::RecomputeBounds() {
  effLow_ = (lowPage != 0 && lowPage == pageNo_) ? lowIndex : 0;
  effHigh_ = (highPage != 0 && highPage == pageNo_) ? highIndex : LastEntry();
  if (effHigh_ > LastEntry()) effHigh_ = LastEntry();
  if (effLow_ < 0) effLow_ = 0;
}

void IndexPage::ResetBoundsToPage() {
  effLow_ = 0;
  effHigh_ = LastEntry();
}

void IndexPage::AfterRead() {
  int32_t n = StoredKeyCount();
  if (n < 0 || n > geometry_->maxKeys)
    file_.Corrupt("page " + std::to_string(pageNo_) + " holds " + std::to_string(n) + " keys, at most " +
                  std::to_string(geometry_->maxKeys) + " fit");
  // Must precede RecomputeBounds, which reaches the count through LastEntry and, for MDX, IsInner.
  numKeys_ = n;
  RecomputeBounds();
  if (IsInner()) {
    file_.LowerOf(this);
  } else {
    entry_ = effLow_;
  }
}

void IndexPage::Load(int32_t pageNo) {
  if (pageNo == pageNo_ && !file_.NeedLocks()) return;
  // Pending changes must go out before the buffer is overwritten.
  Flush();
  int32_t blocks = file_.IsMdx() ? 2 : 1;
  int32_t first = file_.IsMdx() ? mdx::kFirstDataBlock : 1;
  // An MDX page spans two blocks, and the 64-bit sum cannot overflow for a damaged number near the
  // int32_t maximum.
  int64_t end = static_cast<int64_t>(pageNo) + blocks;
  if (pageNo < first || (end > file_.ValidPageLimit(false) && end > file_.ValidPageLimit(true)))
    file_.Corrupt("page number " + std::to_string(pageNo) + " lies outside the file");
  // Set only after the check, so a rejected number leaves the previous page loaded.
  pageNo_ = pageNo;
  modified_ = false;
  try {
    file_.ReadIndexPage(pageNo, buffer_.data());
    AfterRead();
  } catch (...) {
    // Otherwise a later Load of the same number could take the failed content for a loaded page.
    Clear();
    throw;
  }
}

void IndexPage::Reload() {
  if (pageNo_ <= 0) return;
  int32_t p = pageNo_;
  Flush();
  // Defeats the early return in Load, which would skip the read for an unchanged number.
  pageNo_ = -1;
  Load(p);
}

void IndexPage::AdoptNew(int32_t pageNo) {
  Flush();
  std::memset(buffer_.data(), 0, buffer_.size());
  pageNo_ = pageNo;
  numKeys_ = 0;
  entry_ = 0;
  // Makes sure the page is written even if no key is ever added.
  modified_ = true;
  RecomputeBounds();
}

// Drops unsaved changes without writing them; the lock count and the range ends stay.
void IndexPage::Clear() {
  std::memset(buffer_.data(), 0, buffer_.size());
  pageNo_ = -1;
  numKeys_ = 0;
  entry_ = -1;
  modified_ = false;
  effLow_ = 0;
  effHigh_ = -1;
}

void IndexPage::Flush() {
  if (modified_ && pageNo_ > 0) file_.WriteIndexPage(pageNo_, buffer_.data());
  modified_ = false;
}

bool IndexPage::MatchesDisk() {
  if (pageNo_ <= 0) return false;
  // A page with unsaved changes counts as matching without a read, since its buffer is expected to
  // differ from the file.
  if (modified_) return true;
  return file_.PageOnDiskIs(pageNo_, buffer_.data(), disk_);
}

void IndexPage::Select(int i) {
  if (i < effLow_) {
    entry_ = effLow_ - 1;
  } else if (i > effHigh_) {
    entry_ = effHigh_ + 1;
  } else {
    entry_ = i;
    if (IsInner()) {
      int32_t child = EntryChild(i);
      int depth = 0;
      // Compares the child with this page and those above it before loading, so a damaged pointer
      // cannot send a descent round in a circle. The loop also counts the levels down to this one.
      for (IndexPage* u = this; u; u = u->upper_, ++depth)
        if (u->pageNo_ == child) file_.Corrupt("page " + std::to_string(child) + " lies below itself");
      if (depth >= IndexFile::kMaxDepth) file_.Corrupt("the tree is deeper than " + std::to_string(IndexFile::kMaxDepth) + " levels");
      file_.LowerOf(this)->Load(child);
    }
  }
}

void IndexPage::Lock() {
  if (lockCount_++ == 0) {
    // The object may load another page before Unlock, which must release the page locked here.
    lockedNo_ = pageNo_;
    if (lockedNo_ > 0) file_.LockIndexPage(lockedNo_);
  }
}

// The last unlock writes the page, alone or shared: the order of a change's page writes
// is what keeps the tree whole when the process ends in the middle of it.
void IndexPage::Unlock() {
  if (lockCount_ <= 0) throw DbfError("Assertion failed: unlocking an index page that is not locked (Dbf_IdxFile)");
  if (--lockCount_ == 0) {
    // Writes while the lock is still held.
    Flush();
    if (lockedNo_ > 0) file_.UnlockIndexPage(lockedNo_);
  }
}

// MDX entries: one pointer, a record number at a leaf and a block number in an inner page.
MdxPage::MdxPage(IndexFile& file, const TagGeometry& geometry)
    : IndexPage(file, geometry, mdx::kPageSize, mdx::kPagePrefix) {}

int32_t MdxPage::EntryRecNo(int i) const {
  return PointerFits(i) ? static_cast<int32_t>(IndexReadLE32(EntryAt(i))) : 0;
}
int32_t MdxPage::EntryChild(int i) const { return EntryRecNo(i); }

void MdxPage::SetEntryPointers(int i, int32_t recNo, int32_t child) {
  if (!PointerFits(i)) return;
  // The single pointer slot takes the child when there is one, so a leaf entry must pass child 0.
  IndexWriteLE32(EntryAt(i), static_cast<uint32_t>(child != 0 ? child : recNo));
  modified_ = true;
}

// An inner page has one pointer more than keys: with 3 keys, a nonzero pointer in entry 3 marks it
// as inner. A page with maxKeys keys has no room for that and is a leaf.
bool MdxPage::IsInner() const {
  return numKeys_ < geometry_->maxKeys && PointerFits(numKeys_) && IndexReadLE32(EntryAt(numKeys_)) != 0;
}

// NDX entries: child page, then record number.
NdxPage::NdxPage(IndexFile& file, const TagGeometry& geometry)
    : IndexPage(file, geometry, ndx::kPageSize, ndx::kPagePrefix) {}

int32_t NdxPage::EntryRecNo(int i) const {
  return PointerFits(i) ? static_cast<int32_t>(IndexReadLE32(EntryAt(i) + 4)) : 0;
}
int32_t NdxPage::EntryChild(int i) const {
  return PointerFits(i) ? static_cast<int32_t>(IndexReadLE32(EntryAt(i))) : 0;
}

void NdxPage::SetEntryPointers(int i, int32_t recNo, int32_t child) {
  if (!PointerFits(i)) return;
  IndexWriteLE32(EntryAt(i), static_cast<uint32_t>(child));
  IndexWriteLE32(EntryAt(i) + 4, static_cast<uint32_t>(recNo));
  modified_ = true;
}

// The first child pointer decides, so leaf entries must store child 0; an empty, zeroed page
// counts as a leaf.
bool NdxPage::IsInner() const { return PointerFits(0) && IndexReadLE32(EntryAt(0)) != 0; }

}  // namespace dbf
