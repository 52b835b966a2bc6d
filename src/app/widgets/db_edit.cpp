/*
 * Keeps a line edit and its data link in step. Link callbacks put field text into the box, and the
 * user's edits go back to the link as ANSI. Setting text from code does not emit textEdited, so
 * shown field text does not return as an edit. Keys are judged before the box sees them, and the
 * link may refuse a value when focus leaves.
 */
#include "app/widgets/db_edit.h"

#include <QFocusEvent>
#include <QTimer>

#include "app/widgets/ansi_text.h"
#include "app/widgets/text_box_keys.h"

namespace widgets {

void ShowTextKeepingCaret(QLineEdit& box, const QString& text) {
  // Setting equal text would still move the caret and drop the selection.
  if (box.text() == text) return;
  bool sameLength = box.text().size() == text.size();
  int caret = box.cursorPosition();
  box.setText(text);
  // With a caret at 3, "12345" replaced by "12,45" keeps 3; a text of another length leaves the
  // caret at the end.
  if (sameLength) box.setCursorPosition(caret);
}

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent) {
  link_.OnTextChanged = [this](const std::string& text) { ShowLinkText(text); };
  link_.OnSelectAll = [this] { selectAll(); };
  link_.OnActiveChange = [this] { UpdateLimits(); };
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { link_.TextEdited(ToAnsi(text)); });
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
  // A limit of 0 or less means the link sets none, so the box returns to Qt's default of 32767.
  setMaxLength(limit > 0 ? limit : 32767);
  setReadOnly(link_.Active() && link_.IsReadOnly());
}

void DbEdit::ShowLinkText(const std::string& text) { ShowTextKeepingCaret(*this, FromAnsi(text)); }

bool DbEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && LeaveShortcutToWindow(*static_cast<QKeyEvent*>(event)))
    return QWidget::event(event);  // not accepted: the window's shortcut runs
  return QLineEdit::event(event);
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
  char replacement = 0;
  int caret = hasSelectedText() ? selectionStart() : cursorPosition();
  switch (JudgeKey(link_, filter_, *event, caret, false, replacement)) {
    case KeyVerdict::kPass: QLineEdit::keyPressEvent(event); break;
    case KeyVerdict::kDrop: event->accept(); break;
    case KeyVerdict::kReplace: {
      QKeyEvent typed = ReplacedKey(*event, replacement);
      QLineEdit::keyPressEvent(&typed);
      break;
    }
  }
}

void DbEdit::focusInEvent(QFocusEvent* event) {
  link_.SetFocused(true);
  QLineEdit::focusInEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  try {
    link_.SetFocused(false);
  } catch (...) {
    // A value the field refuses keeps the focus in the box; the failure is reported.
    QTimer::singleShot(0, this, [this] { setFocus(); });
    // Rethrown after the refocus is queued, since focus cannot be taken back while it is still
    // moving.
    throw;
  }
}

}  // namespace widgets
