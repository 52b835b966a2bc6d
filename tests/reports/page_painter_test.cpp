// The renderer's rules seen in its output: where a picture lands, which lines of a text box
// print, and a font that is not installed.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "pages/fixed_document.h"
#include "reports/pdf_boxes.h"
#include "pages/render/page_painter.h"
#include "support/files.h"
#include "support/jpeg_maker.h"
#include "support/temp_dir.h"

namespace {

constexpr double kDpi = 254;  // 10 pixels a millimetre

// Makes a picture of a single red. widthPx and heightPx are filled in by hand and have to match
// the size that was encoded.
std::shared_ptr<const pages::Picture> SolidJpeg(int width, int height) {
  auto picture = std::make_shared<pages::Picture>();
  picture->bytes = testing_support::MakeJpeg(width, height, [](int, int) { return testing_support::Rgb{220, 20, 20}; }, 95);
  picture->widthPx = width;
  picture->heightPx = height;
  return picture;
}

// The box (mm) around the pixels of `image` that are clearly red.
pdf_boxes::Rect RedArea(const QImage& image) {
  // The bounds start inside out, so the first red pixel sets all four, and `right` stays at -1
  // when there is none.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The limits are loose because JPEG does not give the exact colour back. An edge pixel half
      // covered on white is about (237, 137, 137) and does not count.
      if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
        // Right and bottom are taken past the pixel: a single red pixel at x = 200 spans 20.0 to
        // 20.1 mm.
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
    }
  if (right < 0) return {};
  const double mm = 25.4 / kDpi;
  return {left * mm, top * mm, right * mm, bottom * mm};
}

