/*
 * Shows pages behind tabs on the left edge, with captions that read from the bottom up.
 * PageControles installs a SideTabBar, which paints every tab itself from the rectangle, icon and
 * text Qt keeps for it. The bar has to be installed before any page is added, so the constructor
 * does it first.
 */
#include "app/page_controles.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/pictures.h"

namespace app {

SideTabBar::SideTabBar(QWidget* parent) : QTabBar(parent) {
  setExpanding(false);
  setIconSize(QSize(16, 16));
}

void SideTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i).adjusted(1, 1, -1, -1);
    const bool current = i == currentIndex();
    // Tabs stand on their side: the gradient runs along the caption, from the bottom up.
    QLinearGradient g(r.bottomLeft(), r.topLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, current ? pictures::kMaroon : QColor(190, 150, 150));
    p.setBrush(g);
    p.setPen(QPen(current ? pictures::kMaroon.darker(130) : QColor(150, 120, 120), 1));
    p.drawRoundedRect(r, 3, 3);

    p.save();
    // With the origin at the bottom left corner and a quarter turn anticlockwise, x runs up the
    // tab and y runs to the right.
    p.translate(r.left(), r.bottom());
    p.rotate(-90);
    const QRect along(0, 0, r.height(), r.width());  // the tab's length runs along x now
    const QPixmap icon = tabIcon(i).pixmap(iconSize());
    // In a tab 24 pixels wide, a 16-pixel icon sits 4 pixels in from the side, and the caption
    // starts at 6 + 16 + 4 = 26.
    p.drawPixmap(6, (along.height() - icon.height()) / 2, icon);
    QFont f = font();
    f.setBold(current);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(along.adjusted(6 + icon.width() + 4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, tabText(i));
    // Undoes the turn and shift; the next tab's rectangle is in the bar's own coordinates.
    p.restore();
  }
}

PageControles::PageControles(QWidget* parent) : QTabWidget(parent) {
  setTabBar(new SideTabBar(this));
  setTabPosition(QTabWidget::West);
  setUsesScrollButtons(false);
}

QWidget* PageControles::AddPage(const char* name, const QString& caption) {
  auto* page = new QWidget(this);
  page->setObjectName(QString::fromLatin1(name));
  addTab(page, QIcon(pictures::Icon(pictures::Glyph::Bullet, 16)), caption);
  return page;
}

}  // namespace app
