// What the member grid shows, without the widget: the texts of some fields for every record
// of the dataset, in the dataset's order and under its filter, and which row is the active
// record. When the record set may have changed the rows are listed again, as bookmarks: by the
// dataset's own listing where it has one (no record fetched), else by a walk (controls
// disabled, position restored) that reads the texts too. A listed row's texts are read when
// the view asks for them, with those of the rows around it, and kept until the next listing.
// Moves only change the current row. While a record is being inserted it shows as an extra
// row at its place; the row being edited follows the typing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/data_source.h"

namespace controls {

class GridLink : public data::DataLink {
 public:
  explicit GridLink(std::vector<std::string> columnFields = {});

  void SetColumnFields(std::vector<std::string> fields);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The display text of a cell; empty outside the grid, for an unknown field, or for a record
  // that could not be read (the next listing drops it). Reads the row's record, and those
  // around it, when not read yet (a copy: that read may drop texts read before).
  std::string Text(int row, int column) const;
  // The row of the active record, -1 when none.
  int CurrentRow() const { return current_; }

  // Makes the record of `row` the active one (a click in the grid).
  void SelectRow(int row);
  // Reads every row now, unless a record is being inserted or holds changes: then at the
  // next change of the whole view.
  void Reload();
  bool ReloadPending() const { return pending_; }

  std::function<void()> OnBeforeReset;  // the rows are about to be replaced
  std::function<void()> OnReset;        // they were
  std::function<void(int row)> OnRowChanged;
  std::function<void(int row)> OnCurrentChanged;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void RecordChanged(data::Field* field) override;
  void DataSetChanged() override;
  void DataSetScrolled() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;

 private:
  using Texts = std::vector<std::string>;
  // Rows read ahead and behind the one the view asks for, and the most kept before the
  // cache starts again (a few screens' worth).
  static constexpr int kReadBehind = 32;
  static constexpr int kReadAhead = 96;
  static constexpr size_t kCachedRows = 4096;

  // New rows; `fresh` replaces the texts read too (`texts` then those the walk read, or none).
  void ReplaceRows(std::vector<data::Bookmark> rows, bool fresh = false,
                   std::unordered_map<int64_t, Texts> texts = {}, bool complete = false);
  const Texts* RowTexts(int row) const;
  void ReadAround(int row) const;
  std::vector<data::Field*> ColumnFieldsOf(data::DataSet& dataset) const;
  Texts ActiveTexts() const;
  void FollowActive();
  int RowOfBookmark(const data::Bookmark& bookmark) const;
  void SetCurrent(int row);
  void DropInsertRow();

  std::vector<std::string> columns_;
  std::vector<data::Bookmark> rows_;                 // the insert row has none
  mutable std::unordered_map<int64_t, Texts> texts_;  // by bookmark
  bool complete_ = false;                            // texts_ holds every row (the walk read them)
  Texts insertTexts_;
  data::Bookmark liveBookmark_;  // the record whose texts follow the typing (liveTexts_)
  Texts liveTexts_;
  int current_ = -1;
  int insertRow_ = -1;
  bool pending_ = false;
  bool walking_ = false;
  bool selecting_ = false;
  bool changedInEdit_ = false;  // a field changed since the current edit began
  bool keepRowsOnce_ = false;   // the next change of the whole view ends an untouched edit
  std::optional<uint64_t> readVersion_;  // the dataset's record set when the rows were read
};

}  // namespace controls
