/*
 * Draws an icon with a caption below and acts as a button. The mouse handlers only change the
 * hovered and pressed flags and ask for a repaint, which paintEvent turns into a highlight and a
 * 1-pixel shift; a completed left click calls onClick.
 */
#include "app/toolbar_icon.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>
#include <QPainter>

namespace app {

ToolbarIcon::ToolbarIcon(const QString& caption, const QPixmap& icon, QColor textColour, QWidget* parent)
    : QWidget(parent), caption_(caption), icon_(icon), text_(textColour) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFixedSize(kWidth, 48);
}

void ToolbarIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int left = (kWidth - 32) / 2;
  const int shift = pressed_ ? 1 : 0;
  if (hovered_) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    // The half-pixel offsets centre the 1-pixel outline on whole pixels.
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawRoundedRect(QRectF(left - 2.5, -0.5 + 1, 37, 35), 3, 3);
  }
  p.drawPixmap(left + shift, 1 + shift, icon_);
  p.setPen(text_);
  p.drawText(CaptionRect(), Qt::AlignHCenter | Qt::AlignTop, caption_);
}

// As wide as the caption itself, so a caption wider than the icon's cell gets a negative left and
// is cut at both sides.
QRect ToolbarIcon::CaptionRect() const {
  const int width = fontMetrics().horizontalAdvance(caption_);
  return QRect((kWidth - width) / 2, 34, width, height() - 34);
}

// Finds one font for all the captions by measuring the widest. From 8 points it takes at most 12
// steps of 0.25 down to 5, then narrows the letters from 95 to 60 percent; a caption may still be
// too wide after that.
QFont ToolbarIcon::FittingFont(const QStringList& captions, QFont base, int width) {
  auto widest = [&captions](const QFont& font) {
    const QFontMetrics metrics(font);
    int most = 0;
    for (const QString& caption : captions) most = std::max(most, metrics.horizontalAdvance(caption));
    return most;
  };
  const qreal smallest = 5.0;
  // pointSizeF is -1 for a font set in pixels; 8 points is then the start.
  qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 8.0;
  while (widest(base) > width && size > smallest) {
    size -= 0.25;
    base.setPointSizeF(size);
  }
  // Narrower letters still when the smallest size is not enough.
  for (int stretch = 95; widest(base) > width && stretch >= 60; stretch -= 5) base.setStretch(stretch);
  return base;
}

void ToolbarIcon::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void ToolbarIcon::leaveEvent(QEvent*) {
  hovered_ = pressed_ = false;
  update();
}

void ToolbarIcon::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    update();
  }
}

void ToolbarIcon::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the icon cancels the click.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  update();
  // Called last, with the pressed state already cleared, whatever the handler opens.
  if (click && onClick) onClick();
}

}  // namespace app
