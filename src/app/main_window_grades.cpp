// The grade commands of the Club menu: each opens its window over the data folder, with the
// program's boxes and printer, and refreshes the member record when a grade was written
// (its belt follows the grades).
#include "app/grade_windows.h"
#include "app/main_window.h"
#include "club/grade_texts.h"
#include "data/data_set.h"
#include "dbf/dataset/dbf_dataset.h"
#include "platform/regional.h"
#include "ui/dialogs.h"

namespace app {
namespace {

std::string TodayYmd(const std::function<double()>& clock) {
  const platform::Date d = platform::DecodeDate(clock ? clock() : platform::Now());
  return std::to_string(d.year * 10000 + d.month * 100 + d.day);
}

}  // namespace

// The grade windows write the member records (the belt) under their locks: what was typed in
// the record shown is saved or dropped first (the question the program asks before closing),
// the edit that only showed the member is let go, and the record is shown again afterwards.
bool MainWindow::LetGoOfTheRecordShown() {
  if (!SettlePendingChanges()) return false;
  if (Dbf1().State() == data::DataSetState::Insert) {
    dialogs_.ShowError(this, QString::fromUtf8(club::grade_texts::kFinishRecordFirst));
    return false;
  }
  if (Dbf1().State() == data::DataSetState::Edit) WithoutAutoEdit([this] { Dbf1().Cancel(); });
  return true;
}

void MainWindow::ShowTheRecordAgain(bool changed) {
  if (changed) WithoutAutoEdit([this] { Dbf1().Refresh(); });
  QueueAutoEdit();
}

void MainWindow::OpenMemberGrades() {
  if (!TableOpen()) return;
  if (Dbf1().IsEmpty()) {
    dialogs_.Inform(this, QString::fromUtf8(club::grade_texts::kNoMember));
    return;
  }
  if (!LetGoOfTheRecordShown()) return;
  MemberGradesWindow window({dataFolder(), dialogs_, Printer(), TodayYmd(options_.clock)}, Dbf1().PhysicalRecNo(),
                            this);
  window.exec();
  ShowTheRecordAgain(window.Changed());
}

void MainWindow::OpenGradeExam() {
  if (!TableOpen()) return;
  if (!LetGoOfTheRecordShown()) return;
  GradeExamWindow window(
      {dataFolder(), dialogs_, Printer(), TodayYmd(options_.clock)},
      [this](int32_t recNo) {
        if (Dbf1().State() == data::DataSetState::Browse) Dbf1().GotoBookmark(data::Bookmark{recNo});
      },
      this);
  window.exec();
  ShowTheRecordAgain(window.Recorded());
}

void MainWindow::OpenGradeRules() {
  GradeRulesWindow window({dataFolder(), dialogs_, Printer(), TodayYmd(options_.clock)}, this);
  window.exec();
}

}  // namespace app
