// Menu Club: " Statistiques", over the whole club or the members the main view's filter shows.
#include "app/main_window.h"
#include "app/statistics_window.h"
#include "dbf/dataset/dbf_dataset.h"

namespace app {

void MainWindow::OpenStatistics() {
  if (!TableOpen()) return;
  const std::string filter = Dbf1().Filtered() ? Dbf1().Filter() : std::string();
  StatisticsWindow window(dataFolder(), dialogs_, filter, [this](int32_t recNo) {
    if (Dbf1().State() == data::DataSetState::Browse) Dbf1().GotoBookmark(data::Bookmark{recNo});
  }, this);
  window.exec();
}

}  // namespace app
