// The member form's commands: navigation, new, modify, validate (with the two calculations
// from the toolbar), cancel and delete; the member sheet and its copy and save; the photo
// box's menu. Every command acts on the main view Dbf1; without an open table they do nothing.
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <type_traits>
#include <variant>

#include "app/app_messages.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "app/link_box_texts.h"
#include "app/main_window.h"
#include "app/page_controles.h"
#include "app/status_bar.h"
#include "controls/text_control_link.h"
#include "ui/ansi_text.h"
#include "ui/db_check_box.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_image.h"
#include "ui/db_memo.h"
#include "ui/db_radio_group.h"
#include "members/calculations.h"
#include "members/member_messages.h"
#include "members/member_sheet.h"
#include "members/member_schema.h"
#include "members/member_table_check.h"
#include "members/member_session.h"
#include "members/member_views.h"
#include "members/photo.h"
#include "platform/file.h"
#include "platform/regional.h"

namespace app {
namespace {

using data::DataSetState;

QString Ansi(const std::string& text) {
  return ui::FromAnsi(text);
}

QString MemberText(members::MemberMessage message) {
  return Ansi(members::MessageText(message));
}

std::filesystem::path PathOf(const QString& name) {
  return std::filesystem::path(name.toStdString());
}

}  // namespace

LinkBoxTexts MainWindow::FormBoxes() {
  LinkBoxTexts boxes;
  for (const BoxBinding& binding : BoxBindings()) {
    const auto add = [&](auto box) {
      if constexpr (std::is_same_v<decltype((this->*box)->Link()), controls::TextControlLink&>)
        boxes.Add(binding.field, (this->*box)->Link());
    };
    std::visit(add, binding.box);
  }
  return boxes;
}

const std::filesystem::path& MainWindow::dataFolder() const {
  return session_.DataFolder();
}

members::MemberViews& MainWindow::Views() {
  return session_.Views();
}

dbf::DbfDataset& MainWindow::Dbf1() {
  return Views().Dbf1();
}

dbf::DbfDataset& MainWindow::DbfCopy() {
  return Views().DbfCopy();
}

data::DataSource& MainWindow::DataSource1() {
  return Views().DataSource1();
}

bool MainWindow::TableOpen() const {
  return session_.Views().Dbf1().Active();
}

members::ListCaptions& MainWindow::ListCaptions() {
  return session_.Captions();
}

void MainWindow::OpenTrustedViews() {
  std::string damage;
  bool stale = false;
  try {
    Views().Open();
    members::TableVerdict verdict = members::VerifyMemberTable(*Dbf1().GetDbfFile());
    if (verdict.state == members::TableState::kSound) return;
    // Nothing is written before the user answers, not even the date of the header.
    Views().CloseUntouched();
    // Fields that are not the member table's: no index can mend that.
    if (verdict.tableDamaged) throw dbf::DbfError(verdict.Summary());
    stale = verdict.state == members::TableState::kStale;
    damage = verdict.Summary();
  } catch (const dbf::DbfDamageError& e) {
    Views().CloseUntouched();
    damage = e.what();
  }
  // Another program's records are ours to index; damage is the user's call.
  if (!stale && !dialogs_.Ask(this, QString::fromUtf8(messages::kRebuildIndexQuestion).arg(QString::fromStdString(damage))))
    throw dbf::DbfDamageError(damage);
  try {
    members::RebuildMemberIndex(dataFolder() / members::kMemberTableFile);
    Views().Open();
  } catch (const platform::FileError&) {
    // Another workstation has the table open. A sound tree can still be given a new one
    // beside it, which the others take up at their next search; damage waits for the table alone.
    if (!stale) throw;
    Views().Open();
    members::RebuildMemberTag(*Dbf1().GetDbfFile());
  }
  StatusBar1->setText(QString::fromUtf8(stale ? messages::kIndexRebuiltForOtherProgram : messages::kIndexRebuilt));
}

void MainWindow::OpenTables() {
  OpenTrustedViews();
  // Already open: the creation handler only moves to the first member.
  Dbf1().Open();
  DataSource1().GetDataSet()->First();
  RebuildSheet();
  if (!watchTimer_) {
    watchTimer_ = new QTimer(this);
    watchTimer_->setObjectName("WatchTimer");
    connect(watchTimer_, &QTimer::timeout, this, [this] { errors_.Run(this, [this] { ShowOtherWorkstationsChanges(); }); });
  }
  watchTimer_->start(1000);
  ShowIncompleteFiles();
}

void MainWindow::ShowOtherWorkstationsChanges() {
  if (!TableOpen()) return;
  dbf::DbfDataset& view = Dbf1();
  const DataSetState state = view.State();
  const bool untouched = state == DataSetState::Browse || (state == DataSetState::Edit && !view.EditClaimed());
  if (!untouched || !view.ChangedElsewhere()) return;
  // The refresh cancels the edit that only showed the member and keeps it current.
  WithoutAutoEdit([&view] { view.Refresh(); });
  if (state == DataSetState::Edit && !view.IsEmpty()) view.PrepareEdit();
}

void OpenMemberTables(MainWindow& form) {
  form.OpenTables();
}

void MainWindow::QueueAutoEdit() {
  // The surname and total boxes put the view into edit state whenever their text changes,
  // typed or shown; once the change has been dealt with, not in the middle of it.
  if (autoEditQueued_ || autoEditPaused_) return;
  autoEditQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    autoEditQueued_ = false;
    errors_.Run(this, [this] {
      // Only shows the member: a shared table locks it at the first real change.
      if (TableOpen() && Dbf1().State() == DataSetState::Browse) Dbf1().PrepareEdit();
    });
  });
}

