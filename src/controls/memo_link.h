// What a data-aware memo does, without the widget: it shows the memo's whole text (not the
// "(MEMO)" a grid shows), starts editing on any key that changes text, Enter and Tab
// included, writes the text back when the record is written or the box is left, and puts
// the stored text back on Escape.
#pragma once

#include <functional>
#include <string>

#include "data/data_source.h"

namespace widgets {

class MemoLink : public data::FieldDataLink {
 public:
  MemoLink();

  const std::string& Text() const { return text_; }
  bool IsReadOnly() const { return !CanModify(); }
  // A key that changes the text (a character, Backspace, Enter, Tab, paste, cut, Delete is
  // '\x7f'). False when it must be dropped. Escape resets and is consumed (false).
  bool KeyPress(char key);
  // The text the box now shows after the user changed it.
  void TextEdited(std::string text);
  // Leaving writes the text back first; a refused value raises.
  void SetFocused(bool focused);
  void Escape();

  std::function<void(const std::string& text)> OnTextChanged;
  std::function<void()> OnSelectAll;

 private:
  void Load();
  void Store();
  void Show(std::string text);

  std::string text_;
  bool focused_ = false;
};

}  // namespace widgets
