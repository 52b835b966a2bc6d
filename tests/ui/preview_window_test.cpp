// The preview window over documents made for the test: navigation and the page count, the
// count filling in while the window is open, zoom and the page image it keeps, and the PDF
// and print commands read back with poppler's pdfinfo.
#include "ui/preview_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <stdexcept>

#include "pages/fixed_document.h"
#include "support/find.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "ui/scripted_dialogs.h"

namespace ui {
namespace {

using support::Find;

// Page `n` (from 0): a black square 20 mm wide whose top-left corner stands 10 + 10 n mm from
// the paper's corner, so each page can be told from the others by its pixels.
pages::Page NumberedPage(int n) {
  pages::Page page;
  pages::ShapeItem square;
  square.box = {10.0 + 10 * n, 10.0 + 10 * n, 20, 20};
  square.filled = true;
  square.fill = pages::kBlack;
  page.items.push_back(square);
  pages::TextItem text;
  text.box = {10, 250, 100, 10};
  text.text = "Page " + std::to_string(n + 1);
  page.items.push_back(text);
  return page;
}

pages::FixedDocument Pages(int count) {
  std::vector<pages::Page> pages;
  for (int n = 0; n < count; ++n) pages.push_back(NumberedPage(n));
  return pages::FixedDocument(std::move(pages));
}

// A document that learns its pages one at a time, as a report walking a table does.
class WalkedDocument : public pages::Document {
 public:
  // With `failAt`, laying out that page fails as a damaged table makes it fail.
  explicit WalkedDocument(int pages, int failAt = -1) : pages_(pages), failAt_(failAt) {}
  std::string Title() const override { return pages::kPreviewTitle; }
  int KnownPageCount() override { return known_; }
  bool Complete() override { return known_ == pages_; }
  int PageCount() override {
    if (failAt_ >= 0) PageAt(failAt_);
    known_ = pages_;
    return pages_;
  }
  pages::Page PageAt(int index) override {
    if (index == failAt_) throw std::runtime_error("Tatamix.dbf: record 12 is damaged");
    if (index >= pages_) {
      known_ = pages_;
      throw std::out_of_range("no such page");
    }
    known_ = std::max(known_, index + 1);
    return NumberedPage(index);
  }

 private:
  int pages_;
  int failAt_;
  int known_ = 0;
};

class PreviewWindowTest : public ::testing::Test {
 protected:
  PreviewWindowTest() { printer.setOutputFormat(QPrinter::PdfFormat); }

  std::unique_ptr<PreviewWindow> Open(pages::Document& document) {
    auto window = std::make_unique<PreviewWindow>(document, printer, dialogs);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  static QString Count(PreviewWindow& window) { return Find<QLabel>(&window, "PageCountLabel")->text(); }
  static void Click(PreviewWindow& window, const char* name) {
    QTest::mouseClick(Find<QToolButton>(&window, name), Qt::LeftButton);
  }
  // The colour of the page image at (`xMm`, `yMm`) of the paper.
  static QColor PixelAt(const PreviewWindow& window, double xMm, double yMm) {
    const double perMm = 96 / 25.4 * window.Zoom() * window.PageImage().devicePixelRatio();
    return window.PageImage().pixelColor(static_cast<int>(xMm * perMm), static_cast<int>(yMm * perMm));
  }
  // pdfinfo's "Pages:" of `file`, or -1 when it cannot read it.
  int PdfPages(const std::filesystem::path& file) {
    testing_support::Run run = testing_support::RunProgram("pdfinfo", {file.string()}, dir / "pdfinfo.err");
    const size_t at = run.out.find("Pages:");
    if (run.status != 0 || at == std::string::npos) return -1;
    return std::stoi(run.out.substr(at + 6));
  }

  testing_support::TempDir dir;
  ScriptedDialogs dialogs;
  QPrinter printer{QPrinter::HighResolution};
};

TEST_F(PreviewWindowTest, NavigatesThePagesAndCountsThem) {
  pages::FixedDocument document = Pages(3);
  auto window = Open(document);
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8(" Aperçu avant impression"));
  EXPECT_TRUE(window->isModal());
  EXPECT_EQ(Count(*window), "Page 1 sur 3");
  EXPECT_FALSE(Find<QToolButton>(window.get(), "PriorPageButton")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>(window.get(), "FirstPageButton")->isEnabled());

