// IndexFile's trees: searching and stepping through a tag, the page edits of an insertion
// or deletion, and the key changes every append, edit and delete of the table makes.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "dbf/dbf_bytes.h"
#include "dbf/index/index_file.h"
#include "dbf/index/index_file_parts.h"
#include "platform/numbers.h"

namespace dbf {
namespace {

// Decodes a decimal key for messages.
std::string DecimalKeyText(const uint8_t* key) {
  // The count sits above the low three bits of byte 1, and its top bit is the sign. Bytes 55,
  // 0x29, 0x12, 0x34, 0x50 give 41 / 8 = 5 digits, exponent 55 - 52 = 3 and the text 123.45.
  int count = (key[1] & 0x7F) / 8;
  bool negative = (key[1] & 0x80) != 0;
  if (count == 0) return "0";
  std::string digits;
  // Two digits per byte, high half first. The cap of 20 keeps a damaged count from reading beyond
  // the ten digit bytes at key[2] to key[11].
  for (int i = 0; i < 20 && i < std::max(count, 1); ++i) {
    uint8_t b = key[2 + i / 2];
    digits += static_cast<char>('0' + ((i % 2 == 0) ? (b >> 4) : (b & 15)));
  }
  // The digits stand for 0.ddd times ten to this exponent. For digits 12345, exponent 0 gives
  // 0.12345, -2 gives 0.0012345, 3 gives 123.45 and 7 gives 1234500.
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
  // Runs on normal exit and during unwinding alike. The comparison spares a tag selection when the
  // method has already switched back itself.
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

// Holds the tree locks of the tags a key change touches, taken in tag order so that two
// holders never wait on each other.
class IndexFile::TreeLocks {
 public:
  TreeLocks(IndexFile& file, const std::vector<int>& tags) : file_(file) {
    // Without shared access count_ stays 0, so the destructor has nothing to release.
    if (!file.NeedLocks()) return;
    for (int t : tags) {
      // The array has room for 47 pages, the tag limit of an MDX file; a longer list would run
      // past its end.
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

// Called between the writes of a page split: throwing here keeps a later page from linking one
// that may not have been stored.
void IndexFile::AbandonOnWriteError() {
  if (WriteError()) throw ChangeAbandoned();
}

// The change ends where it stands; the write error stays for the table, which takes the
// change back and reports it.
template <typename F>
void IndexFile::LockedChange(const std::vector<int>& tags, F&& change) {
  // Declared before the try block, so the locks are still held while a failed change drops its
  // cached pages and gives back its allocations; they go when the method is left, by return or by
  // exception.
  TreeLocks locks(*this, tags);
  // UndoAllocations must see this change's pages and no earlier ones. An exception other than
  // ChangeAbandoned, such as a key violation, passes by the clearing at the end, so the list may
  // still hold entries here.
  allocations_.clear();
  try {
    change();
  } catch (const ChangeAbandoned&) {
    DropCachedState();
    // Nothing of the change is left, not even the pages it took.
    UndoAllocations();
  }
  allocations_.clear();
}

// Searching

void IndexFile::RefreshRoot() {
  // Brings the root level up to date before a descent. With locks in use the tag header is read
  // again, since another process may have given the tree a new root; otherwise the header in
  // memory is taken as current.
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
      // The new block number is taken if the name bytes are unchanged and the whole two-block tag
      // header lies behind the file header and inside the file's page limit. Otherwise the block
      // known so far stays in use.
      if (std::memcmp(fresh.data() + nameAt, tagAccessor_->Entry() + nameAt, static_cast<size_t>(nameSize)) == 0 &&
          block >= mdx::kFirstDataBlock &&
          (block + mdx::kBlocksPerPage <= ValidPageLimit(false) || block + mdx::kBlocksPerPage <= ValidPageLimit(true))) {
        tag.headerBlock = static_cast<int32_t>(block);
        IndexWriteLE32(tagAccessor_->Entry(), static_cast<uint32_t>(block));
      }
    }
    ReadTagHeader(tag);
  }
  // levels[0] is the root level; Split keeps it so by inserting a new root at the front.
  tag.levels[0]->Load(static_cast<int32_t>(IndexReadLE32(tag.header.data() + taghdr::kRoot)));
}

// Loads the root named by the header in memory, then picks the lowest permitted entry on each
// level down to the leaf. Selecting an entry of an inner page is what makes Lower() show that
// entry's child.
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
  // A level with page number 0 or less has no page loaded and therefore no bounds to work out.
  for (auto& level : tags_[static_cast<size_t>(current_)]->levels)
    if (level->PageNo() > 0) level->RecomputeBounds();
}

int IndexFile::Search(const uint8_t* key, int32_t mode) { return SearchTree(key, mode, false); }

// Descends from the root to the place of key and leaves every level positioned on the path. The
// result is 0 for a match, otherwise nonzero. A mode of 0 or more is a record number that must
// match too; a negative mode settles for the key comparison. With insert set, full pages are split
// on the way down, so the leaf reached has room for InsertEntry.
int IndexFile::SearchTree(const uint8_t* key, int32_t mode, bool insert) {
  if (current_ < 0) return 1;
  RefreshRoot();
  IndexPage* page = Root();
  for (int depth = 0;; ++depth) {
    if (depth >= kMaxDepth) Corrupt("the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
    // An insertion has to consider all entries of the page, not just those inside the range set on
    // the tag. The callers restore the range with RecomputeBounds.
    if (insert) page->ResetBoundsToPage();
    int lo = page->LowBound(), hi = page->NumKeys();
    // Finds the first entry not below the key, or with kAfterEqualKeys the first one above it. For
    // keys 10, 20, 20, 30 and the search key 20 that is entry 1, or entry 3. On an inner page a
    // result equal to NumKeys chooses the extra pointer, whose child holds the keys above the last
    // separator.
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      int c = CompareSearchKey(key, page->KeyAt(mid));
      if (c < 0 || (c == 0 && mode != kAfterEqualKeys))
        hi = mid;
      else
        lo = mid + 1;
    }
    // Splitting before going down means that the page above has a free slot whenever its child
    // must split, so a split does not have to travel back up. SetEntryIndex hands Split the
    // position sought; afterwards page shows the half containing it, with the index adjusted.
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
  // The key belongs behind the last entry here. For an insertion that position is the answer, and
  // InsertEntry appends there; a search for a certain record goes on into the next leaf.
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
    // Equal keys may spread over several leaves, so a search by record number steps through them
    // until the record turns up or the key changes.
    int c = CompareSearchKey(key, leaf->KeyAt(leaf->Entry()));
    if (mode < 0 || c != 0) return c;
    if (leaf->CurrentRecNo() == mode) return 0;
    if (!StepForward()) return 1;
    leaf = Leaf();
  }
}

// Climbs from the leaf to the first level that has an entry left, moves that one on, then goes
// down along the lowest entries to the next leaf.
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
      // One past the end, so that a following StepBackward lands on the last entry.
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

// The mirror of StepForward: it climbs to a level with an earlier entry and goes down along the
// highest ones. At the start of the range it returns false without placing the leaf before its
// first entry.
bool IndexFile::StepBackward() {
  IndexPage* leaf = Leaf();
  if (!leaf) return false;
  for (int guard = 0; guard < 1 << 30; ++guard) {
    if (leaf->Entry() > leaf->LowBound()) {
      // The position may lie beyond the upper bound, as after GoLast; the minimum brings it back
      // to the last permitted entry.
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
    // Makes an empty leaf look used up, so that the next round climbs to the page above instead of
    // trying this one again.
    leaf->SetEntryIndex(leaf->LowBound());
  }
  return false;
}

void IndexFile::GoFirst() {
  if (current_ < 0) return;
  if (NeedLocks()) RefreshRoot();
  IndexPage* page = Root();
  // No root page has been loaded yet, so there is nothing to walk down from until ResetPosition
  // reads it.
  if (page->PageNo() <= 0) ResetPosition();
  while (page) {
    page->Select(page->LowBound());
    if (!page->IsInner()) break;
    page = page->Lower();
  }
  IndexPage* leaf = Leaf();
  // One before the first entry: the caller's StepForward then arrives on the first. GoLast
  // likewise stops one behind the last entry for StepBackward.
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
  // Puts an entry at the page's current position, which SearchTree or Split has set. The page must
  // have a free slot; a full one is refused with an error before any byte moves.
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
    // With 5 keys and position 2, moved is 3 and four slots shift from 2-5 to 3-6, slot 5 being
    // the trailing one.
    std::memmove(page->EntryAt(i + 1), page->EntryAt(i), static_cast<size_t>((moved + 1) * s));
  } else {
    if (moved > 0) std::memmove(page->EntryAt(i + 1), page->EntryAt(i), static_cast<size_t>(moved * s));
    if (page->PointerFits(n + 1))
      std::memmove(page->EntryAt(n + 1), page->EntryAt(n), static_cast<size_t>(page->PointerSize()));
  }
  // The count has to grow before SetEntry runs, because SetEntry checks the position against the
  // page's last entry and passes the key upwards if the new entry is the last.
  page->SetNumKeys(n + 1);
  page->ResetBoundsToPage();
  page->SetEntryIndex(i);
  SetEntry(page, recNo, key, child);
  page->Unlock();
}

// Replaces the separator above a page whose highest key has changed. While the entry is also the
// last of its own page, that key is the page's upper limit too, so the change goes on to the next
// level up.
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
  // A new last entry changes the highest key of the page. If the separator above kept its old
  // value, searches for the new key could be led into the wrong child.
  if (page->Upper() && i == page->LastEntry() && key) SetKeyUp(page->Upper(), key);
  int length = page->Geometry().keyLength;
  if (key)
    std::memmove(page->KeyAt(i), key, static_cast<size_t>(length));
  else
    page->KeyAt(i)[0] = 0;
  page->SetEntryPointers(i, recNo, child);
  page->SetModified();
}

// Removes the page's current entry and repairs what depends on it: range ends, the separator above
// and, when the page runs empty, the entry that points to it. That last step recurses and may
// reach the root.
void IndexFile::DeleteEntry(IndexPage* page) {
  page->Lock();
  int n = page->NumKeys();
  bool inner = page->IsInner();
  // An inner page with n keys has n + 1 children, so its extra pointer counts as an entry that can
  // be deleted.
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
  // On an inner page with 3 keys, a is 4; deleting entry 1 moves entries 2 and 3 down to 1 and 2,
  // after which slot 3 is cleared and 2 keys remain.
  if (!wasLast) std::memmove(page->EntryAt(i), page->EntryAt(i + 1), static_cast<size_t>((a - 1 - i) * s));
  page->SetEntryPointers(a - 1, 0, 0);
  page->SetNumKeys(n - 1);
  page->ResetBoundsToPage();
  // Entries behind the deleted one have moved down a slot, so a range end among them moves along.
  // Page number 0 means that no range end is set.
  if (page->highPage == page->PageNo() && page->highPage != 0 && page->highIndex > i) --page->highIndex;
  if (page->lowPage == page->PageNo() && page->lowPage != 0 && page->lowIndex > i) --page->lowIndex;
  int remaining = page->LastEntry() + 1;
  // The entry before the deleted one now carries the highest key of the page, and the separator
  // above must follow it.
  if (wasLast && remaining > 0 && page->Upper()) {
    page->SetEntryIndex(page->LastEntry());
    SetKeyUp(page->Upper(), page->KeyAt(page->LastEntry()));
  }
  if (page->Entry() > page->LastEntry()) page->SetEntryIndex(page->LastEntry());
  // An emptied leaf is taken out of the page above. A leaf that is itself the root has none above
  // it and stays as an empty tree.
  if (!inner && n - 1 == 0 && page->Upper()) {
    page->ForgetChanges();  // unreachable once the page above drops it
    DeleteEntry(page->Upper());
  } else if (inner && page->Entry() >= 0) {
    // The position now refers to another child. Selecting it again, down to the leaf, keeps the
    // lower levels from showing the page that was just unlinked.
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
  // b entries go left and c go right, and for an odd count the position decides which half is
  // larger, leaving the smaller one for the new entry. A leaf with 9 keys starts at 4 and 5;
  // position 6 changes that to 5 and 4, so the right half ends with 5 as well.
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
  // The pages are taken as one consecutive run. In an MDX file with first = 40, a root split uses
  // 40 for the new root, 42 and 44 for the halves; any other split uses 40 and 42.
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
    // An inner page with 8 keys and b = 4 leaves 3 keys and 4 children on the left, 4 keys and 5
    // children on the right; the remaining key becomes the separator.
    left->SetNumKeys(b - 1);
  } else {
    left->SetNumKeys(b);
  }
  right->SetNumKeys(c);
  // The highest key of the left half. Searches send keys up to and including it to the left page.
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
    // The old root's level object stays in use one level lower and will show one of the halves
    // after the Select below.
    tag.levels.insert(tag.levels.begin(), std::move(root));
    IndexWriteLE32(tag.header.data() + taghdr::kRoot, static_cast<uint32_t>(first));
    WriteTagHeader(tag);
    // A link that never reached the file leaves the new pages unreferenced: the change is
    // abandoned with them, and the pages go back.
    if (FailedWriteStoredNothing()) throw ChangeAbandoned();
    upper = tag.levels[0].get();
    upperIndex = 0;
  } else {
    upper = page->Upper();
    upperIndex = upper->Entry();
    // This lock encloses both the insertion and the second pointer, so the page above is not
    // written while it links the left half but still names the old page.
    upper->Lock();
    upper->ResetBoundsToPage();
    upper->SetEntryIndex(upperIndex);
    InsertEntry(upper, 0, separator.data(), leftNo);
    // The insertion pushed the old page's entry to upperIndex + 1. Its key is still the upper
    // limit of the right half, so just the pointer changes.
    upper->SetEntryPointers(upperIndex + 1, 0, rightNo);
    upper->Unlock();
    if (FailedWriteStoredNothing()) throw ChangeAbandoned();
  }

