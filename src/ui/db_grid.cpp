/*
 * Shows a dataset as a table whose selected row and active record follow each other. The link's
 * callbacks become Qt model signals, and the view answers them in FollowDataSet; a row picked by
 * the user goes the other way, through the link's SelectRow. The following_ flag separates the two
 * directions, so a selection set by the grid does not move the dataset again. Column widths live
 * in the view and are applied again after each model reset.
 */
#include "ui/db_grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/ansi_text.h"

namespace ui {
namespace {

// Draws the icon column: the cell's background, then the picture 2 pixels from the left
// edge at the top, never the field's text.
class IconColumnDelegate : public QStyledItemDelegate {
 public:
  IconColumnDelegate(DataGridModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != model_.IconColumn()) return QStyledItemDelegate::paint(painter, option, index);
    // Works on a copy of the option with text and icon removed, so the style paints just the
    // background and the selection. Without a widget there is no style to ask, and only the
    // picture is drawn.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    cell.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style) style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    if (!model_.Icon().isNull()) painter->drawPixmap(option.rect.left() + 2, option.rect.top(), model_.Icon());
  }

 private:
  DataGridModel& model_;
};

}  // namespace

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {
  // Qt needs the begin call before the rows change and the end call after it, so the link's two
  // callbacks must come as a pair in this order.
  link_.OnBeforeReset = [this] { beginResetModel(); };
  link_.OnReset = [this] { endResetModel(); };
  // The signal covers the row from its first to its last column, because a record change can touch
  // several fields.
  link_.OnRowChanged = [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); };
  link_.OnCurrentChanged = [this](int row) { emit currentRowChanged(row); };
}

void DataGridModel::SetColumns(std::vector<std::string> fields) { link_.SetColumnFields(std::move(fields)); }

void DataGridModel::SetIconColumn(int column, QPixmap icon) {
  // One column is held at a time, so a second call moves the picture. The initial -1 matches no
  // column.
  iconColumn_ = column;
  icon_ = std::move(icon);
}

// Rows and columns are reported for the root alone; a table's cells have no children.
int DataGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : link_.RowCount(); }
int DataGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : link_.ColumnCount(); }

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The icon column gives no text, and other roles get an empty value, which leaves fonts, colours
  // and alignment to the view.
  if (role == Qt::DisplayRole && index.column() != iconColumn_) return FromAnsi(link_.Text(index.row(), index.column()));
  return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(this) {
  // setModel creates the selection model, so it must come before the connection to
  // selectionModel() further down.
  setModel(&model_);
  setItemDelegate(new IconColumnDelegate(model_, this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // uniform rows: fast with many members
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setWordWrap(false);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::white);
  // Qt paints an unfocused view with the inactive colours, so these are copied from the active
  // ones.
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(palette);  // the selection shows without the focus too

  connect(&model_, &DataGridModel::currentRowChanged, this, &DbGrid::FollowDataSet);
  // Connected after setModel, so it runs once the view has handled the reset itself, which drops
  // the current row and selection.
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
    for (size_t i = 0; i < widths_.size(); ++i) setColumnWidth(static_cast<int>(i), widths_[i]);
    FollowDataSet(model_.Link().CurrentRow());
  });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    // Stops the loop: FollowDataSet changes the current index, which lands here and would
    // otherwise call SelectRow again.
    if (following_ || !current.isValid()) return;
    try {
      model_.Link().SelectRow(current.row());  // a record being edited is posted first
    } catch (...) {  // whatever refused the move, the grid must not show a row it did not reach
      FollowDataSet(model_.Link().CurrentRow());  // it could not be: the selection goes back
      // The error is passed on after the selection is restored, so the caller still learns why the
      // move failed.
      throw;
    }
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit rowDoubleClicked(index.row());
  });
}

void DbGrid::SetColumns(const std::vector<std::pair<std::string, int>>& columns) {
  std::vector<std::string> fields;
  // The widths are stored before the model gets its fields, since a reset during that call reads
  // them in the handler above.
  widths_.clear();
  for (const auto& [field, width] : columns) {
    fields.push_back(field);
    widths_.push_back(width);
  }
  model_.SetColumns(std::move(fields));
  for (size_t i = 0; i < widths_.size(); ++i) setColumnWidth(static_cast<int>(i), widths_[i]);
}

void DbGrid::FollowDataSet(int row) {
  following_ = true;
  // A negative row means there is no current record, so nothing stays selected.
  if (row < 0) {
    selectionModel()->clear();
  } else {
    // Keeps the current column, so that scrollTo does not jump sideways when just the row changes.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    QModelIndex index = model_.index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  }
  following_ = false;
}

void DbGrid::ShowCurrentAtTop() {
  updateGeometries();  // the rows may just have been replaced
  const int row = model_.Link().CurrentRow();
  FollowDataSet(row);
  // FollowDataSet scrolls no further than needed to make the row visible; this second scroll
  // brings it to the top.
  if (row < 0) scrollToTop();
  else scrollTo(model_.index(row, currentIndex().isValid() ? currentIndex().column() : 0), PositionAtTop);
}

void DbGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  data::DataSource* source = model_.Link().GetDataSource();
  data::DataSet* dataset = source ? source->GetDataSet() : nullptr;
  // An inserted record that nothing has changed yet does not outlive the grid's focus.
  if (dataset && dataset->State() == data::DataSetState::Insert && !dataset->Modified()) dataset->Cancel();
}

}  // namespace ui
