// Decorative widgets of the shell's windows: a panel filled with a two-colour gradient, a
// caption band on a gradient, and a label drawn with a shadow.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace app {

// Fills itself from `from` (left or top) to `to` (right or bottom).
class GradientPanel : public QWidget {
 public:
  GradientPanel(QColor from, QColor to, Qt::Orientation direction, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor from_, to_;
  Qt::Orientation direction_;
};

// A one-line caption in `textColour` on a horizontal gradient band.
class GradientLabel : public QWidget {
 public:
  GradientLabel(const QString& caption, QColor from, QColor to, QColor textColour, QWidget* parent = nullptr);
  const QString& caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor from_, to_, text_;
};

// Text drawn twice, first in the shadow colour `depth` pixels down and right. Emits nothing;
// windows that close on a click watch its mouse presses.
class ShadowLabel : public QWidget {
 public:
  ShadowLabel(const QString& text, const QFont& font, QColor colour, QColor shadow, int depth,
              QWidget* parent = nullptr);
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor colour_, shadow_;
  int depth_;
};

// A display face in `pixels` high type, falling back to a bold sans when `family` is missing.
QFont DisplayFont(const QString& family, int pixels, bool bold);

}  // namespace app
