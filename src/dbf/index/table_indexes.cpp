/*
 * Opens a table's index files and finds or builds the tags in them. Attach puts a factory into the
 * table that holds the shared owner, and Of gets the owner back by asking for that factory's type.
 * Files opened through OpenFile enter a shared list and leave it when destroyed; FileOf searches
 * the list to turn the table's TableIndex back into an IndexFile. OpenIndex and OpenCursor both
 * depend on that lookup and stop when it finds nothing.
 */
#include "dbf/index/table_indexes.h"

#include <algorithm>
#include <filesystem>

#include "dbf/index/index_dbf_cursor.h"
#include "dbf/index/index_dbf_owner.h"
#include "platform/file.h"
#include "platform/text.h"

namespace dbf {
namespace {

// An index file that keeps its owner's list of live files true.
class OwnedIndexFile final : public IndexFile {
 public:
  OwnedIndexFile(const std::filesystem::path& fileName, DbfFile& table, std::shared_ptr<std::vector<IndexFile*>> list)
      : IndexFile(fileName, std::make_unique<DbfIndexOwner>(table)), list_(std::move(list)) {
    list_->push_back(this);
  }
  ~OwnedIndexFile() override { std::erase(*list_, static_cast<IndexFile*>(this)); }

 private:
  // Shared, so that a file outliving the TableIndexes still has a living vector to erase itself
  // from.
  std::shared_ptr<std::vector<IndexFile*>> list_;
};

}  // namespace

// The factory the table holds; it keeps the owner alive and lets Of find it again.
struct TableIndexes::Opener {
  std::shared_ptr<TableIndexes> owner;
  std::unique_ptr<TableIndex> operator()(const IndexOpenRequest& request) const { return owner->OpenFile(request); }
};

TableIndexes::TableIndexes(DbfFile& table) : table_(table), opened_(std::make_shared<std::vector<IndexFile*>>()) {}

TableIndexes& TableIndexes::Attach(DbfFile& table) {
  if (TableIndexes* owner = Of(table)) return *owner;
  std::shared_ptr<TableIndexes> owner(new TableIndexes(table));
  // The local pointer ends with this call; the copy inside the factory is what keeps the returned
  // reference valid.
  table.SetIndexFileFactory(Opener{owner});
  return *owner;
}

TableIndexes* TableIndexes::Of(const DbfFile& table) {
  const auto* opener = table.IndexFactory().target<Opener>();
  return opener ? opener->owner.get() : nullptr;
}

std::unique_ptr<IndexFile> TableIndexes::OpenFile(const IndexOpenRequest& request) {
  auto open = [this](const IndexOpenRequest& r) -> std::unique_ptr<IndexFile> {
    auto file = std::make_unique<OwnedIndexFile>(r.fileName, table_, opened_);
    file->SetMode(r.mode);
    file->SetAutoCreate(r.autoCreate);
    file->Open();
    if (file->Unusable()) return nullptr;
    return file;
  };
  if (!replaceUnreadable_) return open(request);
  try {
    return open(request);
  } catch (const DbfDamageError&) {
    // Unwinding has already destroyed the first file object, so its list entry is gone before the
    // second open. Damage reported by that second open goes to the caller.
    IndexOpenRequest fresh = request;
    fresh.mode = pmExclusiveCreate;
    return open(fresh);
  }
}

IndexFile* TableIndexes::FileOf(const TableIndex* index) const {
  if (index == nullptr) return nullptr;
  for (IndexFile* file : *opened_)
    if (static_cast<const TableIndex*>(file) == index) return file;
  return nullptr;
}

void TableIndexes::OpenIndex(const std::string& indexName, const std::string& expression, IndexOptions options,
                             bool create) {
  DbfFile& table = table_;
  TableIndex* f = table.IndexFileByName(indexName);
  // Recreating a production tag starts by removing it and forgetting its name. With f cleared, the
  // code below picks the production file again and registers the name anew.
  if (f != nullptr && f == table.MdxFile() && create) {
    IndexFile* mdx = FileOf(f);
    if (mdx && mdx->FindTag(indexName) >= 0) {
      try {
        mdx->RemoveTag(indexName);
      } catch (const DbfError&) {
        return;  // shared: the tag stays as it is
      }
    }
    table.ForgetIndexName(indexName, nullptr);
    f = nullptr;
  }
  TableIndex* added = nullptr;  // the index file opened here
  bool nameAdded = false;
  if (f == nullptr && !indexName.empty()) {
    const std::filesystem::path asGiven(indexName);
    std::filesystem::path fileName;
    bool production = false;
    if (asGiven.has_extension()) {
      fileName = asGiven;
    } else if (table.MdxFile() != nullptr) {
      f = table.MdxFile();
    } else {
      fileName = table.ProductionIndexName();
      production = true;
    }
    if (!fileName.empty()) {
      // Must be asked before the open, which may itself create the file.
      const bool existed = platform::FileExists(fileName);
      const bool autoCreate = create || !expression.empty();
      std::unique_ptr<TableIndex> opened;
      try {
        opened = table.OpenIndexFile(table.IndexRequest(fileName, create, autoCreate));
      } catch (const DbfError&) {
        if (existed) throw;  // a damaged file is reported, a file that could not be made is not
        opened.reset();
      }
      // Without an expression there is nothing to build a tag from, so a file that came into being
      // just now is removed again.
      if (opened && !existed && expression.empty()) {
        opened->CloseIndex();
        platform::DeleteFile(fileName);
        opened.reset();
        create = false;
      }
      if (opened) {
        // The header's flag waits for the tag: a file left without one is not the table's.
        f = added = table.AddIndexFile(std::move(opened), production, false);
        create = !existed;
      }
    }
    if (f != nullptr && table.IndexFileByName(indexName) != f) {
      table.NameIndex(indexName, f);
      nameAdded = true;
    }
  }
  if (f == nullptr) return;
  IndexFile* file = FileOf(f);
  if (file == nullptr) return;  // another index layer: opening is all it gets
  // An existing production file can still lack the tag, and that turns creation back on.
  if (!create && f == table.MdxFile()) create = file->FindTag(indexName) < 0;
  if (!create) return;

  const bool exclusive = table.NeedLocks();
  const bool readOnly = table.Mode() == pmReadOnly;  // the exclusive interval changes Mode()
  bool made = false;
  try {
    if (exclusive) table.BeginExclusive();
    file->AddTag(platform::AsciiUpper(expression), indexName, options);
    if (!nameAdded && table.IndexFileByName(indexName) != f) {
      table.NameIndex(indexName, f);
      nameAdded = true;
    }
    table.RebuildIndex(f, indexName);
    file->Flush();
    if (!readOnly) table.SetIndexFlag(true);
    made = true;
  } catch (const std::exception&) {
    // The rollback takes back only what this call added: the name if it was new, then either the
    // tag or the whole new file. It runs before EndExclusive, so the exclusive interval covers it
    // too.
    if (nameAdded) table.ForgetIndexName(indexName, f);
    if (added == nullptr) {
      try {
        if (file->FindTag(indexName) >= 0) file->RemoveTag(indexName);
      } catch (const std::exception&) {
        // The tag stays half made; the next open finds it and the check reports it.
      }
    } else {
      // The path is copied first because the file object may not survive the drop.
      const std::filesystem::path name = added->IndexFileName();
      table.DropIndexFile(added);
      platform::DeleteFile(name);
      added = nullptr;
    }
  }
  if (exclusive) table.EndExclusive();
  // After a failure f may point to a dropped file, so made must be tested before file or f is
  // used.
  if (made && readOnly) {
    try {
      file->ReopenReadOnly();
    } catch (const std::exception&) {
      table.DropIndexFile(f);
    }
  }
}

std::unique_ptr<VirtualCursor> TableIndexes::OpenCursor(TableIndex& index, const std::string& tagName) {
  IndexFile* file = FileOf(&index);
  // The cursor receives no tag name, so the tag has to be selected on the file first.
  if (!file || !file->SelectTagByName(tagName)) return nullptr;
  return std::make_unique<DbfIndexCursor>(table_, *file);
}

}  // namespace dbf
