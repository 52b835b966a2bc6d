/*
 * Does the geometry of a page: moves items into place on it and turns pie slices into points.
 */
#include "pages/report_page.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

std::vector<PointMm> SlicePoints(double cx, double cy, double radiusMm, double startDegrees, double sweepDegrees) {
  std::vector<PointMm> points{{cx, cy}};
  // A sweep of 90 degrees gives 30 steps and 32 points, centre included; a sweep of 0 still gives
  // one step.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweepDegrees) / 3)));
  for (int i = 0; i <= steps; ++i) {
    const double angle = (startDegrees + sweepDegrees * i / steps) * std::numbers::pi / 180;
    // Page y grows downwards, so the sine is subtracted to turn counter-clockwise.
    points.push_back({cx + radiusMm * std::cos(angle), cy - radiusMm * std::sin(angle)});
  }
  return points;
}

}  // namespace pages
