/*
 * Restyles a label as the pointer enters and leaves, and opens its target on a left release.
 */
#include "app/link_label.h"

#include <QMouseEvent>

#include "ui/dialogs.h"

namespace app {

LinkLabel::LinkLabel(const QString& caption, const QUrl& target, ui::Dialogs& dialogs, QWidget* parent)
    : QLabel(caption, parent), target_(target), dialogs_(dialogs) {
  setCursor(Qt::PointingHandCursor);
  ShowHover(false);
}

void LinkLabel::ShowHover(bool hovered) {
  hovered_ = hovered;
  // Starts from the label's current font, so a family set after construction survives hovering.
  QFont f = font();
  f.setUnderline(hovered);
  setFont(f);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, hovered ? Qt::blue : Qt::black);
  setPalette(palette);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  ShowHover(true);
  QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
  ShowHover(false);
  QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the label and released elsewhere opens nothing, hence the test on the
  // release position.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) dialogs_.OpenUrl(target_);
  QLabel::mouseReleaseEvent(event);
}

}  // namespace app
