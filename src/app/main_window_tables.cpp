// The whole-table commands of the main window: backup, empty, refresh, count, the copy to the
// clipboard and the eight exports. The exports and the copy run the window's one export
// component over the export view DbfCopy; the backup and the export table are in members.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <filesystem>

#include "app/app_messages.h"
#include "app/main_window.h"
#include "app/status_bar.h"
#include "dbf/dataset/dbf_dataset.h"
#include "export/data_set_export.h"
#include "export/data_set_source.h"
#include "export/program_settings.h"
#include "members/member_backup.h"
#include "members/member_messages.h"
#include "members/member_views.h"
#include "members/table_commands.h"
#include "platform/codepage.h"
#include "ui/ansi_text.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using data::DataSetState;

QString MemberText(members::MemberMessage message) { return widgets::FromAnsi(members::MessageText(message)); }

dataexport::ExportType TypeOf(members::ExportFormat format) {
  using members::ExportFormat;
  using dataexport::ExportType;
  switch (format) {
    case ExportFormat::kText: return ExportType::xtTXT;
    case ExportFormat::kRichText: return ExportType::xtRTF;
    case ExportFormat::kDocument: return ExportType::xtWord;
    case ExportFormat::kWebPage: return ExportType::xtHTML;
    case ExportFormat::kCsv: return ExportType::xtCSV;
    case ExportFormat::kDif: return ExportType::xtDIF;
    case ExportFormat::kTab: return ExportType::xtTAB;
    case ExportFormat::kSpreadsheet: return ExportType::xtExcel;
  }
  return ExportType::xtTXT;
}

class QtClipboard : public dataexport::Clipboard {
 public:
  void SetText(const std::string& text) override { QApplication::clipboard()->setText(widgets::FromAnsi(text)); }
};

class DialogNotifier : public dataexport::Notifier {
 public:
  DialogNotifier(Dialogs& dialogs, QWidget* parent) : dialogs_(dialogs), parent_(parent) {}
  void Information(const std::string& text) override { dialogs_.Inform(parent_, widgets::FromAnsi(text)); }
  void Error(const std::string& text) override { dialogs_.ShowError(parent_, widgets::FromAnsi(text)); }

 private:
  Dialogs& dialogs_;
  QWidget* parent_;
};

}  // namespace

// The window's export component (DataSetExport1) over the export view, with its desktop.
struct MainWindow::TableExporter {
  TableExporter(MainWindow& form) : source(form.DbfCopy()), notifier(form.dialogs(), &form) {
    dataexport::ApplyProgramSettings(exporter);
    exporter.DataSet = &source;
    exporter.clipboard = &clipboard;
    exporter.notifier = &notifier;
  }
  ~TableExporter() { exporter.DataSet = nullptr; }

  dataexport::DataSetSource source;
  QtClipboard clipboard;
  DialogNotifier notifier;
  dataexport::DataSetExport exporter;
};

MainWindow::TableExporter& MainWindow::Exporter() {
  if (!exporter_) exporter_ = std::make_shared<TableExporter>(*this);
  return *exporter_;
}

void MainWindow::BackUpTable() {
  BackUp();
}

bool MainWindow::BackUp() {
  if (!TableOpen()) return false;
  const std::optional<QString> folder =
      dialogs_.FolderName(this, MemberText(members::MemberMessage::kBackupFolderCaption), QString());
  if (!folder || folder->isEmpty()) return false;
  members::BackupOptions options;
  // A member being changed here is locked by this window: its disk image stays as it was.
  if (Dbf1().State() == DataSetState::Edit) options.ownRecord = Dbf1().PhysicalRecNo();
  options.waitMilliseconds = 5000;
  try {
    members::BackUpMemberTable(dataFolder(), fs::path(folder->toStdString()), options);
  } catch (const members::BackupError& e) {
    dialogs_.ShowError(this, widgets::FromAnsi(members::BackupFailureText(e)));
    return false;
  }
  dialogs_.Inform(this, widgets::FromAnsi(members::BackupDoneText(widgets::ToAnsi(*folder))));
  return true;
}

void MainWindow::EmptyTable() {
  if (!TableOpen()) return;
  QString question = MemberText(members::MemberMessage::kAskEmptyTable);
  if (Dbf1().OpenElsewhere()) question.prepend(QString::fromUtf8(messages::kTableOpenElsewhere));
  if (!dialogs_.AskDefaultNo(this, question)) return;
  // The last chance to keep the members: a backup declined or failed empties nothing.
  switch (dialogs_.AskYesNoCancel(this, QString::fromUtf8(messages::kBackUpBeforeEmptyQuestion))) {
    case Answer::kYes:
      if (!BackUp()) return;
      break;
    case Answer::kNo: break;
    case Answer::kCancel: return;
  }
  WithoutAutoEdit([this] {
    Dbf1().EmptyTable();
    Dbf1().Refresh();
    DBGrid1->ShowCurrentAtTop();
  });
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
  if (count > 0) StatusBar1->setText(widgets::FromAnsi(members::CountText(count)));
}

void MainWindow::CopyTable() {
  if (!TableOpen()) return;
  if (!dialogs_.Ask(this, MemberText(members::MemberMessage::kAskCopyTable))) return;
  dataexport::DataSetExport& exporter = Exporter().exporter;
  exporter.ExportStyle = dataexport::ExportStyle::xsView;
  exporter.ExportType = dataexport::ExportType::xtClipboard;
  const dataexport::ExportOutcome outcome = exporter.Execute();
  if (!outcome.succeeded) throw std::runtime_error(outcome.message);
}

void MainWindow::ExportTable(const members::TableExport& entry) {
  if (!TableOpen()) return;
  if (exportFolder_.empty()) exportFolder_ = dataFolder();
  const QString proposed = QString::fromStdString((exportFolder_ / entry.fileName).string());
  const QString suffix = QFileInfo(QString::fromLatin1(entry.fileName)).suffix();
  const QString filter = QStringLiteral("%1 (*.%2);;Tous (*)").arg(suffix.toUpper(), suffix);
  const std::optional<QString> chosen =
      dialogs_.SaveFileName(this, MemberText(members::MemberMessage::kExportFolderCaption), proposed, filter);
  if (!chosen || chosen->isEmpty()) return;
  const fs::path file(chosen->toStdString());
  exportFolder_ = file.parent_path().empty() ? exportFolder_ : file.parent_path();

  if (entry.showsEveryone && Dbf1().Filtered()) {
    WithoutAutoEdit([this] {
      Dbf1().SetFilteredAndRefresh(false);
      DBGrid1->ShowCurrentAtTop();
    });
  }
  dataexport::DataSetExport& exporter = Exporter().exporter;
  // A copy to the clipboard before does not change how a file export writes.
  exporter.ExportStyle = dataexport::ExportStyle::xsFile;
  exporter.ExportType = TypeOf(entry.format);
  exporter.FileName = file.string();
  const dataexport::ExportOutcome outcome = exporter.Execute();
  if (!outcome.succeeded) {
    dialogs_.ShowError(this, widgets::FromAnsi(members::ExportFailedText(entry, platform::Utf8ToAnsi(outcome.message))));
    return;
  }
  dialogs_.Inform(this, widgets::FromAnsi(members::ExportDoneText(entry)));
}

}  // namespace app
