/*
 * Works out the page count once from the cells and the skipped positions, then builds a page
 * afresh from the callbacks on each request. No page is stored; only the furthest page reached is
 * remembered, for KnownPageCount and Complete. FitInto is a separate helper for callbacks that
 * place pictures.
 */
#include "club_reports/grid_document.h"

#include <stdexcept>

#include "pages/fixed_document.h"

namespace club_reports {

GridDocument::GridDocument(Grid grid, int count, int skip, LayCell layCell, Decorate decorate)
    : grid_(grid), count_(count), skip_(skip), layCell_(std::move(layCell)), decorate_(std::move(decorate)) {
  const int cells = count_ + skip_;
  // An empty selection still prints one page (an empty sheet says so better than no file).
  pages_ = cells == 0 ? 1 : (cells + grid_.PerPage() - 1) / grid_.PerPage();
}

std::string GridDocument::Title() const { return pages::kPreviewTitle; }

pages::Page GridDocument::PageAt(int index) {
  if (index < 0 || index >= pages_) throw std::out_of_range("no page " + std::to_string(index + 1));
  pages::Page page;
  page.setup = grid_.setup;
  for (int cell = 0; cell < grid_.PerPage(); ++cell) {
    // With 21 cells a page and 5 skipped, cell 5 of the first page gives 0 and cell 0 of the
    // second gives 16. Negative numbers are skipped positions; those from count_ on are the unused
    // end.
    const int n = index * grid_.PerPage() + cell - skip_;
    if (n < 0 || n >= count_) continue;
    std::vector<pages::Item> items;
    layCell_(items, n);
    const int column = cell % grid_.columns, row = cell / grid_.columns;
    pages::PlaceItems(page, items, grid_.left + column * grid_.pitchX, grid_.top + row * grid_.pitchY);
  }
  if (decorate_) decorate_(page, index);
  // Asking for the last page first makes the document complete at once.
  if (index + 1 > known_) known_ = index + 1;
  return page;
}

pages::BoxMm FitInto(const pages::BoxMm& box, int widthPx, int heightPx) {
  // A picture without a size gets the whole box, which also avoids dividing by zero.
  if (widthPx <= 0 || heightPx <= 0) return box;
  const double scale = std::min(box.width / widthPx, box.height / heightPx);
  const double w = widthPx * scale, h = heightPx * scale;
  return {box.left + (box.width - w) / 2, box.top + (box.height - h) / 2, w, h};
}

}  // namespace club_reports
