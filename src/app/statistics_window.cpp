/*
 * Shows a season's figures as tabs of chart and table, and leads from a figure to the members
 * behind it. Refresh turns the controls into a request, reads the figures and derives the tables
 * from them; Fill then rebuilds the tabs. The click handlers hold only a table index, so the tabs
 * and tables_ must be replaced together. Clicks from charts and grids meet in ShowMembers, which
 * checks the indexes and opens the list. The exports and the report work on the tables and the
 * request last stored by Refresh.
 */
#include "app/statistics_window.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "app/statistics_export.h"
#include "club/age_category.h"
#include "club/companion_table.h"
#include "club/statistics_texts.h"
#include "exports/byte_sink.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace t = club::stats_texts;

QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// What a chart draws of a value: euros for cents, the count otherwise.
qreal Drawn(const club::FigureTable& table, int64_t value) {
  return table.money ? static_cast<qreal>(value) / 100 : static_cast<qreal>(value);
}

// Each row must have at least one cell, the first being its label. The order of the labels is the
// order of the rows, and the charts rely on that to match values with categories.
QStringList RowLabels(const club::FigureTable& table) {
  QStringList labels;
  for (const club::FigureTable::Row& row : table.rows) labels << Utf8(row.cells.front());
  return labels;
}

// A stacked bar is as long as its row's sum, other charts need only the largest single value: a
// row of 3, 4 and 5 counts as 12 when stacked and as 5 otherwise. A table without rows gives 0.
qreal Highest(const club::FigureTable& table) {
  qreal highest = 0;
  for (const club::FigureTable::Row& row : table.rows) {
    qreal sum = 0;
    for (int64_t v : row.values) {
      if (table.chart == club::ChartKind::kStackedBars) sum += Drawn(table, v);
      else highest = std::max(highest, Drawn(table, v));
    }
    highest = std::max(highest, sum);
  }
  return highest;
}

// The value axis of `table`: counts of members get whole ticks, even when few ("0, 1" and not
// "0, 0, 1, 1" for a season of one member).
QValueAxis* ValueAxis(const club::FigureTable& table, QObject* parent) {
  auto* axis = new QValueAxis(parent);
  // A tenth of headroom keeps the highest value off the edge. The minimum of 1 keeps the range
  // from being empty when the table has no rows or only zeros.
  axis->setRange(0, std::max<qreal>(1, Highest(table) * 1.1));
  axis->applyNiceNumbers();
  if (table.money) return axis;
  axis->setLabelFormat(QStringLiteral("%d"));
  // With a maximum of 1.5 and 4 ticks, top becomes 2 and 2 / 3 is below 1, so the axis is set to 0
  // to 2 with 3 ticks, one per whole number. Without this, the "%d" labels would show fractions as
  // repeated whole numbers.
  const qreal top = std::ceil(axis->max());
  if (top / (axis->tickCount() - 1) < 1) {
    axis->setMax(top);
    axis->setTickCount(static_cast<int>(top) + 1);
  }
  return axis;
}

