#include "app/toolbar_icon.h"

#include <QMouseEvent>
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
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawRoundedRect(QRectF(left - 2.5, -0.5 + 1, 37, 35), 3, 3);
  }
  p.drawPixmap(left + shift, 1 + shift, icon_);
  p.setPen(text_);
  p.drawText(QRect(0, 34, kWidth, height() - 34), Qt::AlignHCenter | Qt::AlignTop, caption_);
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
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  update();
  if (click && onClick) onClick();
}

}  // namespace app
