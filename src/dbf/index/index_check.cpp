// IndexFile's consistency check: every tag's tree walked page by page, then its entries
// held against the keys of the table's records.
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "dbf/dbf_bytes.h"
#include "dbf/index/index_file.h"
#include "dbf/index/index_file_parts.h"

namespace dbf {

IndexCheckReport IndexFile::Check(const RecordVisitor& onRecord) {
  IndexCheckReport report;
  Flush();
  int saved = current_;
  // One shared lock over the pages instead of one per page read: it keeps writers out just
  // as well. When a writer holds a page now, each read waits for its own page instead.
  const bool wholeLock = NeedLocks() && heldLocks_.empty() && wholeFileRead_ == 0 &&
                         Stream().Lock(0, kPagesLockEnd, false) == platform::LockResult::Ok;
  if (wholeLock) wholeFileRead_ = kPagesLockEnd;
  struct Release {
    IndexFile& file;
    bool held;
    ~Release() {
      if (!held) return;
      file.wholeFileRead_ = 0;
      file.Stream().Unlock(0, kPagesLockEnd);
    }
  } release{*this, wholeLock};
  for (int t = 0; t < TagCount(); ++t) {
    try {
      CheckTag(t, report, onRecord);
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

void IndexFile::CheckTag(int t, IndexCheckReport& report, const RecordVisitor& onRecord) {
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

  // The leaf entries in tree order, their keys side by side in one buffer.
  const size_t keyLength = static_cast<size_t>(std::max(g.keyLength, 0));
  std::string keys;
  std::vector<int32_t> entries;
  auto keyOf = [&](size_t i) { return reinterpret_cast<const uint8_t*>(keys.data() + i * keyLength); };
  std::set<int32_t> visited;
  int leafDepth = -1;
  auto page = MakePage(tag);
  std::vector<uint8_t> buffer(static_cast<size_t>(PageBytes()), 0);  // used before the walk goes down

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
        const uint8_t* key = page->KeyAt(i);
        if (!entries.empty() && CompareStoredKeys(keyOf(entries.size() - 1), key) > 0)
          problem("page " + std::to_string(pageNo) + ": key " + std::to_string(i) + " sorts below the key before it");
        keys.append(reinterpret_cast<const char*>(key), keyLength);
        entries.push_back(page->EntryRecNo(i));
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
    int32_t recNo = entries[i];
    if (recNo < 1 || recNo > records) {
      problem("an entry points to record " + std::to_string(recNo) + ", outside the " + std::to_string(records) +
              " records of the table");
      continue;
    }
    int32_t& slot = entryOf[static_cast<size_t>(recNo)];
    slot = slot == kNone ? static_cast<int32_t>(i) : kSeveral;
  }
  std::string key;
  RecordPass pass = PassOver(owner_, records);
  while (const uint8_t* record = pass.Next()) {
    const int32_t n = pass.RecNo();
    if (onRecord) onRecord(n, record);
    if (!ComputeKey(record, key)) continue;
    int32_t slot = entryOf[static_cast<size_t>(n)];
    bool deleted = record[0] == '*';
    bool expected = !(uniqueMode_ == 2 && deleted);
    if (slot == kSeveral) {
      problem("record " + std::to_string(n) + " has more than one entry");
    } else if (slot != kNone) {
      if (!expected) stale("deleted record " + std::to_string(n) + " still holds its key in a distinct tag");
      if (key.size() != keyLength || std::memcmp(keyOf(static_cast<size_t>(slot)), key.data(), keyLength) != 0)
        stale("the entry of record " + std::to_string(n) + " holds another key than the record");
    } else if (expected && uniqueMode_ == 0) {
      stale("record " + std::to_string(n) + " has no entry");
    }
  }
  if (uniqueMode_ != 0) {
    for (size_t i = 1; i < entries.size(); ++i)
      if (CompareStoredKeys(keyOf(i - 1), keyOf(i)) == 0)
        problem("key of record " + std::to_string(entries[i]) + " appears twice in a unique tag");
  }
}

}  // namespace dbf
