/*
 * Builds a fixed-size dialog from kWebLinks: a label per entry on the tab page, a thumbnail per
 * entry in the scroll area, and the targets as text in a box outside the visible area. The labels
 * open their targets themselves, while the copy button asks first and then copies from that box.
 * All three places follow the table's order, so a change to the table also touches kLinkTops, the
 * strip's height and the place of the blank line.
 */
#include "app/links_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include "app/app_messages.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "app/link_label.h"
#include "app/page_controles.h"
#include "app/pictures.h"
#include "platform/version.h"

namespace app {

// The club and personal sites use the reserved ".example" names (set in the top CMakeLists.txt)
// until the club gives its own.
const std::array<WebLink, 10> kWebLinks = {{
    {"www.ffkarate.fr", "https://www.ffkarate.fr/", "Fédération Française de Karaté"},
    {"www.wkf.net", "https://www.wkf.net/", "World Karate Federation"},
    {"www.jka.or.jp", "https://www.jka.or.jp/", "Japan Karate Association"},
    {"www.olympics.com", "https://www.olympics.com/", "Comité International Olympique"},
    {"cnosf.franceolympique.com", "https://cnosf.franceolympique.com/", "Comité National Olympique"},
    {"www.sports.gouv.fr", "https://www.sports.gouv.fr/", "Ministère des Sports"},
    {"www.insep.fr", "https://www.insep.fr/", "INSEP"},
    {"www.afld.fr", "https://www.afld.fr/", "Agence française de lutte contre le dopage"},
    {platform::kClubSiteHost, platform::kClubSiteUrl, "Le club"},
    {platform::kHomepageHost, platform::kHomepageUrl, "Le site de l'auteur"},
}};

namespace {
// Label tops in pixels, indexed like kWebLinks. The step is 24, but 32 from the eighth to the
// ninth (192 to 224), which sets the last two links apart.
constexpr int kLinkTops[10] = {24, 48, 72, 96, 120, 144, 168, 192, 224, 248};
}

LinksWindow::LinksWindow(ui::Dialogs& dialogs, ui::ErrorHandler& errors)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      dialogs_(dialogs),
      errors_(errors) {
  setObjectName(QStringLiteral("InternetForm"));
  setWindowTitle(QString::fromUtf8(messages::kInternetCaption));
  setFixedSize(575, 399);

  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("Image1"));
  picture_->setGeometry(16, 16, 48, 48);
  picture_->setPixmap(pictures::Icon(pictures::Glyph::Globe, 48));
  // A plain QLabel has no click signal, so its mouse release is caught in eventFilter.
  picture_->installEventFilter(this);

  copy_ = new QPushButton(QStringLiteral("Copier"), this);
  copy_->setObjectName(QStringLiteral("Button1"));
  copy_->setGeometry(8, 168, 81, 25);
  // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press this
  // one.
  copy_->setAutoDefault(false);
  connect(copy_, &QPushButton::clicked, this, [this] { errors_.Run(this, [this] { CopyAddressList(); }); });
  close_ = new QPushButton(QStringLiteral("Fermer"), this);
  close_->setObjectName(QStringLiteral("Button2"));
  close_->setGeometry(8, 196, 81, 25);
  close_->setAutoDefault(false);
  connect(close_, &QPushButton::clicked, this, &QDialog::close);

  pages_ = new PageControles(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->setGeometry(96, 8, 321, 383);
  QWidget* sites = pages_->AddPage("TabSheet1", QStringLiteral("Sites           "));
  QFont arial(QStringLiteral("Arial"), 10);
  arial.setStyleHint(QFont::SansSerif);
  for (size_t i = 0; i < kWebLinks.size(); ++i) {
    const WebLink& link = kWebLinks[i];
    auto* label =
        new LinkLabel(QString::fromUtf8(link.caption), QUrl(QString::fromUtf8(link.target)), dialogs_, sites);
    label->setObjectName(QStringLiteral("LinkLabel%1").arg(i + 1));
    label->setFont(arial);
    label->setGeometry(24, kLinkTops[i], 260, 18);
  }

  auto* thumbnails = new QScrollArea(this);
  thumbnails->setObjectName(QStringLiteral("ScrollBox1"));
  thumbnails->setGeometry(424, 8, 145, 383);
  thumbnails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* strip = new QWidget;
  // Ten rows of 94 pixels, a picture of 90 and a gap of 4, plus 4 make 944. The last picture
  // starts at 2 + 94 * 9 = 848 and ends at 938.
  strip->setFixedSize(124, 4 + 94 * 10);
  for (size_t i = 0; i < kWebLinks.size(); ++i) {
    auto* picture = new QLabel(strip);
    // The names start at Image2 because the globe picture is already Image1.
    picture->setObjectName(QStringLiteral("Image%1").arg(i + 2));
    picture->setGeometry(2, 2 + 94 * static_cast<int>(i), 120, 90);
    picture->setPixmap(pictures::LinkThumbnail(static_cast<int>(i), QString::fromUtf8(kWebLinks[i].name)));
  }
  // The scroll area takes ownership of the strip, which was made without a parent.
  thumbnails->setWidget(strip);

  // The list sits outside the visible client area, as a holder of the text to copy.
  addressList_ = new QPlainTextEdit(this);
  addressList_->setObjectName(QStringLiteral("RichEdit1"));
  // The dialog is 575 pixels wide, so a box starting at x = 600 is never seen.
  addressList_->setGeometry(600, 8, 200, 100);
  addressList_->setReadOnly(true);
  addressList_->setPlainText(AddressList());
}

QString LinksWindow::AddressList() const {
  QStringList lines;
  for (size_t i = 0; i < kWebLinks.size(); ++i) {
    // Index 8 is the ninth link, so the blank line falls after the eighth target.
    if (i == 8) lines << QString();
    lines << QString::fromUtf8(kWebLinks[i].target);
  }
  return lines.join(u'\n');
}

void LinksWindow::CopyAddressList() {
  if (!dialogs_.Ask(this, QString::fromUtf8(messages::kCopyLinksQuestion))) return;
  // copy() takes the selection alone; without selectAll the clipboard would not get the list.
  addressList_->selectAll();
  addressList_->copy();
}

bool LinksWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picture_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    close();  // the picture closes the window, as "Fermer" does
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace app
