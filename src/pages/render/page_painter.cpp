// PaintPage: one laid-out page through QPainter. Millimetres become device pixels at the
// caller's resolution and point sizes are set for that resolution, so a preview, a printer
// and a PDF lay text out alike. Fonts are resolved once per family and held to what was
// asked: Arial, Times New Roman and Courier New are drawn with their Liberation twins, and a
// family that is not installed stops the page with a message rather than a look-alike.
#include "pages/render/page_painter.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "pages/picture_pixels.h"
#include "pages/rich_text.h"

namespace pages {

struct PaintCache::Parts {
  struct Laid {
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
  };
  std::unordered_map<std::string, Laid> texts;
  // Held with its picture, so no other picture can take its address while it is here.
  struct Decoded {
    std::shared_ptr<const Picture> picture;
    QImage image;  // owns its pixels; empty when the picture does not decode
  };
  std::unordered_map<const Picture*, Decoded> pictures;
  static constexpr size_t kMostTexts = 4096;  // a list of all-different cells stays bounded
  static constexpr size_t kMostPictures = 64;
};

PaintCache::PaintCache() : parts_(std::make_unique<Parts>()) {}
PaintCache::~PaintCache() = default;

namespace {

// Fonts of the Windows design that Debian ships under other names with the same metrics.
QString InstalledTwin(const QString& family) {
  static const std::pair<const char*, const char*> kTwins[] = {
      {"arial", "Liberation Sans"},
      {"times new roman", "Liberation Serif"},
      {"courier new", "Liberation Mono"},
  };
  const QString lower = family.trimmed().toLower();
  for (const auto& [windows, debian] : kTwins)
    if (lower == QLatin1String(windows)) return QString::fromLatin1(debian);
  return family.trimmed();
}

// The family as the font database names it, or empty when it has no such family or would
// draw it with another one.
QString InstalledFamily(const QString& family) {
  static std::mutex guard;
  static std::map<QString, QString> known;
  const std::lock_guard<std::mutex> lock(guard);
  auto it = known.find(family);
  if (it != known.end()) return it->second;
  QString found;
  if (QFontDatabase::hasFamily(family)) {
    QFont probe(family);
    probe.setStyleStrategy(QFont::NoFontMerging);
    const QString actual = QFontInfo(probe).family();
    if (actual.compare(family, Qt::CaseInsensitive) == 0) found = actual;
  }
  known.emplace(family, found);
  return found;
}

QString FamilyOrThrow(const std::string& requested) {
  const QString twin = InstalledTwin(QString::fromStdString(requested));
  const QString family = InstalledFamily(twin);
  if (family.isEmpty()) {
    const QString shown = twin.compare(QString::fromStdString(requested), Qt::CaseInsensitive) == 0
                              ? twin
                              : QString::fromStdString(requested) + " (" + twin + ")";
    const bool liberation = twin.startsWith(QLatin1String("Liberation "));
    throw std::runtime_error("La police " + shown.toStdString() + " n'est pas installée : installez " +
                             (liberation ? "le paquet fonts-liberation2" : "cette police") +
                             " puis relancez l'impression.");
  }
  return family;
}

// A family named by rich text that this machine lacks is drawn with the twin of the class its
// font table gives it, or with the box's own font: the memo's text must still print.
QString RichFamily(const RichRun& run, const Font& base) {
  const QString family = InstalledFamily(InstalledTwin(QString::fromStdString(run.font.family)));
  if (!family.isEmpty()) return family;
  switch (run.fontClass) {
    case FontClass::kRoman: return FamilyOrThrow("Times New Roman");
    case FontClass::kModern: return FamilyOrThrow("Courier New");
    case FontClass::kSwiss: return FamilyOrThrow("Arial");
    case FontClass::kUnknown: break;
  }
  return FamilyOrThrow(base.family);
}

// Saves the painter's state and restores it however the scope is left (a missing font
// throws halfway through a page).
class SavedState {
 public:
  explicit SavedState(QPainter& painter) : painter_(painter) { painter_.save(); }
  ~SavedState() { painter_.restore(); }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  QPainter& painter_;
};

struct Scale {
  double pixelsPerMm;
  double pointFactor;  // multiplies a size in points for the painter's device