  // Range ends on the old page follow their entries.
  auto follow = [&](int32_t& rangePage, int32_t& rangeIndex) {
    if (rangePage != oldNo) return;
    // With b = 4, a range end at entry 6 becomes entry 2 of the right page; one at entry 3 keeps
    // its index on the left page.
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
  // Loads the chosen half into page, the level below; SearchTree carries on with that same object.
  upper->Select(goesLeft ? upperIndex : upperIndex + 1);
  page->ResetBoundsToPage();
  page->SetEntryIndex(goesLeft ? ci : ci - b);
}

// ---------------------------------------------------------------------------------------
// Key operations on one tag

bool IndexFile::InsertStoredKey(int32_t recNo, const std::string& key, bool raise) {
  SetSearchKey(key);
  // Without uniqueness the new entry goes behind all equal keys, so duplicates stay in order of
  // insertion. In the unique modes the search must stop on an equal key in order to notice it.
  int mode = uniqueMode_ != 0 ? kAnyRecord : kAfterEqualKeys;
  int r = SearchTree(searchKey_.data(), mode, true);
  bool inserted = false;
  // In a unique tag an existing key stays as it is and the result is false. Mode 2 reports a
  // violation instead, unless raise is off, as it is when UpdateKeyLocked puts old keys back.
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
  // Shortcut for a cursor already standing on the entry. Under shared access the pages in memory
  // may be out of date, so the tree is searched again.
  if (!NeedLocks() && leaf && leaf->WithinBounds() && leaf->CurrentRecNo() == recNo &&
      std::memcmp(leaf->KeyAt(leaf->Entry()), key.data(), key.size()) == 0) {
    found = true;
  } else {
    SetSearchKey(key);
    int r = SearchTree(searchKey_.data(), uniqueMode_ != 0 ? kAnyRecord : recNo, false);
    leaf = Leaf();
    // In a unique tag the equal key found may belong to another record, whose entry must stay;
    // hence the check of the record number.
    found = r == 0 && leaf->WithinBounds() && leaf->CurrentRecNo() == recNo;
  }
  if (found) {
    // The deletion must work on whole pages. A range still in force could make a page look empty
    // or hide its last entry.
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

// While distinctOnly_ is set, key maintenance passes over every tag except those with uniqueMode_
// 2.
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
  // Returns the record that holds the key, with 0 meaning that nobody does.
  if (r == 0 && leaf->WithinBounds()) return leaf->CurrentRecNo();
  return 0;
}

void IndexFile::InsertKey(int32_t recNo, const uint8_t* record) {
  KeepCurrentTag keep(*this);
  std::vector<int> list = TagsToMaintain();
  int saved = current_;
  // In bulk mode no tree is touched: the keys are collected in one sorter per tag. Character keys
  // also get a collation sort key, since their byte order need not be the order of the index.
  if (bulk_) {
    for (int t : list) {
      if (current_ != t) SelectTag(t);
      std::string key;
      if (!SkipTag() && ExpressionReady() && ComputeKey(record, key)) {
        auto& sorter = bulkEntries_[static_cast<size_t>(t)];
        if (!sorter) sorter = std::make_unique<BulkSorter>();
        std::string sortKey;
        if (KeyType() == 'C')
          collation_.SortKey(reinterpret_cast<const uint8_t*>(key.data()), Geometry().keyLength, sortKey);
        else
          sortKey = key;
        sorter->Add(recNo, std::move(sortKey), std::move(key), BulkCompare());
      }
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
      // Just the tags that really took the key are noted, so that the undo below leaves the others
      // alone.
      if (InsertKeyInTag(recNo, record)) done.push_back(t);
    }
  } catch (...) {
    // Takes the key out of the tags already changed. A failure here is swallowed so that the
    // caller receives the original error, which is rethrown at the end.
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
  // Makes DeleteKey work on the distinct tags alone. The flag must be cleared on both ways out, or
  // later key changes would skip all other tags.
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
    // An edit that leaves the key alone costs this tag no page changes.
    if (change.oldKey == change.newKey) continue;
    // A refused new key is refused before anything moves.
    if (uniqueMode_ == 2) {
      int32_t holder = FindDistinct(change.newKey);
      // Finding the key under the same record is no conflict, since it is the record being
      // updated.
      if (holder != 0 && holder != recNo) RaiseKeyViolation();
    }
    changes.push_back(std::move(change));
  }
  // Pointers into changes, which stay valid because the vector does not grow after the first pass.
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
        // The old key could not be removed, so the new one is withdrawn, provided this call put it
        // in. The tag is not in done yet, and the undo below would miss it.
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
  // For dBASE III and IV tables with an MDX file all tags are examined, otherwise just the
  // selected one.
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
  // CheckUnique stops with the conflicting tag still selected and its leaf on the existing key,
  // which is where RaiseKeyViolation takes the record number and key from.
  if (CheckUnique(record)) RaiseKeyViolation();
  if (current_ != saved) SelectTag(saved);
}

std::string IndexFile::KeyText(const uint8_t* k) const {
  std::string key;
  int length = Geometry().keyLength;
  if (KeyType() == 'N') {
    if (IsMdx()) return DecimalKeyText(k);
    uint64_t bits = 0;
    // NDX numbers are 8-byte doubles, lowest byte first. For 1.5 the last two bytes are 0xF8 and
    // 0x3F and the others are zero.
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(k[i]) << (8 * i);
    return platform::FormatGeneral(BitsToDouble(bits), 15);
  }
  key.assign(reinterpret_cast<const char*>(k), static_cast<size_t>(length));
  // Character keys are cut at the first zero byte, then lose their trailing blanks.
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
  // Depends on the position left by the preceding search. Without a valid entry there, the error
  // carries record 0 and an empty key.
  IndexPage* leaf = Leaf();
  if (leaf && leaf->WithinBounds()) ThrowKeyViolation(leaf->CurrentRecNo(), leaf->KeyAt(leaf->Entry()));
  ThrowKeyViolation(0, nullptr);
}

// Computes the key from the stored record and searches for it, returning 0 when the tag stands on
// that record. An unreadable record or one without a key gives 1.
int IndexFile::GotoRecord(int32_t recNo) {
  if (!ExpressionReady()) return 1;
  std::vector<uint8_t> record(static_cast<size_t>(std::max(owner_.RecordSize(), 1)), ' ');
  if (!owner_.ReadRecord(recNo, record.data())) return 1;
  std::string key;
  if (!ComputeKey(record.data(), key)) return 1;
  SetSearchKey(key);
  int r = SearchTree(searchKey_.data(), uniqueMode_ != 0 ? kAnyRecord : recNo, false);
  IndexPage* leaf = Leaf();
  // A unique tag lists one record per key, so the entry found may stand for another record with
  // the same key; that counts as not found.
  if (r == 0 && leaf->CurrentRecNo() != recNo) r = 1;
  return r;
}

}  // namespace dbf
