// The data-aware combo box over a TextControlLink: with typing allowed (the field takes the
// text typed or the item chosen) or as a drop-down list (only the items; a field text that is
// no item shows nothing). Choosing an item starts editing like a key does.
#pragma once

#include <string>
#include <vector>

#include "controls/key_filters.h"
#include "ui/matching_combo_box.h"
#include "controls/text_control_link.h"

namespace ui {

enum class ComboStyle { kDropDown, kDropDownList };

class DbComboBox : public MatchingComboBox {
  Q_OBJECT

 public:
  explicit DbComboBox(ComboStyle style = ComboStyle::kDropDown, QWidget* parent = nullptr);

  controls::TextControlLink& Link() { return link_; }
  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetDataField(std::string field);
  // ANSI items, blanks kept; `sorted` orders them as the system compares text.
  void SetItems(std::vector<std::string> items, bool sorted = false);
  // Texts (ANSI) the box proposes as the user types, by their first letters in any case, beside
  // its items; one chosen is typed into the box. An empty list proposes nothing.
  void SetCompletions(const std::vector<std::string>& texts);
  const std::vector<std::string>& Items() const { return items_; }
  void SetKeyFilter(controls::KeyFilter filter) { filter_ = std::move(filter); }
  // Puts `text` into the box as if the user had typed it (see DbEdit::TypeText).
  bool TypeText(const QString& text);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowLinkText(const std::string& text);
  void Chosen(int index);

  ComboStyle style_;
  controls::TextControlLink link_;
  std::vector<std::string> items_;
  controls::KeyFilter filter_;
  bool showing_ = false;
};

}  // namespace ui
