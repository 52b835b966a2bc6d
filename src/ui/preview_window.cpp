// The preview window. One page is held laid out and one image of it at the zoom shown: paint
// events only copy that image, a new page or zoom draws it again.
#include "ui/preview_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "pages/document.h"
#include "pages/render/page_painter.h"
#include "ui/core_messages.h"
#include "ui/french_messages.h"
#include "ui/dialogs.h"

namespace ui {
namespace {

constexpr double kScreenDpi = 96;
constexpr double kMmPerInch = 25.4;
constexpr int kPaperMargin = 12;  // grey around the paper, in pixels
// Must stay in ascending order: ZoomIn and ZoomOut search it by bisection, and its first and last
// values bound the fitted zoom.
constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The paper's size in screen pixels at scale 1.
QSizeF PaperPixels(const pages::PageSetup& setup) {
  // An A4 sheet of 210 × 297 mm gives about 793.7 × 1122.5 pixels.
  return {setup.widthMm / kMmPerInch * kScreenDpi, setup.heightMm / kMmPerInch * kScreenDpi};
}

}  // namespace

// The paper on its grey ground: paints the image the window holds, nothing else.
class PreviewWindow::PageView : public QWidget {
 public:
  explicit PageView(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    setObjectName(QStringLiteral("PageView"));
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(ground);
  }
  // To be called after each change of the image. The size is counted in logical pixels: an image
  // 1588 pixels wide at a density of 2 takes 794, plus 24 of margin. The explicit update() matters
  // when the new image has the same size, since no resize would then cause a repaint.
  void Follow() {
    setFixedSize(image_.deviceIndependentSize().toSize() + QSize(2 * kPaperMargin, 2 * kPaperMargin));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(QPoint(kPaperMargin, kPaperMargin), image_);
  }

 private:
  // Refers to the window's own image_, so a newly drawn page needs no handing over, only a call to
  // Follow().
  const QImage& image_;
};

PreviewWindow::PreviewWindow(pages::Document& document, QPrinter& printer, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), document_(document), printer_(printer), dialogs_(dialogs) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setWindowTitle(QString::fromStdString(document_.Title()));
  setModal(true);
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Called once the vertical layout is installed, because it adds its bar to layout(), and before
  // the scroller is added, so that the bar comes out on top.
  BuildTools();
  scroller_ = new QScrollArea(this);
  scroller_->setObjectName(QStringLiteral("PageScroller"));
  scroller_->setAlignment(Qt::AlignCenter);
  scroller_->setBackgroundRole(QPalette::Dark);
  view_ = new PageView(image_, scroller_);
  scroller_->setWidget(view_);
  layout->addWidget(scroller_, 1);

