/*
 * Keeps a selected index in step with a field's text. Load searches the items for that text and
 * Store writes the selected item's text back; loading and clicking share Show, which ignores a
 * repeat of the current index.
 */
#include "controls/radio_group_link.h"

namespace controls {
namespace {

// No index at all, not even "none": the next Show reports whatever it is given.
constexpr int kNotShown = -2;

}  // namespace

RadioGroupLink::RadioGroupLink(std::vector<std::string> items) : items_(std::move(items)) {
  OnDataChange = [this] { Load(); };
  OnUpdateData = [this] { Store(); };
}

void RadioGroupLink::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // The same index may now name another item, so it has to be reported again.
  index_ = kNotShown;
  Load();
}

void RadioGroupLink::Show(int index) {
  if (index == index_) return;
  index_ = index;
  if (OnItemIndexChanged) OnItemIndexChanged(index_);
}

void RadioGroupLink::Load() {
  data::Field* field = GetField();
  int index = -1;
  if (field) {
    std::string text = field->Text();
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == text) {
        index = static_cast<int>(i);
        break;
      }
  }
  Show(index);
}

void RadioGroupLink::Store() {
  data::Field* field = GetField();
  // With no item selected the field keeps its text, so a value missing from the items survives a
  // write.
  if (field && index_ >= 0) field->SetAsString(items_[static_cast<size_t>(index_)]);
}

bool RadioGroupLink::Choose(int index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
  if (!CanModify() || !Edit()) return false;
  Show(index);
  Modified();
  return true;
}

}  // namespace controls
