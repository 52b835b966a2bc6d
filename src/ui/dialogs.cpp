#include "ui/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

#include "ui/core_messages.h"
#include "ui/page_setup_dialog.h"
#include "ui/picture_dialog.h"
#include "ui/preview_window.h"

namespace app {
namespace {

// The boxes are built by hand rather than through QMessageBox's statics so that the captions
// and button texts are the program's, whatever translation Qt has loaded.
enum class Buttons { kOk, kYesNo, kYesNoDefaultNo, kYesNoCancel };

Answer RunBox(QWidget* parent, QMessageBox::Icon icon, const char* title, const QString& text, Buttons buttons) {
  QMessageBox box(icon, QString::fromUtf8(title), text, QMessageBox::NoButton, parent);
  if (buttons == Buttons::kOk) {
    QPushButton* ok = box.addButton(QString::fromUtf8(messages::kOkButton), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return Answer::kYes;
  }
  QPushButton* yes = box.addButton(QString::fromUtf8(messages::kYesButton), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QString::fromUtf8(messages::kNoButton), QMessageBox::NoRole);
  QPushButton* cancel = nullptr;
  if (buttons == Buttons::kYesNoCancel)
    cancel = box.addButton(QString::fromUtf8(messages::kCancelButton), QMessageBox::RejectRole);
  box.setDefaultButton(buttons == Buttons::kYesNoDefaultNo ? no : yes);
  box.setEscapeButton(cancel != nullptr ? cancel : no);
  box.exec();
  if (box.clickedButton() == yes) return Answer::kYes;
  if (box.clickedButton() == no) return Answer::kNo;
  return cancel != nullptr ? Answer::kCancel : Answer::kNo;
}

std::optional<QString> Chosen(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace

bool QtDialogs::Ask(QWidget* parent, const QString& text) {
  return RunBox(parent, QMessageBox::Question, messages::kQuestionTitle, text, Buttons::kYesNo) == Answer::kYes;
}

bool QtDialogs::AskDefaultNo(QWidget* parent, const QString& text) {
  return RunBox(parent, QMessageBox::Question, messages::kQuestionTitle, text, Buttons::kYesNoDefaultNo) ==
         Answer::kYes;
}

Answer QtDialogs::AskYesNoCancel(QWidget* parent, const QString& text) {
  return RunBox(parent, QMessageBox::Question, messages::kQuestionTitle, text, Buttons::kYesNoCancel);
}

void QtDialogs::Inform(QWidget* parent, const QString& text) {
  RunBox(parent, QMessageBox::Information, messages::kInformationTitle, text, Buttons::kOk);
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
  RunBox(parent, QMessageBox::Critical, messages::kErrorTitle, text, Buttons::kOk);
}

void QtDialogs::ReportFailure(QWidget* parent, const QString& text) {
  RunBox(parent, QMessageBox::Critical, messages::kApplicationTitle, text, Buttons::kOk);
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const QString& caption, const QString& start,
                                               const QString& filter) {
  return Chosen(QFileDialog::getOpenFileName(parent, caption, start, filter));
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& start,
                                               const QString& filter) {
  // The question before replacing a file is ours, so that "&Non" is its default button.
  QString proposed = start;
  for (;;) {
    const QString name =
        QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return std::nullopt;
    if (!QFileInfo::exists(name) ||
        AskDefaultNo(parent, QString::fromUtf8(messages::kOverwriteQuestion).arg(QDir::toNativeSeparators(name))))
      return name;
    proposed = name;
  }
}

std::optional<QString> QtDialogs::OpenPictureName(QWidget* parent, const QString& caption, const QString& start,
                                                  const QString& filter) {
  PictureFileDialog dialog(parent, caption, start, filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return Chosen(dialog.selectedFiles().front());
}

std::optional<QString> QtDialogs::FolderName(QWidget* parent, const QString& caption, const QString& start) {
  return Chosen(QFileDialog::getExistingDirectory(parent, caption, start));
}

bool QtDialogs::PrinterSetup(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::PageSetup(QWidget* parent, const QString& caption, QPrinter& printer) {
  PageSetupDialog dialog(printer, caption, parent);
  return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::Preview(QWidget* parent, reports::Document& document, QPrinter& printer) {
  PreviewWindow preview(document, printer, *this, parent);
  preview.exec();
}

void QtDialogs::OpenUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

}  // namespace app
