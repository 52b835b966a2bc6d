/*
 * Builds a fixed-size window from one constant table: the constructor walks the columns and, from
 * each one's left and top, places a heading, a box of entries and, where there are keys, a second
 * box beside it. Nothing here is connected to a menu, so a changed shortcut has to be changed in
 * the table by hand. Clicks on the picture and the title arrive through eventFilter.
 */
#include "app/quick_reference_window.h"

#include <QLabel>
#include <QMouseEvent>

#include "app/app_messages.h"
#include "app/gradient_panel.h"
#include "app/pictures.h"

namespace app {

// Keys belong to entries by position alone: the empty strings under " Fichier" hold the lines of
// entries without a shortcut, and entries past the end of the keys have none, as " Rechercher une
// fiche", seventh beside six keys. An entry inserted in the middle needs a key line inserted too.
const std::array<IndexColumn, 7> kIndexColumns = {{
    {" Fichier",
     8,
     8,
     {" Nouveau", " Modifier la fiche", " Valider les modifications", " Annuler les modifications ",
      " Supprimer la fiche ", " Sauvegarder le fichier ", " Configurer l' impression", " Imprimer la fiche ",
      " Imprimer la liste ", " Quitter"},
     {"Ctrl+N", "Ctrl+M", "Ctrl+E", "Ctrl+Z", "Ctrl+S", "Ctrl+D", "", "", "", "Alt+X"}},
    {" Edition",
     216,
     8,
     {" Copier la fiche", " Enregistrer la fiche ", " Copier la table ", " Rafraîchir la table", " Compter la table",
      " Convertir la table ", " Exporter la table ", " Effacer le fichier "},
     {"Ctrl+C", "Ctrl+F", "Ctrl+T", "Ctrl+R", "Ctrl+P", "", "", "Ctrl+F"}},
    {" Affichage",
     424,
     8,
     {" Premier ", " Précédent", " Suivant", " Dernier", " Reculer ", " Avancer ", " Rechercher une fiche"},
     {"F1", "F2", "F3", "F4", "Maj+F2", "Maj+F3"}},
    {" Catégories",
     8,
     176,
     {" Poussins 1", " Poussins 2", " Pupilles", " Benjamins", " Minimes ", " Cadets", " Juniors ", " Seniors",
      " Vétérans ", " Catégories d' âge "},
     {}},
    {" Sélection",
     216,
     176,
     {" Blanches", " Blanches jaunes", " Jaunes", " Jaunes oranges", " Oranges", " Oranges vertes", " Vertes",
      " Vertes bleues ", " Bleues", " Marrons ", " Noires", " Ceintures de karaté "},
     {}},
    {" Annexes", 424, 176, {" Année ", " Nom", " Sexe", " Nationalité", " Ville", " Supprimer le filtre"}, {}},
    {" Aide", 8, 344, {" Index", " Association", " Internet", " A propos"}, {}},
}};

namespace {

constexpr int kHeadingWidth = 137;
constexpr int kHeadingHeight = 17;
// Has to suit the 10-pixel list font set in the constructor, since the box heights are counted
// from it.
constexpr int kLineHeight = 12;

QString Lines(const std::vector<const char*>& texts) {
  QStringList lines;
  for (const char* text : texts) lines << QString::fromUtf8(text);
  return lines.join(u'\n');
}

QLabel* Box(QWidget* parent, const QString& name, const std::vector<const char*>& texts, Qt::Alignment alignment,
            QRect geometry) {
  auto* box = new QLabel(parent);
  box->setObjectName(name);
  // Keeps the text literal; by default QLabel guesses whether it is rich text.
  box->setTextFormat(Qt::PlainText);
  box->setText(Lines(texts));
  box->setAlignment(alignment | Qt::AlignTop);
  box->setFrameStyle(QFrame::Box | QFrame::Plain);
  box->setMargin(2);
  box->setGeometry(geometry);
  return box;
}

}  // namespace

QuickReferenceWindow::QuickReferenceWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("IndexForm"));
  setWindowTitle(QString::fromUtf8(messages::kIndexCaption));
  setFixedSize(632, 446);
  QFont listFont = font();
  listFont.setPixelSize(10);

  for (size_t i = 0; i < kIndexColumns.size(); ++i) {
    const IndexColumn& column = kIndexColumns[i];
    const int n = static_cast<int>(i) + 1;
    auto* heading = new GradientLabel(QString::fromUtf8(column.heading), pictures::kMaroon, Qt::white, Qt::white, this);
    heading->setObjectName(QStringLiteral("Heading%1").arg(n));
    heading->setGeometry(column.left, column.top, kHeadingWidth, kHeadingHeight);

    // The 6 covers the 1-pixel frame and the margin of 2, above and below. For " Fichier" the top
    // is 8 + 17 + 2 = 27 and the height 6 + 12 * 10 = 126, so the box ends at 153, clear of the
    // row at 176.
    const int height = 6 + kLineHeight * static_cast<int>(column.entries.size());
    const int top = column.top + kHeadingHeight + 2;
    Box(this, QStringLiteral("List%1").arg(n), column.entries, Qt::AlignLeft,
        QRect(column.left, top, kHeadingWidth, height))
        ->setFont(listFont);
    // Same top, height and font as the entries, so that each key stands on its entry's line.
    if (!column.keys.empty()) {
      Box(this, QStringLiteral("Keys%1").arg(n), column.keys, Qt::AlignRight,
          QRect(column.left + kHeadingWidth + 3, top, 56, height))
          ->setFont(listFont);
    }
  }

  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("Image1"));
  picture_->setGeometry(412, 304, 140, 125);
  picture_->setPixmap(pictures::Emblem(QSize(140, 125)));
  // QLabel has no click signal, so the window watches the label's events itself.
  picture_->installEventFilter(this);

  title_ = new ShadowLabel(QStringLiteral("TATAMIX"), DisplayFont(QStringLiteral("Scooby Doo"), 67, true),
                                Qt::white, pictures::kMaroon, 3, this);
  title_->setObjectName(QStringLiteral("TitleLabel1"));
  title_->setGeometry(347, 340, 632 - 347 - 4, 80);
  title_->installEventFilter(this);
}


// The event type is tested first because the cast is only valid for a mouse event. Returning true
// ends the handling of the click; other events go on to QDialog.
bool QuickReferenceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == picture_ || watched == title_) {
      close();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace app
