// IndexFile::ZeroUnusedBytes: what a removed key leaves in an MDX file is cleared. The engine
// never hands pages back, so a page a split replaced or a leaf a deletion emptied keeps its
// old keys, and a page keeps the bytes of the entries that moved out of it. The walk marks
// the header, the tag headers and every page a tree reaches; all other whole pages are
// zeroed, and so are the bytes after the last entry of the pages reached. Every tree lock and
// the allocation lock are held meanwhile, so no holder is between writing a page and linking
// it, and no byte cleared is one a reader can follow.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbf/dbf_bytes.h"
#include "dbf/index/index_file.h"
#include "dbf/index/index_file_parts.h"

namespace dbf {

namespace {

bool AllZero(const uint8_t* bytes, size_t length) {
  return std::all_of(bytes, bytes + length, [](uint8_t b) { return b == 0; });
}

}  // namespace

void IndexFile::ZeroUnusedBytes() {
  if (!IsMdx() || TagCount() == 0) return;
  Flush();
  // The tree locks in tag order, as every change takes them, then the allocation lock.
  std::vector<int32_t> locked;
  struct Release {
    IndexFile& file;
    std::vector<int32_t>& pages;
    ~Release() {
      while (!pages.empty()) {
        file.UnlockIndexPage(pages.back());
        pages.pop_back();
      }
    }
  } release{*this, locked};
  for (int t = 0; t < TagCount(); ++t) {
    LockIndexPage(TreeLockPage(t));
    locked.push_back(TreeLockPage(t));
  }
  LockIndexPage(0);
  locked.push_back(0);
  if (NeedLocks()) ReadBytes(Header() + mdx::kNextFreeBlock, 4, mdx::kNextFreeBlock);

  const int32_t limit = ValidPageLimit(true);
  const int32_t blocks = mdx::kBlocksPerPage;
  std::vector<bool> used(static_cast<size_t>(std::max(limit, 0)) + blocks, false);
  auto mark = [&](int32_t page) {
    for (int32_t b = page; b < page + blocks && b >= 0 && static_cast<size_t>(b) < used.size(); ++b)
      used[static_cast<size_t>(b)] = true;
  };
  for (int32_t b = 0; b < mdx::kFirstDataBlock; ++b) used[static_cast<size_t>(b)] = true;

  const int saved = current_;
  struct Restore {
    IndexFile& file;
    int tag;
    ~Restore() {
      file.DropCachedState();
      file.SelectTag(tag);
    }
  } restore{*this, saved};

  std::vector<uint8_t> page(static_cast<size_t>(PageBytes()));
  for (int t = 0; t < TagCount(); ++t) {
    SelectTag(t);
    RefreshRoot();
    Tag& tag = *tags_[static_cast<size_t>(t)];
    mark(tag.headerBlock);
    std::unique_ptr<IndexPage> level = MakePage(tag);
    const TagGeometry& g = tag.geometry;
    auto walk = [&](auto& self, int32_t pageNo, int depth) -> void {
      if (depth >= kMaxDepth) Corrupt("tag " + GetTagInfo(t).name + " is deeper than " + std::to_string(kMaxDepth));
      if (pageNo < mdx::kFirstDataBlock || pageNo + blocks > limit)
        Corrupt("page number " + std::to_string(pageNo) + " lies outside the file");
      if (used[static_cast<size_t>(pageNo)]) Corrupt("page " + std::to_string(pageNo) + " is reached twice");
      mark(pageNo);
      ReadIndexPage(pageNo, level->Buffer());
      const int32_t n = static_cast<int32_t>(IndexReadLE32(level->Buffer()));
      if (n < 0 || n > g.maxKeys) Corrupt("page " + std::to_string(pageNo) + " holds " + std::to_string(n) + " keys");
      level->SetNumKeys(n);
      const bool inner = level->IsInner();
      std::vector<int32_t> children;
      if (inner)
        for (int i = 0; i <= n; ++i) children.push_back(level->EntryChild(i));
      const int end = std::min(level->PageBytes(), inner ? level->EntryOffset(n) + level->PointerSize() : level->EntryOffset(n));
      uint8_t* tail = level->Buffer() + end;
      const size_t tailLength = static_cast<size_t>(level->PageBytes() - end);
      if (!AllZero(tail, tailLength)) {
        std::memset(tail, 0, tailLength);
        WriteIndexPage(pageNo, level->Buffer());
        if (WriteError()) throw DbfWriteError(DbfMessage::kWriteIndexError);
      }
      for (int32_t child : children) self(self, child, depth + 1);
    };
    walk(walk, static_cast<int32_t>(IndexReadLE32(tag.header.data() + taghdr::kRoot)), 0);
  }

  const std::vector<uint8_t> zeros(page.size(), 0);
  for (int32_t p = mdx::kFirstDataBlock; p + blocks <= limit; p += blocks) {
    bool free = true;
    for (int32_t b = p; b < p + blocks; ++b) free = free && !used[static_cast<size_t>(b)];
    if (!free) continue;
    ReadBytes(page.data(), PageBytes(), PageOffset(p));
    if (AllZero(page.data(), page.size())) continue;
    WriteIndexPage(p, zeros.data());
    if (WriteError()) throw DbfWriteError(DbfMessage::kWriteIndexError);
  }
  Stream().Sync();
}

}  // namespace dbf
