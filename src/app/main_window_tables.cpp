// The whole-table commands of the main window: backup, empty, refresh, count, the copy to the
// clipboard and the eight exports. The exports and the copy run the window's one export
// component over the export view DbfCopy; the backup and the export table are in members.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <filesystem>

#include "app/app_messages.h"
#include "app/main_window.h"
#include "club/encrypted_backup.h"
#include "club/privacy_texts.h"
#include "app/export_progress.h"
#include "app/status_bar.h"
#include "app/user_settings.h"
#include "club/club_texts.h"
#include "club/companion_table.h"
#include "club/grade_register.h"
#include "club/register_backup.h"
#include "club/register_tables.h"
#include "club/season_register.h"
#include "dbf/dataset/dbf_dataset.h"
#include "exports/data_set_export.h"
#include "exports/data_set_source.h"
#include "exports/export_formats.h"
#include "exports/program_settings.h"
#include "members/member_backup.h"
#include "members/member_messages.h"
#include "members/member_views.h"
#include "members/table_commands.h"
#include "platform/codepage.h"
#include "ui/ansi_text.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "ui/french_messages.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using data::DataSetState;

QString MemberText(members::MemberMessage message) { return ui::FromAnsi(members::MessageText(message)); }

class QtClipboard : public exports::Clipboard {
 public:
  void SetText(const std::string& text) override { QApplication::clipboard()->setText(ui::FromAnsi(text)); }
};

class DialogNotifier : public exports::Notifier {
 public:
  DialogNotifier(ui::Dialogs& dialogs, QWidget* parent) : dialogs_(dialogs), parent_(parent) {}
  void Information(const std::string& text) override { dialogs_.Inform(parent_, ui::FromAnsi(text)); }
  void Error(const std::string& text) override { dialogs_.ShowError(parent_, ui::FromAnsi(text)); }

 private:
  ui::Dialogs& dialogs_;
  QWidget* parent_;
};

}  // namespace

// The window's export component (DataSetExport1) over the export view, with its desktop.
struct MainWindow::TableExporter {
  TableExporter(MainWindow& form) : source(form.DbfCopy()), notifier(form.dialogs(), &form) {
    exports::ApplyProgramSettings(exporter);
    exporter.DataSet = &source;
    exporter.clipboard = &clipboard;
    exporter.notifier = &notifier;
  }
  ~TableExporter() { exporter.DataSet = nullptr; }

  exports::DataSetSource source;
  QtClipboard clipboard;
  DialogNotifier notifier;
  exports::DataSetExport exporter;
};

// Built at the first export or copy and then kept. Settings made by one command are still there
// for the next, which is why CopyTable and ExportTable both set style and type before Execute.
MainWindow::TableExporter& MainWindow::Exporter() {
  if (!exporter_) exporter_ = std::make_shared<TableExporter>(*this);
  return *exporter_;
}

void MainWindow::BackUpTable() {
  BackUp();
}

bool MainWindow::BackUp() {
  if (!TableOpen()) return false;
  bool encrypt = false;
  const std::optional<QString> folder =
      dialogs_.FolderNameWithBox(this, MemberText(members::MemberMessage::kBackupFolderCaption), QString(),
                                 QString::fromUtf8(club::privacy_texts::kEncryptBackup), encrypt);
  if (!folder || folder->isEmpty()) return false;
  members::BackupOptions options;
  // A member being changed here is locked by this window: its disk image stays as it was.
  if (Dbf1().State() == DataSetState::Edit) options.ownRecord = Dbf1().PhysicalRecNo();
  options.waitMilliseconds = 5000;
  if (encrypt) return BackUpEncrypted(fs::path(folder->toStdString()), options);
  club::AddRegisterToBackup(dataFolder(), options);
  members::BackupResult result;
  try {
    result = members::BackUpMemberTable(dataFolder(), fs::path(folder->toStdString()), options);
  } catch (const members::BackupError& e) {
    dialogs_.ShowError(this, ui::FromAnsi(members::BackupFailureText(e)));
    return false;
  }
  // The dated folder of this backup, where a restore finds it.
  dialogs_.Inform(this, ui::FromAnsi(members::BackupDoneText(
                            ui::ToAnsi(QString::fromStdString(result.folder.string())))));
  return true;
}

// The same set as one archive only its passphrase opens (club/encrypted_backup.h).
bool MainWindow::BackUpEncrypted(const fs::path& folder, const members::BackupOptions& options) {
  namespace texts = club::privacy_texts;
  const std::optional<QString> passphrase =
      dialogs_.Passphrase(this, QString::fromUtf8(texts::kPassphraseTitle), QString::fromUtf8(texts::kPassphrasePrompt),
                          QString::fromUtf8(texts::kPassphraseAgain));
  if (!passphrase || passphrase->isEmpty()) return false;
  club::EncryptedBackup result;
  try {
    result = club::WriteEncryptedBackup(dataFolder(), folder, passphrase->toStdString(), options);
  } catch (const members::BackupError& e) {
    dialogs_.ShowError(this, ui::FromAnsi(members::BackupFailureText(e)));
    return false;
  } catch (const club::ArchiveError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(texts::kEncryptedBackupFailed).replace("%1", QString::fromUtf8(e.what())));
    return false;
  }
  dialogs_.Inform(this, QString::fromUtf8(texts::kEncryptedBackupDone)
                            .replace("%1", QString::fromStdString(result.archive.string())));
  return true;
}

