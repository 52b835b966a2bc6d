#include "pages/report_page.h"

namespace pages {

void PlaceItems(Page& page, const std::vector<Item>& items, double leftMm, double topMm) {
  page.items.reserve(page.items.size() + items.size());
  for (const Item& item : items) {
    Item& placed = page.items.emplace_back(item);
    std::visit(
        [&](auto& shown) {
          shown.box.left += leftMm;
          shown.box.top += topMm;
        },
        placed);
  }
}

}  // namespace pages
