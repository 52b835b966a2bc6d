/*
 * Paints the program's pictures with QPainter, so a QApplication must exist before they are asked
 * for. Icon and Emblem clear a pixmap to transparent and scale the painter so that fixed design
 * coordinates fill it. Icon then leaves the shapes to Draw, which builds many glyphs on Sheet and
 * Disc. LinkThumbnail works in real pixels instead and borrows the globe icon. Later shapes cover
 * earlier ones, so the order of the drawing calls is part of each picture.
 */
#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>

namespace app::pictures {
namespace {

// Drawn on a 32-unit grid and scaled, so every size shares one drawing.
void Sheet(QPainter& p, QRectF r) {
  // The outline leaves out a 6-unit corner at the top right; the two short lines drawn after it
  // form the fold.
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 6, r.top());
  path.lineTo(r.right(), r.top() + 6);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - 6, r.top()), QPointF(r.right() - 6, r.top() + 6));
  p.drawLine(QPointF(r.right() - 6, r.top() + 6), QPointF(r.right(), r.top() + 6));
  p.setPen(QPen(QColor(150, 150, 150), 1));
  // Ruled lines start 10 units down and stop short of the bottom edge. A sheet from 2 to 29 gets
  // them at 12, 16, 20 and 24.
  for (double y = r.top() + 10; y < r.bottom() - 3; y += 4)
    p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
}