  QSize size(860, 1000);
  if (QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(size);

  // The page keys turn pages wherever the focus is: the page number box would step by ten and
  // the scroller scroll within the page.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  // A zero interval fires once the pending events are handled, and single shot lets LayOutMore
  // decide after each page whether to go on. Input is therefore served between two pages.
  idle_ = new QTimer(this);
  idle_->setSingleShot(true);
  idle_->setInterval(0);
  connect(idle_, &QTimer::timeout, this, &PreviewWindow::LayOutMore);

  // The first page is laid out here, before the window shows. If that fails, countFailed_ is set
  // and the idle layout is not started.
  GoToPage(0);
  if (!countFailed_ && !document_.Complete()) idle_->start();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::BuildTools() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("PreviewTools"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 4, 6, 4);
  // SP_CustomBase means "no icon" here, and the button then shows its text. The two zoom buttons
  // replace that text with a sign afterwards, while the tooltip keeps the wording.
  auto button = [this, bar, row](const char* name, const char* text, QStyle::StandardPixmap icon,
                                 void (PreviewWindow::*command)()) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(Text(text));
    b->setToolTip(Text(text));
    if (icon != QStyle::SP_CustomBase) {
      b->setIcon(style()->standardIcon(icon));
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, [this, command] { (this->*command)(); });
    row->addWidget(b);
    return b;
  };
  first_ = button("FirstPageButton", messages::kPreviewFirstPage, QStyle::SP_MediaSkipBackward,
                  &PreviewWindow::FirstPage);
  prior_ = button("PriorPageButton", messages::kPreviewPriorPage, QStyle::SP_MediaSeekBackward,
                  &PreviewWindow::PriorPage);
  number_ = new QSpinBox(bar);
  number_->setObjectName(QStringLiteral("PageNumberBox"));
  number_->setRange(1, 1);
  // Without this, typing 12 would go to page 1 before going to page 12.
  number_->setKeyboardTracking(false);
  connect(number_, &QSpinBox::valueChanged, this, [this](int value) {
    if (value - 1 != current_) GoToPage(value - 1);
  });
  row->addWidget(number_);
  next_ = button("NextPageButton", messages::kPreviewNextPage, QStyle::SP_MediaSeekForward, &PreviewWindow::NextPage);
  last_ = button("LastPageButton", messages::kPreviewLastPage, QStyle::SP_MediaSkipForward, &PreviewWindow::LastPage);
  count_ = new QLabel(bar);
  count_->setObjectName(QStringLiteral("PageCountLabel"));
  row->addWidget(count_);
  row->addSpacing(16);
  button("FitWidthButton", messages::kPreviewFitWidth, QStyle::SP_CustomBase, &PreviewWindow::FitWidth);
  button("FitPageButton", messages::kPreviewFitPage, QStyle::SP_CustomBase, &PreviewWindow::FitPage);
  button("ZoomOutButton", messages::kPreviewZoomOut, QStyle::SP_CustomBase, &PreviewWindow::ZoomOut)->setText("−");
  zoomLabel_ = new QLabel(bar);
  zoomLabel_->setObjectName(QStringLiteral("ZoomLabel"));
  row->addWidget(zoomLabel_);
  button("ZoomInButton", messages::kPreviewZoomIn, QStyle::SP_CustomBase, &PreviewWindow::ZoomIn)->setText("+");
  row->addStretch(1);
  button("PrintButton", messages::kPreviewPrint, QStyle::SP_CustomBase, &PreviewWindow::Print);
  button("SavePdfButton", messages::kPreviewSavePdf, QStyle::SP_CustomBase, &PreviewWindow::SavePdf);
  button("CloseButton", messages::kPreviewClose, QStyle::SP_CustomBase, &PreviewWindow::reject);
  static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

// Shows page `index`, laying out the pages before it if need be. On failure the previous page
// stays in place, the error is shown, and countFailed_ makes the pages known so far the whole
// range from then on.
void PreviewWindow::GoToPage(int index) {
  index = std::max(index, 0);
  // After a failed layout the pages known are all there is to see.
  if (document_.Complete() || countFailed_) index = std::min(index, std::max(document_.KnownPageCount() - 1, 0));
  try {
    if (index != pageIndex_) {
      pages::Page page;
      try {
        page = document_.PageAt(index);  // lays out the pages up to it when they are not known yet
      } catch (const std::out_of_range&) {
        // The index lay past the end of a document whose length was not known yet. The attempt has
        // found the end, so the last known page is taken instead. A second exception goes to the
        // outer handler.
        index = std::max(document_.KnownPageCount() - 1, 0);
        page = document_.PageAt(index);
      }
      // Replaced only once PageAt has succeeded, so that page_, pageIndex_ and current_ go on
      // describing the same page after an exception.
      page_ = std::move(page);
      pageIndex_ = index;
    }
    current_ = index;
  } catch (const std::exception& e) {
    countFailed_ = true;
    Fail(messages::kPreviewPageFailed, QString::fromStdString(e.what()));
  }
  // Each page carries its own paper size, so a fitted zoom is worked out again for the page now
  // held.
  if (fit_ != Fit::kNone) zoom_ = FittingZoom(fit_);
  Render();
  ShowCount();
}

void PreviewWindow::LastPage() {
  // The last page is only known once every page was laid out.
  if (countFailed_) return GoToPage(document_.KnownPageCount() - 1);
  // GoToPage reports its own failures; this handler is for PageCount, which lays out the whole
  // document and can throw before GoToPage is entered.
  try {
    GoToPage(document_.PageCount() - 1);
  } catch (const std::exception& e) {
    countFailed_ = true;
    Fail(messages::kPreviewPageFailed, QString::fromStdString(e.what()));
  }
}

void PreviewWindow::LayOutMore() {
  if (countFailed_ || document_.Complete()) return;
  try {
    // The known count is also the index of the first unknown page: with three pages known, 0 to 2,
    // this asks for index 3.
    document_.PageAt(document_.KnownPageCount());
  } catch (const std::out_of_range&) {
    // the previous page was the last
  } catch (const std::exception& e) {
    // Besides fixing the count at the pages known, the flag keeps this method and done() from
    // trying the failed layout again, so the error is shown once.
    countFailed_ = true;
    ShowCount();
    Fail(messages::kPreviewPageFailed, QString::fromStdString(e.what()));
    return;
  }
  ShowCount();
  if (!document_.Complete()) idle_->start();
}

// The Close button, Escape and the title bar all arrive here through reject(). A failure in the
// remaining layout is shown but does not keep the window open.
void PreviewWindow::done(int result) {
  // Closing lays out what is left unseen: a report that walks a table ends where its last page
  // does, whatever the user looked at.
  if (!countFailed_ && !document_.Complete()) {
    idle_->stop();
    try {
      document_.PageCount();
    } catch (const std::exception& e) {
      countFailed_ = true;
      Fail(messages::kPreviewPageFailed, QString::fromStdString(e.what()));
    }
  }
  QDialog::done(result);
}

void PreviewWindow::ShowCount() {
  // At least 1, so that the label and the number box keep a valid range when no page could be laid
  // out.
  const int known = std::max(document_.KnownPageCount(), 1);
  count_->setText(Text(messages::kPreviewPageCount).arg(current_ + 1).arg(known));
  {
    // Changing the range or the value would emit valueChanged and could send the window to another
    // page. The range is widened before the value is set, because the box would cut a value beyond
    // its old maximum.
    const QSignalBlocker quiet(number_);
    number_->setRange(1, known);
    number_->setValue(current_ + 1);
  }
  // While the count can still grow, the last known page is not taken for the end: on page 3 of 3
  // known, Next stays enabled and asks for a fourth.
  const bool atLast = (document_.Complete() || countFailed_) && current_ + 1 >= known;
  first_->setEnabled(current_ > 0);
  prior_->setEnabled(current_ > 0);
  next_->setEnabled(!atLast);
  last_->setEnabled(!atLast);
  zoomLabel_->setText(QStringLiteral("%1 %").arg(std::lround(zoom_ * 100)));
}

double PreviewWindow::FittingZoom(Fit fit) const {
  if (!page_) return zoom_;
  const QSizeF paper = PaperPixels(page_->setup);
  // This is the viewport's size as if no scroll bar were shown, so the result does not change when
  // a bar appears or goes.
  const QSize room = scroller_->maximumViewportSize() - QSize(2 * kPaperMargin, 2 * kPaperMargin);
  // Fitting the width leaves room for the vertical scroll bar the tall page brings.
  const double width = room.width() - (fit == Fit::kWidth ? scroller_->verticalScrollBar()->sizeHint().width() : 0);
  // For an A4 page in a viewport 860 wide with a 16-pixel bar, fitting the width gives (860 − 24 −
  // 16) / 793.7, about 1.03.
  double zoom = width / paper.width();
  if (fit == Fit::kPage) zoom = std::min(zoom, room.height() / paper.height());
  // A very small window could leave no room at all, or less than none; the zoom then stops at the
  // lowest step.
  return std::clamp(zoom, kZoomSteps[0], kZoomSteps[std::size(kZoomSteps) - 1]);
}

// `zoom` counts only with Fit::kNone; the other modes compute their own. Picking a step therefore
// also ends the fitting, and later resizing leaves the zoom alone.
void PreviewWindow::SetZoom(double zoom, Fit fit) {
  fit_ = fit;
  zoom_ = fit == Fit::kNone ? zoom : FittingZoom(fit);
  Render();
  ShowCount();
}

void PreviewWindow::FitWidth() { SetZoom(zoom_, Fit::kWidth); }
void PreviewWindow::FitPage() { SetZoom(zoom_, Fit::kPage); }

void PreviewWindow::ZoomIn() {
  // Finds the first step above the zoom: 1.03 goes to 1.25. The small addition makes a zoom that
  // sits on a step, give or take rounding, move on to the next one. At 4.0 there is none, and the
  // zoom stays.
  const double* step = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom_ + 1e-6);
  SetZoom(step == std::end(kZoomSteps) ? zoom_ : *step, Fit::kNone);
}

