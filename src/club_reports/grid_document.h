// A document of equal cells in a grid, page after page (cards, labels, a photo board): each
// page is laid out when it is asked for, so a thousand cards decode their photos a page at a
// time. Cells are numbered from 0 across then down; `skip` cells at the start of the first
// page stay empty (a label sheet already partly used).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pages/document.h"

namespace club_reports {

struct Grid {
  pages::PageSetup setup;
  double left = 0, top = 0;             // the first cell's corner on the paper, mm
  double cellWidth = 0, cellHeight = 0;  // mm
  double pitchX = 0, pitchY = 0;         // from one cell's corner to the next one's, mm
  int columns = 1, rows = 1;
  int PerPage() const { return columns * rows; }
};

class GridDocument final : public pages::Document {
 public:
  // `layCell(items, index)` fills cell `index` (0 … count-1) in millimetres from the cell's
  // corner; `decorate(page, pageIndex)` adds what is on every page (cutting marks, heading).
  using LayCell = std::function<void(std::vector<pages::Item>& items, int index)>;
  using Decorate = std::function<void(pages::Page& page, int pageIndex)>;
  GridDocument(Grid grid, int count, int skip, LayCell layCell, Decorate decorate = {});

  std::string Title() const override;
  int KnownPageCount() override { return known_; }
  bool Complete() override { return known_ >= pages_; }
  int PageCount() override { return pages_; }
  pages::Page PageAt(int index) override;

 private:
  Grid grid_;
  int count_, skip_, pages_, known_ = 0;
  LayCell layCell_;
  Decorate decorate_;
};

// The box of a picture of `widthPx` × `heightPx` fitted into `box` keeping its ratio, centred.
pages::BoxMm FitInto(const pages::BoxMm& box, int widthPx, int heightPx);

}  // namespace club_reports