void MainWindow::EmptyTable() {
  if (!TableOpen()) return;
  QString question = MemberText(members::MemberMessage::kAskEmptyTable);
  if (Dbf1().OpenElsewhere()) question.prepend(QString::fromUtf8(messages::kTableOpenElsewhere));
  if (!dialogs_.AskNoByDefault(this, question)) return;
  // The last chance to keep the members: a backup declined or failed empties nothing.
  switch (dialogs_.AskYesNoCancel(this, QString::fromUtf8(messages::kBackUpBeforeEmptyQuestion))) {
    case ui::Answer::kYes:
      if (!BackUp()) return;
      break;
    case ui::Answer::kNo: break;
    case ui::Answer::kCancel: return;
  }
  // The register's rows name members by record number: kept, they would be handed to the
  // members typed in next. Asked before anything is emptied.
  const bool emptyRegister =
      !club::ExistingRegisterTables(dataFolder()).empty() &&
      dialogs_.AskNoByDefault(this, QString::fromUtf8(club::texts::kAskEmptyClubRegister));
  WithoutAutoEdit([this] {
    Dbf1().EmptyTable();
    lastDeleted_ = -1;  // no record left to bring back
    Dbf1().Refresh();
    DBGrid1->ShowCurrentAtTop();
  });
  if (emptyRegister) club::EmptyRegister(dataFolder());
}

void MainWindow::RefreshTable() {
  if (!TableOpen()) return;
  if (!dialogs_.Ask(this, MemberText(members::MemberMessage::kAskRefreshTable))) return;
  WithoutAutoEdit([this] { Dbf1().Refresh(); });
}

void MainWindow::CountMembers() {
  if (!TableOpen()) return;
  dbf::DbfDataset& view = Dbf1();
  WithoutAutoEdit([&] { view.First(); });
  if (!dialogs_.Ask(this, MemberText(members::MemberMessage::kAskCountTable))) return;
  int count = 0;
  WithoutAutoEdit([&] {
    {
      data::ControlsDisabler still(view);
      for (; !view.Eof(); view.Next()) ++count;
    }
    if (count > 0) view.First();
  });
  if (count > 0) StatusBar1->setText(ui::FromAnsi(members::CountText(count)));
}

void MainWindow::CopyTable() {
  if (!TableOpen()) return;
  if (!dialogs_.Ask(this, MemberText(members::MemberMessage::kAskCopyTable))) return;
  exports::DataSetExport& exporter = Exporter().exporter;
  exporter.ExportStyle = exports::ExportStyle::xsView;
  exporter.ExportType = exports::ExportType::xtClipboard;
  const exports::ExportOutcome outcome = exporter.Execute();
  if (!outcome.succeeded) throw std::runtime_error(outcome.message);
}

void MainWindow::ExportTable(const exports::ExportFormat& format) {
  if (!TableOpen()) return;
  if (exportFolder_.empty() && options_.settings) {
    // The folder of an earlier run's export, while it is still there.
    std::error_code ec;
    const fs::path kept = options_.settings->ExportFolder();
    if (!kept.empty() && fs::is_directory(kept, ec)) exportFolder_ = kept;
  }
  if (exportFolder_.empty()) exportFolder_ = dataFolder();
  const QString proposed = QString::fromStdString((exportFolder_ / format.fileName).string());
  const QString suffix = QFileInfo(QString::fromLatin1(format.fileName)).suffix();
  const QString filter = QStringLiteral("%1 (*.%2);;Tous (*)").arg(suffix.toUpper(), suffix);
  const std::optional<QString> chosen =
      dialogs_.SaveFileName(this, MemberText(members::MemberMessage::kExportFolderCaption), proposed, filter);
  if (!chosen || chosen->isEmpty()) return;
  // The save dialog is gone from the screen before the export holds the window.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const fs::path file(chosen->toStdString());
  exportFolder_ = file.parent_path().empty() ? exportFolder_ : file.parent_path();
  if (options_.settings) options_.settings->SetExportFolder(exportFolder_);

  if (format.showsEveryone && Dbf1().Filtered()) {
    WithoutAutoEdit([this] {
      Dbf1().SetFilteredAndRefresh(false);
      DBGrid1->ShowCurrentAtTop();
    });
  }
  exports::DataSetExport& exporter = Exporter().exporter;
  // A copy to the clipboard before does not change how a file export writes.
  exporter.ExportStyle = exports::ExportStyle::xsFile;
  exporter.ExportType = format.type;
  exporter.FileName = file.string();
  ExportProgress progress(this, QString::fromUtf8(messages::kExportInProgress));
  exporter.progress = &progress;
  exporter.Options.Include(exports::ExportOption::xoShowProgress);
  const exports::ExportOutcome outcome = exporter.Execute();
  exporter.progress = nullptr;
  exporter.Options.Exclude(exports::ExportOption::xoShowProgress);
  if (!outcome.succeeded) {
    // The writers' reason is English: the window says it in French.
    const QString reason = ui::ReasonInFrench(QString::fromStdString(outcome.message));
    dialogs_.ShowError(this, ui::FromAnsi(members::ExportFailedText(format, ui::ToAnsi(reason))));
    return;
  }
  dialogs_.Inform(this, ui::FromAnsi(members::ExportDoneText(format)));
}

}  // namespace app
