// The about box " A propos": the product panel; a right click anywhere closes it.
#pragma once

#include <QDialog>

namespace app {

class AboutBox : public QDialog {
 public:
  AboutBox();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace app
