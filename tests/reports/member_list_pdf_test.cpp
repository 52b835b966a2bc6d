// The member list written to PDF and read back by poppler's pdftotext: every text stands in
// its box within half a millimetre on every page, in its alignment, and a one-line box prints
// only the words of its first line.
#include <gtest/gtest.h>

#include <set>

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <filesystem>
#include <sstream>

#include "reports/member_list_fixture.h"
#include "reports/pdf_boxes.h"
#include "pages/render/page_painter.h"
#include "reports/report_pictures.h"

namespace {

using namespace member_list;

using pdf_boxes::kToleranceMm;
using pdf_boxes::Word;
using PdfPages = std::vector<std::vector<Word>>;

// The words of every page as poppler reads them.
PdfPages ReadWords(const std::filesystem::path& pdf) {
  PdfPages pages;
  for (const pdf_boxes::Page& page : pdf_boxes::ReadText(pdf)) {
    auto& words = pages.emplace_back();
    for (const pdf_boxes::Line& line : page.lines) words.insert(words.end(), line.words.begin(), line.words.end());
  }
  return pages;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The width of `text` in Arial (Liberation Sans) at `points`, in millimetres.
double WidthMm(const std::string& text, double points) {
  constexpr double kDotsPerInch = 7200;  // a whole pixel size for every size the reports use
  QFont arial("Liberation Sans");
  arial.setPixelSize(static_cast<int>(std::lround(points * kDotsPerInch / 72)));
  return QFontMetricsF(arial).horizontalAdvance(QString::fromStdString(text)) * 25.4 / kDotsPerInch;
}

bool Inside(const Word& word, const pages::BoxMm& box) {
  return word.box.left >= box.left - kToleranceMm && word.box.right <= box.left + box.width + kToleranceMm &&
         word.box.top >= box.top - kToleranceMm && word.box.bottom <= box.top + box.height + kToleranceMm;
}

// Holds the printed page to its model: each text's words stand inside its box, are the first
// words of its text, sit where its alignment puts them, and nothing prints outside a box.
// Returns what each box printed.
std::vector<std::string> CheckAgainstModel(const Page& model, const std::vector<Word>& printed) {
  std::vector<bool> claimed(printed.size(), false);
  std::vector<std::string> shown;
  for (const TextItem* item : Texts(model)) {
    const std::vector<std::string> expected = Split(item->text);
    std::vector<const Word*> words;
    for (size_t i = 0; i < printed.size(); ++i) {
      if (claimed[i] || !Inside(printed[i], item->box)) continue;
      claimed[i] = true;
      words.push_back(&printed[i]);
    }
    std::string line;
    for (const Word* word : words) line += (line.empty() ? "" : " ") + word->text;
    shown.push_back(line);
    SCOPED_TRACE("box of \"" + item->text + "\"");
    if (expected.empty()) {
      EXPECT_TRUE(words.empty());
      continue;
    }
    EXPECT_FALSE(words.empty());
    EXPECT_LE(words.size(), expected.size());
    if (words.empty() || words.size() > expected.size()) continue;
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i]->text, expected[i]);
    for (const Word* word : words) {
      EXPECT_NEAR(word->box.top, words.front()->box.top, 0.01) << "a second line printed";
      EXPECT_NEAR(word->box.Height() / pdf_boxes::kMmPerPoint / item->font.points, pdf_boxes::kWordHeightPerPoint, 0.02)
          << "size";
    }
    const pages::BoxMm& box = item->box;
    switch (item->align) {
      case Align::kLeft: EXPECT_NEAR(words.front()->box.left, box.left, kToleranceMm); break;
      case Align::kRight: {
        // Trailing blanks are part of the text and push it left ("CATEGORIES ").
        const std::string blanks = item->text.substr(item->text.find_last_not_of(' ') + 1);
        EXPECT_NEAR(words.back()->box.right, box.left + box.width - WidthMm(blanks, item->font.points), kToleranceMm);
        break;
      }
      case Align::kCentre:
        EXPECT_NEAR((words.front()->box.left + words.back()->box.right) / 2, box.left + box.width / 2, kToleranceMm);
        break;
    }
  }
  for (size_t i = 0; i < printed.size(); ++i) EXPECT_TRUE(claimed[i]) << "outside every box: " << printed[i].text;
  return shown;
}

