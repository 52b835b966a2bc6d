// The one owner of a table's index files. It opens them for the table (the production
// ".mdx" at the table's open, other files on demand), holds the policy of their tags (a
// missing production file or tag is made from the records, a failure to make it leaves
// the table without it), and hands out what only the index layer knows of them: the
// IndexFile behind a TableIndex and a cursor over one of its tags. The table itself only
// sees TableIndex.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dbf_cursor.h"
#include "dbf/dbf_file.h"
#include "dbf/index/index_file.h"
#include "dbf/table_index.h"

namespace dbf {

class TableIndexes {
 public:
  // Makes the owner the way `table` opens its index files (attach before opening the
  // table); the table keeps it as long as it lives or until another factory replaces it.
  // Attaching again returns the owner already there.
  static TableIndexes& Attach(DbfFile& table);
  // The owner attached to `table`; nullptr when its index files come from elsewhere.
  static TableIndexes* Of(const DbfFile& table);

  TableIndexes(const TableIndexes&) = delete;
  TableIndexes& operator=(const TableIndexes&) = delete;

  DbfFile& Table() const { return table_; }

  // An index file that cannot be read is replaced by an empty one instead of failing the
  // open (for rebuilding it).
  void SetReplaceUnreadable(bool replace) { replaceUnreadable_ = replace; }

  // Opens an index file of the table as its factory does; nullptr when the file is
  // unusable. The table does not adopt it (DbfFile::AddIndexFile does).
  std::unique_ptr<IndexFile> OpenFile(const IndexOpenRequest& request);

  // The IndexFile behind one of the table's indexes; nullptr for none or for one this
  // owner did not open.
  IndexFile* FileOf(const TableIndex* index) const;
  IndexFile* Production() const { return FileOf(table_.MdxFile()); }
  IndexFile* FileWithTag(std::string_view tag) const { return FileOf(table_.IndexFileByName(tag)); }

  // Opens index `indexName` (a tag of the production index, or a file name with its
  // extension), creating the production file or the tag when missing (or when `create` is
  // set) and filling it from every record. A failure while creating is swallowed: the
  // table then goes on without that index.
  void OpenIndex(const std::string& indexName, const std::string& expression, IndexOptions options, bool create);

  // A cursor over tag `tagName` of `index`; nullptr when the file is not one of this
  // owner's or has no such tag (the dataset then walks in record order).
  std::unique_ptr<VirtualCursor> OpenCursor(TableIndex& index, const std::string& tagName);

 private:
  struct Opener;
  explicit TableIndexes(DbfFile& table);

  DbfFile& table_;
  bool replaceUnreadable_ = false;
  // The files this owner opened and that still exist; each takes itself out when destroyed.
  std::shared_ptr<std::vector<IndexFile*>> opened_;
};

}  // namespace dbf
