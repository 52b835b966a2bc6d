// The data-aware multi-line box over a TextControlLink showing the field's whole value; the
// field's CR LF line breaks show as lines. Enter starts editing like any typed character; Tab
// goes to the next box. Over a sized text field each line break counts two of the field's
// characters, and typing and pasting stop where the field is full, so what is shown is what
// is stored.
#pragma once

#include <QPlainTextEdit>
#include <string>

#include "controls/text_control_link.h"

namespace ui {

class DbMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit DbMemo(QWidget* parent = nullptr);

  controls::TextControlLink& Link() { return link_; }
  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetDataField(std::string field);
  // The caret goes to the end of each value shown (at the start without this).
  void SetCaretAtEnd(bool value) { caretAtEnd_ = value; }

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
  // Characters the field can still take once the selection gives way.
  size_t Room() const;
  // Inserts `text` (lines ending in LF) as far as the field has room; beeps when cut.
  void InsertFitting(const QString& text);

  controls::TextControlLink link_;
  bool showing_ = false;
  bool caretAtEnd_ = false;
};

}  // namespace ui