// The gradient starts up and to the left of the centre, which makes the disc look lit from there.
// For radius 13 it is 18.2 units long, so the full colour is reached just before the lower right
// rim. Brush and pen stay changed afterwards, so callers set their own before drawing on top.
void Disc(QPainter& p, QPointF centre, double radius, QColor colour) {
  QRadialGradient g(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
  g.setColorAt(0, colour.lighter(160));
  g.setColorAt(1, colour);
  p.setBrush(g);
  p.setPen(QPen(colour.darker(150), 1));
  p.drawEllipse(centre, radius, radius);
}

// Expects a painter already scaled to the 32-unit grid. A glyph value without a case draws
// nothing, which leaves the icon transparent.
void Draw(QPainter& p, Glyph glyph) {
  const QColor green(30, 140, 40), red(200, 30, 30), blue(40, 90, 190);
  QPen thick(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (glyph) {
    case Glyph::New:
      Sheet(p, QRectF(5, 2, 20, 27));
      Disc(p, QPointF(23, 23), 7, green);
      p.setPen(thick);
      p.drawLine(QPointF(23, 19), QPointF(23, 27));
      p.drawLine(QPointF(19, 23), QPointF(27, 23));
      break;
    // The braces confine the path to this case; C++ does not let a jump to a later label pass over
    // its construction.
    case Glyph::Modify: {
      Sheet(p, QRectF(4, 2, 20, 27));
      QPainterPath pencil;
      pencil.moveTo(13, 27);
      pencil.lineTo(15, 21);
      pencil.lineTo(27, 9);
      pencil.lineTo(31, 13);
      pencil.lineTo(19, 25);
      pencil.closeSubpath();
      p.setBrush(QColor(240, 190, 40));
      p.setPen(QPen(QColor(90, 60, 0), 1));
      p.drawPath(pencil);
      break;
    }
    case Glyph::Validate:
      Disc(p, QPointF(16, 16), 13, green);
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(14, 22), QPointF(23, 10)}));
      break;
    case Glyph::Cancel: {
      Disc(p, QPointF(16, 16), 13, QColor(230, 140, 20));
      p.setPen(thick);
      p.setBrush(Qt::NoBrush);
      // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
      // starts at the top and runs 250 degrees clockwise; the arrow's tip at (16, 9) sits on its
      // start.
      p.drawArc(QRectF(9, 9, 14, 14), 90 * 16, -250 * 16);
      p.drawPolyline(QPolygonF({QPointF(12, 6), QPointF(16, 9), QPointF(12, 13)}));
      break;
    }
    case Glyph::Delete:
      Disc(p, QPointF(16, 16), 13, red);
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(11, 11), QPointF(21, 21));
      p.drawLine(QPointF(21, 11), QPointF(11, 21));
      break;
    case Glyph::Print:
      p.setPen(QPen(QColor(50, 50, 50), 1.2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(9, 3, 14, 10));
      p.setBrush(QColor(120, 120, 130));
      // The body overlaps the sheet above it by one unit, and the lower sheet is then drawn over
      // the body, so paper seems to go in and come out.
      p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(9, 19, 14, 10));
      p.setBrush(green);
      p.drawEllipse(QPointF(25, 15), 1.5, 1.5);
      break;
    case Glyph::Copy:
      Sheet(p, QRectF(3, 2, 17, 22));
      // The second sheet lies 9 units right and 6 down, and its white fill hides the part of the
      // first beneath it.
      Sheet(p, QRectF(12, 8, 17, 22));
      break;
    case Glyph::Reset:
      Disc(p, QPointF(16, 16), 13, blue);
      p.setPen(thick);
      p.setBrush(Qt::NoBrush);
      // Starts 30 degrees above three o'clock and runs 280 degrees anticlockwise, leaving an
      // 80-degree gap on the right. The arrow's corner sits by the starting end.
      p.drawArc(QRectF(9, 9, 14, 14), 30 * 16, 280 * 16);
      p.drawPolyline(QPolygonF({QPointF(24, 7), QPointF(22.5, 12.5), QPointF(17, 11)}));
      break;
    case Glyph::Quit:
      p.setPen(QPen(QColor(70, 40, 10), 1.2));
      p.setBrush(QColor(170, 110, 50));
      p.drawRect(QRectF(5, 3, 14, 26));
      p.setBrush(QColor(240, 200, 60));
      p.drawEllipse(QPointF(16, 17), 1.5, 1.5);
      p.setPen(QPen(red, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(QPointF(17, 16), QPointF(29, 16));
      p.drawPolyline(QPolygonF({QPointF(25, 11), QPointF(29.5, 16), QPointF(25, 21)}));
      break;
    case Glyph::Find:
      p.setPen(QPen(QColor(60, 60, 60), 4, Qt::SolidLine, Qt::RoundCap));
      // The handle goes first because its inner end lies just inside the lens, whose fill then
      // covers it.
      p.drawLine(QPointF(19, 19), QPointF(28, 28));
      p.setPen(QPen(QColor(60, 60, 60), 2));
      p.setBrush(QColor(190, 220, 250));
      p.drawEllipse(QPointF(13, 13), 9, 9);
      break;
    case Glyph::Save:
      p.setPen(QPen(QColor(30, 40, 90), 1.2));
      p.setBrush(blue);
      p.drawRoundedRect(QRectF(3, 3, 26, 26), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(8, 3, 16, 10));
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(9, 19, 14, 10));
      break;
    case Glyph::Filter: {
      QPainterPath funnel;
      funnel.moveTo(3, 5);
      funnel.lineTo(29, 5);
      funnel.lineTo(19, 17);
      funnel.lineTo(19, 28);
      funnel.lineTo(13, 24);
      funnel.lineTo(13, 17);
      funnel.closeSubpath();
      p.setBrush(QColor(240, 190, 40));
      p.setPen(QPen(QColor(90, 60, 0), 1.2));
      p.drawPath(funnel);
      break;
    }
    case Glyph::Table:
      p.setPen(QPen(QColor(50, 50, 50), 1.2));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3, 5, 26, 22));
      p.setBrush(kMaroon);
      p.drawRect(QRectF(3, 5, 26, 6));
      for (double y : {17.0, 22.0}) p.drawLine(QPointF(3, y), QPointF(29, y));
      // The column line starts at 11, below the header band, so the header stays undivided.
      p.drawLine(QPointF(12, 11), QPointF(12, 27));
      break;
    case Glyph::Help:
      Disc(p, QPointF(16, 16), 13, blue);
      p.setPen(Qt::white);
      p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
      p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
      break;
    case Glyph::Globe:
      Disc(p, QPointF(16, 16), 13, QColor(40, 120, 200));
      p.setPen(QPen(Qt::white, 1.3));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(16, 16), 6, 13);
      p.drawLine(QPointF(3, 16), QPointF(29, 16));
      p.drawLine(QPointF(6, 9), QPointF(26, 9));
      p.drawLine(QPointF(6, 23), QPointF(26, 23));
      break;
    case Glyph::Bullet:
      // Radius 8 fills half the icon's side: a 16-pixel icon shows a dot about 8 pixels across.
      Disc(p, QPointF(16, 16), 8, kMaroon);
      break;
  }
}

}  // namespace

