// Dialogs for tests: every box and picker is recorded instead of shown, and answered from
// queues the test fills beforehand. An unscripted question answers "&Non" ("Annuler" when it
// has that button) and an unscripted picker is cancelled, the answers that leave things as
// they were.
#pragma once

#include <QString>
#include <QUrl>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pages/report_page.h"
#include "ui/dialogs.h"

namespace ui {

enum class BoxKind { Question, Information, Error, Failure };
enum class PickerKind { Open, Save, Folder, PrinterSetup, PageSetup, PrintPreview, Passphrase };

struct ShownBox {
  BoxKind kind;
  QString title;  // the caption a real box would carry
  QString text;
  bool scripted = true;  // false for a question nobody had answered beforehand
  bool noByDefault = false;  // a question whose default button is " Non"
  bool withCancel = false;  // a question with the "Annuler" button too
};

// A preview as the window would have shown it: every page, laid out to the end.
struct ShownPreview {
  QString title;
  int pageCount = 0;
  std::vector<pages::Page> pages;
  const QPrinter* printer = nullptr;  // the one it would print on
  // The texts of the text boxes of page `index` (or of every page with -1), UTF-8, in order.
  std::vector<std::string> Texts(int index = -1) const;
};

struct ShownPicker {
  PickerKind kind;
  QString caption;
  QString start;
  QString filter;
};

class ScriptedDialogs : public Dialogs {
 public:
  // Answers for the coming questions, in order (true = "&Oui").
  void AnswerNext(bool yes) { answers_.push_back(yes ? Answer::kYes : Answer::kNo); }
  // "Annuler" answers a question without that button "&Non".
  void AnswerNext(Answer answer) { answers_.push_back(answer); }
  // Choices for the coming file or folder pickers and printer set-ups, in order (nullopt = cancel;
  // for the printer set-up any value confirms).
  void PickNext(const std::optional<QString>& choice) {
    picks_.push_back({choice.has_value(), choice.value_or(QString())});
  }
  // The state the next folder pickers with a box leave it in, in order (untouched when none).
  void TickNext(bool ticked) { ticks_.push_back(ticked); }
  // With a file name, each preview also writes its pages into that PDF file.
  void RenderPreviewsTo(std::optional<QString> pdfFile) { previewFile_ = std::move(pdfFile); }

  const std::vector<ShownBox>& boxes() const { return boxes_; }
  const std::vector<ShownPicker>& pickers() const { return pickers_; }
  const std::vector<ShownPreview>& previews() const { return previews_; }
  const std::vector<QUrl>& openedUrls() const { return urls_; }
  // True when every scripted answer and choice has been used.
  bool Exhausted() const { return answers_.empty() && picks_.empty() && ticks_.empty(); }
  void Clear();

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
  std::optional<QString> FolderName(QWidget* parent, const QString& caption, const QString& start) override;
  // A folder pick (PickNext) and a tick (TickNext).
  std::optional<QString> FolderNameWithBox(QWidget* parent, const QString& caption, const QString& start,
                                           const QString& box, bool& ticked) override;
  // A pick (PickNext): the passphrase, or nullopt for a cancel.
  std::optional<QString> Passphrase(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& again) override;
  bool PrinterSetup(QWidget* parent, QPrinter& printer) override;
  bool PageSetup(QWidget* parent, const QString& caption, QPrinter& printer) override;
  void Preview(QWidget* parent, pages::Document& document, QPrinter& printer) override;
  void OpenUrl(const QUrl& url) override { urls_.push_back(url); }

 private:
  Answer NextAnswer(const QString& text, bool noByDefault, bool withCancel);
  std::optional<QString> NextPick(PickerKind kind, const QString& caption, const QString& start, const QString& filter);

  std::deque<Answer> answers_;
  struct Pick {
    bool chosen;
    QString name;
  };
  std::deque<Pick> picks_;
  std::deque<bool> ticks_;
  std::optional<QString> previewFile_;
  std::vector<ShownBox> boxes_;
  std::vector<ShownPicker> pickers_;
  std::vector<ShownPreview> previews_;
  std::vector<QUrl> urls_;
};

}  // namespace ui
