/*
 * Lays out and paints side tabs by hand. tabSizeHint measures the trimmed caption for a narrow,
 * tall cell, and paintEvent fills that cell and turns the painter to write the same trimmed
 * caption.
 */
#include "app/gradient_tab_bar.h"

#include <QLinearGradient>
#include <QPainter>

namespace app {

GradientTabBar::GradientTabBar(QWidget* parent) : QTabBar(parent) { setDrawBase(false); }

QSize GradientTabBar::tabSizeHint(int index) const {
  QFontMetrics metrics(font());
  // Width and height trade places for upright text: the font height sets the width, the caption's
  // length the height.
  return {metrics.height() + 10, metrics.horizontalAdvance(tabText(index).trimmed()) + 24};
}

void GradientTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < count(); ++i) {
    QRect r = tabRect(i).adjusted(1, 1, -1, -1);
    QLinearGradient fill(r.topLeft(), r.topRight());
    if (i == currentIndex()) {
      fill.setColorAt(0, QColor(255, 255, 255));
      fill.setColorAt(1, QColor(200, 215, 235));
    } else {
      fill.setColorAt(0, QColor(225, 225, 225));
      fill.setColorAt(1, QColor(160, 170, 185));
    }
    painter.fillRect(r, fill);
    painter.setPen(QColor(110, 110, 110));
    painter.drawRect(r);
    // Read from bottom to top, as side tabs on the left are.
    painter.save();
    // From the bottom left corner and turned by -90 degrees, x climbs the tab and y crosses it.
    painter.translate(r.left(), r.bottom());
    painter.rotate(-90);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(8, 0, r.height() - 12, r.width()), Qt::AlignVCenter | Qt::AlignLeft, tabText(i).trimmed());
    painter.restore();
  }
}

}  // namespace app