// The chart of `table`; a click on a bar or slice calls `clicked(row, series)`.
QChart* MakeChart(const club::FigureTable& table, const std::function<void(size_t, size_t)>& clicked) {
  // The series and axes are created as children of the chart and go with it. The chart is also the
  // context of the click connections, so no handler outlives it. Rows are numbered as in
  // table.rows, which lets the caller look up the clicked one.
  auto* chart = new QChart;
  chart->setTitle(Utf8(table.title));
  chart->setAnimationOptions(QChart::NoAnimation);
  const QStringList labels = RowLabels(table);
  switch (table.chart) {
    case club::ChartKind::kPie: {
      auto* series = new QPieSeries(chart);
      for (size_t r = 0; r < table.rows.size(); ++r) {
        // A pie has room for one series, so only the first value of each row is drawn and a click
        // reports series 0. Each row needs at least one value.
        QPieSlice* slice = series->append(labels[static_cast<int>(r)], Drawn(table, table.rows[r].values.front()));
        QObject::connect(slice, &QPieSlice::clicked, chart, [clicked, r] { clicked(r, 0); });
      }
      chart->addSeries(series);
      chart->legend()->setAlignment(Qt::AlignRight);
      return chart;
    }
    case club::ChartKind::kLine: {
      auto* series = new QLineSeries(chart);
      series->setName(Utf8(table.series.front()));
      series->setPointsVisible(true);
      for (size_t r = 0; r < table.rows.size(); ++r)
        series->append(static_cast<qreal>(r), Drawn(table, table.rows[r].values.front()));
      // The series and the axis must both belong to the chart before attachAxis can join them,
      // hence the order of the calls. The points stand at x = 0, 1, 2 and so on, the positions of
      // the categories on a QBarCategoryAxis.
      chart->addSeries(series);
      auto* x = new QBarCategoryAxis(chart);
      x->append(labels);
      chart->addAxis(x, Qt::AlignBottom);
      series->attachAxis(x);
      QValueAxis* y = ValueAxis(table, chart);
      chart->addAxis(y, Qt::AlignLeft);
      series->attachAxis(y);
      chart->legend()->hide();
      return chart;
    }
    case club::ChartKind::kBars:
    case club::ChartKind::kStackedBars: break;
  }
  // Long labels (towns, bands) read better down the side.
  const bool across = table.chart == club::ChartKind::kStackedBars || table.id == "by_town";
  QAbstractBarSeries* series = nullptr;
  if (table.chart == club::ChartKind::kStackedBars) series = new QHorizontalStackedBarSeries(chart);
  else if (across) series = new QHorizontalBarSeries(chart);
  else series = new QBarSeries(chart);
  // One bar set per series, holding one value per row in row order. The index a bar set reports on
  // a click is therefore the row, and the captured s is the series. Each row must have a value for
  // each series.
  for (size_t s = 0; s < table.series.size(); ++s) {
    auto* set = new QBarSet(Utf8(table.series[s]), series);
    for (const club::FigureTable::Row& row : table.rows) set->append(Drawn(table, row.values[s]));
    QObject::connect(set, &QBarSet::clicked, chart, [clicked, s](int index) { clicked(static_cast<size_t>(index), s); });
    series->append(set);
  }
  chart->addSeries(series);
  auto* categories = new QBarCategoryAxis(chart);
  categories->append(labels);
  QValueAxis* values = ValueAxis(table, chart);
  categories->setReverse(across);  // the first row on top, as in the table
  chart->addAxis(categories, across ? Qt::AlignLeft : Qt::AlignBottom);
  chart->addAxis(values, across ? Qt::AlignBottom : Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);
  if (table.series.size() < 2) chart->legend()->hide();
  return chart;
}

// Sorting stays off, as is the default of QTableWidget, so a grid row has the same number as its
// table row; the double-click handler set in Fill depends on it. Cells beyond the captions are
// left out, and a short row leaves its last places empty.
QTableWidget* MakeTable(const club::FigureTable& table, QWidget* parent) {
  auto* grid = new QTableWidget(static_cast<int>(table.rows.size()), static_cast<int>(table.columns.size()), parent);
  QStringList captions;
  for (const std::string& caption : table.columns) captions << Utf8(caption);
  grid->setHorizontalHeaderLabels(captions);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (size_t r = 0; r < table.rows.size(); ++r)
    for (size_t c = 0; c < table.rows[r].cells.size() && c < table.columns.size(); ++c) {
      auto* item = new QTableWidgetItem(Utf8(table.rows[r].cells[c]));
      // The label column stays on the left; the figures are aligned right so that their digits
      // stand under each other.
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  grid->resizeColumnsToContents();
  return grid;
}

}  // namespace

// Fills the list once from its arguments and keeps no reference to them, so the caller's tables
// are not read again while the list is open.
FigureMembersWindow::FigureMembersWindow(const QString& title, const std::vector<int32_t>& members,
                                         const std::vector<std::string>& names, std::function<void(int32_t)> openMember,
                                         QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("MembresForm"));
  setWindowTitle(Utf8(t::kMembersTitle) + QStringLiteral(" : ") + title);
  resize(420, 480);
  auto* layout = new QVBoxLayout(this);
  ListeMembres = new QTreeWidget(this);
  ListeMembres->setObjectName(QStringLiteral("ListeMembres"));
  ListeMembres->setHeaderLabels({Utf8(t::kSurname), Utf8("N°")});
  ListeMembres->setRootIsDecorated(false);
  for (int32_t recNo : members) {
    // The names are indexed by record number. A number outside the list, including a negative one
    // that the cast makes huge, gets a blank name and still shows its number.
    const std::string& name = static_cast<size_t>(recNo) < names.size() ? names[recNo] : std::string();
    auto* item = new QTreeWidgetItem(ListeMembres, {Utf8(name), QString::number(recNo)});
    // The record number travels with the item, so the double-click handler needn't parse the text
    // shown.
    item->setData(0, Qt::UserRole, recNo);
  }
  ListeMembres->resizeColumnToContents(0);
  layout->addWidget(ListeMembres);
  // The member is opened before the list closes. Without an openMember callback, a double-click
  // just closes the list.
  connect(ListeMembres, &QTreeWidget::itemDoubleClicked, this, [this, openMember](QTreeWidgetItem* item) {
    if (openMember) openMember(item->data(0, Qt::UserRole).toInt());
    accept();
  });
}

