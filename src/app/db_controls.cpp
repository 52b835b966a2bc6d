/*
 * Ties a Qt line edit and a Qt multi-line box to a field through the link each one holds. A key
 * goes first to the link, which may drop it; the edit Qt then makes is sent back to the link in
 * ANSI, and a change reported by the link is shown through ShowLinkText. The multi-line box also
 * converts line breaks both ways and measures the room left before it lets text in.
 */
#include "app/db_controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "platform/codepage.h"

namespace association {
namespace {

// The key as the link sees it: the typed character in ANSI, '\b' for Backspace and Delete,
// Ctrl+V / Ctrl+X as their control characters; 0 for keys that only move.
char LinkKey(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return '\x1b';
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return '\b';
  // Paste and cut are recognised before the text is looked at: Ctrl+V carries a control character
  // below 32, which the test further down would turn into 0.
  if (event->matches(QKeySequence::Paste)) return '\x16';
  if (event->matches(QKeySequence::Cut)) return '\x18';
  QString text = event->text();
  if (text.isEmpty() || text.at(0).unicode() < 32) return 0;
  std::string ansi = QStringToAnsi(text.left(1));
  return ansi.empty() ? 0 : ansi[0];
}

}  // namespace

QString AnsiToQString(const std::string& ansi) { return QString::fromStdString(platform::AnsiToUtf8(ansi)); }
std::string QStringToAnsi(const QString& text) { return platform::Utf8ToAnsi(text.toStdString()); }

DBEdit::DBEdit(data::DataSource& source, const std::string& fieldName, QWidget* parent) : LinkedTextBox(parent) {
  // The callbacks are set before the source and the field, so whatever the link reports from then
  // on reaches the box.
  link_.OnTextChanged = [this](const std::string& text) { ShowLinkText(text); };
  link_.OnSelectAll = [this] { selectAll(); };
  link_.OnActiveChange = [this] { ShowLinkText(link_.Text()); };
  link_.SetDataSource(&source);
  link_.SetFieldName(fieldName);
  // textEdited fires for the user's edits and not for setText, so showing the link's text does not
  // feed back into the link.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { link_.TextEdited(QStringToAnsi(text)); });
  ShowLinkText(link_.Text());
}

void DBEdit::ShowLinkText(const std::string& text) {
  int limit = link_.MaxLength();
  // The limit is set before the text because QLineEdit cuts what it is given to its current
  // maximum; 32767 is Qt's own default, used when the link gives no limit.
  setMaxLength(limit > 0 ? limit : 32767);
  QString shown = AnsiToQString(text);
  // Setting an equal text again would still send the cursor to the end while the user types.
  if (shown != this->text()) setText(shown);
}

void DBEdit::keyPressEvent(QKeyEvent* event) { PassKey(event, LinkKey(event)); }

DBMemo::DBMemo(data::DataSource& source, const std::string& fieldName, QWidget* parent) : LinkedTextBox(parent) {
  link_.OnTextChanged = [this](const std::string& text) { ShowLinkText(text); };
  link_.OnSelectAll = [this] { selectAll(); };
  link_.SetDataSource(&source);
  link_.SetFieldName(fieldName);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // Unlike textEdited, textChanged also fires for setPlainText; the flag keeps a text just
    // loaded from being written back as an edit.
    if (loading_) return;
    std::string ansi = QStringToAnsi(toPlainText());
    std::string stored;
    for (char c : ansi) {
      // Qt gives a bare line feed, so "ab\ncd", five characters in the box, is stored as six.
      if (c == '\n') stored += '\r';
      stored += c;
    }
    link_.TextEdited(stored);
  });
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ShowLinkText(link_.Text());
}

void DBMemo::ShowLinkText(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '\r') plain += c;
  QString shown = AnsiToQString(plain);
  if (shown == toPlainText()) return;
  loading_ = true;
  setPlainText(shown);
  moveCursor(QTextCursor::End);
  loading_ = false;
}

size_t DBMemo::Room() const {
  // Qt marks a line break in a selection with one paragraph separator, but it is stored as two
  // characters: "ab", a break and "c" count 4 + 1 = 5.
  const QString selected = textCursor().selectedText();
  return link_.Room(static_cast<size_t>(selected.size() + selected.count(QChar::ParagraphSeparator)));
}

void DBMemo::keyPressEvent(QKeyEvent* event) {
  char key = LinkKey(event);
  const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (lineBreak) key = ' ';  // a line break edits too
  // Ctrl+V arrives as 0x16, below 32, so it passes here and the pasted text is measured in
  // insertFromMimeData.
  const bool inserts = lineBreak || (key != 0 && static_cast<unsigned char>(key) >= 32);
  if (inserts && Room() < (lineBreak ? 2u : 1u)) {
    QApplication::beep();
    event->accept();
    return;
  }
  PassKey(event, key);
}

void DBMemo::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  QString text = source->text();
  // With the carriage returns gone, each break is one line feed, counted as two below.
  text.remove(QLatin1Char('\r'));
  size_t room = Room();
  qsizetype kept = 0;
  // Keeps the longest beginning that fits: with room for 4, "ab\ncd" spends 1 + 1 + 2 and stops
  // before "c", so three characters are inserted.
  for (; kept < text.size(); ++kept) {
    const size_t needs = text[kept] == QLatin1Char('\n') ? 2 : 1;
    if (needs > room) break;
    room -= needs;
  }
  if (kept < text.size()) QApplication::beep();
  insertPlainText(text.left(kept));
}

}  // namespace association
