// The Club menu's import and export of members: the import writes new members (the views are
// refreshed afterwards), the export takes the members the main view shows, in its order.
#include "app/main_window.h"
#include "app/member_exchange_windows.h"
#include "data/data_set.h"
#include "dbf/dataset/dbf_dataset.h"
#include "ui/dialogs.h"

namespace app {

void MainWindow::OpenImportWindow() {
  if (!TableOpen()) return;
  if (!SettlePendingChanges()) return;
  ImportWindow window(dataFolder(), dialogs_, this);
  window.exec();
  if (window.Written()) Dbf1().Refresh();
}

void MainWindow::OpenColumnExport() {
  if (!TableOpen() || !SettlePendingChanges()) return;
  // The main view's members, walked without the boxes following, then the member shown again.
  std::vector<int32_t> recNos;
  {
    data::ControlsDisabler still(Dbf1());
    const data::Bookmark shown = Dbf1().GetBookmark();
    for (Dbf1().First(); !Dbf1().Eof(); Dbf1().Next()) recNos.push_back(Dbf1().PhysicalRecNo());
    if (shown) Dbf1().GotoBookmark(shown);
  }
  ColumnExportWindow window(dataFolder(), std::move(recNos), dialogs_, options_.settings, this);
  window.exec();
}

}  // namespace app