TEST(PaintPage, PicturesAtNaturalSizeShrunkOrStretched) {
  // Spans 20 to 52.3 mm across and 30 to 64.7 mm down. The 60 × 400 px picture would be 15.9 ×
  // 105.8 mm at 96 an inch, so it shrinks to 5.2 × 34.7 mm and stands from 33.5 to 38.8 mm across.
  const pages::BoxMm photo{20, 30, 32.3, 34.7};
  struct Case {
    const char* name;
    int width, height;
    pages::PictureFit fit;
    pdf_boxes::Rect expected;
  } cases[] = {
      // 100 px at 96 an inch is 26.46 mm, centred in the box.
      {"smaller: natural size, centred", 100, 100, pages::PictureFit::kNatural,
       {20 + (32.3 - 26.458) / 2, 30 + (34.7 - 26.458) / 2, 20 + (32.3 + 26.458) / 2, 30 + (34.7 + 26.458) / 2}},
      // 2000 × 1500 fits the width: 32.3 × 24.225 mm.
      {"larger: shrunk keeping the ratio", 2000, 1500, pages::PictureFit::kNatural,
       {20, 30 + (34.7 - 24.225) / 2, 52.3, 30 + (34.7 + 24.225) / 2}},
      // Taller than the box only: fits the height.
      {"taller: fits the height", 60, 400, pages::PictureFit::kNatural,
       {20 + (32.3 - 34.7 * 60 / 400) / 2, 30, 20 + (32.3 + 34.7 * 60 / 400) / 2, 64.7}},
      {"stretched", 649, 81, pages::PictureFit::kStretch, {20, 30, 52.3, 64.7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pages::Page page;
    page.items.push_back(pages::PictureItem{photo, SolidJpeg(c.width, c.height), c.fit});
    const auto area = RedArea(pages::RenderPage(page, kDpi));
    EXPECT_NEAR(area.left, c.expected.left, 0.15);
    EXPECT_NEAR(area.top, c.expected.top, 0.15);
    EXPECT_NEAR(area.right, c.expected.right, 0.15);
    EXPECT_NEAR(area.bottom, c.expected.bottom, 0.15);
  }
}

// The red square covers 10 to 60 mm and the picture's box 20 to 50 mm. White at 35 mm therefore
// cannot be bare paper: the painter has to cover the box itself, whether the pointer is null or
// the bytes do not decode.
TEST(PaintPage, MissingOrUnreadablePictureLeavesTheBoxWhite) {
  auto broken = std::make_shared<pages::Picture>();
  broken->bytes = "\xFF\xD8\xFF garbage";
  for (std::shared_ptr<const pages::Picture> picture : {std::shared_ptr<const pages::Picture>(), 
                                                          std::shared_ptr<const pages::Picture>(broken)}) {
    pages::Page page;
    pages::ShapeItem under;
    under.box = {10, 10, 50, 50};
    under.filled = true;
    under.fill = pages::Rgb{220, 20, 20};
    page.items.push_back(under);
    page.items.push_back(pages::PictureItem{{20, 20, 30, 30}, picture, pages::PictureFit::kNatural});
    const QImage image = pages::RenderPage(page, kDpi);
    EXPECT_EQ(image.pixelColor(350, 350), QColor(Qt::white));  // inside the picture's box
    EXPECT_EQ(image.pixelColor(150, 150), QColor(220, 20, 20));  // outside it
  }
}

// A path is drawn from its box's corner, moves with it, fills only when closed and stops at
// the box's edge; a pie slice covers its quarter of the disc.
TEST(PaintPage, PathsFillClosedPolygonsInsideTheirBox) {
  const pages::Rgb red{220, 20, 20};
  // Every case gets the same red fill, so the square and the open polyline, which share their
  // points, differ in `closed` alone.
  auto path = [&](std::vector<pages::PointMm> points, bool closed, pages::BoxMm box) {
    return pages::PathItem{box, std::make_shared<const pages::PathShape>(
                                    pages::PathShape{std::move(points), closed, 0, pages::kBlack, true, red})};
  };
  struct Case {
    const char* name;
    pages::PathItem item;
    double left, top;  // where the page places the item's box (PlaceItems)
    // Points count from the box's corner, here placed at (10, 20): the square's 0 to 20 across
    // becomes 10 to 30, and the cut one stops at 10 + 30 = 40. The slice's centre (15, 15) lands
    // at (25, 35) and its quarter reaches right to 35 and up to 25, so angles turn anticlockwise.
    pdf_boxes::Rect expected;  // the red area, empty for none
  } cases[] = {
      {"a square", path({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, true, {0, 0, 30, 30}), 10, 20, {10, 20, 30, 30}},
      {"points past the box are cut at its edge", path({{0, 0}, {40, 0}, {40, 10}, {0, 10}}, true, {0, 0, 30, 30}), 10,
       20, {10, 20, 40, 30}},
      {"an open polyline is not filled", path({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, false, {0, 0, 30, 30}), 10, 20, {}},
      {"a quarter slice from three o'clock", path(pages::SlicePoints(15, 15, 10, 0, 90), true, {0, 0, 30, 30}), 10, 20,
       {25, 25, 35, 35}},
  };
  for (const Case& c : cases) {
    pages::Page page;
    pages::PlaceItems(page, {c.item}, c.left, c.top);
    const pdf_boxes::Rect red = RedArea(pages::RenderPage(page, kDpi));
    EXPECT_NEAR(red.left, c.expected.left, 0.2) << c.name;
    EXPECT_NEAR(red.top, c.expected.top, 0.2) << c.name;
    EXPECT_NEAR(red.right, c.expected.right, 0.2) << c.name;
    EXPECT_NEAR(red.bottom, c.expected.bottom, 0.2) << c.name;
  }
}

// A one-page document of one text box 40 × 9 mm at (20, 20).
pages::FixedDocument TextBoxDocument(std::string text, std::string family = "Arial") {
  pages::Page page;
  pages::TextItem item;
  // Ends at 60 mm across and 29 mm down, the limits the line test holds the words to.
  item.box = {20, 20, 40, 9};
  item.text = std::move(text);
  item.font.family = std::move(family);
  page.items.push_back(item);
  return pages::FixedDocument({page});
}

// In the second case CR LF, LF and a lone CR each break the line once. If CR LF counted twice, an
// empty second line would take the place of "deux" and the expected start would fail.
TEST(PaintPage, TextBoxPrintsOnlyTheLinesThatFit) {
  // Two lines of 10 pt (4.06 mm each) fit in 9 mm; the third does not.
  struct Case {
    const char* text;
    const char* start;  // what the first line begins with
    const char* cut;    // a word past the second line
  } cases[] = {
      {"un deux trois quatre cinq six sept huit neuf dix onze douze treize quatorze quinze seize", "un deux trois",
       "seize"},
      {"un\r\ndeux\ntrois\rquatre", "un deux", "trois"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing_support::TempDir dir;
    auto document = TextBoxDocument(c.text);
    const auto pdf = dir / "lines.pdf";
    ASSERT_EQ(pages::WritePdf(document, QString::fromStdString(pdf.string())), 1);
    const auto pages = pdf_boxes::ReadText(pdf);
    ASSERT_EQ(pages.size(), 1u);
    std::set<long> tops;
    std::string printed;
    for (const auto& line : pages[0].lines)
      for (const auto& w : line.words) {
        EXPECT_GE(w.box.left, 20 - 0.01);
        EXPECT_LE(w.box.right, 60 + 0.01) << w.text;
        EXPECT_LE(w.box.bottom, 29 + 0.01) << w.text;
        tops.insert(std::lround(w.box.top * 10));
        printed += w.text + " ";
      }
    EXPECT_EQ(tops.size(), 2u) << printed;
    // A search with rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(printed.rfind(c.start, 0), 0u) << printed;
    EXPECT_EQ(printed.find(c.cut), std::string::npos) << printed;
  }
}

TEST(PaintPage, PdfHoldsEveryPageOnItsPaperAndReportsEachOne) {
  testing_support::TempDir dir;
  std::vector<pages::Page> three(3);
  for (size_t i = 0; i < three.size(); ++i) {
    pages::TextItem text;
    text.box = {20, 20, 40, 9};
    text.text = "page " + std::to_string(i + 1);
    three[i].items.emplace_back(std::move(text));
  }
  pages::FixedDocument document(three);
  const auto pdf = dir / "three.pdf";
  std::vector<int> reported;
  // Receives the number of pages done, not an index, so the first call gets 1.
  const auto report = [&](int done) { reported.push_back(done); };
  ASSERT_EQ(pages::WritePdf(document, QString::fromStdString(pdf.string()), report), 3);
  EXPECT_EQ(reported, (std::vector<int>{1, 2, 3}));
  const auto read = pdf_boxes::ReadText(pdf);
  ASSERT_EQ(read.size(), 3u);
  for (const auto& page : read) {
    // The pages keep their default size, expected to be A4. A point is 0.35 mm, so a size rounded
    // to whole points stays within the 0.5.
    EXPECT_NEAR(page.widthMm, 210, 0.5);
    EXPECT_NEAR(page.heightMm, 297, 0.5);
  }
}

// Qt by itself puts another family in place of a missing one, so the writer has to notice and
// throw. The message must name the family, and no file may be left at the path.
TEST(PaintPage, FamilyThatIsNotInstalledIsAnError) {
  testing_support::TempDir dir;
  auto document = TextBoxDocument("x", "Police Inexistante");
  const auto pdf = dir / "font.pdf";
  try {
    pages::WritePdf(document, QString::fromStdString(pdf.string()));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Police Inexistante"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "no partial file";
}

}  // namespace
