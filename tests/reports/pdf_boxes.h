// Reading a report's PDF back with poppler, an independent reader: the words with their boxes
// (`pdftotext -bbox-layout`) and the pictures (`pdfimages -list`), in millimetres from the
// page's top-left corner, and the checks every report test makes of a text box.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "support/run_program.h"

namespace pdf_boxes {

inline constexpr double kMmPerPoint = 25.4 / 72;
// poppler's word box is the font's ascent plus descent: for Liberation Sans 1.117 em.
inline constexpr double kWordHeightPerPoint = 1.117;
inline constexpr double kToleranceMm = 0.5;

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

struct Word {
  std::string text;
  Rect box;
};

struct Line {
  std::vector<Word> words;
};

struct Page {
  double widthMm = 0, heightMm = 0;
  std::vector<Line> lines;
};

// A number as poppler prints it (a dot for the point, whatever the test's locale).
inline double Number(const std::string& text) {
  std::optional<double> value = platform::ParseDotDecimal(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(0);
}

inline std::string Unescape(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities)
    for (size_t at; (at = s.find(entity)) != std::string::npos;) s.replace(at, std::string(entity).size(), plain);
  return s;
}

// Every page's words, line by line as poppler groups them.
inline std::vector<Page> ReadText(const std::filesystem::path& pdf) {
  const auto run = testing_support::RunProgram("pdftotext", {"-bbox-layout", pdf.string(), "-"},
                                               pdf.parent_path() / "pdftotext.err");
  EXPECT_EQ(run.status, 0) << run.err;
  static const std::regex kPage(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
  static const std::regex kWord(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">(.*)</word>)re");
  std::vector<Page> pages;
  std::istringstream in(run.out);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, kPage)) {
      pages.push_back({Number(m[1]) * kMmPerPoint, Number(m[2]) * kMmPerPoint, {}});
    } else if (line.find("<line ") != std::string::npos && !pages.empty()) {
      pages.back().lines.emplace_back();
    } else if (std::regex_search(line, m, kWord) && !pages.empty() && !pages.back().lines.empty()) {
      pages.back().lines.back().words.push_back(
          {Unescape(m[5]),
           {Number(m[1]) * kMmPerPoint, Number(m[2]) * kMmPerPoint, Number(m[3]) * kMmPerPoint,
            Number(m[4]) * kMmPerPoint}});
    }
  }
  return pages;
}

// Every run of consecutive words of one line that spells `text` (blanks between words), as
// the box around them.
inline std::vector<Rect> Find(const Page& page, const std::string& text) {
  std::vector<std::string> wanted;
  std::istringstream split(text);
  for (std::string w; split >> w;) wanted.push_back(w);
  std::vector<Rect> found;
  if (wanted.empty()) return found;
  for (const Line& line : page.lines) {
    for (size_t start = 0; start + wanted.size() <= line.words.size(); ++start) {
      bool same = true;
      for (size_t i = 0; i < wanted.size() && same; ++i) same = line.words[start + i].text == wanted[i];
      if (!same) continue;
      Rect r = line.words[start].box;
      for (size_t i = 1; i < wanted.size(); ++i) {
        const Rect& w = line.words[start + i].box;
        r = {std::min(r.left, w.left), std::min(r.top, w.top), std::max(r.right, w.right), std::max(r.bottom, w.bottom)};
      }
      found.push_back(r);
    }
  }
  return found;
}

// Words whose box lies inside `box` (in any line).
inline std::vector<Word> WordsIn(const Page& page, const Rect& box) {
  std::vector<Word> words;
  for (const Line& line : page.lines)
    for (const Word& w : line.words)
      if (w.box.left >= box.left - kToleranceMm && w.box.right <= box.right + kToleranceMm &&
          w.box.top >= box.top - kToleranceMm && w.box.bottom <= box.bottom + kToleranceMm)
        words.push_back(w);
  return words;
}

enum class Align { kLeft, kCentre, kRight };

// What a report's table says of one text: its box on the page (mm), size and alignment.
struct Expected {
  std::string text;
  double left, top, width, height;
  double points;
  Align align;
};

// Checks that `e.text` stands on one line inside its box within 0.5 mm, at its alignment
// edge, in its size. Returns false (with failures) when it does not.
inline bool ExpectInBox(const Page& page, const Expected& e) {
  SCOPED_TRACE("\"" + e.text + "\"");
  const Rect box{e.left, e.top, e.left + e.width, e.top + e.height};
  const std::vector<Rect> candidates = Find(page, e.text);
  const Rect* hit = nullptr;
  for (const Rect& r : candidates)
    if (r.left >= box.left - kToleranceMm && r.right <= box.right + kToleranceMm && r.top >= box.top - kToleranceMm &&
        r.bottom <= box.bottom + kToleranceMm)
      hit = &r;
  if (!hit) {
    std::string seen;
    for (const Rect& r : candidates)
      seen += " [" + std::to_string(r.left) + ", " + std::to_string(r.top) + " - " + std::to_string(r.right) + ", " +
              std::to_string(r.bottom) + "]";
    ADD_FAILURE() << "not on one line inside " << box.left << ", " << box.top << " - " << box.right << ", "
                  << box.bottom << "; found at:" << (seen.empty() ? " nowhere" : seen);
    return false;
  }
  switch (e.align) {
    case Align::kLeft: EXPECT_NEAR(hit->left, box.left, kToleranceMm); break;
    case Align::kRight: EXPECT_NEAR(hit->right, box.right, kToleranceMm); break;
    case Align::kCentre: EXPECT_NEAR((hit->left + hit->right) / 2, (box.left + box.right) / 2, kToleranceMm); break;
  }
  EXPECT_NEAR(hit->Height() / kMmPerPoint / e.points, kWordHeightPerPoint, 0.02) << "size";
  return true;
}

struct Image {
  int page = 0, width = 0, height = 0;
  int object = 0;  // the PDF object holding the pixels: the same for each drawing of one picture
  std::string encoding;
  double xPpi = 0, yPpi = 0;
};

// `pdfimages -list`: each picture drawn, with its pixel size and resolution on the page.
inline std::vector<Image> ReadImages(const std::filesystem::path& pdf) {
  const auto run =
      testing_support::RunProgram("pdfimages", {"-list", pdf.string()}, pdf.parent_path() / "pdfimages.err");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<Image> images;
  std::istringstream in(run.out);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);  // the heading and its rule
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Image image;
    std::string num, type, colour, comp, bpc, interp, id;
    if (fields >> image.page >> num >> type >> image.width >> image.height >> colour >> comp >> bpc >> image.encoding >>
        interp >> image.object >> id >> image.xPpi >> image.yPpi)
      images.push_back(image);
  }
  return images;
}

inline bool PopplerInstalled() { return testing_support::Installed("pdftotext") && testing_support::Installed("pdfimages"); }

}  // namespace pdf_boxes
