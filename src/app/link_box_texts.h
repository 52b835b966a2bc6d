// The member modules' view of a window's boxes (members::EditableBoxTexts): the text each text
// box shows, by field name, read from and typed into its text link, the one the box itself
// draws from. It sits with the windows because it joins the boxes and the member model.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "members/box_texts.h"

namespace controls {
class TextControlLink;
}

namespace app {

class LinkBoxTexts final : public members::EditableBoxTexts {
 public:
  // The box of `field`; a later one for the same field replaces it. `link` outlives this.
  void Add(std::string field, controls::TextControlLink& link) { links_[std::move(field)] = &link; }

  // ANSI, as the box shows it (a memo's lines end in CR LF). Empty for a field without a box.
  std::string Text(std::string_view field) const override;
  // As if typed: the record enters edit state and the field takes the text when it is posted.
  // Does nothing for a field without a box or a record that cannot change.
  void SetText(std::string_view field, std::string_view text) override;

 private:
  std::map<std::string, controls::TextControlLink*, std::less<>> links_;
};

}  // namespace app
