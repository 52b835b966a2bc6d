// IndexFile's consistency check, per tag: the table's records read once in file order, then
// the tree walked page by page, each entry held against its record's key as the walk meets
// it. No copy of the tree's keys is kept: a sound tag costs one byte a record (marks, and sums
// of key digests); only a tag whose sums disagree gets a second pass with a digest kept per
// record, 9 bytes, to name the wrong entries.
#include <algorithm>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "dbf/dbf_bytes.h"
#include "dbf/index/index_file.h"
#include "dbf/index/index_file_parts.h"

namespace dbf {

IndexCheckReport IndexFile::Check(const RecordVisitor& onRecord) {
  IndexCheckReport report = CheckOnce(onRecord);
  if (!report.Ok() && NeedLocks()) {
    // Another holder's post between its record and its keys looks like damage for a moment.
    platform::SleepMs(20);
    report = CheckOnce(onRecord);
  }
  return report;
}

IndexCheckReport IndexFile::CheckOnce(const RecordVisitor& onRecord) {
  IndexCheckReport report;
  Flush();
  int saved = current_;
  // One shared lock over the pages instead of one per page read: it keeps writers out just
  // as well. It is taken with appends held (none is between its record and its keys) and
  // waited for while a writer changes a page; only when it stays refused (a lock this
  // handle cannot take) does each read wait for its own page instead.
  bool wholeLock = false;
  if (NeedLocks() && heldLocks_.empty() && wholeFileRead_ == 0) {
    owner_.HoldAppends(true);
    for (int attempt = 0; attempt < 2000; ++attempt) {
      const platform::LockResult r = Stream().Lock(0, kPagesLockEnd, false);
      if (r == platform::LockResult::Ok) wholeLock = true;
      if (r != platform::LockResult::Violation) break;
      platform::SleepMs(1);
    }
    // Records counted now all have their keys: an append after this writes its record but
    // waits for the lock to add its keys, and lies past the count.
    checkedRecords_ = std::max(owner_.RecordCount(), 0);
    owner_.HoldAppends(false);
  } else {
    checkedRecords_ = std::max(owner_.RecordCount(), 0);
  }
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
  // The file as it is now, under the lock: pages others added since the last look are in it.
  if (NeedLocks()) FileSize();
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

namespace {

// The length of `bytes` without its trailing blanks; keys are mostly blanks, so eight at a time.
size_t UnpaddedLength(const uint8_t* bytes, size_t length) {
  constexpr uint64_t kBlanks = 0x2020202020202020u;
  for (uint64_t word; length >= sizeof word; length -= sizeof word) {
    std::memcpy(&word, bytes + length - sizeof word, sizeof word);
    if (word != kBlanks) break;
  }
  while (length > 0 && bytes[length - 1] == ' ') --length;
  return length;
}

// What the record pass and the walk learnt of each record, by record number.
enum RecordMark : uint8_t {
  kKeyed = 1,  // the pass read it and computed its key
  kDeleted = 2,
  kWrongLength = 4,  // its computed key has another length than the tag's keys: no entry matches it
  kOneEntry = 8,
  kSeveralEntries = 16,
  kOtherKey = 32,  // its first entry holds another key
};

// A 64-bit digest of a key without its trailing blanks. Two keys that differ give the same
// digest about once in 2^64 pairs: a stale entry could go unnoticed that rarely, where keeping
// every record's key would cost the check memory in proportion to the table.
uint64_t KeyDigest(const uint8_t* key, size_t length) {
  length = UnpaddedLength(key, length);
  uint64_t h = 0x9E3779B97F4A7C15u ^ length;
  auto mix = [&h](uint64_t word) {
    h ^= word;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
  };
  size_t i = 0;
  for (uint64_t word; i + sizeof word <= length; i += sizeof word) {
    std::memcpy(&word, key + i, sizeof word);
    mix(word);
  }
  if (i < length) {
    uint64_t word = 0;
    std::memcpy(&word, key + i, length - i);
    mix(word);
  }
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53u;
  h ^= h >> 32;
  return h;
}

// What the record pass and the walk learn of each record, by record number: its marks, and
// the digest of its computed key (9 bytes a record). A compact pass keeps the marks alone (1
// byte a record) and sums the digests of the records' keys and of their entries' keys, each
// with its record number: equal sums say every entry holds its record's key, and only
// unequal ones need a second pass that tells which.
class RecordSlots {
 public:
  RecordSlots(int32_t records, bool compact)
      : marks_(static_cast<size_t>(std::max(records, 0)) + 1), digests_(compact ? 0 : marks_.size()) {}

  bool Compact() const { return digests_.empty(); }
  uint8_t& Mark(int32_t recNo) { return marks_[static_cast<size_t>(recNo)]; }
  void Prefetch(int32_t recNo) const {
    __builtin_prefetch(&marks_[static_cast<size_t>(recNo)]);
    if (!Compact()) __builtin_prefetch(&digests_[static_cast<size_t>(recNo)]);
  }

  void SetKey(int32_t recNo, const uint8_t* key, size_t length) {
    if (Compact())
      recordSum_ += Numbered(recNo, KeyDigest(key, length));
    else
      digests_[static_cast<size_t>(recNo)] = KeyDigest(key, length);
  }

  // Whether `stored` (`length` bytes) is record `recNo`'s key: its bytes, then blanks only.
  // A compact pass answers true and counts the entry in its sum.
  bool Matches(int32_t recNo, const uint8_t* stored, size_t length) {
    if (Compact()) {
      entrySum_ += Numbered(recNo, KeyDigest(stored, length));
      return true;
    }
    return digests_[static_cast<size_t>(recNo)] == KeyDigest(stored, length);
  }
  bool SumsAgree() const { return recordSum_ == entrySum_; }

 private:
  static uint64_t Numbered(int32_t recNo, uint64_t digest) {
    uint64_t h = digest + static_cast<uint64_t>(static_cast<uint32_t>(recNo)) * 0x9E3779B97F4A7C15u;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 29;
    return h;
  }
  std::vector<uint8_t> marks_;
  std::vector<uint64_t> digests_;
  uint64_t recordSum_ = 0, entrySum_ = 0;
};

// The first findings of a kind kept for their texts, all of them counted.
struct HeldFindings {
  static constexpr size_t kKept = 200;  // no more lines reach a report
  std::vector<int32_t> recNos;
  int64_t count = 0;
  void Add(int32_t recNo) {
    if (recNos.size() < kKept) recNos.push_back(recNo);
    ++count;
  }
};

}  // namespace

void IndexFile::CheckTag(int t, IndexCheckReport& report, const RecordVisitor& onRecord) {
  // A unique tag leaves records without an entry by design: the compact pass could not
  // vouch for it, so it is checked record by record at once.
  SelectTag(t);
  const bool compactFirst = uniqueMode_ == 0;
  IndexCheckReport tagReport;
  auto merge = [&] {
    for (std::string& line : tagReport.problems)
      if (report.problems.size() < 200) report.problems.push_back(std::move(line));
    report.keysChecked += tagReport.keysChecked;
    report.pagesChecked += tagReport.pagesChecked;
    report.staleFindings += tagReport.staleFindings;
    report.damageFindings += tagReport.damageFindings;
  };
  try {
    if (!compactFirst || !CheckTagPass(t, tagReport, onRecord, true)) {
      tagReport = IndexCheckReport();
      CheckTagPass(t, tagReport, compactFirst ? RecordVisitor() : onRecord, false);
    }
  } catch (...) {
    merge();
    throw;
  }
  merge();
}

bool IndexFile::CheckTagPass(int t, IndexCheckReport& report, const RecordVisitor& onRecord, bool compact) {
  SelectTag(t);
  // The root as it is now: another holder's split may have given the tree a new one since
  // this handle last looked.
  RefreshRoot();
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
  const int32_t limit = ValidPageLimit();
  const int32_t first = IsMdx() ? mdx::kFirstDataBlock : 1;
  const int32_t blocks = IsMdx() ? 2 : 1;
  const int32_t records = checkedRecords_;
  const size_t keyLength = static_cast<size_t>(std::max(g.keyLength, 0));

  // The records first, in file order, each key kept by record number: the walk then holds
  // every entry against its record as it meets it. The tree's findings still come first,
  // so a failure here waits until the walk is done.
  enum class Against { kNothing, kOtherKind, kRecords } against = Against::kNothing;
  std::exception_ptr failure;
  bool undecided = false;  // the compact pass cannot vouch for the entries
  RecordSlots slots(0, compact);
  try {
    if (ExpressionReady()) {
      if ((KeyType() == 'C') != (expression_->Kind() == KeyKind::kString)) {
        against = Against::kOtherKind;
      } else {
        slots = RecordSlots(records, compact);
        against = Against::kRecords;
        std::string key;
        RecordPass pass = PassOver(owner_, records);
        while (const uint8_t* record = pass.Next()) {
          const int32_t n = pass.RecNo();
          if (onRecord) onRecord(n, record);
          if (!ComputeKey(record, key)) continue;
          uint8_t& mark = slots.Mark(n);
          mark = kKeyed | (record[0] == '*' ? kDeleted : 0);
          if (key.size() != keyLength) {
            mark |= kWrongLength;
            undecided = compact;  // an entry of it is another key: which one, the sums cannot say
          } else
            slots.SetKey(n, reinterpret_cast<const uint8_t*>(key.data()), key.size());
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  const bool withRecords = against == Against::kRecords;

  HeldFindings outside, repeated;
  std::vector<uint8_t> previous(keyLength);  // the last leaf key met, across pages
  bool anyKey = false;
  bool lastLeafEmpty = false;  // the leaf walked last holds no key (its subtree has no highest key)
  int leafDepth = -1;
  // One page object per level: an inner page stays readable while its children are walked.
  std::vector<std::unique_ptr<IndexPage>> pages(kMaxDepth);
  // Pages met, as bits up to the file's end (a page number past it fails its read).
  const int64_t fileBlocks = PageSize() > 0 ? CachedSize() / PageSize() : 0;
  std::vector<bool> visited(static_cast<size_t>(std::clamp<int64_t>(fileBlocks + blocks, 0, std::max(limit, 0))));
  std::set<int32_t> visitedBeyond;

  // Walks one subtree; returns false when a page of it cannot be used. After a true return,
  // `previous` holds the subtree's highest key unless `lastLeafEmpty`.
  auto walk = [&](auto& self, int32_t pageNo, int depth) -> bool {
    if (depth >= kMaxDepth) {
      problem("the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
      return false;
    }
    if (pageNo < first || static_cast<int64_t>(pageNo) + blocks > limit) {
      problem("page number " + std::to_string(pageNo) + " lies outside the file");
      return false;
    }
    bool again;
    if (static_cast<size_t>(pageNo) < visited.size()) {
      again = visited[static_cast<size_t>(pageNo)];
      visited[static_cast<size_t>(pageNo)] = true;
    } else {
      again = !visitedBeyond.insert(pageNo).second;
    }
    if (again) {
      problem("page " + std::to_string(pageNo) + " is reached twice (a loop or a shared page)");
      return false;
    }
    ++report.pagesChecked;
    auto& level = pages[static_cast<size_t>(depth)];
    if (!level) level = MakePage(tag);
    IndexPage& page = *level;
    ReadIndexPage(pageNo, page.Buffer());
    const int32_t n = static_cast<int32_t>(IndexReadLE32(page.Buffer()));
    if (n < 0 || n > g.maxKeys) {
      problem("page " + std::to_string(pageNo) + " holds " + std::to_string(n) + " keys, at most " +
              std::to_string(g.maxKeys) + " fit");
      return false;
    }
    page.SetNumKeys(n);
    if (!page.IsInner()) {
      if (withRecords)
        for (int i = 0; i < n; ++i)
          if (const int32_t recNo = page.EntryRecNo(i); recNo >= 1 && recNo <= records) slots.Prefetch(recNo);
      if (leafDepth < 0) leafDepth = depth;
      if (leafDepth != depth) problem("page " + std::to_string(pageNo) + " is a leaf at another depth");
      if (n == 0 && depth > 0) problem("leaf page " + std::to_string(pageNo) + " is empty");
      for (int i = 0; i < n; ++i) {
        const uint8_t* key = page.KeyAt(i);
        const int32_t recNo = page.EntryRecNo(i);
        if (i > 0 || anyKey) {
          const int order = CompareStoredKeys(i > 0 ? page.KeyAt(i - 1) : previous.data(), key);
          if (order > 0)
            problem("page " + std::to_string(pageNo) + ": key " + std::to_string(i) + " sorts below the key before it");
          if (order == 0 && uniqueMode_ != 0 && withRecords) repeated.Add(recNo);
        }
        ++report.keysChecked;
        if (!withRecords) continue;
        if (recNo < 1 || recNo > records) {
          outside.Add(recNo);
          continue;
        }
        uint8_t& mark = slots.Mark(recNo);
        if (mark & kOneEntry) {
          mark |= kSeveralEntries;
        } else {
          mark |= kOneEntry;
          if ((mark & kKeyed) && ((mark & kWrongLength) || !slots.Matches(recNo, key, keyLength))) mark |= kOtherKey;
        }
      }
      if (n > 0) {
        std::memcpy(previous.data(), page.KeyAt(n - 1), keyLength);
        anyKey = true;
      }
      lastLeafEmpty = n == 0;
      return true;
    }
    bool ok = true;
    for (int i = 0; i <= n; ++i) {
      const int32_t child = page.EntryChild(i);
      if (!self(self, child, depth + 1)) {
        ok = false;
        continue;
      }
      if (i < n && (lastLeafEmpty ? keyLength != 0 : std::memcmp(previous.data(), page.KeyAt(i), keyLength) != 0))
        problem("page " + std::to_string(pageNo) + ": separator " + std::to_string(i) +
                " differs from the highest key of its child page " + std::to_string(child));
    }
    return ok;
  };
  const int32_t root = static_cast<int32_t>(IndexReadLE32(tag.header.data() + taghdr::kRoot));
  walk(walk, root, 0);

  if (against == Against::kOtherKind) {
    problem("its key expression gives another kind of value than its key type " + std::string(1, KeyType()));
    return true;
  }
  if (withRecords && compact) {
    if (failure || !slots.SumsAgree()) undecided = true;
    for (int32_t n = 1; n <= records && !undecided; ++n) {
      const uint8_t mark = slots.Mark(n);
      if ((mark & kKeyed) && !(mark & kOneEntry)) undecided = true;
    }
    if (undecided) return false;
  }
  if (withRecords) {
    auto held = [&](const HeldFindings& found, auto text) {
      for (int32_t recNo : found.recNos) problem(text(recNo));
      report.damageFindings += found.count - static_cast<int64_t>(found.recNos.size());
    };
    held(outside, [&](int32_t recNo) {
      return "an entry points to record " + std::to_string(recNo) + ", outside the " + std::to_string(records) +
             " records of the table";
    });
    for (int32_t n = 1; n <= records; ++n) {
      const uint8_t mark = slots.Mark(n);
      if (!(mark & kKeyed)) continue;
      const bool mismatch = (mark & (kSeveralEntries | kOtherKey)) || !(mark & kOneEntry);
      // A record another holder is editing may have its new image written and its keys not
      // yet: not a finding while its lock is held.
      if (mismatch && owner_.RecordInUse(n)) continue;
      if (mark & kSeveralEntries) {
        problem("record " + std::to_string(n) + " has more than one entry");
      } else if (mark & kOneEntry) {
        if (uniqueMode_ == 2 && (mark & kDeleted))
          stale("deleted record " + std::to_string(n) + " still holds its key in a distinct tag");
        if (mark & kOtherKey) stale("the entry of record " + std::to_string(n) + " holds another key than the record");
      } else if (uniqueMode_ == 0) {
        stale("record " + std::to_string(n) + " has no entry");
      }
    }
    if (failure) std::rethrow_exception(failure);
    held(repeated,
         [](int32_t recNo) { return "key of record " + std::to_string(recNo) + " appears twice in a unique tag"; });
  }
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace dbf
