// The data-aware multi-line box over a MemoLink; the field's CR LF line breaks show as
// lines. Enter starts editing like any typed character; Tab goes to the next box.
#pragma once

#include <QPlainTextEdit>
#include <string>

#include "controls/memo_link.h"

namespace widgets {

class DbMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit DbMemo(QWidget* parent = nullptr);

  MemoLink& Link() { return link_; }
  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetDataField(std::string field);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Pasted and dropped text, with the stand-ins of the characters the table lacks.
  void insertFromMimeData(const QMimeData* source) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowLinkText(const std::string& text);
  void UpdateReadOnly();

  MemoLink link_;
  bool showing_ = false;
};

}  // namespace widgets
