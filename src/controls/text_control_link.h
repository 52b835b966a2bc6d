// What a data-aware text box (edit box, combo box, memo) does, without the widget: it shows
// the field's text, starts editing on a keystroke, writes its text back when the record is
// posted or the box is left, and puts the stored value back on Escape. A widget forwards its
// keys and text changes here and shows Text(). A memo box shows the whole value, the same
// focused or not, where a grid cell would show "(MEMO)".
#pragma once

#include <functional>
#include <string>

#include "data/data_source.h"

namespace controls {

enum class CharCase { Normal, Upper, Lower };

// The control characters KeyPress takes for the keys that are not typed text.
inline constexpr char kBackspaceKey = '\b';
inline constexpr char kPasteKey = '\x16';   // Ctrl+V
inline constexpr char kCutKey = '\x18';     // Ctrl+X
inline constexpr char kEscapeKey = '\x1b';

class TextControlLink : public data::FieldDataLink {
 public:
  TextControlLink();

  const std::string& Text() const { return text_; }
  CharCase GetCharCase() const { return charCase_; }
  void SetCharCase(CharCase value);
  // Memo boxes: the field's whole value, not its display text.
  void SetShowsWholeValue(bool value);
  // Characters the box accepts: the field's size for string fields, 0 for no limit.
  int MaxLength() const;
  // Characters that may still go in when `replaced` of the present ones give way; SIZE_MAX
  // without a limit.
  size_t Room(size_t replaced) const;
  // The box refuses typing: no field, a read-only field or link, or a dataset that cannot change.
  bool IsReadOnly() const;

  // A typed character, or one of the keys above. False when it must be dropped: a printable
  // character the field cannot hold, or a dataset that does not enter edit state.
  // kEscapeKey resets the text and is consumed (false).
  bool KeyPress(char key);
  // The text the box now shows after the user changed it (typing, pasting, choosing). Text
  // beyond MaxLength is cut and the box is told to show what will be stored.
  void TextEdited(std::string text);
  // Focus: a focused box shows the edit text, an unfocused one the display text. Leaving
  // writes the text back first; a refused value raises and the box keeps the focus.
  void SetFocused(bool focused);
  bool Focused() const { return focused_; }
  // Puts the stored value back (Escape).
  void Escape();

  // The widget shows a new text (with SelectAll after Escape).
  std::function<void(const std::string& text)> OnTextChanged;
  std::function<void()> OnSelectAll;

 private:
  void Load();
  void Store();
  void Show(std::string text);
  std::string ApplyCase(std::string text) const;

  std::string text_;
  CharCase charCase_ = CharCase::Normal;
  bool wholeValue_ = false;
  bool focused_ = false;
};

}  // namespace controls
