// What a data-aware check box does, without the widget: the field's text "Vrai" shows it
// ticked, "Faux" cleared, anything else (an empty field included) greyed; a click on a greyed
// or cleared box ticks it, on a ticked one clears it, once the dataset has entered edit state.
#pragma once

#include <functional>
#include <string>

#include "data/data_source.h"

namespace controls {

enum class CheckState { kUnchecked, kChecked, kGrayed };

class CheckBoxLink : public data::FieldDataLink {
 public:
  explicit CheckBoxLink(std::string checkedText = data::kTrueText, std::string uncheckedText = data::kFalseText);

  CheckState State() const { return state_; }
  // A click. False, with nothing changed, when the field cannot change or the dataset does
  // not enter edit state.
  bool Toggle();
  // Puts the stored value back (Escape).
  void Escape() { Reset(); }

  std::function<void(CheckState)> OnStateChanged;

 private:
  void Load();
  void Store();
  void Show(CheckState state);

  std::string checkedText_;
  std::string uncheckedText_;
  CheckState state_ = CheckState::kGrayed;
};

}  // namespace controls
