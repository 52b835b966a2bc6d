// What a data-aware radio group does, without the widget: the field's text selects the item
// equal to it (no item when it equals none); choosing an item stores the item's text once the
// dataset has entered edit state.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/data_source.h"

namespace controls {

class RadioGroupLink : public data::FieldDataLink {
 public:
  explicit RadioGroupLink(std::vector<std::string> items = {});

  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  // The selected item, -1 for none.
  int ItemIndex() const { return index_; }
  // A click on item `index`. False, with nothing changed, when the field cannot change or the
  // dataset does not enter edit state.
  bool Choose(int index);
  void Escape() { Reset(); }

  std::function<void(int index)> OnItemIndexChanged;

 private:
  void Load();
  void Store();
  void Show(int index);

  std::vector<std::string> items_;
  int index_ = -1;
};

}  // namespace controls
