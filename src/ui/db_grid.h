// The member grid: a read-only table model over a GridLink, and the view that shows it with
// whole-row selection following the dataset's active record. A click moves the dataset; cells
// are never edited. Columns given as icon columns show the same picture on every row.
#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <QTableView>
#include <set>
#include <string>
#include <vector>

#include "controls/grid_link.h"

namespace ui {

class DataGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit DataGridModel(QObject* parent = nullptr);

  controls::GridLink& Link() { return link_; }
  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetColumns(std::vector<std::string> fields);
  // Columns that show `icon` instead of their text.
  void SetIconColumn(int column, QPixmap icon);
  int IconColumn() const { return iconColumn_; }
  const QPixmap& Icon() const { return icon_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void currentRowChanged(int row);

 private:
  controls::GridLink link_;
  int iconColumn_ = -1;
  QPixmap icon_;
};

class DbGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DbGrid(QWidget* parent = nullptr);

  DataGridModel& Model() { return model_; }
  void SetDataSource(data::DataSource* source) { model_.SetDataSource(source); }
  // Field names and their widths in pixels, in column order.
  void SetColumns(const std::vector<std::pair<std::string, int>>& columns);
  // The active record's row at the top of the grid, selected (a new selection of records
  // opens at its top, not at the old scroll position).
  void ShowCurrentAtTop();

 signals:
  void rowDoubleClicked(int row);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void FollowDataSet(int row);

  DataGridModel model_;
  std::vector<int> widths_;
  bool following_ = false;
};

}  // namespace ui