  double Px(double mm) const { return mm * pixelsPerMm; }
  QRectF Rect(const BoxMm& box) const { return QRectF(Px(box.left), Px(box.top), Px(box.width), Px(box.height)); }
};

// Half an inch, as rich-text boxes set their tabs.
constexpr double kTabStopMm = 12.7;

QFont MakeFont(const QString& family, const Font& font, const Scale& scale) {
  QFont f(family);
  f.setPointSizeF(std::max(font.points, 0.5) * scale.pointFactor);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  // Unhinted outlines keep the widths the same at every resolution, so wraps do not move.
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  return f;
}

QColor ColourOf(Rgb c) { return QColor(c.red, c.green, c.blue); }

Qt::Alignment AlignmentOf(Align align) {
  switch (align) {
    case Align::kCentre: return Qt::AlignHCenter;
    case Align::kRight: return Qt::AlignRight;
    case Align::kLeft: break;
  }
  return Qt::AlignLeft;
}

// Lays `layout` out in lines of `width` from `top` and returns how many of them are drawn:
// those that fit above `bottom`, or with `partialLast` also the one that crosses it (the clip
// cuts it). The box's first line is always drawn, so a box a little too low still shows its
// text, clipped. `y` moves past the lines drawn; `full` tells that a line was left out.
int LayLines(QTextLayout& layout, Qt::Alignment align, const Scale& scale, double width, double& y, double bottom,
             bool partialLast, bool& full) {
  QTextOption option(align);
  option.setWrapMode(QTextOption::WordWrap);
  option.setTabStopDistance(scale.Px(kTabStopMm));
  layout.setTextOption(option);
  layout.beginLayout();
  int drawn = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const bool boxFirst = y == 0;
    const bool fits = partialLast ? y < bottom : y + line.height() <= bottom + 0.01;
    if (!fits && !boxFirst) {
      full = true;
      break;
    }
    line.setPosition(QPointF(0, y));
    y += line.height();
    ++drawn;
  }
  layout.endLayout();
  return drawn;
}

void DrawLines(QPainter& painter, QTextLayout& layout, int lines, QPointF origin) {
  for (int i = 0; i < lines && i < layout.lineCount(); ++i) layout.lineAt(i).draw(&painter, origin);
}

// Everything a text box's layout depends on: its text, font, alignment and box size.
std::string LayoutKey(const TextItem& item, const QRectF& box, const Scale& scale) {
  std::string key = item.text;
  key += '\0';
  key += item.font.family;
  key += '\0';
  const double numbers[] = {item.font.points, box.width(), box.height(), scale.pointFactor};
  key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  key += static_cast<char>((item.font.bold ? 1 : 0) | (item.font.italic ? 2 : 0) | (item.font.underline ? 4 : 0));
  key += static_cast<char>(item.align);
  return key;
}

void PaintText(QPainter& painter, const TextItem& item, const Scale& scale, PaintCache* cache) {
  if (item.text.empty()) return;
  const QRectF box = scale.Rect(item.box);
  auto layOut = [&](PaintCache::Parts::Laid& laid) {
    // A value's own line breaks break its lines (the layout knows only U+2028 as one).
    QString text = QString::fromStdString(item.text);
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator).replace(QLatin1Char('\r'), QChar::LineSeparator);
    laid.layout = std::make_unique<QTextLayout>(text, MakeFont(FamilyOrThrow(item.font.family), item.font, scale),
                                                painter.device());
    bool full = false;
    double y = 0;
    laid.lines = LayLines(*laid.layout, AlignmentOf(item.align), scale, box.width(), y, box.height(), false, full);
  };
  PaintCache::Parts::Laid own;
  PaintCache::Parts::Laid* laid = &own;
  if (cache) {
    auto& texts = cache->parts().texts;
    if (texts.size() >= PaintCache::Parts::kMostTexts) texts.clear();
    auto [at, added] = texts.try_emplace(LayoutKey(item, box, scale));
    laid = &at->second;
    if (added) {
      try {
        layOut(*laid);
      } catch (...) {  // a missing font: nothing half made stays cached
        texts.erase(at);
        throw;
      }
    }
  } else {
    layOut(own);
  }
  SavedState saved(painter);
  painter.setClipRect(box, Qt::IntersectClip);
  painter.setPen(ColourOf(item.colour));
  DrawLines(painter, *laid->layout, laid->lines, box.topLeft());
}

void PaintRichText(QPainter& painter, const RichTextItem& item, const Scale& scale) {
  const QRectF box = scale.Rect(item.box);
  const std::vector<RichParagraph> paragraphs = ParseRichText(item.rtfOrPlain, item.base, kBlack, item.align);
  const QFont baseFont = MakeFont(FamilyOrThrow(item.base.family), item.base, scale);
  SavedState saved(painter);
  painter.setClipRect(box, Qt::IntersectClip);
  double y = 0;
  bool full = false;
  for (const RichParagraph& paragraph : paragraphs) {
    if (full) break;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const RichRun& run : paragraph.runs) {
      const QString part = QString::fromStdString(run.text);  // U+2028 is the layout's forced break
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(text.size());
      range.length = static_cast<int>(part.size());
      range.format.setFont(MakeFont(RichFamily(run, item.base), run.font, scale));
      range.format.setForeground(ColourOf(run.colour));
      formats.append(range);
      text += part;
    }
    if (text.isEmpty()) {
      // An empty paragraph still takes a line of the font in force.
      QFontMetricsF metrics(baseFont, painter.device());
      y += metrics.height();
      if (y >= box.height()) full = true;
      continue;
    }
    QTextLayout layout(text, baseFont, painter.device());
    layout.setFormats(formats);
    const int lines = LayLines(layout, AlignmentOf(paragraph.align), scale, box.width(), y, box.height(), true, full);
    painter.setPen(Qt::black);
    DrawLines(painter, layout, lines, box.topLeft());
  }
}

