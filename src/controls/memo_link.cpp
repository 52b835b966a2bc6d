/*
 * Keeps text_ in step with a field: Load fills it, KeyPress opens the edit before a change,
 * TextEdited takes the result and Store writes it back.
 */
#include "controls/memo_link.h"

namespace widgets {

MemoLink::MemoLink() {
  OnDataChange = [this] { Load(); };
  OnUpdateData = [this] { Store(); };
}

void MemoLink::Show(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (OnTextChanged) OnTextChanged(text_);
}

void MemoLink::Load() {
  data::Field* field = GetField();
  Show(field ? field->AsString() : std::string());
}

void MemoLink::Store() {
  if (data::Field* field = GetField()) field->SetAsString(text_);
}

bool MemoLink::KeyPress(char key) {
  if (key == '\x1b') {
    Escape();
    return false;
  }
  data::Field* field = GetField();
  if (!field || !CanModify()) return false;
  // The cast makes byte 0xE9 count as 233, not -23, so it reaches the field's check.
  if (static_cast<unsigned char>(key) >= 32 && key != '\x7f' && !field->IsValidChar(key)) return false;
  return Edit();
}

void MemoLink::TextEdited(std::string text) {
  Show(std::move(text));
  Modified();
}

void MemoLink::SetFocused(bool focused) {
  if (focused == focused_) return;
  // focused_ changes only after the write, so if that throws, leaving again retries it.
  if (!focused && Active()) UpdateRecord();
  focused_ = focused;
}

void MemoLink::Escape() {
  Reset();
  if (OnSelectAll) OnSelectAll();
}

}  // namespace widgets
