// " Statistiques" over the club whose figures are known by construction: each chart holds the
// values of the table beside it, a click on a bar lists the members behind it and a
// double-click there opens the member, the season and the selection change the figures, and
// the tables export to CSV and to a spreadsheet that outside readers read back.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <fstream>

#include "app/main_window.h"
#include "app/statistics_window.h"
#include "app/windows.h"
#include <QAction>
#include "main_window_start.h"
#include "ui/error_handler.h"
#include "club/stats_fixture.h"
#include "modal.h"
#include "platform/codepage.h"
#include "platform/file_faults.h"
#include "platform/regional.h"
#include "support/find.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::Find;

// The number a table cell shows ("270", "12,5 %", "36585,00").
double CellValue(const QTableWidget* grid, int row, int column) {
  // item() hands back null for a cell that was never filled, so the row and column given here must
  // hold an item.
  QString text = grid->item(row, column)->text();
  // The sign goes together with its leading space: "12,5 %" leaves "12,5" to parse.
  text.remove(QStringLiteral(" %"));
  std::optional<double> value = platform::ParseFloat(text.toStdString());
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return one. An unreadable cell fails here and the -1 lets the test go on.
  EXPECT_TRUE(value) << text.toStdString();
  return value.value_or(-1);
}

// The values the chart draws, by row and series, and its row labels.
struct Drawn {
  std::vector<std::vector<double>> values;  // [row][series]
  // Filled from a pie's slices only; it stays empty for bars and lines, and the caller skips the
  // label check then.
  QStringList labels;
};

// Brings the three kinds of series to one shape, so that a chart can be compared with its table
// row by row. A series of another kind adds nothing.
Drawn ValuesOf(QChart* chart) {
  Drawn drawn;
  for (QAbstractSeries* series : chart->series()) {
    // qobject_cast gives null for a series of another class, so each series falls through to the
    // branch that knows it. The abstract bar class covers the plain, stacked and horizontal
    // variants.
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
      for (int s = 0; s < bars->count(); ++s) {
        QBarSet* set = bars->barSets()[s];
        // A set holds one series across the rows, so the loop transposes: sets {1,2,3} and {4,5,6}
        // become {1,4}, {2,5}, {3,6}. The resize keeps the rows already there as long as the sets
        // have the same length.
        drawn.values.resize(static_cast<size_t>(set->count()));
        for (int r = 0; r < set->count(); ++r) drawn.values[static_cast<size_t>(r)].push_back(set->at(r));
      }
    } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
      for (QPieSlice* slice : pie->slices()) {
        drawn.values.push_back({slice->value()});
        drawn.labels << slice->label();
      }
    } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
      // Only y is a figure of the table; x merely places the point.
      for (const QPointF& p : line->points()) drawn.values.push_back({p.y()});
    }
  }
  return drawn;
}

// The tests share one club on disk, while the scripted dialogs are new for each test. The windows
// are locals of the test bodies, so they are gone before dialogs_ is.
class StatisticsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Built once for the whole suite: a test that changed a member would shift the figures the
    // later tests expect.
    dir_ = new testing_support::TempDir;
    club_test::MakeStatsClub(dir_->path() / "data");
  }
  static void TearDownTestSuite() { delete dir_; }
  fs::path Folder() const { return dir_->path() / "data"; }
  // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object.
  static testing_support::TempDir* dir_;
  ui::ScriptedDialogs dialogs_;
};
testing_support::TempDir* StatisticsWindowTest::dir_ = nullptr;

