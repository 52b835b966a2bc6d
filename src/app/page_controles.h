// The page control with side tabs: tabs on the left, several rows allowed, each tab drawn on
// a gradient with the same icon beside its caption.
#pragma once

#include <QIcon>
#include <QTabBar>
#include <QTabWidget>

namespace app {

class SideTabBar : public QTabBar {
 public:
  explicit SideTabBar(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class PageControles : public QTabWidget {
 public:
  explicit PageControles(QWidget* parent = nullptr);

  // Adds a page named `name` with `caption` on its tab and the common tab icon.
  QWidget* AddPage(const char* name, const QString& caption);
};

}  // namespace app
