// Menu Club: " Statistiques", over the whole club or the members the main view's filter
// shows, and " Rapport annuel…", the current season's report for the general meeting (the
// statistics window prints it for the season and selection it shows).
#include "app/main_window.h"
#include "app/statistics_window.h"
#include "club_reports/annual_report.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/data_folder.h"
#include "ui/dialogs.h"

namespace app {

void MainWindow::OpenStatistics() {
  if (!TableOpen()) return;
  const std::string filter = Dbf1().Filtered() ? Dbf1().Filter() : std::string();
  StatisticsWindow window(
      dataFolder(), dialogs_, filter,
      [this](int32_t recNo) { GoToMember(recNo); },
      [this](QWidget* parent, const club::FiguresRequest& request) {
        std::unique_ptr<pages::Document> report = club_reports::LayAnnualReport(dataFolder(), request);
        dialogs_.Preview(parent, *report, Printer());
      },
      this);
  window.exec();
}

void MainWindow::PrintAnnualReport() {
  if (!TableOpen()) return;
  std::unique_ptr<pages::Document> report = club_reports::LayAnnualReport(dataFolder(), {});
  dialogs_.Preview(this, *report, Printer());
}

}  // namespace app
