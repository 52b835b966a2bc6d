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
  setFixedSize(372, 234);
  auto* panel = new BrandPanel(this);
  // Beside the small product name, in the panel's free lower left corner.
  auto* version = new QLabel(QString::fromUtf8(messages::kAboutVersion).arg(QString::fromLatin1(platform::kVersion)), panel);
  version->setObjectName(QStringLiteral("VersionLabel"));
  version->setGeometry(12, 210, 150, 18);
  version->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  // The copyright, the licence and the libraries' licences: the label says it is free
  // software, pointing at it or at the box tells the rest.
  const QString details = QString::fromUtf8(messages::kAboutDetails)
                              .arg(QString::fromLatin1(platform::kVersion), QString::fromLatin1(platform::kCopyrightYears),
                                   QString::fromLatin1(qVersion()));
  auto* licence = new QLabel(QString::fromUtf8(messages::kAboutLicence), panel);
  licence->setObjectName(QStringLiteral("LicenceLabel"));
  // Left of the picture, under the title, above the version.
  licence->setGeometry(8, 164, 80, 40);
  licence->setWordWrap(true);
  licence->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  licence->setToolTip(details);
  panel->setToolTip(details);
  setAccessibleDescription(details);
}

// Qt passes a context menu event that a child widget ignores on to its parent, which is how clicks
// on the panel arrive here.
void AboutBox::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  close();
}

}  // namespace app
