// The about box " A propos": the product panel with the version and the licence (the copyright
// and the libraries' licences when pointed at); a right click anywhere closes it.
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
