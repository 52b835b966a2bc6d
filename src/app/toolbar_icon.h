// One command of the main window's toolbar: a 32 × 32 icon with its caption centred under it
// in a 49-pixel-wide strip; the hand cursor shows over it and a click runs `onClick`.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace app {

class ToolbarIcon : public QWidget {
 public:
  static constexpr int kWidth = 49;

  ToolbarIcon(const QString& caption, const QPixmap& icon, QColor textColour, QWidget* parent);

  const QString& caption() const { return caption_; }
  // Where the caption is drawn, centred under the icon, in the icon's coordinates.
  QRect CaptionRect() const;
  // `base`, made smaller until every caption is at most `width` pixels wide: icons stand 48
  // pixels apart, so a wider caption would run into its neighbour's.
  static QFont FittingFont(const QStringList& captions, QFont base, int width);
  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  QPixmap icon_;
  QColor text_;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace app