void MainWindow::MemberShownChanged() {
  RebuildSheet();
  RefreshSeasonPage();
}

void MainWindow::RebuildSheet() {
  LinkBoxTexts boxes = FormBoxes();
  sheet_ = members::BuildMemberSheet(boxes);
  RichEdit1->setPlainText(Ansi(sheet_));
}

void MainWindow::WindowActivated() {
  RebuildSheet();
}

// Navigation.
void MainWindow::GoToFirstMember() {
  if (TableOpen()) Dbf1().First();
}
void MainWindow::GoToPreviousMember() {
  if (TableOpen()) Dbf1().Prior();
}
void MainWindow::GoToNextMember() {
  if (TableOpen()) Dbf1().Next();
}
void MainWindow::GoToLastMember() {
  if (TableOpen()) Dbf1().Last();
}
void MainWindow::Move(int distance) {
  if (TableOpen()) Dbf1().MoveBy(distance);
}
void MainWindow::GoBackFiveMembers() {
  Move(-5);
}
void MainWindow::GoForwardFiveMembers() {
  Move(5);
}

// New, modify, validate, cancel, delete.
void MainWindow::ShowFichesForNew() {
  PageControl1->setCurrentWidget(TabSheet1);
  EditNOM->setFocus();
}

void MainWindow::NewMember() {
  if (!TableOpen()) return;
  ShowFichesForNew();
  Dbf1().Insert();
}

void MainWindow::NewMemberWithSeason() {
  if (!TableOpen()) return;
  ShowFichesForNew();
  Dbf1().Insert();
  StatusBar1->setText(QString());
  LinkBoxTexts boxes = FormBoxes();
  boxes.SetText("SAISON", std::to_string(CurrentYear()));
  boxes.SetText("NATION", messages::kDefaultNationality);
}

int MainWindow::CurrentYear() const {
  return platform::DecodeDate(options_.clock ? options_.clock() : platform::Now()).year;
}

void MainWindow::EditMember() {
  if (TableOpen()) Dbf1().Edit();
}

void MainWindow::Validate(bool compute) {
  if (!TableOpen()) return;
  const DataSetState state = Dbf1().State();
  if (state != DataSetState::Edit && state != DataSetState::Insert) {
    Dbf1().Cancel();
    return;
  }
  if (EditNOM->Link().Text().empty()) {
    // What was typed stays: the surname is all that is missing.
    dialogs_.ShowError(this, QString::fromUtf8(messages::kSurnameRequired));
    PageControl1->setCurrentWidget(TabSheet1);
    EditNOM->setFocus();
    return;
  }
  if (compute) {
    ComputeIdealWeight();
    ComputeFeeTotal();
  }
  Dbf1().Post();
}

void MainWindow::SaveMemberChanges() {
  Validate(false);
}
void MainWindow::SaveMemberWithCalculations() {
  Validate(true);
}

void MainWindow::ComputeIdealWeight() {
  LinkBoxTexts boxes = FormBoxes();
  members::ComputeIdealWeight(boxes);
}

void MainWindow::ComputeFeeTotal() {
  LinkBoxTexts boxes = FormBoxes();
  members::ComputeFeeTotal(boxes);
}

void MainWindow::CancelMemberChanges() {
  if (TableOpen()) Dbf1().Cancel();
}

void MainWindow::Delete() {
  if (dialogs_.AskNoByDefault(this, QString::fromUtf8(messages::kDeleteQuestion))) {
    const bool stored = Dbf1().State() != DataSetState::Insert && !Dbf1().IsEmpty();
    const int32_t recNo = stored ? Dbf1().PhysicalRecNo() : -1;
    Dbf1().Delete();
    if (recNo > 0) lastDeleted_ = recNo;
  }
  Dbf1().Refresh();
}

