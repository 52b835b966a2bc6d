// The report commands of the main window: the member card (menu and toolbar), the member list,
// the two reference sheets and the association sheet the association window asks for. Each
// lays its document out and hands it to the preview on the one printer every report uses.
#include <QComboBox>
#include <memory>

#include "app/main_window.h"
#include "app/windows.h"
#include "data/data_set.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/data_folder.h"
#include "members/list_captions.h"
#include "reports/association_sheet.h"
#include "reports/member_card.h"
#include "reports/member_list.h"
#include "reports/reference_sheets.h"
#include "reports/report_pictures.h"
#include "ui/ansi_text.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"

namespace app {

void MainWindow::PrintMemberCard() {
  if (!memberCard_) memberCard_ = std::make_unique<reports::MemberCard>();
  // A season that is not a whole number stops here, before anything is laid out.
  memberCard_->Prepare(ui::ToAnsi(EditSAISON->currentText()), ui::ToAnsi(EditCEINTURES->text()));
  std::unique_ptr<pages::Document> card =
      memberCard_->Lay(Dbf1(), reports::LoadReportPictures(dataFolder()));
  card->SetAuthor(members::ClubName(dataFolder()));
  dialogs_.Preview(this, *card, Printer());
}

void MainWindow::PrintMemberList() {
  WithoutAutoEdit([this] {
    // The list walks the main view: the boxes and the grid follow only once it has ended.
    data::ControlsDisabler quiet(Dbf1());
    std::unique_ptr<pages::Document> list =
        reports::LayMemberList(Dbf1(), ListCaptions(), reports::LoadReportPictures(dataFolder()));
    list->SetAuthor(members::ClubName(dataFolder()));
    dialogs_.Preview(this, *list, Printer());  // lays the list out to its last member
  });
  DBGrid1->ShowCurrentAtTop();
}

void MainWindow::OpenAgeSheet() {
  std::unique_ptr<pages::Document> sheet =
      reports::LayAgeSheet(CurrentYear(), reports::LoadReportPictures(dataFolder()));
  sheet->SetAuthor(members::ClubName(dataFolder()));
  dialogs_.Preview(this, *sheet, Printer());
}

void MainWindow::OpenBeltSheet() {
  std::unique_ptr<pages::Document> sheet = reports::LayBeltSheet(reports::LoadReportPictures(dataFolder()));
  sheet->SetAuthor(members::ClubName(dataFolder()));
  dialogs_.Preview(this, *sheet, Printer());
}

void MainWindow::PrintAssociationSheet(QWidget* parent, const std::string& seasonYearText) {
  if (!windows_.alpTable1) return;
  if (!associationSheet_) associationSheet_ = std::make_unique<reports::AssociationSheet>();
  associationSheet_->Prepare(seasonYearText);
  std::unique_ptr<pages::Document> sheet =
      associationSheet_->Lay(*windows_.alpTable1, reports::LoadReportPictures(dataFolder()));
  dialogs_.Preview(parent != nullptr ? parent : this, *sheet, Printer());
}

}  // namespace app
