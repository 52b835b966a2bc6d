// The member modules' view of the window's boxes (members::EditableBoxTexts) over the data-aware
// widgets: the text each box shows, by field name, and text put in as if typed. It sits with the
// windows because it joins the two layers they build on: the boxes and the member model.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "members/box_texts.h"

namespace ui {
class DbComboBox;
class DbEdit;
class DbMemo;
}  // namespace ui

namespace app {

class WidgetBoxTexts : public members::EditableBoxTexts {
 public:
  // The box that shows `field`; a later box for the same field replaces the earlier one.
  void Add(std::string field, ui::DbEdit* box) { boxes_[std::move(field)] = box; }
  void Add(std::string field, ui::DbComboBox* box) { boxes_[std::move(field)] = box; }
  void Add(std::string field, ui::DbMemo* box) { boxes_[std::move(field)] = box; }

  // ANSI; a memo's lines end in CR LF. Empty for a field without a box.
  std::string Text(std::string_view field) const override;
  // As if typed (the record enters edit state). Does nothing for a field without a box or a
  // record that cannot change.
  void SetText(std::string_view field, std::string_view text) override;

 private:
  std::map<std::string, std::variant<ui::DbEdit*, ui::DbComboBox*, ui::DbMemo*>, std::less<>> boxes_;
};

}  // namespace app
