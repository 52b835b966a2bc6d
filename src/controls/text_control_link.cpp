/*
 * Holds the text a box shows and moves it between the field and the user. Load brings the field's
 * text in through ApplyCase and Show; KeyPress asks for edit state before the widget changes
 * anything, TextEdited then records the result and marks it modified, and Store writes it back.
 */
#include "controls/text_control_link.h"

#include <algorithm>
#include <cstdint>

#include "platform/locale.h"

namespace controls {

TextControlLink::TextControlLink() {
  OnDataChange = [this] { Load(); };
  OnUpdateData = [this] { Store(); };
  OnEditingChange = [this] { Load(); };
}

void TextControlLink::SetCharCase(CharCase value) {
  charCase_ = value;
  Show(ApplyCase(text_));
}

void TextControlLink::SetShowsWholeValue(bool value) {
  wholeValue_ = value;
  Load();
}

int TextControlLink::MaxLength() const {
  data::Field* field = GetField();
  return field && IsStringType(field->DataType()) ? field->Size() : 0;
}

size_t TextControlLink::Room(size_t replaced) const {
  const int limit = MaxLength();
  if (limit <= 0) return SIZE_MAX;
  // With a limit of 10 and 8 characters present, replacing 3 keeps 5 and leaves room for 5. The
  // min stops the unsigned subtraction from wrapping.
  const size_t kept = text_.size() - std::min(replaced, text_.size());
  return kept >= static_cast<size_t>(limit) ? 0 : static_cast<size_t>(limit) - kept;
}

bool TextControlLink::IsReadOnly() const {
  return !CanModify();
}

std::string TextControlLink::ApplyCase(std::string text) const {
  if (charCase_ == CharCase::Upper) return platform::AnsiUpperCase(text);
  if (charCase_ == CharCase::Lower) return platform::AnsiLowerCase(text);
  return text;
}

void TextControlLink::Show(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (OnTextChanged) OnTextChanged(text_);
}

void TextControlLink::Load() {
  data::Field* field = GetField();
  if (!field) {
    Show({});
    return;
  }
  if (wholeValue_) {
    Show(ApplyCase(field->AsString()));
    return;
  }
  // A focused box that can change the value edits its text; otherwise it shows the display text.
  Show(ApplyCase(focused_ && CanModify() ? field->Text() : field->DisplayText()));
}

void TextControlLink::Store() {
  data::Field* field = GetField();
  if (field) field->SetText(text_);
}

bool TextControlLink::KeyPress(char key) {
  if (key == kEscapeKey) {
    Escape();
    return false;
  }
  data::Field* field = GetField();
  if (!field) return false;
  // The cast keeps accented characters, negative where char is signed, on the printable side.
  bool printable = static_cast<unsigned char>(key) >= 32;
  if (printable && !field->IsValidChar(key)) return false;
  if (!printable && key != kBackspaceKey && key != kPasteKey && key != kCutKey) return true;  // other controls keys pass
  if (!CanModify()) return false;
  return Edit();
}

void TextControlLink::TextEdited(std::string text) {
  const int limit = MaxLength();
  const bool cut = limit > 0 && text.size() > static_cast<size_t>(limit);
  if (cut) text.resize(static_cast<size_t>(limit));
  Show(ApplyCase(std::move(text)));
  // Show stays silent when the cut text equals the previous one, while the widget still displays
  // the longer text.
  if (cut && OnTextChanged) OnTextChanged(text_);  // what is shown is what will be stored
  Modified();
}

void TextControlLink::SetFocused(bool focused) {
  if (focused == focused_) return;
  if (!focused && Active()) UpdateRecord();  // a refused value raises here, the box keeps the focus
  focused_ = focused;
  // Text the user changed is kept; only unmodified text switches between its edit and display
  // forms.
  if (!IsModified()) Load();
}

void TextControlLink::Escape() {
  Reset();
  if (OnSelectAll) OnSelectAll();
}

}  // namespace controls
