/*
 * Keeps a three-state box and a dataset field in step, in both directions: OnDataChange runs Load,
 * which derives the state from the field, and OnUpdateData runs Store, which writes it back.
 * Toggle changes only the shown state and reports the change, leaving the write to Store.
 */
#include "controls/check_box_link.h"

#include "platform/locale.h"

namespace controls {

CheckBoxLink::CheckBoxLink(std::string checkedText, std::string uncheckedText)
    : checkedText_(std::move(checkedText)), uncheckedText_(std::move(uncheckedText)) {
  OnDataChange = [this] { Load(); };
  OnUpdateData = [this] { Store(); };
}

void CheckBoxLink::Show(CheckState state) {
  if (state == state_) return;
  state_ = state;
  if (OnStateChanged) OnStateChanged(state_);
}

void CheckBoxLink::Load() {
  data::Field* field = GetField();
  CheckState state = CheckState::kGrayed;
  if (field && !field->IsNull()) {
    if (field->DataType() == data::FieldType::Boolean) {
      state = field->AsBoolean() ? CheckState::kChecked : CheckState::kUnchecked;
    } else {
      std::string text = field->Text();
      if (platform::AnsiCompare(text, checkedText_, true) == 0)
        state = CheckState::kChecked;
      else if (platform::AnsiCompare(text, uncheckedText_, true) == 0)
        state = CheckState::kUnchecked;
    }
  }
  Show(state);
}

void CheckBoxLink::Store() {
  data::Field* field = GetField();
  // Grey has no value of its own to write, so a text matching neither of the two stays in the
  // field.
  if (!field || state_ == CheckState::kGrayed) return;
  if (field->DataType() == data::FieldType::Boolean)
    field->SetAsBoolean(state_ == CheckState::kChecked);
  else
    field->SetAsString(state_ == CheckState::kChecked ? checkedText_ : uncheckedText_);
}

bool CheckBoxLink::Toggle() {
  if (!CanModify() || !Edit()) return false;
  // state_ is read after Edit(), so a Load() run while entering edit state is taken into account.
  Show(state_ == CheckState::kChecked ? CheckState::kUnchecked : CheckState::kChecked);
  Modified();
  return true;
}

}  // namespace controls
