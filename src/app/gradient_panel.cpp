/*
 * Paints the decorative widgets and picks the font for display text. The gradients are built from
 * the current size at each paint, so they follow a resize without stored state. The shadowed label
 * fits its text to its width while painting, which relies on a font sized in pixels, as
 * DisplayFont makes it.
 */
#include "app/gradient_panel.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace app {

GradientPanel::GradientPanel(QColor from, QColor to, Qt::Orientation direction, QWidget* parent)
    : QWidget(parent), from_(from), to_(to), direction_(direction) {}

void GradientPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The end point lies on one axis only: (width, 0) runs left to right, (0, height) top to bottom.
  QLinearGradient g(0, 0, direction_ == Qt::Horizontal ? width() : 0, direction_ == Qt::Vertical ? height() : 0);
  g.setColorAt(0, from_);
  g.setColorAt(1, to_);
  p.fillRect(rect(), g);
}

GradientLabel::GradientLabel(const QString& caption, QColor from, QColor to, QColor textColour, QWidget* parent)
    : QWidget(parent), caption_(caption), from_(from), to_(to), text_(textColour) {}

void GradientLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, width(), 0);
  g.setColorAt(0, from_);
  g.setColorAt(1, to_);
  p.fillRect(rect(), g);
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(text_);
  p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

ShadowLabel::ShadowLabel(const QString& text, const QFont& font, QColor colour, QColor shadow, int depth,
                         QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour), shadow_(shadow), depth_(depth) {
  setFont(font);
  setAttribute(Qt::WA_TranslucentBackground);
}

void ShadowLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Leaves room for the shadow: at depth 3, a 200 × 40 label draws its text in 197 × 37, and the
  // copy moved by 3 still ends inside.
  const QRect area = rect().adjusted(0, 0, -depth_, -depth_);
  // A fallback face may run wider than the display face it replaces: shrink it to fit.
  QFont f = font();
  const int wide = QFontMetrics(f).horizontalAdvance(text_);
  // Scales in proportion: 40 pixel type running 300 wide in an area of 240 becomes 32. A font
  // sized in points reports -1 and is left as it is; the floor of 1 keeps the size valid.
  if (wide > area.width() && wide > 0 && f.pixelSize() > 0)
    f.setPixelSize(std::max(1, f.pixelSize() * area.width() / wide));
  p.setFont(f);
  p.setPen(shadow_);
  // The shadow goes first so that the text covers it where they overlap.
  p.drawText(area.translated(depth_, depth_), Qt::AlignCenter, text_);
  p.setPen(colour_);
  p.drawText(area, Qt::AlignCenter, text_);
}

QFont DisplayFont(const QString& family, int pixels, bool bold) {
  QFont font(QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans"));
  if (!QFontDatabase::hasFamily(family)) font.setStyleHint(QFont::Decorative);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace app
