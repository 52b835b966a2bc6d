/*
 * Decides what a key press may do to a data-aware text box before the box's own handling sees it.
 * JudgeKey reduces the event to one ANSI character, runs it through the filter and the field's
 * upper-casing, then asks the link; PressKey acts on the verdict. The two predicates at the end
 * sort Ctrl+letter keys between box and window.
 */
#include "ui/text_box_keys.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "ui/ansi_text.h"
#include "platform/locale.h"

namespace ui {
namespace {

// The character a key types, as the program's ANSI byte; 0 for keys that type none.
char TypedChar(const QKeyEvent& event) {
  // Named keys come first because the text of keys such as Backspace is a control character, which
  // the range check below turns into 0.
  switch (event.key()) {
    case Qt::Key_Backspace: return controls::kBackspaceKey;
    case Qt::Key_Escape: return controls::kEscapeKey;
    case Qt::Key_Return:
    case Qt::Key_Enter: return '\r';
    case Qt::Key_Tab: return '\t';
    default: break;
  }
  if (event.modifiers() & Qt::ControlModifier) return 0;
  QString text = event.text();
  if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() == 127) return 0;
  std::string ansi = ToAnsi(text);
  return ansi.size() == 1 ? ansi[0] : 0;
}

}  // namespace

KeyVerdict JudgeKey(controls::TextControlLink& link, const controls::KeyFilter& filter, const QKeyEvent& event, int caret,
                    bool multiLine, char& replacement) {
  // Paste and cut are tested before TypedChar, which returns 0 for Ctrl combinations and would let
  // them change the text without asking the link.
  if (event.matches(QKeySequence::Paste)) return link.KeyPress(controls::kPasteKey) ? KeyVerdict::kPass : KeyVerdict::kDrop;
  if (event.matches(QKeySequence::Cut)) return link.KeyPress(controls::kCutKey) ? KeyVerdict::kPass : KeyVerdict::kDrop;
  // Delete types no character either, so it has to ask for editing here.
  if (event.key() == Qt::Key_Delete && !(event.modifiers() & Qt::ControlModifier))
    return link.CanModify() && link.Edit() ? KeyVerdict::kPass : KeyVerdict::kDrop;

  char key = TypedChar(event);
  if (key == 0) return KeyVerdict::kPass;  // moves, selections, function keys
  if (key == controls::kEscapeKey) {
    link.KeyPress(key);  // puts the stored value back
    return KeyVerdict::kDrop;
  }
  if (key == '\r' || key == '\t') {
    if (!multiLine) return KeyVerdict::kPass;
    return link.CanModify() && link.Edit() ? KeyVerdict::kPass : KeyVerdict::kDrop;
  }
  // Kept to detect a change: in an upper-case field 'a' becomes 'A' and gives kReplace, while a
  // typed 'A' gives kPass.
  char original = key;
  if (filter) key = filter(key, caret);
  if (key == 0) return KeyVerdict::kDrop;
  if (link.GetCharCase() == controls::CharCase::Upper && key != '\b') key = platform::AnsiUpperCase(std::string(1, key))[0];
  if (!link.KeyPress(key)) {
    data::Field* field = link.GetField();
    // Beeps only for a character the field rejects; other refusals are silent.
    if (key != '\b' && field && !field->IsValidChar(key)) QApplication::beep();
    return KeyVerdict::kDrop;
  }
  if (key == original) return KeyVerdict::kPass;
  replacement = key;
  return KeyVerdict::kReplace;
}

QKeyEvent ReplacedKey(const QKeyEvent& event, char replacement) {
  return QKeyEvent(QEvent::KeyPress, event.key(), event.modifiers(), FromAnsi(std::string(1, replacement)));
}

// Ctrl+Z also answers true here; UndoesTyping is the separate test for it.
bool LeaveShortcutToWindow(const QKeyEvent& event) {
  if (!(event.modifiers() & Qt::ControlModifier)) return false;
  int key = event.key();
  if (key < Qt::Key_A || key > Qt::Key_Z) return false;
  return key != Qt::Key_V && key != Qt::Key_X && key != Qt::Key_A;
}

bool UndoesTyping(const QWidget& box, const QKeyEvent& event) {
  // Comparing for equality, with the keypad flag masked out, excludes Ctrl+Shift+Z.
  if (event.key() != Qt::Key_Z || (event.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  if (const auto* line = qobject_cast<const QLineEdit*>(&box)) return !line->isReadOnly() && line->isUndoAvailable();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&box))
    return !memo->isReadOnly() && memo->document()->isUndoAvailable();
  return false;
}

}  // namespace ui
