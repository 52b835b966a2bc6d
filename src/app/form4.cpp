/*
 * Shows the about box, a fixed-size dialog whose content is one brand panel; a context-menu
 * request closes it instead of opening a menu, as does the title bar's close button.
 */
#include "app/form4.h"

#include <QContextMenuEvent>

#include "app/app_messages.h"
#include "app/brand_panel.h"

namespace app {

Form4::Form4()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QString::fromUtf8(messages::kAboutCaption));
  setFixedSize(372, 234);
  Panel1 = new BrandPanel(this);
}

void Form4::PopupMenu1Popup() {
  close();
}

void Form4::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  PopupMenu1Popup();
}

}  // namespace app