struct MemberListPdf : MemberList {
  void SetUp() override {
    if (!pdf_boxes::PopplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
  }
  PdfPages Write(Document& document) {
    const auto path = dir.path() / "liste.pdf";
    const int pages = pages::WritePdf(document, QString::fromStdString(path.string()));
    PdfPages read = ReadWords(path);
    EXPECT_EQ(static_cast<int>(read.size()), pages);
    return read;
  }
};

int CountWord(const std::vector<Word>& words, const std::string& text) {
  return static_cast<int>(std::count_if(words.begin(), words.end(), [&](const Word& w) { return w.text == text; }));
}

TEST_F(MemberListPdf, EveryTextStandsInItsBoxOnEveryPage) {
  const std::string longName = "DE LA TOUR DU PIN CHAMBLY DE LA CHARCE";
  Dbf1().First();
  Dbf1().Edit();
  Dbf1().FieldByName("NOM").SetAsString(longName);
  Dbf1().FieldByName("NAISSANCE").SetAsString("03/02/1996");
  Dbf1().FieldByName("ACTUEL").SetAsString("61,5");
  Dbf1().Post();
  AddNumbered(53);
  filters.BeltFilter(7, boxes);  // the first is DE LA TOUR..., a green-blue belt
  filters.RemoveFilter();        // everybody again, under the belt caption
  auto document = Lay();
  const PdfPages printed = Write(*document);
  ASSERT_EQ(printed.size(), 3u);

  for (size_t i = 0; i < printed.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const Page model = document->PageAt(static_cast<int>(i));
    const auto shown = CheckAgainstModel(model, printed[i]);
    EXPECT_EQ(CountWord(printed[i], "adhérents"), i == 0 ? 1 : 0);
    for (const Column& column : kColumns) EXPECT_EQ(CountWord(printed[i], Split(column.heading).back()), 1);
    EXPECT_EQ(CountWord(printed[i], "VERTES"), 1);  // CEINTURES VERTES BLEUES, under the season
    EXPECT_EQ(CountWord(printed[i], "SAISONS"), 1);
    if (i != 0) continue;

    // The long surname: the first words, as many as the column's width takes.
    const auto texts = Texts(model);
    const auto at = std::find_if(texts.begin(), texts.end(), [&](const TextItem* t) { return t->text == longName; });
    ASSERT_NE(at, texts.end());
    const std::string line = shown[static_cast<size_t>(at - texts.begin())];
    const auto words = Split(longName);
    const size_t fitted = Split(line).size();
    ASSERT_GE(fitted, 2u);
    ASSERT_LT(fitted, words.size());
    const double withNext = WidthMm(line + " " + words[fitted], 10);
    EXPECT_GT(withNext, (*at)->box.width) << line << " would have taken " << words[fitted];
  }
}

TEST_F(MemberListPdf, EachPictureIsHeldOnceWhateverThePagesThatDrawIt) {
  pictures = reports::LoadReportPictures(dir.path());  // our logo and banner
  AddNumbered(53);
  auto document = Lay();
  const PdfPages printed = Write(*document);
  ASSERT_EQ(printed.size(), 3u);
  const auto images = pdf_boxes::ReadImages(dir.path() / "liste.pdf");
  std::set<int> objects, onFirst;
  std::set<int> pages;
  for (const auto& image : images) {
    objects.insert(image.object);
    pages.insert(image.page);
    if (image.page == 1) onFirst.insert(image.object);
  }
  EXPECT_EQ(pages, (std::set<int>{1, 2, 3}));  // the logo and the banner on every page
  EXPECT_GE(onFirst.size(), 2u);
  EXPECT_EQ(objects, onFirst);
}

TEST_F(MemberListPdf, TheEmptySelectionAndTheClosedViewPrintTheirOnePage) {
  struct Case {
    const char* what;
    std::function<void()> make;
    int headings;
    const char* selection;
  } cases[] = {
      {"empty selection", [&] { filters.CategoryFilter(5, boxes); }, 0, "CATEGORIES"},
      {"closed view", [&] { views->Close(); }, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    auto document = Lay();
    const PdfPages printed = Write(*document);
    ASSERT_EQ(printed.size(), 1u);
    CheckAgainstModel(document->PageAt(0), printed[0]);
    std::vector<std::string> all;
    for (const Word& word : printed[0]) all.push_back(word.text);
    std::vector<std::string> expected{"TOUTES", "SAISONS", "Liste", "des", "adhérents"};
    if (c.selection) expected.insert(expected.begin() + 2, c.selection);
    if (c.headings) {
      for (const Column& column : kColumns)
        for (const std::string& word : Split(column.heading)) expected.push_back(word);
    }
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
  }
}

}  // namespace
