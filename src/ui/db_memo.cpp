#include "ui/db_memo.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>

#include "ui/ansi_text.h"
#include "ui/text_box_keys.h"
#include "ui/typed_text.h"

namespace widgets {

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);  // Tab goes to the next box, Enter makes a new line
  link_.OnTextChanged = [this](const std::string& text) { ShowLinkText(text); };
  link_.OnSelectAll = [this] { selectAll(); };
  link_.OnActiveChange = [this] { UpdateReadOnly(); };
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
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
  if (shown == toPlainText()) return;
  showing_ = true;
  setPlainText(shown);
  showing_ = false;
}

bool DbMemo::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && LeaveShortcutToWindow(*static_cast<QKeyEvent*>(event)))
    return QWidget::event(event);
  return QPlainTextEdit::event(event);
}

void DbMemo::keyPressEvent(QKeyEvent* event) {
  char key = 0;
  if (event->key() == Qt::Key_Escape) {
    link_.KeyPress('\x1b');
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
    key = '\x16';
  else if (event->key() == Qt::Key_Delete)
    key = '\x7f';
  else if (event->key() == Qt::Key_Backspace)
    key = '\b';
  else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    key = '\r';
  else if (event->key() == Qt::Key_Tab)
    key = '\t';
  else if (!(event->modifiers() & Qt::ControlModifier) && event->text().size() == 1 && event->text()[0].unicode() >= 32) {
    std::string ansi = ToAnsi(event->text());
    key = ansi.size() == 1 ? ansi[0] : 0;
  }
  if (key != 0 && !link_.KeyPress(key)) {
    event->accept();  // a read-only field, or a record that cannot be edited
    return;
  }
  const QString typed = event->text();
  if (!(event->modifiers() & Qt::ControlModifier) && typed.size() == 1 && typed[0].unicode() >= 32) {
    std::optional<QString> fitted = FitTyped(typed, link_.GetDataSet());
    if (!fitted || *fitted != typed) {
      if (fitted) insertPlainText(*fitted);
      event->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  if (std::optional<QString> fitted = FitTyped(source->text(), link_.GetDataSet())) insertPlainText(*fitted);
}

void DbMemo::focusInEvent(QFocusEvent* event) {
  link_.SetFocused(true);
  QPlainTextEdit::focusInEvent(event);
}

void DbMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  LeaveBox(*this, link_);
}

}  // namespace widgets
