// The association window's data-aware boxes: a line edit and a multi-line box, each a Qt
// widget over a TextControlLink that holds the rules (automatic edit, write-back, Escape,
// size limit). Texts cross between the program's ANSI bytes and Qt's strings here.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <exception>
#include <functional>
#include <string>

#include "data/text_control_link.h"

namespace association {

QString AnsiToQString(const std::string& ansi);
std::string QStringToAnsi(const QString& text);

class DBEdit : public QLineEdit {
  Q_OBJECT
 public:
  DBEdit(data::DataSource& source, const std::string& fieldName, QWidget* parent = nullptr);

  data::TextControlLink& Link() { return link_; }
  // Receives a value the field refused when the box is left.
  std::function<void(const std::exception&)> OnError;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowLinkText(const std::string& text);

  data::TextControlLink link_;
};

// Line breaks are stored as CR LF.
class DBMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  DBMemo(data::DataSource& source, const std::string& fieldName, QWidget* parent = nullptr);

  data::TextControlLink& Link() { return link_; }
  std::function<void(const std::exception&)> OnError;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowLinkText(const std::string& text);

  data::TextControlLink link_;
  bool loading_ = false;
};

}  // namespace association
