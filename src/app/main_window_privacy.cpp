// Menu Club, personal data: " Effacer définitivement…" (the member shown erased for good, after
// a question whose default is no), " Données de l'adhérent…" (the member's own copy: the paper
// previewed, to print or save as PDF, then the same as a JSON file) and " Anciens adhérents".
#include "app/main_window.h"
#include "app/privacy_windows.h"
#include "club/erasure.h"
#include "club/privacy_texts.h"
#include "club/retention.h"
#include "club/subject_access.h"
#include "club_reports/letterhead.h"
#include "club_reports/subject_access_paper.h"
#include "dbf/dataset/dbf_dataset.h"
#include "platform/file_place.h"
#include "platform/regional.h"
#include "reports/report_pictures.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace texts = club::privacy_texts;

// Runs the three personal data commands, each stopping at once when no table is open. The two that
// can erase let go of the record shown before touching the data folder, and must then call
// ShowTheRecordAgain on every path, its flag telling whether anything was erased. The copy command
// only reads, and builds both the paper and the JSON from one reading.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Packs the day into digits: year 2030, month 4, day 7 gives 20300000 + 400 + 7 = "20300407". An
// unset clock falls back to the system time.
std::string Ymd(const std::function<double()>& clock) {
  const platform::Date d = platform::DecodeDate(clock ? clock() : platform::Now());
  return std::to_string(d.year * 10000 + d.month * 100 + d.day);
}

}  // namespace

void MainWindow::EraseMemberForGood() {
  if (!TableOpen()) return;
  if (Dbf1().IsEmpty()) {
    dialogs_.Inform(this, Utf8(texts::kNothingToErase));
    return;
  }
  if (!LetGoOfTheRecordShown()) return;
  const int32_t recNo = Dbf1().PhysicalRecNo();
  // Planned before the question because the name comes from it; the closing message reuses that
  // name once the member is gone.
  const club::ErasureReport plan = club::PlanErasure(dataFolder(), recNo);
  const QString name = QString::fromStdString(plan.fingerprint.Describe(plan.codePage));
  if (!dialogs_.AskNoByDefault(this, Utf8(texts::kAskErase).replace("%1", name))) {
    // A refusal must also bring back the record let go above.
    ShowTheRecordAgain(false);
    return;
  }
  club::EraseMember(dataFolder(), recNo);
  ShowTheRecordAgain(true);
  RefreshSeasonPage();
  dialogs_.Inform(this, Utf8(texts::kErased).replace("%1", name));
}

void MainWindow::ShowMemberCopy() {
  if (!TableOpen()) return;
  if (Dbf1().IsEmpty()) {
    dialogs_.Inform(this, Utf8(texts::kNothingToErase));
    return;
  }
  // The holdings are read from the data folder, so changes still pending in the boxes are settled
  // first.
  if (!SettlePendingChanges()) return;
  const club::MemberHoldings held = club::ReadMemberHoldings(dataFolder(), Dbf1().PhysicalRecNo());
  std::unique_ptr<pages::Document> paper = club_reports::LaySubjectAccessPaper(
      held, club_reports::ReadClubDetails(dataFolder()), reports::LoadReportPictures(dataFolder()), Ymd(options_.clock));
  dialogs_.Preview(this, *paper, Printer());
  const std::optional<QString> json =
      dialogs_.SaveFileName(this, Utf8(texts::kSaveCopyTitle),
                            QString::fromStdString("Donnees-" + std::to_string(held.member) + ".json"),
                            Utf8("JSON (*.json)"));
  // Declining the file name skips only the JSON; the paper has already been previewed.
  if (!json || json->isEmpty()) return;
  platform::WriteFileAside(json->toStdString(), club::HoldingsJson(held));
}

void MainWindow::OpenFormerMembers() {
  if (!TableOpen()) return;
  if (!LetGoOfTheRecordShown()) return;
  FormerMembersWindow window(dataFolder(), dialogs_, club::SeasonOn(Ymd(options_.clock)), this);
  window.exec();
  ShowTheRecordAgain(window.Erased());
}

}  // namespace app
