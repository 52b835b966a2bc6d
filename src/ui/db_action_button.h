// A data-bound command button: one dataset operation on its data source's dataset, run on a
// click or by Execute. Operations that cannot apply in the current state do nothing (an edit
// while editing, a cancel while browsing).
#pragma once

#include <QPushButton>

#include "data/data_source.h"

namespace ui {

enum class DataSetAction { kFirst, kPrior, kNext, kLast, kInsert, kEdit, kPost, kCancel, kDelete, kRefresh };

// Runs `action` on the source's dataset; false when there is no active dataset.
bool ExecuteDataSetAction(data::DataSource* source, DataSetAction action);

class DbActionButton : public QPushButton {
  Q_OBJECT

 public:
  DbActionButton(DataSetAction action, const QString& caption = {}, QWidget* parent = nullptr);

  void SetDataSource(data::DataSource* source) { source_ = source; }
  bool Execute() { return ExecuteDataSetAction(source_, action_); }

 private:
  DataSetAction action_;
  data::DataSource* source_ = nullptr;
};

}  // namespace ui
