// " Statistiques" (menu Club): the season's figures of the whole club or of the main view's
// selection, each on its tab as a chart (Qt Charts) with its table beside it. A click on a bar
// or a slice, or a double-click on a table's row, lists the members behind it; a double-click
// on a member there opens it in the main window. Every table exports to CSV and to a
// spreadsheet; " Rapport annuel…" prints the season and selection shown. The figures are club's; this window only places them.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "club/club_figures.h"
#include "club/figure_tables.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace ui {
class Dialogs;
}

namespace app {

// The list of the members behind one figure; a double-click opens one and closes the list.
class FigureMembersWindow : public QDialog {
 public:
  FigureMembersWindow(const QString& title, const std::vector<int32_t>& members, const std::vector<std::string>& names,
                      std::function<void(int32_t)> openMember, QWidget* parent = nullptr);

 private:
  QTreeWidget* ListeMembres;
};

class StatisticsWindow : public QDialog {
 public:
  // `filter`: the main view's filter (the program's code page), empty when it shows everyone.
  // `openMember` shows member record RECNO in the main window; `printReport` previews the
  // annual report of a season and selection over the window.
  using ReportPrinter = std::function<void(QWidget* parent, const club::FiguresRequest& request)>;
  StatisticsWindow(std::filesystem::path folder, ui::Dialogs& dialogs, std::string filter,
                   std::function<void(int32_t)> openMember, ReportPrinter printReport = {}, QWidget* parent = nullptr);

  // The figures and tables shown (for the report and the tests).
  const club::Figures& Figures() const { return figures_; }
  const std::vector<club::FigureTable>& Tables() const { return tables_; }
  // Lists the members behind value `series` of row `row` of table `table` (modal).
  void ShowMembers(size_t table, size_t row, size_t series);

 private:
  // Reads the figures of `season` (0: the current one) and lays out the tabs anew.
  void Refresh(int season);
  void Fill();
  void ExportCsv();
  void ExportSheet();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  std::string filter_;
  std::function<void(int32_t)> openMember_;
  ReportPrinter printReport_;
  club::FiguresRequest request_;
  club::Figures figures_;
  std::vector<club::FigureTable> tables_;
  QSpinBox* EditSAISON;
  QSpinBox* EditNOMBRE;  // seasons in the trend
  QComboBox* ChoixMembres;
  QLabel* Resume;
  QTabWidget* Onglets;
  QPushButton* ButtonExporterCSV;
  QPushButton* ButtonExporterTableur;
  QPushButton* ButtonRapport;
  QPushButton* ButtonFermer;
};

}  // namespace app