void PreviewWindow::ZoomOut() {
  // Finds the first step not below the zoom and takes the one before it: 1.03 goes to 1.0, and 1.0
  // goes to 0.75. At 0.25 there is nothing before, and the zoom stays.
  const double* step = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom_ - 1e-6);
  SetZoom(step == std::begin(kZoomSteps) ? zoom_ : *(step - 1), Fit::kNone);
}

void PreviewWindow::Render() {
  if (!page_) return;
  if (!image_.isNull() && imagePage_ == pageIndex_ && imageZoom_ == zoom_) return;
  // Drawn at the screen's own pixel density, so a high-density screen shows it sharp.
  const double density = devicePixelRatioF();
  // At zoom 1.5 on a screen of density 2 the page is drawn at 96 × 1.5 × 2 = 288 dpi. Setting the
  // ratio on the image afterwards makes it take its logical size on screen, not twice that.
  image_ = pages::RenderPage(*page_, kScreenDpi * zoom_ * density);
  image_.setDevicePixelRatio(density);
  imagePage_ = pageIndex_;
  imageZoom_ = zoom_;
  ++renders_;
  view_->Follow();
}

// Nothing is printed when the set-up is refused. The handler covers the layout as well as the
// printing, since WithProgress lays out every page first.
void PreviewWindow::Print() {
  if (!dialogs_.PrinterSetup(this, printer_)) return;
  try {
    WithProgress(messages::kPreviewPrinting, "PrintProgress", [this](const std::function<void(int)>& progress) {
      pages::PaintDocument(document_, printer_, progress);
    });
  } catch (const std::exception& e) {
    Fail(messages::kPreviewPrintFailed, QString::fromStdString(e.what()));
  }
  ShowCount();
}

