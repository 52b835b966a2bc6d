/*
 * Runs one dataset command, either from free code or from a button that holds its action and data
 * source. A click goes through Execute to ExecuteDataSetAction, which finds the dataset and calls
 * the matching operation on it.
 */
#include "ui/db_action_button.h"

namespace ui {

bool ExecuteDataSetAction(data::DataSource* source, DataSetAction action) {
  data::DataSet* dataset = source ? source->GetDataSet() : nullptr;
  if (!dataset || !dataset->Active()) return false;
  bool editing = dataset->State() == data::DataSetState::Edit || dataset->State() == data::DataSetState::Insert;
  switch (action) {
    case DataSetAction::kFirst: dataset->First(); break;
    case DataSetAction::kPrior: dataset->Prior(); break;
    case DataSetAction::kNext: dataset->Next(); break;
    case DataSetAction::kLast: dataset->Last(); break;
    case DataSetAction::kInsert: dataset->Insert(); break;
    // Edit is skipped when the dataset is already editing and EditClaimed is true; an unclaimed
    // edit or insert still gets the call.
    case DataSetAction::kEdit: if (!editing || !dataset->EditClaimed()) dataset->Edit(); break;
    case DataSetAction::kPost: if (editing) dataset->Post(); break;
    case DataSetAction::kCancel: dataset->Cancel(); break;
    case DataSetAction::kDelete: dataset->Delete(); break;
    case DataSetAction::kRefresh: dataset->Refresh(); break;
  }
  // True means an active dataset was found, even when the edit or post above was skipped.
  return true;
}

DbActionButton::DbActionButton(DataSetAction action, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), action_(action) {
  connect(this, &QPushButton::clicked, this, [this] { Execute(); });
}

}  // namespace ui
