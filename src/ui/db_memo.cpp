/*
 * Connects a multi-line text box to a text link and keeps its content within the field's room. Qt
 * holds a line break as one character while the field stores two, so text is converted in both
 * directions and counted in stored characters. Typed keys and pasted text are fitted first, then
 * inserted; the resulting textChanged hands the whole text to the link. The showing_ flag keeps
 * text coming from the link from being sent back.
 */
#include "ui/db_memo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "ui/ansi_text.h"
#include "ui/text_box_keys.h"
#include "ui/typed_text.h"

namespace ui {
namespace {

bool TypesCharacter(const QKeyEvent& event) {
  const QString typed = event.text();
  // Codes below 32 are control characters, such as Tab at 9 and Return at 13, and do not count as
  // typed text.
  return !(event.modifiers() & Qt::ControlModifier) && typed.size() == 1 && typed[0].unicode() >= 32;
}

bool IsLineBreak(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }

}  // namespace

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);  // Tab goes to the next box, Enter makes a new line
  link_.SetShowsWholeValue(true);
  link_.OnTextChanged = [this](const std::string& text) { ShowLinkText(text); };
  link_.OnSelectAll = [this] { selectAll(); };
  link_.OnActiveChange = [this] { UpdateReadOnly(); };
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // Unlike a line edit's textEdited, this signal also fires for setPlainText, hence the check of
    // showing_.
    if (!showing_) link_.TextEdited(BoxToMemo(toPlainText()));
  });
}

void DbMemo::SetDataField(std::string field) {
  link_.SetFieldName(std::move(field));
  UpdateReadOnly();
}

void DbMemo::UpdateReadOnly() { setReadOnly(link_.Active() && link_.IsReadOnly()); }

void DbMemo::ShowLinkText(const std::string& text) {
  QString shown = MemoToBox(text);
  // Leaving equal text alone keeps the caret, the selection and the undo history.
  if (shown == toPlainText()) return;
  showing_ = true;
  setPlainText(shown);
  if (caretAtEnd_) moveCursor(QTextCursor::End);
  showing_ = false;
}

size_t DbMemo::Room() const {
  // Qt returns a paragraph separator for each line break, so a break counts once in the size and
  // once more here. Selecting ab, a break and c gives 4 + 1 = 5.
  const QString selected = textCursor().selectedText();
  // The link counts stored characters, where a line break is CR LF.
  return link_.Room(static_cast<size_t>(selected.size() + selected.count(QChar::ParagraphSeparator)));
}

void DbMemo::InsertFitting(const QString& text) {
  size_t room = Room();
  qsizetype kept = 0;
  // With room for 3 and the text a, break, b: a leaves 2, the break leaves 0, and b no longer
  // fits, so two characters are kept and the box beeps.
  for (; kept < text.size(); ++kept) {
    const size_t needs = text[kept] == QLatin1Char('\n') ? 2 : 1;
    if (needs > room) break;
    room -= needs;
  }
  if (kept < text.size()) QApplication::beep();
  // With a selection, even an empty insert is made, because it removes the selected text.
  if (kept > 0 || textCursor().hasSelection()) insertPlainText(text.left(kept));
}

bool DbMemo::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && LeaveShortcutToWindow(*static_cast<QKeyEvent*>(event)) &&
      !UndoesTyping(*this, *static_cast<QKeyEvent*>(event)))
    return QWidget::event(event);
  return QPlainTextEdit::event(event);
}

void DbMemo::keyPressEvent(QKeyEvent* event) {
  const bool lineBreak = IsLineBreak(*event);
  // Checked before PressKey, so a key that cannot fit never reaches the link. A line break needs
  // two places, a character one.
  if ((lineBreak || TypesCharacter(*event)) && Room() < (lineBreak ? 2u : 1u)) {
    QApplication::beep();  // the field is full
    event->accept();
    return;
  }
  const int caret = textCursor().selectionStart();
  PressKey(link_, {}, *event, caret, true, [this](QKeyEvent* e) {
    if (TypesCharacter(*e)) {
      const QString typed = e->text();
      std::optional<QString> fitted = FitTyped(typed, link_.GetDataSet());
      // Text that fits unchanged goes on to Qt's own handling; a replaced character is inserted
      // here, and one with no fitted form is dropped.
      if (!fitted || *fitted != typed) {
        if (fitted) InsertFitting(*fitted);  // a stand-in may be longer than what was typed
        e->accept();
        return;
      }
    }
    QPlainTextEdit::keyPressEvent(e);
  });
}

void DbMemo::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  QString text = source->text();
  // The pairs must go first. In the other order, a CR LF would turn into two line breaks.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (std::optional<QString> fitted = FitTyped(text, link_.GetDataSet())) InsertFitting(*fitted);
}

void DbMemo::focusInEvent(QFocusEvent* event) {
  link_.SetFocused(true);
  QPlainTextEdit::focusInEvent(event);
}

void DbMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  LeaveBox(*this, link_);
}

}  // namespace ui