void PreviewWindow::SavePdf() {
  std::optional<QString> name = dialogs_.SaveFileName(this, Text(messages::kPreviewSaveCaption),
                                                      Text(messages::kPreviewPdfName),
                                                      Text(messages::kPreviewPdfFilter));
  if (!name) return;
  QString path = *name;
  // "rapport" becomes "rapport.pdf"; a name that already has a suffix, whichever it is, is kept.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  try {
    WithProgress(messages::kPreviewSaving, "SaveProgress", [this, &path](const std::function<void(int)>& progress) {
      pages::WritePdf(document_, path, progress);
    });
  } catch (const std::exception& e) {
    // Both values go into one arg() call, so that a "%1" or "%2" within the path is not taken for
    // a placeholder.
    dialogs_.ShowError(this, Text(messages::kPreviewPdfFailed).arg(path, QString::fromStdString(e.what())));
  }
  ShowCount();
}

void PreviewWindow::WithProgress(const char* text, const char* name,
                                 const std::function<void(const std::function<void(int)>&)>& run) {
  // Gives the box its total by laying out the whole document. This can throw before the box
  // exists, and the callers handle it.
  const int total = document_.PageCount();
  QProgressDialog progress(Text(text), QString(), 0, total, this);
  progress.setObjectName(QString::fromLatin1(name));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);  // a one-page report shows none
  progress.setCancelButton(nullptr);
  run([&progress](int done) { progress.setValue(done); });
  // Reaching the maximum closes the box, even if `run` reported fewer steps. If `run` throws, the
  // box goes away as the function is left.
  progress.setValue(total);
}

void PreviewWindow::Fail(const char* message, const QString& reason) {
  dialogs_.ShowError(this, Text(message).arg(ReasonInFrench(reason)));
}

bool PreviewWindow::TurnPage(const QKeyEvent& key) {
  // The keypad flag is dropped so that the keypad's own Home, End and page keys count too. With
  // Shift or Alt the key is left to the focused widget, so Shift+Home still selects text in the
  // number box.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier) return false;
  switch (key.key()) {
    case Qt::Key_PageDown: NextPage(); return true;
    case Qt::Key_PageUp: PriorPage(); return true;
    case Qt::Key_Home: FirstPage(); return true;
    case Qt::Key_End: LastPage(); return true;
    default: return false;
  }
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the key from the child that has the focus; other keys go on to it as
  // usual.
  if (event->type() == QEvent::KeyPress && TurnPage(*static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  // The filter sits on the children only, so keys sent to the window itself are tested here. Plus
  // and minus are handled nowhere else, and thus only when the focused child did not use them.
  if (TurnPage(*event)) return;
  switch (event->key()) {
    case Qt::Key_Plus: ZoomIn(); return;
    case Qt::Key_Minus: ZoomOut(); return;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Only a fitted zoom follows the window's size, and there is nothing to fit until a first page
  // is held.
  if (fit_ != Fit::kNone && page_) {
    zoom_ = FittingZoom(fit_);
    Render();
    ShowCount();
  }
}

}  // namespace ui