TEST_F(StatisticsWindowTest, EachChartHoldsTheValuesOfItsTable) {
  StatisticsWindow window(Folder(), dialogs_, "", {});
  EXPECT_EQ(Find<QSpinBox>(&window, "EditSAISON")->value(), 2026);
  EXPECT_EQ(Find<QLabel>(&window, "Resume")->text(), "SAISON 2026 - 2027 : 270 membres dans la saison");
  const char* ids[] = {"by_category", "by_sex", "by_belt", "by_town", "by_nationality",
                       "pyramid",     "movement", "seasons", "grades", "fees"};
  for (const char* id : ids) {
    // Table and chart share an id behind two prefixes: "by_sex" gives "Tableau_by_sex" and
    // "Graphique_by_sex". The temporary string lives until the end of the statement, so c_str()
    // stays valid during the call.
    auto* grid = Find<QTableWidget>(&window, ("Tableau_" + std::string(id)).c_str());
    auto* view = Find<QChartView>(&window, ("Graphique_" + std::string(id)).c_str());
    ASSERT_NE(grid, nullptr) << id;
    ASSERT_NE(view, nullptr) << id;
    const Drawn drawn = ValuesOf(view->chart());
    // This has to stop the test on a mismatch, since the loop below indexes the drawn rows by the
    // table's row number.
    ASSERT_EQ(drawn.values.size(), static_cast<size_t>(grid->rowCount())) << id;
    // With no rows the loop would compare nothing and the test would pass for an empty table.
    ASSERT_GT(grid->rowCount(), 0) << id;
    for (int r = 0; r < grid->rowCount(); ++r) {
      // The chart's values are the table's columns after the label (a pyramid's one per sex).
      const std::vector<double>& values = drawn.values[static_cast<size_t>(r)];
      ASSERT_FALSE(values.empty()) << id;
      for (size_t s = 0; s < values.size(); ++s) {
        // Column 0 is the label, so series s stands in column s + 1: the pyramid's second series
        // is compared with column 2.
        EXPECT_DOUBLE_EQ(values[s], CellValue(grid, r, static_cast<int>(s) + 1)) << id << " row " << r;
      }
      if (!drawn.labels.isEmpty()) {
        EXPECT_EQ(drawn.labels[r], grid->item(r, 0)->text()) << id;
      }
    }
  }
  // Known by construction: the season's members on the trend's last point, the one town.
  auto* trend = Find<QTableWidget>(&window, "Tableau_seasons");
  // The trend's ten rows end with the season shown: row 9 is 2026, hence row 6 is 2026 - 3 = 2023.
  EXPECT_EQ(trend->item(9, 1)->text(), "270");
  EXPECT_EQ(trend->item(6, 1)->text(), "0");  // 2023, a season without members
  auto* towns = Find<QTableWidget>(&window, "Tableau_by_town");
  EXPECT_EQ(towns->item(0, 0)->text(), "Montargis");
  // The same amount that the export test finds beside "Total dû".
  EXPECT_EQ(Find<QTableWidget>(&window, "Tableau_fees")->item(6, 1)->text(), "36585,00");
}

TEST_F(StatisticsWindowTest, ABarListsItsMembersAndADoubleClickOpensOne) {
  std::vector<int32_t> opened;
  // The callback gets the record number of the member to open; here it just keeps the numbers in
  // order.
  StatisticsWindow window(Folder(), dialogs_, "", [&](int32_t recNo) { opened.push_back(recNo); });
  auto* view = Find<QChartView>(&window, "Graphique_movement");
  auto* bars = qobject_cast<QAbstractBarSeries*>(view->chart()->series().front());
  ASSERT_NE(bars, nullptr);
  // No list can have -1 items, so this value still there afterwards means that no list was opened.
  int listed = -1;
  QString first;
  // Set up before the signal is emitted: the results are read right after the emit, so the list
  // has to open, be read and close within it.
  app_testing::WhenModal([&](QWidget* modal) {
    // ASSERT leaves only this lambda, not the test; listed then keeps its -1 and the check below
    // fails as well.
    ASSERT_NE(modal, nullptr);
    auto* list = Find<QTreeWidget>(modal, "ListeMembres");
    listed = list->topLevelItemCount();
    // Column 1 shows the record number, the value the callback receives on the double-click.
    first = list->topLevelItem(0)->text(1);
    // Qt signals are public, so emitting one stands in for the mouse without any coordinates.
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
  });
  // The argument is the bar's index within its set, counted from 0. 290 - 261 + 1 gives the 30
  // members expected.
  emit bars->barSets().front()->clicked(2);  // "Partis": records 261 to 290
  EXPECT_EQ(listed, 30);
  EXPECT_EQ(first, "261");
  EXPECT_EQ(opened, std::vector<int32_t>{261});

  // A pie's slice and a table's row do the same.
  auto* sexes = qobject_cast<QPieSeries*>(Find<QChartView>(&window, "Graphique_by_sex")->chart()->series().front());
  ASSERT_NE(sexes, nullptr);
  listed = -1;
  app_testing::WhenModal([&](QWidget* modal) { listed = Find<QTreeWidget>(modal, "ListeMembres")->topLevelItemCount(); });
  emit sexes->slices()[2]->clicked();  // "non renseigné"
  EXPECT_EQ(listed, 27);
  auto* pyramid = Find<QTableWidget>(&window, "Tableau_pyramid");
  // Members without a birth date are in the pyramid's last row.
  const int unknownBirth = pyramid->rowCount() - 1;
  listed = -1;
  app_testing::WhenModal([&](QWidget* modal) { listed = Find<QTreeWidget>(modal, "ListeMembres")->topLevelItemCount(); });
  emit pyramid->cellDoubleClicked(unknownBirth, 2);  // born on no date, Féminin
  // The expected number is read from the cell itself: the list must hold as many members as the
  // cell counts.
  EXPECT_EQ(listed, pyramid->item(unknownBirth, 2)->text().toInt());
  // Without this, a cell of 0 and an empty list would agree and prove nothing.
  EXPECT_GT(listed, 0);
}

