// What the member modules see of the main window's boxes: the text each data-bound box shows,
// by the name of its field ("NOM", "TAILLE"). The window implements it over its boxes; the
// modules stay free of widgets and of the dataset.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace members {

class BoxTexts {
 public:
  virtual ~BoxTexts() = default;
  // The ANSI text the box of `field` shows; empty for a field without a box.
  virtual std::string Text(std::string_view field) const = 0;
};

// Boxes the calculations also write into, as if the user had typed the text.
class EditableBoxTexts : public BoxTexts {
 public:
  virtual void SetText(std::string_view field, std::string_view text) = 0;
};

// Box texts held in a map: for tests, and for callers that gather the texts first.
class MapBoxTexts : public EditableBoxTexts {
 public:
  MapBoxTexts() = default;
  MapBoxTexts(std::initializer_list<std::pair<const std::string, std::string>> texts) : texts_(texts) {}

  std::string Text(std::string_view field) const override {
    auto it = texts_.find(field);
    return it == texts_.end() ? std::string() : it->second;
  }
  void SetText(std::string_view field, std::string_view text) override { texts_[std::string(field)] = text; }

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace members
