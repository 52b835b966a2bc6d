// The main window's part of the season's papers: the Club menu's three windows and the count
// of incomplete files in the status bar once the member table is open.
#include "app/document_windows.h"
#include "app/main_window.h"
#include "app/page_controles.h"
#include "app/status_bar.h"
#include "club/documents_texts.h"
#include "dbf/dataset/dbf_dataset.h"
#include "platform/regional.h"
#include "ui/dialogs.h"

namespace app {
namespace {

std::string Ymd(double dateTime) {
  const platform::Date d = platform::DecodeDate(dateTime);
  return std::to_string(d.year * 10000 + d.month * 100 + d.day);
}

}  // namespace

void MainWindow::OpenMemberDocuments() {
  if (!TableOpen()) return;
  if (Dbf1().IsEmpty()) {
    dialogs_.Inform(this, QString::fromUtf8(club::texts::kNoMember));
    return;
  }
  // The documents tick the record's boxes under its lock: the record is left first.
  if (!SettlePendingChanges()) return;
  WithoutAutoEdit([this] { Dbf1().CheckBrowseMode(); });
  MemberDocumentsWindow window(dataFolder(), dialogs_, Dbf1().PhysicalRecNo(),
                               Ymd(options_.clock ? options_.clock() : platform::Now()), this);
  window.exec();
  if (window.Changed()) WithoutAutoEdit([this] { Dbf1().Refresh(); });
}

void MainWindow::OpenMissingDocuments() {
  if (!TableOpen()) return;
  MissingDocumentsWindow window(dataFolder(), dialogs_, Ymd(options_.clock ? options_.clock() : platform::Now()),
                                Printer(), [this](int32_t recNo) {
                                  if (!SettlePendingChanges()) return;
                                  WithoutAutoEdit([&] {
                                    Dbf1().CheckBrowseMode();
                                    Dbf1().GotoBookmark(data::Bookmark{recNo});
                                  });
                                  PageControl1->setCurrentWidget(TabSheet2);
                                }, this);
  window.exec();
}

void MainWindow::OpenDocumentRules() {
  DocumentRulesWindow window(dataFolder(), dialogs_, Ymd(options_.clock ? options_.clock() : platform::Now()), this);
  window.exec();
}

void MainWindow::ShowIncompleteFiles() {
  // A message already there (an index rebuilt) is worth more than the count.
  if (!StatusBar1->text().trimmed().isEmpty()) return;
  QString text;
  try {
    text = IncompleteFilesText(dataFolder(), Ymd(options_.clock ? options_.clock() : platform::Now()));
  } catch (const std::exception&) {  // a register that cannot be read says so in its windows and in check
  }
  if (!text.isEmpty()) StatusBar1->setText(text);
}

}  // namespace app
