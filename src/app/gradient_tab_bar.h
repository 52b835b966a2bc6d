// The association window's side tabs: narrow, captions written upwards, each tab filled with
// a gradient (lighter for the page shown).
#pragma once

#include <QTabBar>

namespace app {

class GradientTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit GradientTabBar(QWidget* parent = nullptr);

 protected:
  QSize tabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
