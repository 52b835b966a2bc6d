// The program's pictures, drawn rather than shipped: the karate emblem of the splash, about
// and index windows, the toolbar and menu icons, the tab icon and the links' thumbnails.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace app::pictures {

// The maroon of the gradients and shadows, and the toolbar band's dark red (RGB 128, 0, 1).
inline const QColor kMaroon(128, 0, 0);
inline const QColor kToolbarRed(128, 0, 1);

enum class Glyph {
  New,
  Modify,
  Validate,
  Cancel,
  Delete,
  Print,
  Copy,
  Reset,
  Quit,
  Find,
  Save,
  Filter,
  Table,
  Help,
  Globe,
  Bullet
};

// The emblem (a belt tied in a ring), scaled to `size`.
QPixmap Emblem(QSize size);
// A square icon of `side` pixels for `glyph`.
QPixmap Icon(Glyph glyph, int side);
// A 120 × 90 thumbnail for a link: a coloured card with `name`.
QPixmap LinkThumbnail(int index, const QString& name);

}  // namespace app::pictures
