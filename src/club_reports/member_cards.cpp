// The card, in millimetres from its top-left corner:
//   logo 3,3 9×9 · club name 14,2.6 68.6×5 bold · "Carte de membre · SAISON …" 14,8 68.6×4
//   (alone at 14,5.5 when the club has no name)
//   grey rule at 13.2
//   photo 3,16 22×29.5 (grey frame; ratio kept) · name 28,16 30×5 bold · first name 28,21
//   category 28,28 · belt 28,32 · licence 28,36 (each 30×4, 7 pt) · QR code 62.6,17 20×20
//   record number under the QR code 62.6,38.5 20×3
// The sheet: 2 columns × 5 rows of cards edge to edge, centred on A4, cutting marks outside
// the grid on every cut line.
#include "club_reports/member_cards.h"

#include <qrencode.h>

#include <stdexcept>

#include "club/age_category.h"
#include "club/attendance_texts.h"
#include "club_reports/grid_document.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

using pages::Align;
using pages::BoxMm;
using pages::Item;
namespace texts = club::attendance_texts;

constexpr double kSheetLeft = (210 - 2 * kCardWidth) / 2;
constexpr double kSheetTop = (297 - 5 * kCardHeight) / 2;
// The marks start 2 mm away from the cards, so a slightly misplaced cut leaves no ink on a card.
constexpr double kMarkGap = 2, kMarkLength = 5;
constexpr BoxMm kPhotoBox{3, 16, 22, 29.5};
// Ends at 82.6 mm, the same right edge as the club name and heading, which start at 14 and are
// 68.6 wide.
constexpr BoxMm kQrBox{62.6, 17, 20, 20};

pages::TextItem Line(BoxMm box, std::string text, double points, bool bold = false, Align align = Align::kLeft) {
  return reports::sheet::Text(box, std::move(text), points, align, bold);
}

pages::ShapeItem Rule(BoxMm box) { return pages::ShapeItem{box, 0, pages::kGrey, true, pages::kGrey}; }

// Runs once per card each time its page is laid. The places are fixed, so a missing belt or
// licence leaves its line empty without shifting the others. The outline is asked for only on the
// sheet, where the cards touch.
void LayCard(std::vector<Item>& items, const PrintedMember& m, const ClubDetails& club,
             const reports::ReportPictures& pictures, bool outline) {
  if (outline)
    items.push_back(pages::ShapeItem{{0, 0, kCardWidth, kCardHeight}, 0.1, pages::Rgb{200, 200, 200}, false});
  items.push_back(pages::PictureItem{{3, 3, 9, 9}, pictures.logo, pages::PictureFit::kStretch});
  std::string heading = texts::kCardHeading;
  // A season of 0 or less means none is known, and the heading then stands without it.
  if (m.season > 0) heading += " · " + club::SeasonName(m.season);
  if (club.name.empty()) {
    items.push_back(Line({14, 5.5, 68.6, 4}, heading, 7));
  } else {
    items.push_back(Line({14, 2.6, 68.6, 5}, club.name, 10, true));
    items.push_back(Line({14, 8, 68.6, 4}, heading, 7));
  }
  items.push_back(Rule({3, 13.2, kCardWidth - 6, 0.3}));

  // Reaches 0.3 mm past the photo box on each side and is added before the photo. Its light fill
  // shows beside a photo of another ratio, and behind the text when there is no photo.
  items.push_back(pages::ShapeItem{{kPhotoBox.left - 0.3, kPhotoBox.top - 0.3, kPhotoBox.width + 0.6,
                                    kPhotoBox.height + 0.6},
                                   0.2, pages::kGrey, true, pages::Rgb{240, 240, 240}});
  // FitInto has already kept the ratio, so stretching to its box does not distort. A square photo
  // of 200 px scales by 22 / 200 to 22 × 22 mm and sits 3.75 mm below the top of the box.
  if (auto photo = PhotoPicture(m.photo))
    items.push_back(pages::PictureItem{FitInto(kPhotoBox, photo->widthPx, photo->heightPx), photo,
                                       pages::PictureFit::kStretch});
  else
    items.push_back(Line({kPhotoBox.left, kPhotoBox.top + 12.5, kPhotoBox.width, 4}, texts::kNoPhoto, 6, false,
                         Align::kCentre));

  items.push_back(Line({28, 16, 30, 5}, m.surname, 10, true));
  items.push_back(Line({28, 21, 30, 5}, m.firstName, 10));
  items.push_back(Line({28, 28, 30, 4}, m.category, 7));
  items.push_back(Line({28, 32, 30, 4}, m.belt.empty() ? std::string() : "Ceinture " + m.belt, 7));
  items.push_back(Line({28, 36, 30, 4}, m.licence.empty() ? std::string() : std::string(texts::kLicence) + " " + m.licence, 7));
  // EncodeQr can throw here, and since cards are laid page by page, the error comes from PageAt
  // and not from LayMemberCards.
  AddQrCode(items, EncodeQr(m.code), kQrBox);
  items.push_back(Line({kQrBox.left, 38.5, kQrBox.width, 3}, std::string(texts::kMember) + " " + std::to_string(m.recNo),
                       6, false, Align::kCentre));
}

