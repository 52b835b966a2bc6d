// What the member grid shows, without the widget: the texts of some fields for every record
// of the dataset, in the dataset's order and under its filter, and which row is the active
// record. The rows are read by walking the dataset (controls disabled, position restored) when
// the record set may have changed; moves only change the current row. While a record is being
// inserted it shows as an extra row at its place; the row being edited follows the typing.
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
  // The display text of a cell; empty outside the grid or for an unknown field.
  const std::string& Text(int row, int column) const;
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
  struct Row {
    data::Bookmark bookmark;
    std::vector<std::string> texts;
  };

  void ReplaceRows(std::vector<Row> rows);
  std::vector<std::string> ActiveTexts() const;
  void FollowActive();
  void SetCurrent(int row);
  void DropInsertRow();

  std::vector<std::string> columns_;
  std::vector<Row> rows_;
  std::unordered_map<int64_t, int> rowOfBookmark_;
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