TEST_F(StatisticsWindowTest, TheSeasonAndTheSelectionChangeTheFigures) {
  // The filter holds an accented letter and is passed in the ANSI code page, so the UTF-8 literal
  // is converted first.
  StatisticsWindow window(Folder(), dialogs_, platform::Utf8ToAnsi("SEXE='Féminin'"), {});
  auto* choice = Find<QComboBox>(&window, "ChoixMembres");
  // Entry 0 is the whole club and entry 1 the main view's selection; the second is there because a
  // filter was given.
  ASSERT_EQ(choice->count(), 2);
  EXPECT_EQ(choice->currentIndex(), 1);  // the main view's selection first
  // Row 0 is another sex than the one selected, so it must count nobody.
  EXPECT_EQ(Find<QTableWidget>(&window, "Tableau_by_sex")->item(0, 1)->text(), "0");
  // The label is read on the next line with no event loop in between, so the change signal has to
  // recompute the figures before this call returns.
  choice->setCurrentIndex(0);
  EXPECT_EQ(Find<QLabel>(&window, "Resume")->text(), "SAISON 2026 - 2027 : 270 membres dans la saison");
  Find<QSpinBox>(&window, "EditSAISON")->setValue(2025);
  EXPECT_EQ(Find<QLabel>(&window, "Resume")->text(), "SAISON 2025 - 2026 : 240 membres dans la saison");
  Find<QSpinBox>(&window, "EditSAISON")->setValue(2000);
  // French keeps the singular after 0, hence "membre" without its s.
  EXPECT_EQ(Find<QLabel>(&window, "Resume")->text(), "SAISON 2000 - 2001 : 0 membre dans la saison");
  // No member: a count axis of whole ticks only.
  const QList<QAbstractAxis*> axes = Find<QChartView>(&window, "Graphique_by_category")->chart()->axes(Qt::Vertical);
  ASSERT_EQ(axes.size(), 1);
  // Two ticks are just the ends of the axis, which leaves no fractional mark between them.
  EXPECT_EQ(qobject_cast<QValueAxis*>(axes.front())->tickCount(), 2);
  // Back to a season with members; the trend checked below ends with it.
  Find<QSpinBox>(&window, "EditSAISON")->setValue(2025);
  EXPECT_EQ(Find<QTableWidget>(&window, "Tableau_grades")->item(0, 0)->text(), "1er dan");
  Find<QSpinBox>(&window, "EditNOMBRE")->setValue(3);
  auto* trend = Find<QTableWidget>(&window, "Tableau_seasons");
  // Three seasons ending with 2025 start at 2025 - 2 = 2023, so row 0 is 2023 and row 2 is 2025.
  ASSERT_EQ(trend->rowCount(), 3);
  EXPECT_EQ(trend->item(0, 0)->text(), "2023 - 2024");
  EXPECT_EQ(trend->item(2, 1)->text(), "240");

  StatisticsWindow everyone(Folder(), dialogs_, "", {});
  EXPECT_EQ(Find<QComboBox>(&everyone, "ChoixMembres")->count(), 1);
}

