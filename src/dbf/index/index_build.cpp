// IndexFile's rebuilds: re-keying a tag (or every tag) from the table's records, and the
// bulk build that writes a tag's tree bottom up from its sorted entries instead.
#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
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
  bulkEntries_.clear();
  bulkEntries_.resize(static_cast<size_t>(TagCount()));
}

void IndexFile::EndRebuild() {
  bool building = bulk_;
  bulk_ = false;
  BulkEntries entries = std::move(bulkEntries_);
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
        if (!entries[t] || entries[t]->Count() == 0) continue;
        SelectTag(static_cast<int>(t));
        BuildFromEntries(*entries[t]);
      }
    }
    Flush();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// The tree's own order of stored keys: the byte table settles most character keys, the
// locale's collator only the rest, and no sort key is made.
BulkSorter::Compare IndexFile::BulkCompare() const {
  return [this](const uint8_t* a, const uint8_t* b) { return CompareStoredKeys(a, b); };
}

// Takes the collected (record, key) pairs in the order insertion would have given them
// (equal keys in record order) and writes full leaves, then the inner levels above them. The
// entries stream from the sorter: a leaf is filled and written at a time.
void IndexFile::BuildFromEntries(BulkSorter& entries) {
  Tag& tag = *tags_[static_cast<size_t>(current_)];
  const TagGeometry& g = tag.geometry;
  const BulkSorter::Compare compare = BulkCompare();
  // A unique tag indexes only the first record of a key: its leaves are counted first.
  size_t total = entries.Count();
  const size_t keyBytes = static_cast<size_t>(g.keyLength);
  if (entries.KeyLength() != keyBytes) throw std::logic_error("index rebuild: keys of another length than the tag's");
  if (uniqueMode_ != 0) {
    total = 0;
    std::vector<uint8_t> last(keyBytes);
    int32_t lastRecNo = 0;
    bool any = false;
    entries.Walk(compare, [&](int32_t recNo, const uint8_t* key) {
      if (any && compare(last.data(), key) == 0) {
        if (uniqueMode_ == 2) ThrowKeyViolation(lastRecNo, last.data());
        return;
      }
      any = true;
      std::memcpy(last.data(), key, keyBytes);
      lastRecNo = recNo;
      ++total;
    });
  }
  if (total == 0) return;

  int m = g.maxKeys;
  int32_t step = IsMdx() ? mdx::kBlocksPerPage : 1;
  auto page = MakePage(tag);
  std::vector<std::pair<int32_t, std::string>> level;  // page number, highest key
  int32_t leaves = static_cast<int32_t>((total + static_cast<size_t>(m) - 1) / static_cast<size_t>(m));
  int32_t first = AllocatePages(leaves);
  int32_t leaf = 0;
  int filled = 0;  // keys in the leaf being filled
  std::string highest;
  auto endLeaf = [&] {
    page->SetNumKeys(filled);
    page->Flush();
    level.emplace_back(first + leaf * step, highest);
    ++leaf;
    filled = 0;
  };
  std::vector<uint8_t> last(keyBytes);
  bool any = false;
  entries.Walk(compare, [&](int32_t recNo, const uint8_t* key) {
    if (uniqueMode_ != 0) {
      if (any && compare(last.data(), key) == 0) return;
      std::memcpy(last.data(), key, keyBytes);
    }
    any = true;
    if (leaf >= leaves) throw std::logic_error("index rebuild: more keys than were counted");
    if (filled == 0) page->AdoptNew(first + leaf * step);
    std::memcpy(page->KeyAt(filled), key, keyBytes);
    page->SetEntryPointers(filled, recNo, 0);
    ++filled;
    highest.assign(reinterpret_cast<const char*>(key), keyBytes);
    if (filled == m) endLeaf();
  });
  if (filled > 0) endLeaf();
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
void IndexFile::ReplaceWithRebuilt(BulkEntries& entries) {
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
      if (t < entries.size() && entries[t]) fresh.BuildFromEntries(*entries[t]);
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
