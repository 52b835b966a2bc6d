#include "controls/grid_link.h"

namespace controls {

GridLink::GridLink(std::vector<std::string> columnFields) : columns_(std::move(columnFields)) {}

void GridLink::SetColumnFields(std::vector<std::string> fields) {
  if (OnBeforeReset) OnBeforeReset();
  columns_ = std::move(fields);
  rows_.clear();
  rowOfBookmark_.clear();
  current_ = -1;
  if (OnReset) OnReset();
  Reload();
}

const std::string& GridLink::Text(int row, int column) const {
  static const std::string kNone;
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return kNone;
  return rows_[static_cast<size_t>(row)].texts[static_cast<size_t>(column)];
}

std::vector<std::string> GridLink::ActiveTexts() const {
  std::vector<std::string> texts(columns_.size());
  data::DataSet* dataset = GetDataSet();
  if (!dataset || !Active()) return texts;
  for (size_t i = 0; i < columns_.size(); ++i)
    if (data::Field* field = dataset->FindField(columns_[i])) texts[i] = field->DisplayText();
  return texts;
}

void GridLink::ReplaceRows(std::vector<Row> rows) {
  if (OnBeforeReset) OnBeforeReset();
  rows_ = std::move(rows);
  rowOfBookmark_.clear();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].bookmark) rowOfBookmark_[*rows_[i].bookmark] = static_cast<int>(i);
  current_ = -1;
  if (OnReset) OnReset();
}

void GridLink::Reload() {
  data::DataSet* dataset = GetDataSet();
  if (!Active() || !dataset) {
    pending_ = false;
    insertRow_ = -1;
    readVersion_.reset();
    ReplaceRows({});
    return;
  }
  if (walking_) return;
  // An edit that changed nothing yet (the window starts one whenever a member is shown) is
  // dropped for the walk and started again; changes, or an insert, make the walk wait.
  data::DataSetState state = dataset->State();
  bool editAgain = state == data::DataSetState::Edit && !dataset->Modified();
  if (state != data::DataSetState::Browse && !editAgain) {
    pending_ = true;
    return;
  }
  pending_ = false;
  insertRow_ = -1;
  std::vector<Row> rows;
  std::vector<data::Field*> fields;
  for (const std::string& name : columns_) fields.push_back(dataset->FindField(name));
  data::Bookmark active = dataset->GetBookmark();
  walking_ = true;
  try {
    data::ControlsDisabler disabled(*dataset);
    for (dataset->First(); !dataset->Eof(); dataset->Next()) {
      Row row{dataset->GetBookmark(), std::vector<std::string>(fields.size())};
      for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i]) row.texts[i] = fields[i]->DisplayText();
      rows.push_back(std::move(row));
    }
    if (active) dataset->GotoBookmark(active);
    if (editAgain) {
      try {
        dataset->Edit();
      } catch (const std::exception&) {
        // The record is held elsewhere now: it stays shown in browse state.
      }
    }
  } catch (...) {  // the flag must not outlive the walk, whatever ended it
    walking_ = false;
    throw;
  }
  walking_ = false;
  readVersion_ = dataset->RecordSetVersion();
  ReplaceRows(std::move(rows));
  FollowActive();
}

void GridLink::SetCurrent(int row) {
  if (row == current_) return;
  current_ = row;
  if (OnCurrentChanged) OnCurrentChanged(current_);
}

void GridLink::FollowActive() {
  data::DataSet* dataset = GetDataSet();
  if (!dataset || !Active()) return SetCurrent(-1);
  if (insertRow_ >= 0) return SetCurrent(insertRow_);
  data::Bookmark bookmark = dataset->GetBookmark();
  auto it = bookmark ? rowOfBookmark_.find(*bookmark) : rowOfBookmark_.end();
  SetCurrent(it == rowOfBookmark_.end() ? -1 : it->second);
}

