// The index-order cursor as the dataset sees it: an IndexCursor over one tag of a table's
// index file behind the dataset's VirtualCursor, with the index path of Locate.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dbf/dbf_cursor.h"
#include "dbf/dbf_file.h"
#include "dbf/index/index_cursor.h"
#include "dbf/index/index_file.h"
#include "dbf/table_index.h"

namespace dbf {

class DbfIndexCursor final : public VirtualCursor {
 public:
  // Walks the tag currently selected in `index`.
  DbfIndexCursor(DbfFile& table, IndexFile& index) : VirtualCursor(table), index_(index), cursor_(index) {}

  IndexFile& Index() const { return index_; }
  IndexCursor& Cursor() { return cursor_; }

  int32_t RecNo() override { return cursor_.RecNo(); }
  int32_t Position() override { return cursor_.Position(); }
  int32_t Count() override { return cursor_.Count(); }
  void SetRecNo(int32_t recNo) override { cursor_.SetRecNo(recNo); }
  void SetPosition(int32_t position) override { cursor_.SetPosition(position); }
  bool Next() override { return cursor_.Next(); }
  bool Prior() override { return cursor_.Prior(); }
  void First() override { cursor_.First(); }
  void Last() override { cursor_.Last(); }
  int32_t Bookmark() override { return cursor_.Bookmark(); }
  void GotoBookmark(int32_t bookmark) override { cursor_.GotoBookmark(bookmark); }
  // The table file has already written the keys of every tag: the cursor only moves to
  // the record's entry.
  void InsertKeys(int32_t recNo, const uint8_t* record) override;
  void UpdateKeys(int32_t recNo, const uint8_t* oldRecord, const uint8_t* newRecord) override;

  // Locate through the tag when its expression is `keyFields` exactly. The text is taken in
  // the collation's code page (the program's). Full key: an equal key; partial key: the
  // first key not below the text whose record's key begins with the text (case counts).
  std::optional<bool> SearchKey(std::string_view keyFields, std::string_view keyText, bool partialKey) override;

 private:
  IndexFile& index_;
  IndexCursor cursor_;
};

}  // namespace dbf