void MainWindow::UndeleteMember() {
  if (!TableOpen()) return;
  const int32_t recNo = lastDeleted_;
  bool back = false;
  if (recNo > 0) WithoutAutoEdit([this, recNo, &back] { back = Dbf1().Undelete(recNo); });
  if (!back) {  // none, or brought back elsewhere already
    lastDeleted_ = -1;
    dialogs_.Inform(this, QString::fromUtf8(messages::kNothingToUndelete));
    return;
  }
  lastDeleted_ = -1;
  StatusBar1->setText(QString::fromUtf8(messages::kMemberUndeleted));
}

void MainWindow::DeleteMember() {
  if (TableOpen()) Delete();
}
void MainWindow::DeleteMemberClearingStatus() {
  if (!TableOpen()) return;
  Delete();
  StatusBar1->setText(QString());
}

// The member sheet.
void MainWindow::CopyMemberSheet() {
  if (!TableOpen()) return;
  if (!dialogs_.Ask(this, MemberText(members::MemberMessage::kAskCopySheet))) return;
  RichEdit1->selectAll();
  QApplication::clipboard()->setText(Ansi(sheet_));
}

void MainWindow::SaveMemberSheetFile() {
  if (!TableOpen()) return;
  if (!dialogs_.Ask(this, MemberText(members::MemberMessage::kAskSaveSheet))) return;
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  members::SaveMemberSheet(here, EditNOM->Link().Text(), EditPRENOM->Link().Text(), sheet_);
}

// The photo box's menu.
void MainWindow::CutPhoto() {
  if (!TableOpen() || !dialogs_.Ask(this, MemberText(members::MemberMessage::kAskCutPhoto))) return;
  Dbf1().Edit();
  DBImage1->CutToClipboard();
}

void MainWindow::CopyPhoto() {
  if (!TableOpen() || !dialogs_.Ask(this, MemberText(members::MemberMessage::kAskCopyPhoto))) return;
  DBImage1->CopyToClipboard();
}

void MainWindow::PastePhoto() {
  if (!TableOpen() || !dialogs_.Ask(this, MemberText(members::MemberMessage::kAskPastePhoto))) return;
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (mime == nullptr || mime->hasText() || !mime->hasImage()) return;
  Dbf1().Edit();
  DBImage1->PasteFromClipboard();
}

void MainWindow::InsertPhoto() {
  if (!TableOpen()) return;
  const std::optional<QString> file =
      dialogs_.OpenPictureName(this, QString::fromUtf8(messages::kImportPictureCaption),
                            QString::fromStdString(dataFolder().string()), QString::fromUtf8(messages::kJpegFilter));
  if (!file) return;
  Dbf1().Edit();
  DBImage1->LoadFromFile(PathOf(*file));
  Dbf1().Post();
}

void MainWindow::SavePhotoAs() {
  if (!TableOpen()) return;
  // The proposed extension follows the stored kind, so a pasted bitmap leaves as a .bmp.
  const members::PictureKind kind = DBImage1->Link().Shown().kind;
  const std::string name = members::ExportBaseName(EditNOM->Link().Text(), EditPRENOM->Link().Text()) +
                           members::ExportExtension(kind == members::PictureKind::kNone ? members::PictureKind::kJpeg
                                                                                        : kind);
  const QString proposed = QString::fromStdString((dataFolder() / PathOf(Ansi(name))).string());
  const std::optional<QString> file = dialogs_.SaveFileName(this, QString::fromUtf8(messages::kExportPictureCaption),
                                                            proposed, QString::fromUtf8(messages::kJpegFilter));
  if (!file) return;
  std::filesystem::path target = PathOf(*file);
  // A name typed without an extension takes the picture's own, as the PDF save adds ".pdf";
  // the picker asked about the name typed, so the name completed is asked about here.
  if (const std::string typed = target.extension().string(); typed.empty() || typed == ".") {
    if (typed == ".") target.replace_extension();
    target += members::ExportExtension(kind == members::PictureKind::kNone ? members::PictureKind::kJpeg : kind);
    std::error_code ec;
    if (std::filesystem::exists(target, ec) &&
        !dialogs_.AskNoByDefault(this, QString::fromUtf8(ui::messages::kOverwriteQuestion)
                                         .arg(QString::fromStdString(target.string()))))
      return;
  }
  members::ExportPhoto(target, DBImage1->Link().StoredBytes(), DBImage1->HasPicture());
}

void MainWindow::DeletePhoto() {
  if (!TableOpen() || !dialogs_.Ask(this, MemberText(members::MemberMessage::kAskDeletePhoto))) return;
  Dbf1().Edit();
  DBImage1->ClearPicture();
}

}  // namespace app
