// The one way the program talks to the user outside its own windows: the three standard
// message boxes, the failure report, the file and folder pickers, the printer set-up and
// print preview, and the desktop's "open" of an address. Windows take a Dialogs& so tests
// can script the answers (ScriptedDialogs) while the program uses QtDialogs.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QUrl;
class QWidget;

namespace pages {
class Document;
}

namespace ui {

// The answer to a question that can also be withdrawn.
enum class Answer { kYes, kNo, kCancel };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Question box "Confirmation", buttons "&Oui" and "&Non". True only when "&Oui" is chosen;
  // any other way out of the box counts as no.
  virtual bool Ask(QWidget* parent, const QString& text) = 0;
  // The same question where yes is the risky answer: buttons " Oui" and " Non", " Non" the
  // default, so Return or Escape answers no.
  virtual bool AskNoByDefault(QWidget* parent, const QString& text) { return Ask(parent, text); }
  // Question box "Confirmation", buttons "&Oui", "&Non" and "Annuler" ("&Oui" the default);
  // Escape and the box's close button count as "Annuler".
  virtual Answer AskYesNoCancel(QWidget* parent, const QString& text) = 0;
  // Information box "Information", button "OK".
  virtual void Inform(QWidget* parent, const QString& text) = 0;
  // Error box "Erreur", button "OK".
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  // The application's failure report: titled " TATAMIX 2.0", error icon, button "OK".
  // `text` is shown as given (ErrorHandler applies the full-stop rule).
  virtual void ReportFailure(QWidget* parent, const QString& text) = 0;

  // File pickers. `filter` uses Qt's form ("Images JPEG (*.jpg);;Tous (*)"); `start` is the
  // folder (open) or the proposed file (save). Nullopt when the user cancels.
  virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& caption, const QString& start,
                                              const QString& filter) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& caption, const QString& start,
                                              const QString& filter) = 0;
  // The picker of a picture to open, with a preview of the one selected; by default the plain
  // file picker.
  virtual std::optional<QString> OpenPictureName(QWidget* parent, const QString& caption, const QString& start,
                                                 const QString& filter) {
    return OpenFileName(parent, caption, start, filter);
  }
  // Folder picker; nullopt when the user cancels.
  virtual std::optional<QString> FolderName(QWidget* parent, const QString& caption, const QString& start) = 0;
  // The folder picker with a check box `box` under it, its state in and out of `ticked`. By
  // default the plain folder picker, the box left as it was.
  virtual std::optional<QString> FolderNameWithBox(QWidget* parent, const QString& caption, const QString& start,
                                                   const QString& box, bool& ticked) {
    (void)box;
    (void)ticked;
    return FolderName(parent, caption, start);
  }
  // A passphrase typed twice without echo (`prompt`, then `again`), asked until both agree;
  // nullopt when the user cancels or gives an empty one. None by default.
  virtual std::optional<QString> Passphrase(QWidget* parent, const QString& caption, const QString& prompt,
                                            const QString& again) {
    (void)parent, (void)caption, (void)prompt, (void)again;
    return std::nullopt;
  }

  // The system's print dialog on `printer` (choice of printer, paper, orientation, copies):
  // the printer set-up, and the step before printing from the preview. True when confirmed.
  virtual bool PrinterSetup(QWidget* parent, QPrinter& printer) = 0;
  // The page set-up titled `caption` on `printer`: paper, orientation, margins and the printer
  // itself; nothing is printed. True when confirmed (the printer then holds the choices).
  virtual bool PageSetup(QWidget* parent, const QString& caption, QPrinter& printer) = 0;
  // Modal preview of `document` (titled with its title), from which it is printed on
  // `printer` or saved as PDF. Returns when the preview is closed, the document laid out to its
  // end (a report walking a table ends on its last record).
  virtual void Preview(QWidget* parent, pages::Document& document, QPrinter& printer) = 0;

  // Hands a web address or a file to the desktop's program for it.
  virtual void OpenUrl(const QUrl& url) = 0;
};

// The real boxes and pickers, with the French captions and buttons.
class QtDialogs : public Dialogs {
 public:
  bool Ask(QWidget* parent, const QString& text) override;
  bool AskNoByDefault(QWidget* parent, const QString& text) override;
  Answer AskYesNoCancel(QWidget* parent, const QString& text) override;
  void Inform(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  void ReportFailure(QWidget* parent, const QString& text) override;
  std::optional<QString> OpenFileName(QWidget* parent, const QString& caption, const QString& start,
                                      const QString& filter) override;
  std::optional<QString> SaveFileName(QWidget* parent, const QString& caption, const QString& start,
                                      const QString& filter) override;
  std::optional<QString> OpenPictureName(QWidget* parent, const QString& caption, const QString& start,
                                         const QString& filter) override;
  std::optional<QString> FolderName(QWidget* parent, const QString& caption, const QString& start) override;
  std::optional<QString> FolderNameWithBox(QWidget* parent, const QString& caption, const QString& start,
                                           const QString& box, bool& ticked) override;
  std::optional<QString> Passphrase(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& again) override;
  bool PrinterSetup(QWidget* parent, QPrinter& printer) override;
  bool PageSetup(QWidget* parent, const QString& caption, QPrinter& printer) override;
  void Preview(QWidget* parent, pages::Document& document, QPrinter& printer) override;
  void OpenUrl(const QUrl& url) override;
};

}  // namespace ui
