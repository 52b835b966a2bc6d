// Index-order navigation over the page chain of the current tag. Sequential positions come
// from per-level weights (a leaf entry weighs 1, each level up the maximum keys per page
// times more), so they are exact only while pages are full; they serve scroll positions.
#include "dbf/index/index_cursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dbf {
namespace {

// The levels of the current position, root first.
std::vector<IndexPage*> Levels(const IndexFile& file) {
  std::vector<IndexPage*> levels;
  IndexPage* page = file.Root();
  while (page) {
    levels.push_back(page);
    // A lower page without a positive page number is not part of the position, so the list ends
    // above it.
    if (!page->IsInner() || !page->Lower() || page->Lower()->PageNo() <= 0) break;
    page = page->Lower();
  }
  return levels;
}

// Works from the leaf up: with 10 keys a page and three levels the weights are 100, 10 and 1.
// Capping each at INT32_MAX before the next multiplication keeps the product within 64 bits.
std::vector<int64_t> Weights(const IndexFile& file, size_t depth) {
  std::vector<int64_t> weights(depth, 1);
  int64_t maxKeys = std::max(file.Geometry().maxKeys, 1);
  for (size_t i = depth; i-- > 1;) weights[i - 1] = std::min<int64_t>(weights[i] * maxKeys, INT32_MAX);
  return weights;
}

}  // namespace

IndexCursor::IndexCursor(IndexFile& file) : file_(file) {}

int32_t IndexCursor::RecNo() const {
  IndexPage* leaf = file_.Leaf();
  if (!leaf || !leaf->WithinBounds()) return -1;
  return leaf->CurrentRecNo();
}

// Unlike RecNo(), this ignores the range bounds, and it gives 0 rather than -1 when there is no
// leaf.
int32_t IndexCursor::Bookmark() const {
  IndexPage* leaf = file_.Leaf();
  return leaf ? leaf->CurrentRecNo() : 0;
}

int32_t IndexCursor::Position() const {
  IndexPage* leaf = file_.Leaf();
  if (!leaf) return 0;
  if (leaf->Entry() < leaf->LowBound()) return 0;
  if (leaf->Entry() > leaf->HighBound()) return kAfterLast;
  std::vector<IndexPage*> levels = Levels(file_);
  std::vector<int64_t> weights = Weights(file_, levels.size());
  // Positions count from 1 and entries from 0. With weights 100, 10, 1 and entries 2, 3, 4 the
  // result is 1 + 200 + 30 + 4 = 235.
  int64_t sum = 1;
  for (size_t i = 0; i < levels.size(); ++i) sum += std::max(levels[i]->Entry(), 0) * weights[i];
  // Capped one below kAfterLast so that a real entry is not taken for the end.
  return static_cast<int32_t>(std::min<int64_t>(sum, kAfterLast - 1));
}

int32_t IndexCursor::Count() const {
  IndexPage* root = file_.Root();
  if (!root || root->PageNo() <= 0) return 0;
  std::vector<IndexPage*> levels = Levels(file_);
  std::vector<int64_t> weights = Weights(file_, levels.size());
  // An estimate that takes the subtrees as full: two levels, 10 keys a page and a root high bound
  // of 4 give 50, however few keys the leaves hold.
  int64_t count = weights[0] * (root->HighBound() + 1);
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX));
}

void IndexCursor::SetRecNo(int32_t recNo) { file_.GotoRecord(recNo); }

// Reverses Position() by dividing the remainder by each level's weight: 235 becomes 234, which
// selects entry 2, then 3, then 4 under weights 100, 10, 1.
void IndexCursor::SetPosition(int32_t position) {
  if (position <= 0) {
    First();
    return;
  }
  if (position == kAfterLast) {
    Last();
    return;
  }
  int64_t m = static_cast<int64_t>(position) - 1;
  std::vector<IndexPage*> levels = Levels(file_);
  std::vector<int64_t> weights = Weights(file_, levels.size());
  IndexPage* page = file_.Root();
  for (size_t level = 0; page; ++level) {
    int64_t weight = level < weights.size() ? std::max<int64_t>(weights[level], 1) : 1;
    int64_t q = m / weight;
    m %= weight;
    // Pages that are not full can lack the computed entry. The position then moves on to the start
    // of the next subtree, or to the last entry of each remaining level when the upper page has no
    // next one.
    if (q > page->HighBound()) {
      IndexPage* upper = page->Upper();
      if (upper && upper->Entry() < upper->HighBound()) {
        upper->Select(upper->Entry() + 1);
        page->Select(page->LowBound());
        // With nothing left to divide, the levels below also start at their lowest entry.
        m = 0;
      } else {
        for (IndexPage* p = page; p;) {
          p->Select(p->HighBound());
          if (!p->IsInner()) break;
          p = p->Lower();
        }
        return;
      }
    } else {
      page->Select(std::max<int64_t>(q, page->LowBound()));
    }
    if (!page->IsInner()) break;
    page = page->Lower();
  }
}

