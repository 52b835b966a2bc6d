/*
 * Reads and writes the text of a form's boxes by field name, converting between the boxes' Unicode
 * and the ANSI text of the callers. The kind of box is chosen by std::visit, and a field without a
 * box reads as empty and ignores writes.
 */
#include "app/widget_box_texts.h"

#include "ui/ansi_text.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"
#include "ui/db_memo.h"

namespace app {

using ui::BoxToMemo;
using ui::FromAnsi;
using ui::ToAnsi;

std::string WidgetBoxTexts::Text(std::string_view field) const {
  auto it = boxes_.find(field);
  if (it == boxes_.end()) return {};
  struct Visitor {
    std::string operator()(ui::DbEdit* box) const { return ToAnsi(box->text()); }
    std::string operator()(ui::DbComboBox* box) const { return ToAnsi(box->currentText()); }
    std::string operator()(ui::DbMemo* box) const { return BoxToMemo(box->toPlainText()); }
  };
  return std::visit(Visitor{}, it->second);
}

void WidgetBoxTexts::SetText(std::string_view field, std::string_view text) {
  auto it = boxes_.find(field);
  if (it == boxes_.end()) return;
  struct Visitor {
    std::string_view text;
    void operator()(ui::DbEdit* box) const { box->TypeText(FromAnsi(text)); }
    void operator()(ui::DbComboBox* box) const { box->TypeText(FromAnsi(text)); }
    void operator()(ui::DbMemo* box) const {
      // The link is asked first, as for a paste; if it refuses the key, the memo is left
      // unchanged.
      if (box->Link().KeyPress(controls::kPasteKey)) box->Link().TextEdited(BoxToMemo(FromAnsi(text)));
    }
  };
  std::visit(Visitor{text}, it->second);
}

}  // namespace app
