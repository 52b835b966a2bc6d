/*
 * Puts the program's questions, reports and pickers on screen with Qt's modal dialogs and turns
 * each outcome into a bool, an Answer or an optional string. The one-button and yes/no boxes share
 * RunBox, while the three-way question builds its own box. The pickers turn a cancelled dialog
 * into nullopt, so callers never have to test for an empty name. No state is kept between calls;
 * what a dialog changes goes back through the caller's printer or reference arguments.
 */
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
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

namespace ui {
namespace {

// The boxes are built by hand rather than through QMessageBox's statics so that the captions
// and button texts are the program's, whatever translation Qt has loaded.
QMessageBox::ButtonRole RunBox(QWidget* parent, QMessageBox::Icon icon, const char* title, const QString& text,
                               bool question, bool noByDefault = false) {
  // NoButton keeps Qt from adding a standard button of its own; the ones added below are the only
  // ways to answer.
  QMessageBox box(icon, QString::fromUtf8(title), text, QMessageBox::NoButton, parent);
  QAbstractButton* yes = nullptr;
  if (question) {
    yes = box.addButton(QString::fromUtf8(noByDefault ? messages::kCautiousYesButton : messages::kYesButton),
                        QMessageBox::YesRole);
    QPushButton* no = box.addButton(QString::fromUtf8(noByDefault ? messages::kCautiousNoButton : messages::kNoButton),
                                    QMessageBox::NoRole);
    box.setDefaultButton(noByDefault ? no : static_cast<QPushButton*>(yes));
    // Escape and the box's close button act as a click on this one, so leaving a question without
    // choosing counts as no.
    box.setEscapeButton(no);
  } else {
    QPushButton* ok = box.addButton(QString::fromUtf8(messages::kOkButton), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
  }
  box.exec();
  // The clicked button is compared by pointer with the yes button, so the result doesn't depend on
  // the texts. Without a question there is one outcome, which the callers ignore.
  if (question) return box.clickedButton() == yes ? QMessageBox::YesRole : QMessageBox::NoRole;
  return QMessageBox::AcceptRole;
}

// Qt's static pickers return an empty string when cancelled; this is where that becomes nullopt.
std::optional<QString> Chosen(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace

bool QtDialogs::Ask(QWidget* parent, const QString& text) {
  return RunBox(parent, QMessageBox::Question, messages::kQuestionTitle, text, true) == QMessageBox::YesRole;
}

bool QtDialogs::AskNoByDefault(QWidget* parent, const QString& text) {
  return RunBox(parent, QMessageBox::Question, messages::kQuestionTitle, text, true, true) == QMessageBox::YesRole;
}

// Has its own box because RunBox can only tell yes from no. Whatever is neither the yes nor the no
// button ends as kCancel, which is therefore the fallback answer.
Answer QtDialogs::AskYesNoCancel(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(messages::kQuestionTitle), text, QMessageBox::NoButton,
                  parent);
  QPushButton* yes = box.addButton(QString::fromUtf8(messages::kYesButton), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QString::fromUtf8(messages::kNoButton), QMessageBox::NoRole);
  QPushButton* cancel = box.addButton(QString::fromUtf8(messages::kCancelButton), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == yes) return Answer::kYes;
  if (box.clickedButton() == no) return Answer::kNo;
  return Answer::kCancel;
}

void QtDialogs::Inform(QWidget* parent, const QString& text) {
  RunBox(parent, QMessageBox::Information, messages::kInformationTitle, text, false);
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
  RunBox(parent, QMessageBox::Critical, messages::kErrorTitle, text, false);
}

void QtDialogs::ReportFailure(QWidget* parent, const QString& text) {
  RunBox(parent, QMessageBox::Critical, messages::kApplicationTitle, text, false);
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const QString& caption, const QString& start,
                                               const QString& filter) {
  return Chosen(QFileDialog::getOpenFileName(parent, caption, start, filter));
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& start,
                                               const QString& filter) {
  // The question before replacing a file is ours, so that " Non" is its default button.
  QString proposed = start;
  // Runs until the user cancels, names a file that doesn't exist yet, or agrees to replace an
  // existing one. DontConfirmOverwrite silences the picker's own question; without it the user
  // would be asked twice. Native separators are used for the question's text only: the name
  // returned keeps Qt's forward slashes.
  for (;;) {
    const QString name =
        QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return std::nullopt;
    if (!QFileInfo::exists(name) ||
        AskNoByDefault(parent, QString::fromUtf8(messages::kOverwriteQuestion).arg(QDir::toNativeSeparators(name))))
      return name;
    // After a refusal the picker opens again on the name just refused, so the user can alter it
    // instead of starting from the first proposal.
    proposed = name;
  }
}

std::optional<QString> QtDialogs::OpenPictureName(QWidget* parent, const QString& caption, const QString& start,
                                                  const QString& filter) {
  PictureFileDialog dialog(parent, caption, start, filter);
  // The list is tested before front() is called, since front() on an empty list is undefined.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return Chosen(dialog.selectedFiles().front());
}

std::optional<QString> QtDialogs::FolderName(QWidget* parent, const QString& caption, const QString& start) {
  return Chosen(QFileDialog::getExistingDirectory(parent, caption, start));
}

std::optional<QString> QtDialogs::FolderNameWithBox(QWidget* parent, const QString& caption, const QString& start,
                                                    const QString& box, bool& ticked) {
  // Qt's own dialog, which takes a widget of ours under its list.
  QFileDialog dialog(parent, caption, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // The system's native folder dialog has no Qt layout to add a widget to, so Qt's own is forced
  // before layout() is asked for below.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* check = new QCheckBox(box, &dialog);
  check->setObjectName(QStringLiteral("FolderBox"));
  check->setChecked(ticked);
  // rowCount() is the first row after the existing ones, and a column span of -1 stretches the box
  // to the right edge. The cast makes sure the layout really is a grid before it is used as one.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(check, grid->rowCount(), 0, 1, -1);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Written only once a folder is accepted: on cancel the caller's value stays as it was, even if
  // the box was clicked.
  ticked = check->isChecked();
  return Chosen(dialog.selectedFiles().front());
}

std::optional<QString> QtDialogs::Passphrase(QWidget* parent, const QString& caption, const QString& prompt,
                                             const QString& again) {
  // An empty first entry ends the call just as Cancel does. Two entries that differ, including an
  // empty second one, start again from the first prompt with both fields blank, so a returned
  // passphrase is never empty.
  for (;;) {
    bool ok = false;
    const QString first = QInputDialog::getText(parent, caption, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok || first.isEmpty()) return std::nullopt;
    const QString second = QInputDialog::getText(parent, caption, again, QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    if (first == second) return first;
  }
}

// An accepted QPrintDialog stores its choices in `printer`; nothing is printed here, the caller
// does that with the same object.
bool QtDialogs::PrinterSetup(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::PageSetup(QWidget* parent, const QString& caption, QPrinter& printer) {
  PageSetupDialog dialog(printer, caption, parent);
  return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::Preview(QWidget* parent, pages::Document& document, QPrinter& printer) {
  // The preview receives this same object for its own dialogs. exec() blocks until it is closed,
  // so `document` and `printer` need to live only as long as this call.
  PreviewWindow preview(document, printer, *this, parent);
  preview.exec();
}

void QtDialogs::OpenUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

}  // namespace ui