// Gives Move() a leaf it can step from. Only a shared file needs the work, since others may have
// changed its pages since they were loaded.
IndexPage* IndexCursor::Resync() {
  IndexPage* leaf = file_.Leaf();
  if (!leaf || !file_.NeedLocks()) return leaf;
  if (leaf->Entry() < leaf->LowBound()) {
    First();
    return file_.Leaf();
  }
  if (leaf->Entry() > leaf->HighBound()) {
    Last();
    return file_.Leaf();
  }
  // An unchanged leaf still holds the current entry: no search needed.
  if (leaf->MatchesDisk()) return leaf;
  FullResync();
  return file_.Leaf();
}

void IndexCursor::FullResync() {
  IndexPage* leaf = file_.Leaf();
  if (!leaf || !leaf->WithinBounds()) return;
  int length = file_.Geometry().keyLength;
  // The key and record number are copied out first, because the search may load other pages into
  // the chain.
  std::vector<uint8_t> key(static_cast<size_t>(length) + 1, 0);
  file_.TranslateKey(leaf->KeyAt(leaf->Entry()), key.data());
  int32_t recNo = leaf->CurrentRecNo();
  int r = file_.Search(key.data(), file_.UniqueMode() != 0 ? IndexFile::kAnyRecord : recNo);
  // The search may miss, or stop at another record with the same key, so the record number decides
  // whether GotoRecord() is still needed.
  if (r != 0 || RecNo() != recNo) file_.GotoRecord(recNo);
}

// Before a move leaves the leaf, the upper pages it will read must still be on disk as
// loaded; otherwise the position is found again first.
void IndexCursor::CheckPathForMove(IndexPage* leaf, bool forward) {
  if (!leaf || !file_.NeedLocks()) return;
  bool leaves = forward ? leaf->Entry() >= leaf->HighBound() : leaf->Entry() <= leaf->LowBound();
  if (!leaves) return;
  for (IndexPage* u = leaf->Upper(); u; u = u->Upper()) {
    if (!u->MatchesDisk()) {
      FullResync();
      return;
    }
    // The first upper page with room in this direction is where the step turns, so pages above it
    // are not read and need no check.
    bool moves = forward ? u->Entry() < u->HighBound() : u->Entry() > u->LowBound();
    if (moves) return;
  }
}

bool IndexCursor::Next() { return Move(true); }
bool IndexCursor::Prior() { return Move(false); }

// The leaf is looked up once before the move and once after each step that left it, not
// by every part. A step inside the leaf reads no page, so the leaf stays the deepest level.
bool IndexCursor::Move(bool forward) {
  IndexPage* leaf = Resync();
  int32_t previous = leaf ? leaf->CurrentRecNo() : 0;
  bool moved;
  do {
    // Moving back also requires the entry to be within the high bound; from past the end,
    // StepBackward() does the work.
    if (leaf && (forward ? leaf->Entry() < leaf->HighBound()
                         : leaf->Entry() > leaf->LowBound() && leaf->Entry() <= leaf->HighBound())) {
      leaf->Select(leaf->Entry() + (forward ? 1 : -1));
      moved = true;
      // In a do-while loop this jumps to the condition, so the check for an unchanged record
      // number still runs.
      continue;
    }
    CheckPathForMove(leaf, forward);
    moved = forward ? file_.StepForward() : file_.StepBackward();
    leaf = file_.Leaf();
  } while (moved && (leaf ? leaf->CurrentRecNo() : 0) == previous);
  return moved;
}

