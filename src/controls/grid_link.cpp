#include "controls/grid_link.h"

#include <algorithm>

namespace controls {

GridLink::GridLink(std::vector<std::string> columnFields) : columns_(std::move(columnFields)) {}

void GridLink::SetColumnFields(std::vector<std::string> fields) {
  if (OnBeforeReset) OnBeforeReset();
  columns_ = std::move(fields);
  rows_.clear();
  texts_.clear();
  complete_ = false;
  liveBookmark_.reset();
  current_ = -1;
  if (OnReset) OnReset();
  Reload();
}

std::string GridLink::Text(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return {};
  const Texts* texts = RowTexts(row);
  return texts && static_cast<size_t>(column) < texts->size() ? (*texts)[static_cast<size_t>(column)] : std::string();
}

const GridLink::Texts* GridLink::RowTexts(int row) const {
  if (row == insertRow_) return &insertTexts_;
  const data::Bookmark& bookmark = rows_[static_cast<size_t>(row)];
  if (!bookmark) return nullptr;
  if (bookmark == liveBookmark_) return &liveTexts_;
  auto it = texts_.find(*bookmark);
  if (it == texts_.end()) {
    ReadAround(row);
    it = texts_.find(*bookmark);
  }
  return it == texts_.end() ? nullptr : &it->second;
}

std::vector<data::Field*> GridLink::ColumnFieldsOf(data::DataSet& dataset) const {
  std::vector<data::Field*> fields;
  for (const std::string& name : columns_) fields.push_back(dataset.FindField(name));
  return fields;
}

void GridLink::ReadAround(int row) const {
  data::DataSet* dataset = GetDataSet();
  if (complete_ || walking_ || !dataset || !Active()) return;
  if (texts_.size() >= kCachedRows) texts_.clear();
  const std::vector<data::Field*> fields = ColumnFieldsOf(*dataset);
  const int first = std::max(0, row - kReadBehind);
  const int last = std::min(RowCount(), row + kReadAhead);
  for (int r = first; r < last; ++r) {
    const data::Bookmark& bookmark = rows_[static_cast<size_t>(r)];
    if (!bookmark || texts_.count(*bookmark)) continue;
    Texts texts;
    bool read = false;
    try {
      read = dataset->ReadTexts(bookmark, fields, texts);
    } catch (const std::exception&) {
      // Painting cannot report it: the row shows empty until the next listing.
    }
    if (!read) {
      if (r != row) continue;  // only the row asked for is settled as unreadable
      texts.assign(columns_.size(), {});
    }
    texts_.emplace(*bookmark, std::move(texts));
  }
}

GridLink::Texts GridLink::ActiveTexts() const {
  Texts texts(columns_.size());
  data::DataSet* dataset = GetDataSet();
  if (!dataset || !Active()) return texts;
  for (size_t i = 0; i < columns_.size(); ++i)
    if (data::Field* field = dataset->FindField(columns_[i])) texts[i] = field->DisplayText();
  return texts;
}

void GridLink::ReplaceRows(std::vector<data::Bookmark> rows, bool fresh, std::unordered_map<int64_t, Texts> texts,
                           bool complete) {
  if (OnBeforeReset) OnBeforeReset();
  rows_ = std::move(rows);
  if (fresh) {
    texts_ = std::move(texts);
    complete_ = complete;
    liveBookmark_.reset();
  }
  current_ = -1;
  if (OnReset) OnReset();
}

void GridLink::Reload() {
  data::DataSet* dataset = GetDataSet();
  if (!Active() || !dataset) {
    pending_ = false;
    insertRow_ = -1;
    readVersion_.reset();
    ReplaceRows({}, true);
    return;
  }
  if (walking_) return;
  // An edit that changed nothing yet (the window starts one whenever a member is shown) is
  // dropped for a walk and started again; changes, or an insert, make the listing wait.
  data::DataSetState state = dataset->State();
  bool editAgain = state == data::DataSetState::Edit && !dataset->Modified();
  if (state != data::DataSetState::Browse && !editAgain) {
    pending_ = true;
    return;
  }
  pending_ = false;
  insertRow_ = -1;
  std::vector<data::Bookmark> rows;
  std::unordered_map<int64_t, Texts> texts;
  bool complete = false;
  walking_ = true;
  try {
    std::vector<int64_t> listed;
    if (dataset->ListBookmarks(listed)) {
      rows.assign(listed.begin(), listed.end());
    } else {
      complete = true;
      const std::vector<data::Field*> fields = ColumnFieldsOf(*dataset);
      data::Bookmark active = dataset->GetBookmark();
      data::ControlsDisabler disabled(*dataset);
      for (dataset->First(); !dataset->Eof(); dataset->Next()) {
        data::Bookmark bookmark = dataset->GetBookmark();
        rows.push_back(bookmark);
        if (!bookmark) continue;
        Texts& row = texts[*bookmark];
        row.assign(fields.size(), {});
        for (size_t i = 0; i < fields.size(); ++i)
          if (fields[i]) row[i] = fields[i]->DisplayText();
      }
      if (active) dataset->GotoBookmark(active);
      if (editAgain) {
        try {
          dataset->Edit();
        } catch (const std::exception&) {
          // The record is held elsewhere now: it stays shown in browse state.
        }
      }
    }
  } catch (...) {  // the flag must not outlive the walk, whatever ended it
    walking_ = false;
    throw;
  }
  walking_ = false;
  readVersion_ = dataset->RecordSetVersion();
  ReplaceRows(std::move(rows), true, std::move(texts), complete);
  FollowActive();
}

void GridLink::SetCurrent(int row) {
  if (row == current_) return;
  current_ = row;
  if (OnCurrentChanged) OnCurrentChanged(current_);
}

int GridLink::RowOfBookmark(const data::Bookmark& bookmark) const {
  if (!bookmark) return -1;
  // Moves are mostly to the same row or a neighbour: those are looked at first.
  for (int row : {current_, current_ + 1, current_ - 1})
    if (row >= 0 && row < RowCount() && rows_[static_cast<size_t>(row)] == bookmark) return row;
  auto it = std::find(rows_.begin(), rows_.end(), bookmark);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void GridLink::FollowActive() {
  data::DataSet* dataset = GetDataSet();
  if (!dataset || !Active()) return SetCurrent(-1);
  if (insertRow_ >= 0) return SetCurrent(insertRow_);
  SetCurrent(RowOfBookmark(dataset->GetBookmark()));
}

void GridLink::SelectRow(int row) {
  data::DataSet* dataset = GetDataSet();
  if (!dataset || !Active() || row < 0 || row >= RowCount() || row == insertRow_) return;
  const data::Bookmark bookmark = rows_[static_cast<size_t>(row)];  // a copy: the move may replace rows_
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
  std::vector<data::Bookmark> rows = rows_;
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
    ReplaceRows({}, true);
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
    std::vector<data::Bookmark> rows = rows_;
    rows.insert(rows.begin() + at, std::nullopt);
    insertTexts_ = ActiveTexts();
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
  if (current_ == insertRow_) {
    insertTexts_ = ActiveTexts();
  } else {
    const data::Bookmark& bookmark = rows_[static_cast<size_t>(current_)];
    if (!bookmark) return;
    liveBookmark_ = bookmark;
    liveTexts_ = ActiveTexts();
  }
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
