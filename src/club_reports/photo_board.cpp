// The board on A4 portrait inside 10 mm margins: the heading (the club's name and the paper's,
// 14 pt, a grey rule under it at 20 mm), then the grid from 23 mm down to 287 mm. In a cell, 2 mm
// inside it: the photo's frame (3:4, as large as the cell leaves above two lines of text), the
// name 9 pt bold, the belt 8 pt, both centred under it.
#include "club_reports/photo_board.h"

#include <algorithm>

#include "club/attendance_texts.h"
#include "club_reports/grid_document.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

namespace texts = club::attendance_texts;
constexpr double kGridTop = 23, kGridHeight = 264, kGridLeft = 10, kGridWidth = 190;
constexpr double kPad = 2, kNameHeight = 4.5, kBeltHeight = 4;

}  // namespace

std::unique_ptr<pages::Document> LayPhotoBoard(std::vector<PrintedMember> members, int columns, int rows,
                                               const ClubDetails& club) {
  columns = std::clamp(columns, 1, kMaxBoardColumns);
  rows = std::clamp(rows, 1, kMaxBoardRows);
  Grid grid;
  grid.left = kGridLeft;
  grid.top = kGridTop;
  grid.columns = columns;
  grid.rows = rows;
  grid.cellWidth = grid.pitchX = kGridWidth / columns;
  grid.cellHeight = grid.pitchY = kGridHeight / rows;
  const double cellW = grid.cellWidth, cellH = grid.cellHeight;
  // The frame: 3 wide by 4 high, within the cell less the two text lines.
  const double roomW = cellW - 2 * kPad, roomH = cellH - 2 * kPad - kNameHeight - kBeltHeight - 1;
  const double frameW = std::min(roomW, roomH * 3 / 4), frameH = frameW * 4 / 3;
  const pages::BoxMm frame{(cellW - frameW) / 2, kPad, frameW, frameH};
  const double textTop = kPad + frameH + 1;
  const double namePoints = std::min(9.0, std::max(6.0, cellW / 4.5));
  auto shared = std::make_shared<std::vector<PrintedMember>>(std::move(members));
  const int count = static_cast<int>(shared->size());
  auto document = std::make_unique<GridDocument>(
      grid, count, 0,
      [shared, frame, textTop, cellW, namePoints](std::vector<pages::Item>& items, int index) {
        const PrintedMember& m = (*shared)[static_cast<size_t>(index)];
        items.push_back(pages::ShapeItem{frame, 0.3, pages::kGrey, true, pages::Rgb{235, 235, 235}});
        if (auto photo = PhotoPicture(m.photo))
          items.push_back(pages::PictureItem{FitInto(frame, photo->widthPx, photo->heightPx), photo,
                                             pages::PictureFit::kStretch});
        const std::string name = m.firstName + (m.firstName.empty() ? "" : " ") + m.surname;
        items.push_back(reports::sheet::Text({kPad, textTop, cellW - 2 * kPad, kNameHeight}, name, namePoints,
                                             pages::Align::kCentre, true));
        items.push_back(reports::sheet::Text({kPad, textTop + kNameHeight, cellW - 2 * kPad, kBeltHeight}, m.belt,
                                             namePoints - 1, pages::Align::kCentre));
      },
      [club, rows, columns, count](pages::Page& page, int pageIndex) {
        const int pages = std::max(1, (count + rows * columns - 1) / (rows * columns));
        std::string title = texts::kPhotoBoardDocument;
        if (!club.name.empty()) title = club.name + " · " + title;
        page.items.push_back(reports::sheet::Text({10, 10, 160, 8}, title, 14, pages::Align::kLeft, true,
                                                  pages::kHeadingGrey));
        page.items.push_back(reports::sheet::Text({170, 11.5, 30, 5}, std::to_string(pageIndex + 1) + " / " +
                                                                          std::to_string(pages),
                                                  9, pages::Align::kRight));
        page.items.push_back(pages::ShapeItem{{10, 20, 190, 0.4}, 0, pages::kGrey, true, pages::kGrey});
      });
  document->SetFacts({texts::kPhotoBoardDocument, {}, false});
  return document;
}

}  // namespace club_reports
