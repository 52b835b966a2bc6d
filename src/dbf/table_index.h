// The seam between a table file and the index files that follow its records. The index
// layer implements TableIndex and hands the table a factory that opens index files; the
// table owns the objects and calls them on every append, edit and delete. Which files and
// tags a table has is the index layer's business (its TableIndexes), not the table's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbf/paged_file.h"

namespace dbf {

class TableIndex {
 public:
  virtual ~TableIndex() = default;

  virtual const std::filesystem::path& IndexFileName() const = 0;
  virtual std::vector<std::string> TagNames() const = 0;
  virtual void CloseIndex() = 0;

  // Throws the index's key-violation DbfError when the keys of `record` may not be added.
  virtual void CheckKeyViolation(const uint8_t* record) = 0;
  virtual void InsertKeys(int32_t recNo, const uint8_t* record) = 0;
  virtual void DeleteKeys(int32_t recNo, const uint8_t* record) = 0;
  virtual void UpdateKeys(int32_t recNo, const uint8_t* previous, const uint8_t* record) = 0;
  virtual void RecordDeleted(int32_t recNo, const uint8_t* record) = 0;
  // Sticky failure of the index file's writes, as for paged files.
  virtual bool IndexWriteError() const = 0;
  // What the first failed write said; empty when it says nothing.
  virtual std::string IndexWriteErrorText() const { return {}; }
  virtual void ClearIndexWriteError() = 0;

  // Re-keying: empties one tag (or every tag for an empty name) and makes InsertKeys feed
  // only it; EndRebuild flushes and restores the update mode and the selected tag.
  virtual void BeginRebuild(const std::string& tagName) = 0;
  virtual void EndRebuild() = 0;

  virtual void BeginIndexExclusive() = 0;
  virtual void EndIndexExclusive() = 0;

  // Takes every tag's tree lock, waiting out a key change in progress, so that no key
  // changes until ReleaseTrees. Nothing for an index that takes no locks.
  virtual void HoldTrees() {}
  virtual void ReleaseTrees() {}
};

struct IndexOpenRequest {
  std::filesystem::path fileName;
  PagedFileMode mode = pmNone;
  bool autoCreate = false;
  int codePage = 0;
};

// Opens an index file for a table; returns nullptr when the file is unusable.
using IndexFileFactory = std::function<std::unique_ptr<TableIndex>(const IndexOpenRequest&)>;

}  // namespace dbf
