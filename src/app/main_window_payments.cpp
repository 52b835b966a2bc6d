// The main window's payment entries: each opens its window over the data folder, the member
// shown being the one " Règlements" and " Familles" work on.
#include "app/main_window.h"
#include "app/payment_windows.h"
#include "data/data_set.h"
#include "dbf/dataset/dbf_dataset.h"
#include "ui/dialogs.h"
#include "club/payment_texts.h"

namespace app {

void MainWindow::OpenPayments() {
  if (!TableOpen()) return;
  if (Dbf1().IsEmpty()) {
    dialogs_.Inform(this, QString::fromUtf8(club::payment_texts::kNoMember).trimmed());
    return;
  }
  PaymentsWindow window(dataFolder(), dialogs_, Dbf1().PhysicalRecNo(),
                        [this](pages::Document& paper) { dialogs_.Preview(this, paper, Printer()); }, this);
  window.exec();
}

void MainWindow::OpenFamilies() {
  if (!TableOpen()) return;
  FamiliesWindow window(dataFolder(), dialogs_, Dbf1().IsEmpty() ? 0 : Dbf1().PhysicalRecNo(), this);
  window.exec();
}

void MainWindow::OpenPaymentFollowUp() {
  if (!TableOpen()) return;
  PaymentFollowUpWindow window(
      dataFolder(), dialogs_, [this](pages::Document& paper) { dialogs_.Preview(this, paper, Printer()); },
      [this](int32_t recNo) { GoToMember(recNo); },
      this);
  window.exec();
}

}  // namespace app
