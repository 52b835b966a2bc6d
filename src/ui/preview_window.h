// The print preview: one page of a report at a time, drawn by the report renderer, with zoom,
// page navigation and the page count, printing on the program's printer and saving as PDF.
// A long document opens at its first page; the rest is laid out in idle time so the count
// fills in while the window stays responsive.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <optional>

#include "pages/report_page.h"

class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace pages {
class Document;
}

namespace ui {

class Dialogs;

class PreviewWindow : public QDialog {
  Q_OBJECT

 public:
  // Shows page 1 of `document` fitted to the window's width. `document`, `printer` and
  // `dialogs` outlive the window. Run it with exec() for the modal preview; closing it lays the
  // document out to its end. A page that cannot be laid out is shown once, in an error box.
  PreviewWindow(pages::Document& document, QPrinter& printer, Dialogs& dialogs, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // The page shown, from 0, and the scale (1 = real size on a 96 dpi screen).
  int CurrentPage() const { return current_; }
  double Zoom() const { return zoom_; }
  // The image of the page shown at the current zoom and the screen's pixel density, and how
  // many times a page was drawn.
  const QImage& PageImage() const { return image_; }
  int RenderCount() const { return renders_; }

  // Navigation; a page past either end goes to that end.
  void GoToPage(int index);
  void FirstPage() { GoToPage(0); }
  void PriorPage() { GoToPage(current_ - 1); }
  void NextPage() { GoToPage(current_ + 1); }
  void LastPage();
  // Zoom: the page's width or whole page in the view (kept on resizing), or one step.
  void FitWidth();
  void FitPage();
  void ZoomIn();
  void ZoomOut();
  // The system's print dialog, then every page on the printer.
  void Print();
  // A save dialog, then the whole document as a PDF file; failures are shown with the reason.
  void SavePdf();

 protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Fit { kNone, kWidth, kPage };
  class PageView;

  void BuildTools();
  // Page Up, Page Down, Home and End (alone or with Ctrl) turn the pages; false for other keys.
  bool TurnPage(const QKeyEvent& key);
  // Lays out one more page while the count is not known; rearms itself until it is.
  void LayOutMore();
  void SetZoom(double zoom, Fit fit);
  double FittingZoom(Fit fit) const;
  // Draws the current page at the current zoom, unless that image is the one held.
  void Render();
  void ShowCount();
  // Runs `run` (printing or saving every page) under a progress box titled `text`, which it
  // moves on after each page.
  void WithProgress(const char* text, const char* name,
                    const std::function<void(const std::function<void(int)>&)>& run);
  void Fail(const char* message, const QString& reason);

  pages::Document& document_;
  QPrinter& printer_;
  Dialogs& dialogs_;
  int current_ = 0;
  double zoom_ = 1;
  Fit fit_ = Fit::kWidth;
  bool countFailed_ = false;
  std::optional<pages::Page> page_;  // the page shown, as laid out
  int pageIndex_ = -1;                 // which page page_ is
  QImage image_;                       // page imagePage_ drawn at imageZoom_
  int imagePage_ = -1;
  double imageZoom_ = 0;
  int renders_ = 0;

  QScrollArea* scroller_ = nullptr;
  PageView* view_ = nullptr;
  QToolButton *first_ = nullptr, *prior_ = nullptr, *next_ = nullptr, *last_ = nullptr;
  QSpinBox* number_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QTimer* idle_ = nullptr;
};

}  // namespace ui