StatisticsWindow::StatisticsWindow(std::filesystem::path folder, ui::Dialogs& dialogs, std::string filter,
                                   std::function<void(int32_t)> openMember, ReportPrinter printReport,
                                   QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), filter_(std::move(filter)),
      openMember_(std::move(openMember)), printReport_(std::move(printReport)) {
  setObjectName(QStringLiteral("StatistiquesForm"));
  setWindowTitle(Utf8(t::kStatisticsTitle));
  resize(980, 640);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Utf8(t::kSeasonLabel), this));
  EditSAISON = new QSpinBox(this);
  EditSAISON->setObjectName(QStringLiteral("EditSAISON"));
  EditSAISON->setRange(2000, 9998);
  top->addWidget(EditSAISON);
  top->addWidget(new QLabel(Utf8(t::kTrendLabel), this));
  EditNOMBRE = new QSpinBox(this);
  EditNOMBRE->setObjectName(QStringLiteral("EditNOMBRE"));
  EditNOMBRE->setRange(2, 30);
  // This must be set before the first Refresh below, which reads the number of seasons from the
  // box.
  EditNOMBRE->setValue(10);
  top->addWidget(EditNOMBRE);
  top->addWidget(new QLabel(Utf8(t::kSelectionLabel), this));
  ChoixMembres = new QComboBox(this);
  ChoixMembres->setObjectName(QStringLiteral("ChoixMembres"));
  ChoixMembres->addItem(Utf8(t::kWholeClub));
  // The second entry exists only when there is a filter. Refresh relies on this position: index 1
  // means the selection, any other index the whole club.
  if (!filter_.empty()) ChoixMembres->addItem(Utf8(t::kCurrentSelection));
  ChoixMembres->setCurrentIndex(filter_.empty() ? 0 : 1);
  top->addWidget(ChoixMembres);
  Resume = new QLabel(this);
  Resume->setObjectName(QStringLiteral("Resume"));
  top->addWidget(Resume, 1);
  layout->addLayout(top);
  Onglets = new QTabWidget(this);
  Onglets->setObjectName(QStringLiteral("Onglets"));
  layout->addWidget(Onglets, 1);
  auto* buttons = new QHBoxLayout;
  ButtonExporterCSV = new QPushButton(Utf8(t::kExportCsv), this);
  ButtonExporterCSV->setObjectName(QStringLiteral("ButtonExporterCSV"));
  ButtonExporterTableur = new QPushButton(Utf8(t::kExportSheet), this);
  ButtonExporterTableur->setObjectName(QStringLiteral("ButtonExporterTableur"));
  ButtonRapport = new QPushButton(Utf8(t::kAnnualReportEntry).trimmed(), this);
  ButtonRapport->setObjectName(QStringLiteral("ButtonRapport"));
  // Calling an empty std::function throws, so without a printer the button can't be pressed.
  ButtonRapport->setEnabled(static_cast<bool>(printReport_));
  ButtonFermer = new QPushButton(Utf8(t::kClose), this);
  ButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
  buttons->addWidget(ButtonExporterCSV);
  buttons->addWidget(ButtonExporterTableur);
  buttons->addWidget(ButtonRapport);
  buttons->addStretch(1);
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);

  // The figures find the current season themselves, so the tables are read once; the box
  // takes it before it is watched.
  Refresh(0);
  EditSAISON->setValue(figures_.season);
  connect(EditSAISON, &QSpinBox::valueChanged, this, [this] { Refresh(EditSAISON->value()); });
  connect(ChoixMembres, &QComboBox::currentIndexChanged, this, [this] { Refresh(EditSAISON->value()); });
  connect(EditNOMBRE, &QSpinBox::valueChanged, this, [this] { Refresh(EditSAISON->value()); });
  connect(ButtonExporterCSV, &QPushButton::clicked, this, [this] { ExportCsv(); });
  connect(ButtonExporterTableur, &QPushButton::clicked, this, [this] { ExportSheet(); });
  // The report gets the request of the last Refresh, not the state of the boxes. Until one of them
  // is changed, that request still carries season 0, the current one.
  connect(ButtonRapport, &QPushButton::clicked, this, [this] {
    try {
      printReport_(this, request_);
    } catch (const std::exception& e) {
      dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    }
  });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::accept);
}

void StatisticsWindow::Refresh(int season) {
  club::FiguresRequest request;
  request.season = season;
  request.seasonCount = EditNOMBRE->value();
  if (ChoixMembres->currentIndex() == 1) request.filter = filter_;
  // Kept for the report button, and set before the read, so it matches the controls even when
  // reading fails.
  request_ = request;
  try {
    figures_ = club::ReadFigures(folder_, request);
  } catch (const std::exception& e) {
    // After a failed read the figures, the tables and the tabs are all emptied, so nothing of the
    // earlier season stays on show under the new one. The message takes the place of the summary
    // line, with no dialog.
    figures_ = club::Figures{};
    figures_.season = request.season;
    tables_.clear();
    Onglets->clear();
    Resume->setText(QString::fromUtf8(e.what()));
    return;
  }
  tables_ = club::FigureTables(figures_);
  Fill();
}