QPixmap Emblem(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Width and height scale separately, so a size that is not in the proportion 191 to 170
  // stretches the emblem. At 382 × 340 everything doubles.
  p.scale(size.width() / 191.0, size.height() / 170.0);
  // A ring: the sun of the dojo's flag...
  QRadialGradient sun(QPointF(95, 72), 70);
  sun.setColorAt(0, QColor(255, 250, 240));
  sun.setColorAt(1, QColor(240, 225, 210));
  p.setBrush(sun);
  p.setPen(QPen(kMaroon, 6));
  p.drawEllipse(QPointF(95, 72), 64, 64);
  // Stays in force for the red disc, the belt and the knot, which are filled without an outline.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 20, 30));
  p.drawEllipse(QPointF(95, 72), 34, 34);
  // ... and across it the black belt with its knot and two hanging ends.
  p.setBrush(QColor(20, 20, 20));
  p.drawRoundedRect(QRectF(10, 100, 171, 16), 4, 4);
  // The two ends mirror each other about x = 95, the centre of the ring and the knot: each pair of
  // x values adds up to 190, such as 56 and 134. Change both together.
  QPainterPath left, right;
  left.moveTo(88, 112);
  left.lineTo(56, 164);
  left.lineTo(72, 168);
  left.lineTo(96, 116);
  left.closeSubpath();
  right.moveTo(102, 112);
  right.lineTo(134, 164);
  right.lineTo(118, 168);
  right.lineTo(94, 116);
  right.closeSubpath();
  p.drawPath(left);
  p.drawPath(right);
  p.setBrush(QColor(45, 45, 45));
  // Drawn after the ends so that it hides where they meet the belt.
  p.drawRoundedRect(QRectF(83, 96, 24, 24), 5, 5);
  p.setPen(QPen(QColor(230, 190, 60), 2));
  p.drawLine(QPointF(62, 156), QPointF(75, 159));
  p.drawLine(QPointF(128, 156), QPointF(115, 159));
  return pixmap;
}

QPixmap Icon(Glyph glyph, int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Line widths scale too: at 16 pixels the factor is 0.5, and a 1.2-unit line becomes 0.6 pixels
  // wide.
  p.scale(side / 32.0, side / 32.0);
  Draw(p, glyph);
  return pixmap;
}

QPixmap LinkThumbnail(int index, const QString& name) {
  static const std::array<QColor, 5> kColours = {QColor(128, 0, 0), QColor(20, 70, 140), QColor(30, 110, 50),
                                                 QColor(150, 90, 10), QColor(80, 40, 120)};
  QPixmap pixmap(120, 90);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 120, 90);
  // The five colours repeat: index 7 takes the third, as 7 % 5 is 2. The cast makes the remainder
  // unsigned, so even a negative index stays inside the array.
  const QColor colour = kColours[static_cast<size_t>(index) % kColours.size()];
  g.setColorAt(0, Qt::white);
  g.setColorAt(1, colour);
  // Covers the whole pixmap, so no transparent fill is needed before it.
  p.fillRect(pixmap.rect(), g);
  p.drawPixmap(6, 6, Icon(Glyph::Globe, 28));
  p.setPen(Qt::black);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold));
  p.drawText(QRectF(4, 40, 112, 46), Qt::AlignCenter | Qt::TextWordWrap, name);
  p.setPen(QPen(colour.darker(130), 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel inset centres the one-pixel line on the outermost pixels, so the frame is not
  // cut off at the edge.
  p.drawRect(QRectF(0.5, 0.5, 119, 89));
  return pixmap;
}

}  // namespace app::pictures
