/*
 * Shows the brand panel with a version label on top, in a parentless dialog of fixed size.
 */
#include "app/about_box.h"

#include <QContextMenuEvent>
#include <QLabel>

#include "app/app_messages.h"
#include "app/brand_panel.h"
#include "platform/version.h"

namespace app {

AboutBox::AboutBox()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QString::fromUtf8(messages::kAboutCaption));
  // The same size as BrandPanel's own geometry, so the panel fills the box exactly.
  setFixedSize(372, 234);
  auto* panel = new BrandPanel(this);
  // Beside the small product name, in the panel's free lower left corner.
  auto* version = new QLabel(QString::fromUtf8(messages::kAboutVersion).arg(QString::fromLatin1(platform::kVersion)), panel);
  version->setObjectName(QStringLiteral("VersionLabel"));
  version->setGeometry(12, 210, 150, 18);
  version->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
}

// Qt passes a context menu event that a child widget ignores on to its parent, which is how clicks
// on the panel arrive here.
void AboutBox::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  close();
}

}  // namespace app
