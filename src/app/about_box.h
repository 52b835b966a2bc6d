// The about box " A propos": the product panel; a right click anywhere closes it.
#pragma once

#include <QDialog>

namespace app {

class BrandPanel;

class AboutBox : public QDialog {
 public:
  AboutBox();

  // Runs when the context menu is about to open: closes the window.
  void PopupMenu1Popup();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  BrandPanel* Panel1;
};

}  // namespace app