void StatisticsWindow::Fill() {
  // Remembered so that a change of season or selection comes back to the same tab; it is -1 when
  // there is no tab yet.
  const int shown = Onglets->currentIndex();
  while (Onglets->count() > 0) {
    QWidget* page = Onglets->widget(0);
    // removeTab takes the page out without destroying it. Deleting it also ends its chart, its
    // grid and their connections, whose captured indexes belong to the old tables.
    Onglets->removeTab(0);
    delete page;
  }
  // The singular is used below 2, thus for 0 as well as for 1.
  Resume->setText(Utf8(club::SeasonName(figures_.season)) + QStringLiteral(" : ") +
                  QString::number(figures_.members.size()) + QStringLiteral(" ") +
                  Utf8(figures_.members.size() < 2 ? t::kReportMember : t::kReportMembers));
  for (size_t i = 0; i < tables_.size(); ++i) {
    const club::FigureTable& table = tables_[i];
    const QString id = Utf8(table.id);
    // Created without a parent because addTab takes it over; the chart view likewise takes over
    // its chart.
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Page_") + id);
    auto* view = new QChartView(MakeChart(table, [this, i](size_t row, size_t series) { ShowMembers(i, row, series); }),
                                splitter);
    view->setObjectName(QStringLiteral("Graphique_") + id);
    view->setRenderHint(QPainter::Antialiasing);
    QTableWidget* grid = MakeTable(table, splitter);
    grid->setObjectName(QStringLiteral("Tableau_") + id);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this, i](int row, int column) {
      // Column 0 holds the label, so column c stands for series c - 1. In a stacked table of 3
      // series, column 2 gives series 1, while column 0 or a column past the third series falls
      // back to 0. Tables with another kind of chart use series 0 for each column.
      const size_t series = column >= 1 && static_cast<size_t>(column) <= tables_[i].series.size() &&
                                    tables_[i].chart == club::ChartKind::kStackedBars
                                ? static_cast<size_t>(column - 1)
                                : 0;
      ShowMembers(i, static_cast<size_t>(row), series);
    });
    splitter->addWidget(view);
    splitter->addWidget(grid);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // The table's wide wish would leave the chart a strip whose captions are cut: 3 to 2 from the start.
    splitter->setSizes({3000, 2000});
    Onglets->addTab(splitter, Utf8(table.title));
  }
  // Skipped on the first fill, and when the new figures give fewer tabs than the index remembered.
  if (shown >= 0 && shown < Onglets->count()) Onglets->setCurrentIndex(shown);
}

// Indexes out of range and figures with no members behind them are ignored without a message, so a
// click on an empty value opens nothing. The members of a row are numbered like the table's
// series.
void StatisticsWindow::ShowMembers(size_t table, size_t row, size_t series) {
  if (table >= tables_.size() || row >= tables_[table].rows.size()) return;
  const club::FigureTable::Row& r = tables_[table].rows[row];
  if (series >= r.members.size() || r.members[series].empty()) return;
  QString title = Utf8(r.cells.front());
  // The series is named only where there are several to tell apart: the title is "row, series"
  // then, and the row's label alone otherwise.
  if (tables_[table].series.size() > 1) title += QStringLiteral(", ") + Utf8(tables_[table].series[series]);
  FigureMembersWindow window(title, r.members[series], figures_.names, openMember_, this);
  window.exec();
}

// Writes the tables as they stand, without reading the figures again. Cancelling the file dialog
// ends it with nothing written.
void StatisticsWindow::ExportCsv() {
  const QString start = QString::fromStdString((folder_ / "Statistiques.csv").string());
  std::optional<QString> file = dialogs_.SaveFileName(this, Utf8(t::kExportCsv), start, Utf8(t::kCsvFilter));
  if (!file) return;
  try {
    WriteTablesCsv(file->toStdString(), tables_);
    // Reached only once the file has been committed. Of the exceptions, just ExportFailure is
    // turned into a message here; others pass on to the caller.
    dialogs_.Inform(this, Utf8(t::kExportDone));
  } catch (const exports::ExportFailure& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
}

// Takes the same steps as ExportCsv, with the spreadsheet writer, which also fails with
// ExportFailure when the tables are too long for one sheet.
void StatisticsWindow::ExportSheet() {
  const QString start = QString::fromStdString((folder_ / "Statistiques.xls").string());
  std::optional<QString> file = dialogs_.SaveFileName(this, Utf8(t::kExportSheet), start, Utf8(t::kSheetFilter));
  if (!file) return;
  try {
    WriteTablesSheet(file->toStdString(), tables_);
    dialogs_.Inform(this, Utf8(t::kExportDone));
  } catch (const exports::ExportFailure& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
}

}  // namespace app