void PaintShape(QPainter& painter, const ShapeItem& item, const Scale& scale) {
  const QRectF box = scale.Rect(item.box);
  SavedState saved(painter);
  if (item.penMm > 0) {
    QPen pen(ColourOf(item.pen));
    pen.setWidthF(scale.Px(item.penMm));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
  } else {
    painter.setPen(Qt::NoPen);
  }
  if (box.width() <= 0 || box.height() <= 0) {
    if (item.penMm > 0) painter.drawLine(box.topLeft(), box.bottomRight());
  } else {
    painter.setBrush(item.filled ? QBrush(ColourOf(item.fill)) : QBrush(Qt::NoBrush));
    painter.drawRect(box);
  }
}

void PaintPath(QPainter& painter, const PathItem& item, const Scale& scale) {
  if (!item.shape || item.shape->points.size() < 2) return;
  const PathShape& shape = *item.shape;
  const QRectF box = scale.Rect(item.box);
  QPainterPath path;
  path.moveTo(box.left() + scale.Px(shape.points.front().x), box.top() + scale.Px(shape.points.front().y));
  for (size_t i = 1; i < shape.points.size(); ++i)
    path.lineTo(box.left() + scale.Px(shape.points[i].x), box.top() + scale.Px(shape.points[i].y));
  if (shape.closed) path.closeSubpath();
  SavedState saved(painter);
  painter.setClipRect(box, Qt::IntersectClip);
  if (shape.penMm > 0) {
    QPen pen(ColourOf(shape.pen));
    pen.setWidthF(scale.Px(shape.penMm));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
  } else {
    painter.setPen(Qt::NoPen);
  }
  painter.setBrush(shape.closed && shape.filled ? QBrush(ColourOf(shape.fill)) : QBrush(Qt::NoBrush));
  painter.drawPath(path);
}

// Where a picture of `w` × `h` pixels is drawn in `box`: natural size (96 pixels an inch)
// centred, shrunk to fit keeping its ratio when larger, never enlarged; or the box itself.
QRectF PictureTarget(const QRectF& box, int w, int h, PictureFit fit, const Scale& scale) {
  if (fit == PictureFit::kStretch) return box;
  double width = scale.Px(w * 25.4 / 96.0);
  double height = scale.Px(h * 25.4 / 96.0);
  if (width > box.width() || height > box.height()) {
    const double ratio = std::min(box.width() / width, box.height() / height);
    width *= ratio;
    height *= ratio;
  }
  return QRectF(box.left() + (box.width() - width) / 2, box.top() + (box.height() - height) / 2, width, height);
}

QImage Decoded(const Picture& picture) {
  PicturePixels pixels = DecodePicture(picture);
  if (pixels.Empty()) return {};
  return QImage(pixels.rgb.data(), pixels.width, pixels.height, pixels.width * 3, QImage::Format_RGB888).copy();
}

void PaintPicture(QPainter& painter, const PictureItem& item, const Scale& scale, PaintCache* cache) {
  const QRectF box = scale.Rect(item.box);
  QImage image;
  if (item.picture && !item.picture->bytes.empty()) {
    if (cache) {
      // The same image object each time: a PDF writer then embeds it once.
      auto& pictures = cache->parts().pictures;
      auto at = pictures.find(item.picture.get());
      if (at == pictures.end()) {
        if (pictures.size() >= PaintCache::Parts::kMostPictures) pictures.clear();
        at = pictures.emplace(item.picture.get(), PaintCache::Parts::Decoded{item.picture, Decoded(*item.picture)}).first;
      }
      image = at->second.image;
    } else {
      image = Decoded(*item.picture);
    }
  }
  SavedState saved(painter);
  painter.setClipRect(box, Qt::IntersectClip);
  if (image.isNull()) {
    painter.fillRect(box, Qt::white);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(PictureTarget(box, image.width(), image.height(), item.fit, scale), image);
  }
}

}  // namespace

void PaintPage(QPainter& painter, const Page& page, double dotsPerInch, PaintCache* cache) {
  if (dotsPerInch <= 0) throw std::invalid_argument("PaintPage: the resolution must be positive");
  const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : dotsPerInch;
  const Scale scale{dotsPerInch / 25.4, dotsPerInch / (deviceDpi > 0 ? deviceDpi : dotsPerInch)};
  SavedState saved(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const Item& item : page.items) {
    std::visit(
        [&](const auto& shown) {
          using T = std::decay_t<decltype(shown)>;
          if constexpr (std::is_same_v<T, TextItem>) PaintText(painter, shown, scale, cache);
          else if constexpr (std::is_same_v<T, RichTextItem>) PaintRichText(painter, shown, scale);
          else if constexpr (std::is_same_v<T, ShapeItem>) PaintShape(painter, shown, scale);
          else if constexpr (std::is_same_v<T, PathItem>) PaintPath(painter, shown, scale);
          else PaintPicture(painter, shown, scale, cache);
        },
        item);
  }
}

}  // namespace pages