  struct Step {
    const char* button;
    int page;  // from 1
  };
  const Step steps[] = {{"NextPageButton", 2}, {"NextPageButton", 3}, {"PriorPageButton", 2},
                        {"LastPageButton", 3}, {"FirstPageButton", 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button);
    Click(*window, step.button);
    EXPECT_EQ(Count(*window), QStringLiteral("Page %1 sur 3").arg(step.page));
    EXPECT_EQ(Find<QSpinBox>(window.get(), "PageNumberBox")->value(), step.page);
    // The image is of that page: its square stands 10 mm further on each page.
    const double corner = 10.0 + 10 * (step.page - 1);
    EXPECT_EQ(PixelAt(*window, corner + 2, corner + 2), QColor(Qt::black));
    EXPECT_EQ(PixelAt(*window, corner - 2, corner - 2), QColor(Qt::white));
  }

  // Past either end the window stays at that end.
  window->GoToPage(7);
  EXPECT_EQ(window->CurrentPage(), 2);
  EXPECT_FALSE(Find<QToolButton>(window.get(), "NextPageButton")->isEnabled());
  window->GoToPage(-1);
  EXPECT_EQ(window->CurrentPage(), 0);
  // Typing a page number goes there.
  Find<QSpinBox>(window.get(), "PageNumberBox")->setValue(2);
  EXPECT_EQ(window->CurrentPage(), 1);
  QTest::keyClick(window.get(), Qt::Key_PageDown);
  EXPECT_EQ(window->CurrentPage(), 2);
}

// Wherever the focus is, the page keys turn one page (the page number box would step by ten,
// the scroller scroll within the page).
TEST_F(PreviewWindowTest, ThePageKeysTurnPagesWhereverTheFocusIs) {
  pages::FixedDocument document = Pages(25);
  auto window = Open(document);
  window->show();
  QWidget* const places[] = {Find<QSpinBox>(window.get(), "PageNumberBox"),
                             Find<QScrollArea>(window.get(), "PageScroller")->viewport(),
                             Find<QWidget>(window.get(), "PageView"), Find<QToolButton>(window.get(), "NextPageButton")};
  struct Step {
    Qt::Key key;
    int page;  // from 0
  };
  const Step steps[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
                        {Qt::Key_End, 24},     {Qt::Key_PageDown, 24}, {Qt::Key_Home, 0}};
  for (QWidget* place : places) {
    SCOPED_TRACE(place->objectName().toStdString());
    for (const Step& step : steps) {
      QTest::keyClick(place, step.key);
      EXPECT_EQ(window->CurrentPage(), step.page) << step.key;
    }
    EXPECT_EQ(Find<QSpinBox>(window.get(), "PageNumberBox")->value(), 1);
  }
}

TEST_F(PreviewWindowTest, OpensAtOnceAndFillsTheCountInWhileOpen) {
  WalkedDocument document(40);
  auto window = Open(document);
  // Only the first page was laid out to open the window.
  EXPECT_LT(document.KnownPageCount(), 40);
  EXPECT_TRUE(Count(*window).startsWith("Page 1 sur "));
  for (int i = 0; i < 200 && !document.Complete(); ++i) QApplication::processEvents();
  ASSERT_TRUE(document.Complete());
  EXPECT_EQ(Count(*window), "Page 1 sur 40");
  EXPECT_EQ(Find<QSpinBox>(window.get(), "PageNumberBox")->maximum(), 40);
  Click(*window, "LastPageButton");
  EXPECT_EQ(Count(*window), "Page 40 sur 40");
}

TEST_F(PreviewWindowTest, TheLastPageCommandLaysOutTheRestFirst) {
  WalkedDocument document(6);
  PreviewWindow window(document, printer, dialogs);  // not shown: no idle time passes
  EXPECT_EQ(document.KnownPageCount(), 1);
  window.LastPage();
  EXPECT_EQ(window.CurrentPage(), 5);
  EXPECT_EQ(Count(window), "Page 6 sur 6");
}

TEST_F(PreviewWindowTest, ClosingLaysOutWhatWasNotSeen) {
  WalkedDocument document(30);
  PreviewWindow window(document, printer, dialogs);  // not shown: no idle time passes
  ASSERT_FALSE(document.Complete());
  window.reject();
  EXPECT_TRUE(document.Complete());
}

TEST_F(PreviewWindowTest, APageThatCannotBeLaidOutIsReportedOnce) {
  WalkedDocument document(5, 2);
  auto window = Open(document);
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes()[0].text,
            QString::fromUtf8("La page n'a pas pu être préparée : « Tatamix.dbf: record 12 is damaged »."));
  EXPECT_EQ(Count(*window), "Page 1 sur 2");
  Click(*window, "NextPageButton");
  EXPECT_EQ(Count(*window), "Page 2 sur 2");
  EXPECT_FALSE(Find<QToolButton>(window.get(), "NextPageButton")->isEnabled());
  window->LastPage();
  Click(*window, "CloseButton");
  EXPECT_EQ(dialogs.boxes().size(), 1u);
}

TEST_F(PreviewWindowTest, ZoomsByStepsAndFitsAndDrawsEachZoomOnce) {
  pages::FixedDocument document = Pages(2);
  auto window = Open(document);
  QWidget* viewport = Find<QScrollArea>(window.get(), "PageScroller")->viewport();
  // Opens fitted to the width: the paper and its margins fill the view's width.
  auto shown = [&window] { return window->PageImage().deviceIndependentSize(); };
  EXPECT_NEAR(shown().width() + 24, viewport->width(), 4);

  Click(*window, "FitPageButton");
  EXPECT_LE(shown().height() + 24, viewport->height() + 1);
  EXPECT_LE(shown().width() + 24, viewport->width() + 1);

  window->ZoomOut();
  window->ZoomOut();
  const double low = window->Zoom();
  window->ZoomIn();
  EXPECT_GT(window->Zoom(), low);
  window->GoToPage(0);
  window->ZoomIn();
  const double zoom = window->Zoom();
  for (int i = 0; i < 12; ++i) window->ZoomIn();  // stops at the largest step
  EXPECT_GE(window->Zoom(), zoom);
  EXPECT_EQ(window->PageImage().width(),
            static_cast<int>(210 / 25.4 * 96 * window->Zoom() * window->PageImage().devicePixelRatio() + 0.5));

  // Painting again, or going back to the page shown, draws nothing new.
  const int renders = window->RenderCount();
  Find<QWidget>(window.get(), "PageView")->repaint();
  window->GoToPage(window->CurrentPage());
  QApplication::processEvents();
  EXPECT_EQ(window->RenderCount(), renders);
  window->NextPage();
  EXPECT_EQ(window->RenderCount(), renders + 1);
}

TEST_F(PreviewWindowTest, SavesTheWholeDocumentAsPdf) {
  WalkedDocument document(3);
  auto window = Open(document);
  dialogs.PickNext(QString::fromStdString((dir / "liste").string()));  // the suffix is added
  Click(*window, "SavePdfButton");
  ASSERT_EQ(dialogs.pickers().size(), 1u);
  EXPECT_EQ(dialogs.pickers()[0].kind, PickerKind::Save);
  EXPECT_EQ(dialogs.pickers()[0].filter, "Documents PDF (*.pdf)");
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_EQ(PdfPages(dir / "liste.pdf"), 3);
  EXPECT_EQ(Count(*window), "Page 1 sur 3");
}

TEST_F(PreviewWindowTest, ACancelledSaveWritesNothingAndAFailedOneSaysWhy) {
  pages::FixedDocument document = Pages(1);
  auto window = Open(document);
  dialogs.PickNext(std::nullopt);
  Click(*window, "SavePdfButton");
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  const std::filesystem::path missing = dir / "absent" / "fiche.pdf";
  dialogs.PickNext(QString::fromStdString(missing.string()));
  Click(*window, "SavePdfButton");
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs.boxes()[0].text.startsWith(QString::fromUtf8("Le fichier « ") +
                                                 QString::fromStdString(missing.string()) +
                                                 QString::fromUtf8(" » n'a pas pu être enregistré : ")))
      << dialogs.boxes()[0].text.toStdString();
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(PreviewWindowTest, PrintsEveryPageAfterThePrintDialog) {
  WalkedDocument document(4);
  auto window = Open(document);
  const std::filesystem::path out = dir / "printed.pdf";
  printer.setOutputFileName(QString::fromStdString(out.string()));
  dialogs.PickNext(std::nullopt);  // the print dialog cancelled: nothing printed
  Click(*window, "PrintButton");
  EXPECT_FALSE(std::filesystem::exists(out));
  dialogs.PickNext(QString());
  Click(*window, "PrintButton");
  ASSERT_EQ(dialogs.pickers().size(), 2u);
  EXPECT_EQ(dialogs.pickers()[1].kind, PickerKind::PrinterSetup);
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_EQ(PdfPages(out), 4);
}

TEST_F(PreviewWindowTest, PrintsOnThePaperThePrinterSetUpChose) {
  pages::FixedDocument document = Pages(2);
  auto window = Open(document);
  const std::filesystem::path out = dir / "letter.pdf";
  printer.setOutputFileName(QString::fromStdString(out.string()));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                    QPageLayout::Millimeter));
  dialogs.PickNext(QString());
  Click(*window, "PrintButton");
  testing_support::Run info = testing_support::RunProgram("pdfinfo", {out.string()}, dir / "pdfinfo.err");
  ASSERT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("792 x 612 pts"), std::string::npos) << info.out;
  EXPECT_EQ(printer.pageLayout().mode(), QPageLayout::FullPageMode);
}

TEST_F(PreviewWindowTest, ClosesWithItsCloseButton) {
  pages::FixedDocument document = Pages(1);
  auto window = Open(document);
  Click(*window, "CloseButton");
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace ui
