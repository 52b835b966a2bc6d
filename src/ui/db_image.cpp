/*
 * Displays a link's picture and moves pictures between the field, the clipboard and files. Changes
 * go to the link, which calls back into PictureChanged; that keeps a decoded copy in picture_ for
 * painting and copying. Keys go first to the box's own actions, then to Escape, then to the frame.
 */
#include "ui/db_image.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <cstring>

namespace ui {

QImage ToQImage(const controls::RgbImage& image) {
  if (image.Empty()) return {};
  QImage out(image.width, image.height, QImage::Format_RGB888);
  const size_t rowBytes = static_cast<size_t>(image.width) * 3;
  // Copied row by row because Qt pads each scan line to a multiple of 4 bytes. A width of 5 has 15
  // bytes of pixels in a line of 16.
  for (int y = 0; y < image.height; ++y) std::memcpy(out.scanLine(y), image.Pixel(0, y), rowBytes);
  return out;
}

controls::RgbImage FromQImage(const QImage& image) {
  controls::RgbImage out;
  if (image.isNull()) return out;
  // Converting first guarantees 3 bytes a pixel in red, green, blue order, whatever the source
  // format was.
  QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  out.width = rgb.width();
  out.height = rgb.height();
  const size_t rowBytes = static_cast<size_t>(out.width) * 3;
  out.pixels.resize(rowBytes * static_cast<size_t>(out.height));
  // The target rows are packed without padding, so row y starts at rowBytes times y.
  for (int y = 0; y < out.height; ++y) std::memcpy(out.pixels.data() + rowBytes * static_cast<size_t>(y), rgb.constScanLine(y), rowBytes);
  return out;
}

DbImage::DbImage(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  link_.OnPictureChanged = [this] { PictureChanged(); };
}

void DbImage::PictureChanged() {
  const controls::Picture& shown = link_.Shown();
  // Icons arrive as raw file bytes and are decoded here by Qt; bytes it cannot read give a null
  // image, and the box is blank.
  if (shown.kind == controls::PictureKind::kIcon)
    picture_ = QImage::fromData(reinterpret_cast<const uchar*>(shown.bytes.data()),
                                static_cast<int>(shown.bytes.size()), "ICO");
  else
    picture_ = ToQImage(shown.image);  // metafiles have no painter here and show blank
  update();
}

bool DbImage::CopyToClipboard() const {
  // Both checks are needed: the link may hold a picture that could not be turned into an image.
  if (!link_.HasPicture() || picture_.isNull()) return false;
  QApplication::clipboard()->setImage(picture_);
  return true;
}

bool DbImage::CutToClipboard() {
  // Edit state comes first, so a refused cut leaves the clipboard as it was.
  if (!link_.CanModify() || !link_.Edit()) return false;
  // The result is ignored on purpose of the flow: a picture with no image to copy is still
  // cleared.
  CopyToClipboard();
  return link_.Clear();
}

bool DbImage::PasteFromClipboard() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  // Text takes precedence, so a clipboard offering both text and an image is not pasted.
  if (!mime || mime->hasText() || !mime->hasImage()) return false;
  QImage image = QApplication::clipboard()->image();
  if (image.isNull()) return false;
  return link_.PasteBitmap(FromQImage(image));
}

bool DbImage::LoadFromFile(const std::filesystem::path& path) { return link_.LoadFile(path); }

QAction* DbImage::ActionFor(const QKeyEvent& event) const {
  QKeySequence pressed(event.keyCombination());
  // The first enabled action whose whole shortcut equals this one key press wins; actions without
  // a shortcut are passed over.
  for (QAction* action : actions())
    if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) return action;
  return nullptr;
}

bool DbImage::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && ActionFor(*static_cast<QKeyEvent*>(event))) {
    event->accept();  // the key comes to keyPressEvent instead of the window's menus
    return true;
  }
  return QFrame::event(event);
}

void DbImage::keyPressEvent(QKeyEvent* event) {
  // Actions are tried before Escape, so one bound to Escape replaces the link's handling of it.
  if (QAction* action = ActionFor(*event)) {
    action->trigger();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    link_.Escape();
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

void DbImage::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (picture_.isNull()) return;
  QRect box = contentsRect();
  // The part gives both where to draw inside the box and which piece of the picture to take, so no
  // scaling takes place.
  controls::VisiblePart part = controls::CentredPart(picture_.width(), picture_.height(), box.width(), box.height());
  QPainter painter(this);
  painter.setClipRect(box);
  painter.drawImage(QPoint(box.left() + part.boxX, box.top() + part.boxY), picture_,
                    QRect(part.sourceX, part.sourceY, part.width, part.height));
}

}  // namespace ui
