/*
 * Finds a field's text link by name, to read its text or replace it.
 */
#include "app/link_box_texts.h"

#include "controls/text_control_link.h"

namespace app {

std::string LinkBoxTexts::Text(std::string_view field) const {
  auto it = links_.find(field);
  return it == links_.end() ? std::string() : it->second->Text();
}

void LinkBoxTexts::SetText(std::string_view field, std::string_view text) {
  auto it = links_.find(field);
  // Edit() comes first; when it refuses, the text stays.
  if (it != links_.end() && it->second->Edit()) it->second->TextEdited(std::string(text));
}

}  // namespace app
