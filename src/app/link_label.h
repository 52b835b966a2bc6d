// A web link shown as text: the pointer over it is a hand and the caption turns blue and
// underlined; a click hands the target address to the desktop.
#pragma once

#include <QLabel>
#include <QUrl>

namespace ui {
class Dialogs;
}  // namespace ui

namespace app {


class LinkLabel : public QLabel {
 public:
  LinkLabel(const QString& caption, const QUrl& target, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  const QUrl& target() const { return target_; }
  bool hovered() const { return hovered_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowHover(bool hovered);

  QUrl target_;
  ui::Dialogs& dialogs_;
  bool hovered_ = false;
};

}  // namespace app
