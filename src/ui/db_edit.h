// The data-aware edit box: a line edit over a TextControlLink. The link decides what a key
// does (start editing, refuse it, Escape); the box shows the link's text.
#pragma once

#include <QLineEdit>
#include <string>

#include "controls/key_filters.h"
#include "controls/text_control_link.h"

namespace ui {

class DbEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit DbEdit(QWidget* parent = nullptr);

  controls::TextControlLink& Link() { return link_; }
  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetDataField(std::string field);
  void SetCharCase(controls::CharCase charCase) { link_.SetCharCase(charCase); }
  // A rule for each typed character before the link sees it (digits only, ...).
  void SetKeyFilter(controls::KeyFilter filter) { filter_ = std::move(filter); }
  // Puts `text` into the box as if the user had typed it: the dataset enters edit state and
  // the field takes the text when the record is written. False when the record cannot change.
  bool TypeText(const QString& text);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowLinkText(const std::string& text);
  void UpdateLimits();

  controls::TextControlLink link_;
  controls::KeyFilter filter_;
};

// Shows `text` in a line edit, keeping the caret where it was when only the case changed.
void ShowTextKeepingCaret(QLineEdit& box, const QString& text);

}  // namespace ui