// Short lines on every cut line, outside the grid.
void AddCuttingMarks(pages::Page& page) {
  const double right = kSheetLeft + 2 * kCardWidth, bottom = kSheetTop + 5 * kCardHeight;
  const double pen = 0.15;
  // Two columns have three cut lines, the outer edges included, and the five rows below have six.
  // Each line gets a mark at both ends, 18 in all.
  for (int c = 0; c <= 2; ++c) {
    const double x = kSheetLeft + c * kCardWidth;
    page.items.push_back(pages::ShapeItem{{x, kSheetTop - kMarkGap - kMarkLength, 0, kMarkLength}, pen});
    page.items.push_back(pages::ShapeItem{{x, bottom + kMarkGap, 0, kMarkLength}, pen});
  }
  for (int r = 0; r <= 5; ++r) {
    const double y = kSheetTop + r * kCardHeight;
    page.items.push_back(pages::ShapeItem{{kSheetLeft - kMarkGap - kMarkLength, y, kMarkLength, 0}, pen});
    page.items.push_back(pages::ShapeItem{{right + kMarkGap, y, kMarkLength, 0}, pen});
  }
}

}  // namespace

// Copied first because a string_view need not end in a zero, which the C library relies on. For
// the same reason a zero inside the text would cut the code short. The 0 lets the library pick the
// smallest symbol that holds the text.
QrModules EncodeQr(std::string_view text) {
  const std::string zeroEnded(text);
  QRcode* code = QRcode_encodeString8bit(zeroEnded.c_str(), 0, QR_ECLEVEL_M);
  if (code == nullptr) throw std::runtime_error("the QR code of \"" + zeroEnded + "\" cannot be made");
  QrModules qr;
  qr.width = code->width;
  qr.dark.resize(static_cast<size_t>(code->width) * code->width);
  // Only the lowest bit tells dark from light; the library keeps other information in the rest of
  // the byte.
  for (size_t i = 0; i < qr.dark.size(); ++i) qr.dark[i] = (code->data[i] & 1) != 0;
  // The library allocated the code, so it must also release it; the modules have been copied out
  // by now.
  QRcode_free(code);
  return qr;
}

// Draws each unbroken run of dark modules in a row as one rectangle, which means fewer items and
// no seams within the run. An empty code draws nothing, which also avoids dividing by zero.
void AddQrCode(std::vector<Item>& items, const QrModules& qr, const BoxMm& box) {
  if (qr.width <= 0) return;
  const double module = box.width / qr.width;
  // A hair of overlap between neighbouring rows, so no light seam shows between them.
  const double overlap = module * 0.04;
  for (int y = 0; y < qr.width; ++y) {
    // No step in the loop header: a light module moves on by one, a dark run jumps to its end.
    for (int x = 0; x < qr.width;) {
      if (!qr.dark[static_cast<size_t>(y) * qr.width + x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < qr.width && qr.dark[static_cast<size_t>(y) * qr.width + end]) ++end;
      // A row of 1110111 gives two rectangles, 3 modules wide each. The last row gets no overlap,
      // so the code stays inside its box.
      items.push_back(pages::ShapeItem{
          {box.left + x * module, box.top + y * module, (end - x) * module, module + (y + 1 < qr.width ? overlap : 0)},
          0, pages::kBlack, true, pages::kBlack});
      x = end;
    }
  }
}

std::unique_ptr<pages::Document> LayMemberCards(std::vector<PrintedMember> members, CardLayout layout,
                                                const ClubDetails& club, const reports::ReportPictures& pictures) {
  Grid grid;
  if (layout == CardLayout::kSheet) {
    grid.left = kSheetLeft;
    grid.top = kSheetTop;
    grid.columns = 2;
    grid.rows = 5;
  } else {
    // The page is the card itself; the grid keeps its default single cell at the corner.
    grid.setup = {kCardWidth, kCardHeight, 0};
  }
  grid.cellWidth = grid.pitchX = kCardWidth;
  grid.cellHeight = grid.pitchY = kCardHeight;
  // The pages are laid after this function has returned, so the document must keep what it needs.
  // The members are shared, so copying the callback does not copy the list, while the club and the
  // pictures are captured by value.
  auto shared = std::make_shared<std::vector<PrintedMember>>(std::move(members));
  const int count = static_cast<int>(shared->size());
  // The outline and the cutting marks go together: both only on the sheet, as a single card has
  // nothing to cut.
  const bool sheet = layout == CardLayout::kSheet;
  auto document = std::make_unique<GridDocument>(
      grid, count, 0,
      [shared, club, pictures, sheet](std::vector<Item>& items, int index) {
        LayCard(items, (*shared)[static_cast<size_t>(index)], club, pictures, sheet);
      },
      sheet ? GridDocument::Decorate([](pages::Page& page, int) { AddCuttingMarks(page); }) : GridDocument::Decorate());
  // Only a single card puts the member's name in the document's name; the count test also protects
  // the access to the first member when the list is empty.
  const std::string about =
      count == 1 ? (*shared)[0].surname + " " + (*shared)[0].firstName : std::string();
  document->SetFacts({reports::sheet::DocumentName(texts::kCardsDocument, about), {}, false});
  return document;
}

}  // namespace club_reports
