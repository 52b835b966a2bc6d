// The association window's data-aware boxes: a line edit and a multi-line box, each a Qt
// widget over a TextControlLink that holds the rules (automatic edit, write-back, Escape,
// size limit). Texts cross between the program's ANSI bytes and Qt's strings here.
#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <exception>
#include <functional>
#include <string>

#include "controls/text_control_link.h"

namespace association {

QString AnsiToQString(const std::string& ansi);
std::string QStringToAnsi(const QString& text);

// What both boxes share: the link, keys handed to it, and focus changes telling it when the
// box is entered and left.
template <class QtBox>
class LinkedTextBox : public QtBox {
 public:
  using QtBox::QtBox;

  data::TextControlLink& Link() { return link_; }
  // Receives a value the field refused when the box is left.
  std::function<void(const std::exception&)> OnError;

 protected:
  // Gives `key` (0 for keys that only move) to the link; a key the link drops goes no further.
  void PassKey(QKeyEvent* event, char key) {
    if (key != 0 && !link_.KeyPress(key)) {
      event->accept();  // dropped (Escape has reset the text)
      return;
    }
    QtBox::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    link_.SetFocused(true);
    QtBox::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    try {
      link_.SetFocused(false);
    } catch (const std::exception& e) {
      if (OnError) OnError(e);
    }
    QtBox::focusOutEvent(event);
  }

  data::TextControlLink link_;
};

class DBEdit : public LinkedTextBox<QLineEdit> {
  Q_OBJECT
 public:
  DBEdit(data::DataSource& source, const std::string& fieldName, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowLinkText(const std::string& text);
};

// Line breaks are stored as CR LF, so each counts two of the field's characters; typing and
// pasting stop where the field is full, so what is shown is what is stored.
class DBMemo : public LinkedTextBox<QPlainTextEdit> {
  Q_OBJECT
 public:
  DBMemo(data::DataSource& source, const std::string& fieldName, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void ShowLinkText(const std::string& text);
  // Characters the field can still take once the selection gives way.
  size_t Room() const;

  bool loading_ = false;
};

}  // namespace association
