/*
 * Stands in for real dialogs by taking the user's reply from a queue and keeping a record of what
 * was asked. Questions go through NextAnswer, while file, folder, passphrase and printer requests
 * share NextPick and one queue, so picks must be queued in the order the code will request them,
 * whatever their kind. Message boxes and previews take nothing from a queue. Records accumulate
 * until Clear.
 */
#include "ui/scripted_dialogs.h"

#include <stdexcept>

#include "pages/render/page_painter.h"
#include "ui/core_messages.h"

namespace ui {

// Drops unused replies along with the records and also turns PDF output off, so the object behaves
// as newly built.
void ScriptedDialogs::Clear() {
  answers_.clear();
  picks_.clear();
  ticks_.clear();
  previewFile_.reset();
  boxes_.clear();
  pickers_.clear();
  previews_.clear();
  urls_.clear();
}

Answer ScriptedDialogs::NextAnswer(const QString& text, bool noByDefault, bool withCancel) {
  const bool scripted = !answers_.empty();
  Answer answer = withCancel ? Answer::kCancel : Answer::kNo;
  if (scripted) {
    answer = answers_.front();
    answers_.pop_front();
  }
  // A queued Cancel is still consumed and recorded as scripted here; just the value handed back
  // changes.
  if (!withCancel && answer == Answer::kCancel) answer = Answer::kNo;
  boxes_.push_back(
      {BoxKind::Question, QString::fromUtf8(messages::kQuestionTitle), text, scripted, noByDefault, withCancel});
  return answer;
}

bool ScriptedDialogs::Ask(QWidget*, const QString& text) {
  return NextAnswer(text, false, false) == Answer::kYes;
}

// Differs from Ask in the recorded flag alone: with an empty queue both return false.
bool ScriptedDialogs::AskNoByDefault(QWidget*, const QString& text) {
  return NextAnswer(text, true, false) == Answer::kYes;
}

Answer ScriptedDialogs::AskYesNoCancel(QWidget*, const QString& text) {
  return NextAnswer(text, false, true);
}

void ScriptedDialogs::Inform(QWidget*, const QString& text) {
  // The flags left out keep their defaults, so `scripted` stays true and a box that needs no
  // answer is not mistaken for an unanswered question.
  boxes_.push_back({BoxKind::Information, QString::fromUtf8(messages::kInformationTitle), text});
}

void ScriptedDialogs::ShowError(QWidget*, const QString& text) {
  boxes_.push_back({BoxKind::Error, QString::fromUtf8(messages::kErrorTitle), text});
}

void ScriptedDialogs::ReportFailure(QWidget*, const QString& text) {
  boxes_.push_back({BoxKind::Failure, QString::fromUtf8(messages::kApplicationTitle), text});
}

std::optional<QString> ScriptedDialogs::NextPick(PickerKind kind, const QString& caption, const QString& start,
                                                 const QString& filter) {
  // Recorded before the queue is consulted, so cancelled and unscripted requests show up in
  // pickers() too.
  pickers_.push_back({kind, caption, start, filter});
  if (picks_.empty()) return std::nullopt;
  const Pick pick = picks_.front();
  picks_.pop_front();
  // The separate flag keeps a cancel apart from an empty name, which is returned as a real choice.
  if (!pick.chosen) return std::nullopt;
  return pick.name;
}

std::optional<QString> ScriptedDialogs::OpenFileName(QWidget*, const QString& caption, const QString& start,
                                                     const QString& filter) {
  return NextPick(PickerKind::Open, caption, start, filter);
}

std::optional<QString> ScriptedDialogs::SaveFileName(QWidget*, const QString& caption, const QString& start,
                                                     const QString& filter) {
  return NextPick(PickerKind::Save, caption, start, filter);
}

std::optional<QString> ScriptedDialogs::FolderName(QWidget*, const QString& caption, const QString& start) {
  return NextPick(PickerKind::Folder, caption, start, QString());
}

std::optional<QString> ScriptedDialogs::FolderNameWithBox(QWidget*, const QString& caption, const QString& start,
                                                          const QString& box, bool& ticked) {
  // The label of the tick box is recorded in the `filter` member.
  std::optional<QString> folder = NextPick(PickerKind::Folder, caption, start, box);
  // A tick is used up even when the folder pick was a cancel, so the two queues must be filled
  // with that in mind.
  if (!ticks_.empty()) {
    ticked = ticks_.front();
    ticks_.pop_front();
  }
  return folder;
}

std::optional<QString> ScriptedDialogs::Passphrase(QWidget*, const QString& caption, const QString& prompt,
                                                   const QString&) {
  // The prompt is recorded in the `start` member.
  return NextPick(PickerKind::Passphrase, caption, prompt, QString());
}

bool ScriptedDialogs::PrinterSetup(QWidget*, QPrinter&) {
  return NextPick(PickerKind::PrinterSetup, QString(), QString(), QString()).has_value();
}

bool ScriptedDialogs::PageSetup(QWidget*, const QString& caption, QPrinter&) {
  return NextPick(PickerKind::PageSetup, caption, QString(), QString()).has_value();
}

void ScriptedDialogs::Preview(QWidget*, pages::Document& document, QPrinter& printer) {
  pickers_.push_back({PickerKind::PrintPreview, QString::fromStdString(document.Title()), QString(), QString()});
  ShownPreview shown;
  shown.title = QString::fromStdString(document.Title());
  // Only the address is kept, so it is usable no longer than the caller's printer lives.
  shown.printer = &printer;
  // The known count ends the walk only once the document is complete; until then the next page is
  // simply requested. With three pages, indexes 0 to 2 are stored and index 3 stops the loop, by
  // the condition or by the exception.
  for (int index = 0; !(document.Complete() && index >= document.KnownPageCount()); ++index) {
    try {
      shown.pages.push_back(document.PageAt(index));
    } catch (const std::out_of_range&) {
      break;  // the walk found no further page
    }
  }
  // Read after the walk, when the layout has been driven to its end.
  shown.pageCount = document.PageCount();
  previews_.push_back(std::move(shown));
  if (previewFile_) pages::WritePdf(document, *previewFile_);
}

std::vector<std::string> ShownPreview::Texts(int index) const {
  std::vector<std::string> out;
  for (int n = 0; n < static_cast<int>(pages.size()); ++n) {
    // A negative index selects all pages; one past the last page matches nothing and gives an
    // empty list.
    if (index >= 0 && n != index) continue;
    for (const pages::Item& item : pages[n].items)
      if (const auto* text = std::get_if<pages::TextItem>(&item)) out.push_back(text->text);
  }
  return out;
}

}  // namespace ui
