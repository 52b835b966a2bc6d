// A laid-out report page: what to draw and where, in millimetres from the paper's top-left
// corner, free of any drawing library. Texts are UTF-8. The renderer (reports/render) draws
// pages onto a printer, a PDF or an image, so all three show the same thing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace pages {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kHeadingGrey{73, 73, 73};

// A box: left, top, width, height in millimetres.
struct BoxMm {
  double left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const BoxMm&, const BoxMm&) = default;
};

enum class Align { kLeft, kCentre, kRight };

struct Font {
  std::string family = "Arial";
  double points = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// A text box: the text wraps at word boundaries inside the box and only the lines that fit
// its height are drawn; nothing is drawn outside the box.
struct TextItem {
  BoxMm box;
  std::string text;
  Font font;
  Rgb colour = kBlack;
  Align align = Align::kLeft;
  // The component's name where the reports refer to it ("ReportLabel28"); may be empty.
  std::string name;
};

// Text with its own formatting (the rich text a rich-text box keeps, or plain text), drawn
// from the box's top-left corner with `base` as the font where the text sets none, clipped
// to the box.
struct RichTextItem {
  BoxMm box;
  std::string rtfOrPlain;  // ANSI RTF as stored ("{\rtf1..."), or plain UTF-8 text
  Font base;
  Align align = Align::kLeft;
};

// A rectangle: outline of `penMm` (0: none) in `pen`, filled with `fill` when set. A rule is
// a thin filled rectangle; a vertical line a rectangle of zero width with a pen.
struct ShapeItem {
  BoxMm box;
  double penMm = 0.26;  // about one printer pixel at 96 dpi
  Rgb pen = kBlack;
  bool filled = false;
  Rgb fill = kWhite;
};

// An encoded picture (JPEG or bitmap file bytes) and its size in pixels.
struct Picture {
  std::string bytes;
  int widthPx = 0;
  int heightPx = 0;
};

enum class PictureFit {
  kNatural,  // natural size (96 pixels an inch) centred in the box; larger pictures shrink
             // to fit keeping their ratio; never enlarged
  kStretch,  // stretched to the box
};

struct PictureItem {
  BoxMm box;
  std::shared_ptr<const Picture> picture;  // null or empty: the box stays blank (white)
  PictureFit fit = PictureFit::kNatural;
};

// A point of a path, in millimetres from its box's top-left corner.
struct PointMm {
  double x = 0, y = 0;
  friend bool operator==(const PointMm&, const PointMm&) = default;
};

// A vector drawing: the points joined by straight lines, closed into a polygon (filled with
// `fill` when set) or left open as a polyline; outline of `penMm` (0: none) in `pen`. The
// points are placed from the item's box's top-left corner, so the path moves with its box;
// nothing is drawn outside the box. Charts are drawn with these, so they print sharp.
struct PathShape {
  std::vector<PointMm> points;
  bool closed = true;
  double penMm = 0.26;
  Rgb pen = kBlack;
  bool filled = false;
  Rgb fill = kWhite;
};

struct PathItem {
  BoxMm box;
  std::shared_ptr<const PathShape> shape;  // null or fewer than two points: nothing drawn
};

// The points of a pie slice of `radiusMm` centred on (`cx`, `cy`), from `startDegrees`
// (0 at three o'clock, counter-clockwise as on paper) over `sweepDegrees`: the centre, then
// the arc in steps of at most 3 degrees.
std::vector<PointMm> SlicePoints(double cx, double cy, double radiusMm, double startDegrees, double sweepDegrees);

using Item = std::variant<TextItem, RichTextItem, ShapeItem, PictureItem, PathItem>;

// Paper and margins; every report of the program uses the defaults.
struct PageSetup {
  double widthMm = 210, heightMm = 297;  // A4 portrait
  double marginMm = 10;                  // top, bottom, left and right
};

struct Page {
  PageSetup setup;
  std::vector<Item> items;  // drawn in order
};

// A band: a strip of the page whose items are placed from its own top-left corner.
struct Band {
  double heightMm = 0;
  std::vector<Item> items;
};

// Adds `items` to `page`, moved by (`leftMm`, `topMm`) from where they are placed.
void PlaceItems(Page& page, const std::vector<Item>& items, double leftMm, double topMm);

}  // namespace pages
