// The Club menu's papers of the selection (cards, labels, photo board), the attendance sheet,
// the classes and the check-in window. Each paper asks its choices first, then is laid out
// over the main view and handed to the preview on the one printer every report uses.
#include <memory>

#include "app/attendance_windows.h"
#include "app/main_window.h"
#include "club/attendance_texts.h"
#include "club_reports/club_papers_print.h"
#include "data/data_set.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/data_folder.h"
#include "platform/regional.h"
#include "reports/report_pictures.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"

namespace app {
namespace {

std::string Digits(int n, int width) {
  std::string text = std::to_string(n);
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), '0');
  return text;
}

std::string TodayText() {
  const platform::Date d = platform::DecodeDate(platform::Today());
  return Digits(d.year, 4) + Digits(d.month, 2) + Digits(d.day, 2);
}

std::string NowText() {
  int h = 0, m = 0, s = 0, ms = 0;
  platform::DecodeTime(platform::Now(), h, m, s, ms);
  return Digits(h, 2) + ":" + Digits(m, 2);
}

}  // namespace

void MainWindow::PrintMemberCards() { PrintClubPaper(static_cast<int>(club_reports::ClubPaper::kCards)); }
void MainWindow::PrintAddressLabels() { PrintClubPaper(static_cast<int>(club_reports::ClubPaper::kLabels)); }
void MainWindow::PrintPhotoBoard() { PrintClubPaper(static_cast<int>(club_reports::ClubPaper::kPhotos)); }
void MainWindow::PrintAttendanceSheet() { PrintClubPaper(static_cast<int>(club_reports::ClubPaper::kAttendance)); }

void MainWindow::PrintClubPaper(int which) {
  if (!TableOpen()) return;
  const auto paper = static_cast<club_reports::ClubPaper>(which);
  if (paper != club_reports::ClubPaper::kAttendance) {
    // The selection is walked: what was typed is saved or dropped as the user says first, and
    // an edit begun without a change is left.
    if (!SettlePendingChanges()) return;
    if (Dbf1().State() != data::DataSetState::Browse) Dbf1().Cancel();
  }
  PaperChoicesWindow choices(paper, dataFolder(), this);
  if (choices.exec() != QDialog::Accepted) return;
  club_reports::PaperRequest request;
  request.folder = dataFolder();
  request.paper = paper;
  request.options = choices.Options();
  request.currentOnly = choices.CurrentOnly();
  if (paper != club_reports::ClubPaper::kAttendance) {
    request.view = &Dbf1();
    request.recordOf = [this] { return Dbf1().PhysicalRecNo(); };
  }
  std::unique_ptr<pages::Document> document;
  WithoutAutoEdit([&] {
    // The selection walks the main view: the boxes and the grid follow once it is read.
    data::ControlsDisabler quiet(Dbf1());
    const data::Bookmark shown = Dbf1().GetBookmark();
    try {
      document = club_reports::LayClubPaper(request, reports::LoadReportPictures(dataFolder()));
    } catch (const std::exception& e) {
      dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    }
    if (paper != club_reports::ClubPaper::kAttendance && !Dbf1().IsEmpty()) Dbf1().GotoBookmark(shown);
  });
  if (!document) return;
  document->SetAuthor(members::ClubName(dataFolder()));
  dialogs_.Preview(this, *document, Printer());
}

void MainWindow::OpenClasses() {
  if (!TableOpen()) return;
  ClassesWindow window(dataFolder(), dialogs_, [this] {
    return Dbf1().IsEmpty() || Dbf1().State() != data::DataSetState::Browse ? 0 : Dbf1().PhysicalRecNo();
  }, this);
  window.exec();
}

void MainWindow::OpenCheckIn() {
  if (!TableOpen()) return;
  CheckInWindow window(dataFolder(), dialogs_, TodayText, NowText, this);
  window.exec();
}

}  // namespace app