void GridLink::SelectRow(int row) {
  data::DataSet* dataset = GetDataSet();
  if (!dataset || !Active() || row < 0 || row >= RowCount() || row == insertRow_) return;
  const data::Bookmark bookmark = rows_[static_cast<size_t>(row)].bookmark;  // a copy: the move may rebuild rows_
  if (!bookmark || dataset->GetBookmark() == bookmark) return;
  bool editing = dataset->State() != data::DataSetState::Browse;
  selecting_ = !editing;  // a plain move keeps the rows; leaving an edit may reorder them
  try {
    dataset->GotoBookmark(bookmark);  // posts or drops a record being edited first
  } catch (...) {  // the flag must not outlive the move, whatever ended it
    selecting_ = false;
    throw;
  }
  selecting_ = false;
  FollowActive();
}

void GridLink::DropInsertRow() {
  if (insertRow_ < 0) return;
  std::vector<Row> rows = rows_;
  rows.erase(rows.begin() + insertRow_);
  insertRow_ = -1;
  ReplaceRows(std::move(rows));
}

void GridLink::ActiveChanged() {
  insertRow_ = -1;
  data::DataSet* dataset = GetDataSet();
  if (Active() && dataset && dataset->IsEmpty()) {
    // Opening: no record yet; the change of the whole view that ends the open reads them.
    readVersion_.reset();
    ReplaceRows({});
    pending_ = true;
    return;
  }
  Reload();  // attached to an open dataset, or an inactive one, which empties the grid
}

void GridLink::EditingChanged() {
  data::DataSet* dataset = GetDataSet();
  if (Editing() && dataset && dataset->State() == data::DataSetState::Insert && !walking_) {
    // The new record shows before the active one, or last when appended.
    int at = current_ < 0 || dataset->Eof() ? RowCount() : current_;
    std::vector<Row> rows = rows_;
    rows.insert(rows.begin() + at, Row{std::nullopt, ActiveTexts()});
    ReplaceRows(std::move(rows));
    insertRow_ = at;
    SetCurrent(at);
  } else if (Editing()) {
    changedInEdit_ = false;
    keepRowsOnce_ = false;
  } else {
    // An edit that changed nothing (the window starts one whenever a member is shown) leaves
    // the rows as they were; a post or an insert may have moved records: the resync that
    // follows reads them.
    keepRowsOnce_ = insertRow_ < 0 && !changedInEdit_;
    DropInsertRow();
    pending_ = !keepRowsOnce_;
  }
}

void GridLink::RecordChanged(data::Field* field) {
  if (walking_) return;
  if (field) changedInEdit_ = true;  // without a field the record was only read again (Edit)
  if (current_ < 0) return;
  data::DataSet* dataset = GetDataSet();
  if (!dataset || (dataset->State() != data::DataSetState::Edit && dataset->State() != data::DataSetState::Insert))
    return;
  rows_[static_cast<size_t>(current_)].texts = ActiveTexts();
  if (OnRowChanged) OnRowChanged(current_);
}

void GridLink::DataSetChanged() {
  if (walking_) return;
  // Only the grid's own moves and untouched edits are known to keep the rows; anything else
  // may change them.
  bool keep = selecting_ || keepRowsOnce_;
  keepRowsOnce_ = false;
  // A move (First, Last, a search, a bookmark) shows another row of the rows read.
  data::DataSet* dataset = GetDataSet();
  if (!pending_ && readVersion_ && dataset && dataset->RecordSetVersion() == *readVersion_) keep = true;
  if (!keep && insertRow_ < 0) Reload();
  FollowActive();
  if (insertRow_ >= 0) RecordChanged(nullptr);
}

void GridLink::CheckBrowseMode() {
  // Whatever follows (a delete, a refresh) may change the record set: an untouched edit ended
  // before it no longer vouches for the rows.
  keepRowsOnce_ = false;
}

void GridLink::DataSetScrolled() {
  if (walking_) return;
  FollowActive();
}

void GridLink::LayoutChanged() {
  insertRow_ = -1;
  keepRowsOnce_ = false;
  Reload();
}

}  // namespace controls
