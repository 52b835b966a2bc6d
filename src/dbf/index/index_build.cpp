// IndexFile's rebuilds: re-keying a tag (or every tag) from the table's records, and the
// bulk build that writes a tag's tree bottom up from its sorted entries instead.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "dbf/dbf_bytes.h"
#include "dbf/index/index_file.h"
#include "platform/file_place.h"
#include "dbf/index/index_file_parts.h"

namespace dbf {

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
  std::vector<TagInfo> tags;
  for (int t = 0; t < TagCount(); ++t) tags.push_back(GetTagInfo(t));
  // Created new under a name of its own: a link or a file planted beside the index is never
  // written through.
  platform::AsideFile aside(target, /*mayReplaceProtected=*/true);
  {
    IndexFile fresh(aside.Path(), owner_);
    fresh.SetMode(pmExclusiveCreate);
    fresh.AdoptFile(std::move(aside.Stream()));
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
  }
  Close();
  try {
    aside.Replace();
  } catch (...) {
    Open();
    throw;
  }
  if (Mode() == pmExclusiveCreate) SetMode(pmExclusiveOpen);
  Open();
}

void IndexFile::Rebuild(const std::string& tagName) {
  BeginRebuild(tagName);
  try {
    RecordPass pass = PassOver(owner_, owner_.RecordCount());
    while (const uint8_t* record = pass.Next()) InsertKey(pass.RecNo(), record);
  } catch (...) {
    EndRebuild();
    throw;
  }
  EndRebuild();
}

}  // namespace dbf