void IndexCursor::First() { file_.GoFirst(); }
void IndexCursor::Last() { file_.GoLast(); }

void IndexCursor::GotoBookmark(int32_t bookmark) {
  if (bookmark == 0) {
    First();
  } else if (bookmark == kAfterLast) {
    Last();
  } else if (RecNo() != bookmark) {
    file_.GotoRecord(bookmark);
  }
}

// Each level stores its entry together with its page number, because the limit belongs to that
// page and not to others later loaded at the same level.
void IndexCursor::SetRangeLow() {
  for (IndexPage* p : Levels(file_)) {
    p->lowIndex = p->Entry();
    p->lowPage = p->PageNo();
  }
  file_.RecomputeBounds();
}

void IndexCursor::SetRangeHigh() {
  for (IndexPage* p : Levels(file_)) {
    p->highIndex = p->Entry();
    p->highPage = p->PageNo();
  }
  file_.RecomputeBounds();
}

void IndexCursor::CancelRange() {
  // Follows the whole chain instead of Levels(), so pages below the current position lose their
  // limits too.
  for (IndexPage* p = file_.Root(); p; p = p->Lower()) {
    p->lowPage = 0;
    p->highPage = 0;
  }
  file_.RecomputeBounds();
}

// The old range goes first so that it cannot confine the searches. With keys 10, 20, 20, 30 and a
// high of 20, mode 2 stops on 30 and Prior() steps back to the last 20.
void IndexCursor::SetKeyRange(const std::string& low, const std::string& high) {
  CancelRange();
  if (!SearchKey(low, 1)) Last();
  SetRangeLow();
  if (SearchKey(high, 2)) {
    if (!Prior()) First();
  } else {
    Last();
    Prior();
  }
  SetRangeHigh();
  First();
}

// Cuts or blank-pads to the key length: for length 5, "AB" gains three blanks and "ABCDEFG"
// becomes "ABCDE".
std::string IndexCursor::KeyFromValue(std::string_view text) const {
  int length = file_.Geometry().keyLength;
  std::string key(text.substr(0, static_cast<size_t>(length)));
  key.resize(static_cast<size_t>(length), ' ');
  return key;
}

std::string IndexCursor::KeyFromValue(double value) const {
  int length = file_.Geometry().keyLength;
  // The buffer has room for a whole decimal key even if the tag's keys are shorter; the surplus is
  // cut after encoding.
  std::string key(static_cast<size_t>(std::max(length, kDecimalKeySize)), '\0');
  if (file_.IsMdx())
    EncodeDecimalKey(value, reinterpret_cast<uint8_t*>(key.data()));
  else
    EncodeNdxNumericKey(value, reinterpret_cast<uint8_t*>(key.data()));
  key.resize(static_cast<size_t>(length));
  return key;
}

// Mode 0 accepts only an equal key, mode 1 an equal or later one, and any other mode only a later
// one. On failure the earlier position is set again.
bool IndexCursor::SearchKey(const std::string& key, int mode) {
  int32_t saved = Position();
  int length = file_.Geometry().keyLength;
  std::string padded = key;
  padded.resize(static_cast<size_t>(length) + 1, file_.KeyType() == 'C' ? ' ' : '\0');
  // Ends the key with a zero byte, replacing the padding or the character of an overlong key that
  // resize left there.
  padded[static_cast<size_t>(length)] = '\0';
  const auto* k = reinterpret_cast<const uint8_t*>(padded.data());
  int r = file_.Search(k, IndexFile::kAnyRecord);
  IndexPage* leaf = file_.Leaf();
  bool ok = false;
  if (leaf && leaf->WithinBounds()) {
    switch (mode) {
      case 0:
        ok = r == 0;
        break;
      case 1:
        ok = r <= 0;
        break;
      default:
        if (r < 0) {
          ok = true;
        } else if (r == 0) {
          // Steps over the entries equal to the key; if they run to the end, nothing follows the
          // key and the search fails.
          while (Next()) {
            IndexPage* l = file_.Leaf();
            if (file_.CompareSearchKey(k, l->KeyAt(l->Entry())) != 0) {
              ok = true;
              break;
            }
          }
        }
        break;
    }
  }
  if (!ok) SetPosition(saved);
  return ok;
}

}  // namespace dbf