TEST_F(StatisticsWindowTest, TablesExportToCsvAndToASpreadsheetOutsideReadersRead) {
  testing_support::TempDir out;
  StatisticsWindow window(Folder(), dialogs_, "", {});
  const fs::path csv = out / "stats.csv";
  const fs::path xls = out / "stats.xls";
  // The path is queued before the click, because the click itself opens the file picker.
  dialogs_.PickNext(QString::fromStdString(csv.string()));
  Find<QPushButton>(&window, "ButtonExporterCSV")->click();
  dialogs_.PickNext(QString::fromStdString(xls.string()));
  Find<QPushButton>(&window, "ButtonExporterTableur")->click();
  ASSERT_EQ(dialogs_.boxes().size(), 2u);
  EXPECT_EQ(dialogs_.boxes()[0].kind, ui::BoxKind::Information);
  EXPECT_EQ(dialogs_.boxes()[1].kind, ui::BoxKind::Information);

  // Placed after the checks on the message boxes, so those still run where the Python module is
  // absent.
  if (!testing_support::PythonHas("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const fs::path script = out / "read.py";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before it runs. In the script, utf-8-sig drops a leading byte order mark, r[:1] copes with
  // blank rows, and a missing row makes [0] raise, which shows as a nonzero status below.
  std::ofstream(script) << "import csv, sys, xlrd\n"
                           "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig'), delimiter=';'))\n"
                           "print([r for r in rows if r[:1] == ['Montargis']][0])\n"
                           "print([r for r in rows if r[:1] == ['Total dû']][0])\n"
                           "sheet = xlrd.open_workbook(sys.argv[2]).sheet_by_index(0)\n"
                           "cells = [[sheet.cell(r, c).value for c in range(sheet.ncols)] for r in range(sheet.nrows)]\n"
                           "print([r[:3] for r in cells if r[0] == 'Montargis'][0])\n"
                           "print([r[:2] for r in cells if r[0] == 'Total dû'][0])\n";
  const testing_support::Run run =
      testing_support::RunProgram("/usr/bin/python3", {script.string(), csv.string(), xls.string()}, out / "err.txt");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = testing_support::Lines(run.out);
  // One line per print; the count is asserted because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  auto* towns = Find<QTableWidget>(&window, "Tableau_by_town");
  const std::string count = towns->item(0, 1)->text().toStdString();
  const std::string share = towns->item(0, 2)->text().toStdString();
  // Python's csv reader returns text, so the cells come back quoted and formatted as the table
  // shows them.
  EXPECT_EQ(lines[0], "['Montargis', '" + count + "', '" + share + "']");
  EXPECT_EQ(lines[1], "['Total dû', '36585,00']");
  // In the spreadsheet the count is a number, which Python prints with a trailing ".0". The prefix
  // "['Montargis', " is 14 characters long, so the cut ends just after the count's digits.
  EXPECT_EQ(lines[2].substr(0, 14 + count.size()), "['Montargis', " + count) << lines[2];
  // A real number here, against the text '36585,00' in the CSV file.
  EXPECT_EQ(lines[3], "['Total dû', 36585.0]");
}

// A disk that fills up while the file is written: an error, and the earlier file kept whole.
TEST_F(StatisticsWindowTest, AnExportThatCannotBeWrittenSaysSoAndKeepsTheEarlierFile) {
  testing_support::TempDir out;
  StatisticsWindow window(Folder(), dialogs_, "", {});
  for (const char* name : {"stats.csv", "stats.xls"}) {
    const fs::path file = out / name;
    // The temporary stream closes at once, so the earlier content is on disk before the export
    // begins.
    std::ofstream(file) << "earlier";
    // Drops the previous round's box, so that the count below is this round's alone.
    dialogs_.Clear();
    dialogs_.PickNext(QString::fromStdString(file.string()));
    // Installed after the earlier file is written, so the fault strikes the export and not the
    // preparation.
    platform::InstallFaultPlan({1, platform::FaultAction::DiskFull});
    Find<QPushButton>(&window, std::string(name).ends_with(".csv") ? "ButtonExporterCSV" : "ButtonExporterTableur")
        ->click();
    // Removed before the file is read back and before the next round writes its own.
    platform::ClearFaultPlan();
    ASSERT_EQ(dialogs_.boxes().size(), 1u) << name;
    EXPECT_EQ(dialogs_.boxes()[0].kind, ui::BoxKind::Error) << name;
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier") << name;
  }
}

TEST_F(StatisticsWindowTest, TheAnnualReportPrintsTheSeasonShownOrFromTheMenuTheCurrentOne) {
  std::vector<club::FiguresRequest> printed;
  // The empty braces are the callback that opens a member; the last argument prints the report,
  // and here it keeps the request instead.
  StatisticsWindow window(Folder(), dialogs_, platform::Utf8ToAnsi("SEXE='Féminin'"), {},
                          [&](QWidget*, const club::FiguresRequest& request) { printed.push_back(request); });
  Find<QSpinBox>(&window, "EditSAISON")->setValue(2025);
  Find<QPushButton>(&window, "ButtonRapport")->click();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].season, 2025);
  // The request carries the selection as well as the season, so the report covers the members
  // shown in the window.
  EXPECT_EQ(printed[0].filter, platform::Utf8ToAnsi("SEXE='Féminin'"));
  StatisticsWindow alone(Folder(), dialogs_, "", {});
  // Built without a print callback, so the button has nothing to call and must be disabled.
  EXPECT_FALSE(Find<QPushButton>(&alone, "ButtonRapport")->isEnabled());

  // Declared before windows, so it is destroyed after them.
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  StartMainWindow(dialogs_, errors, Folder(), windows, form);
  ASSERT_NE(form, nullptr);
  Find<QAction>(form, "Rapportannuel1")->trigger();
  SettleEvents();
  // From the menu the report reaches the scripted dialogs as a preview, for 2026 and the whole
  // club, whatever season the window above was set to.
  ASSERT_EQ(dialogs_.previews().size(), 1u);
  const std::vector<std::string> texts = dialogs_.previews()[0].Texts(0);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SAISON 2026 - 2027"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "270 membres dans la saison"), texts.end());
  EXPECT_GE(dialogs_.previews()[0].pageCount, 3);

  // The menu's " Statistiques" opens on the whole club when the main view shows everyone.
  QString shown;
  int choices = 0;
  // The handler has to be in place before the menu entry is triggered, and is set again for the
  // second opening below.
  app_testing::WhenModal([&](QWidget* modal) {
    ASSERT_NE(modal, nullptr);
    shown = Find<QLabel>(modal, "Resume")->text();
    choices = Find<QComboBox>(modal, "ChoixMembres")->count();
  });
  Find<QAction>(form, "Statistiques1")->trigger();
  EXPECT_EQ(shown, "SAISON 2026 - 2027 : 270 membres dans la saison");
  EXPECT_EQ(choices, 1);
  // After the menu's Séniors filter, on the selection first: the fixture's i % 9 == 7.
  Find<QAction>(form, "Seniors")->trigger();
  // Lets the filter take effect before the statistics window reads the main view's selection.
  SettleEvents();
  app_testing::WhenModal([&](QWidget* modal) {
    ASSERT_NE(modal, nullptr);
    shown = Find<QLabel>(modal, "Resume")->text();
    choices = Find<QComboBox>(modal, "ChoixMembres")->count();
  });
  Find<QAction>(form, "Statistiques1")->trigger();
  // One member in nine: 270 / 9 = 30.
  EXPECT_EQ(shown, "SAISON 2026 - 2027 : 30 membres dans la saison");
  EXPECT_EQ(choices, 2);
}

}  // namespace
}  // namespace app
