/*
 * Connects a line edit to a text link. User edits pass through TakeTyped before the link gets
 * them, and the link's text returns through ShowLinkText. Keys go to PressKey, which is handed the
 * plain QLineEdit handling as a callback.
 */
#include "ui/db_edit.h"

#include <QFocusEvent>

#include "ui/ansi_text.h"
#include "ui/text_box_keys.h"
#include "ui/typed_text.h"

namespace ui {

void ShowTextKeepingCaret(QLineEdit& box, const QString& text) {
  // Setting equal text again would still move the caret and drop the selection.
  if (box.text() == text) return;
  bool sameLength = box.text().size() == text.size();
  int caret = box.cursorPosition();
  box.setText(text);
  // setText puts the caret at the end. If abc becomes ABC with the caret at 2, it returns to 2;
  // when the length differs, it stays at the end.
  if (sameLength) box.setCursorPosition(caret);
}

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent) {
  link_.OnTextChanged = [this](const std::string& text) { ShowLinkText(text); };
  link_.OnSelectAll = [this] { selectAll(); };
  link_.OnActiveChange = [this] { UpdateLimits(); };
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (auto ansi = TakeTyped(*this, text, FromAnsi(link_.Text()), link_.GetDataSet())) link_.TextEdited(*ansi);
  });
}

void DbEdit::SetDataField(std::string field) {
  link_.SetFieldName(std::move(field));
  UpdateLimits();
}

bool DbEdit::TypeText(const QString& text) {
  if (!link_.CanModify() || !link_.Edit()) return false;
  link_.TextEdited(ToAnsi(text));
  return true;
}

void DbEdit::UpdateLimits() {
  int limit = link_.MaxLength();
  setMaxLength(limit > 0 ? limit : 32767);
  // Without an active link the box is not marked read-only; the link's own refusal counts once it
  // is active.
  setReadOnly(link_.Active() && link_.IsReadOnly());
}

void DbEdit::ShowLinkText(const std::string& text) { ShowTextKeepingCaret(*this, FromAnsi(text)); }

bool DbEdit::event(QEvent* event) {
  // Keys that undo typing in this box stay with it, even if the window has a shortcut for them.
  if (event->type() == QEvent::ShortcutOverride && LeaveShortcutToWindow(*static_cast<QKeyEvent*>(event)) &&
      !UndoesTyping(*this, *static_cast<QKeyEvent*>(event)))
    return QWidget::event(event);  // not accepted: the window's shortcut runs
  return QLineEdit::event(event);
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
  int caret = hasSelectedText() ? selectionStart() : cursorPosition();
  PressKey(link_, filter_, *event, caret, false, [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); });
}

void DbEdit::focusInEvent(QFocusEvent* event) {
  link_.SetFocused(true);
  QLineEdit::focusInEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  LeaveBox(*this, link_);
}

}  // namespace ui
