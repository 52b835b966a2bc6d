/*
 * Builds the index, about and links windows directly, without a main window, and compares what
 * they show with literal values. Widgets are looked up by object name, so those names are part of
 * what is tested, as are exact positions and the trailing blanks in texts. Clicks and context menu
 * events go straight to the child widgets. The links window is built on scripted dialogs: a test
 * queues an answer before the click that asks, then reads back the boxes and opened links recorded
 * there.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include "ui/error_handler.h"
#include "app/about_box.h"
#include "app/application.h"
#include "app/gradient_panel.h"
#include "app/quick_reference_window.h"
#include "app/links_window.h"
#include "app/link_label.h"
#include "app/page_controles.h"
#include "ui/scripted_dialogs.h"
#include "platform/version.h"
#include "support/find.h"

namespace app {
namespace {

// One block of the index card. An empty string inside keys stands for an entry without a key and
// keeps the two columns level, while an empty keys list means that the block has no key label at
// all.
struct IndexCase {
  const char* heading;
  QPoint at;
  QStringList entries;
  QStringList keys;
};

TEST(QuickReferenceWindow, ListsEveryMenuWithItsKeysAsTheCardShowsThem) {
  // The order matters: the block at position i is checked against the widgets Heading, List and
  // Keys numbered i + 1. The headings form a grid with steps of 208 pixels across and 168 down, so
  // the fourth, at (8, 176), starts the second row.
  const IndexCase cases[] = {
      {" Fichier",
       {8, 8},
       {" Nouveau", " Modifier la fiche", " Valider les modifications", " Annuler les modifications ",
        " Supprimer la fiche ", " Sauvegarder le fichier ", " Configurer l' impression", " Imprimer la fiche ",
        " Imprimer la liste ", " Quitter"},
       {"Ctrl+N", "Ctrl+M", "Ctrl+E", "Ctrl+Z", "Ctrl+S", "Ctrl+D", "", "", "", "Alt+X"}},
      {" Edition",
       {216, 8},
       {" Copier la fiche", " Enregistrer la fiche ", " Copier la table ", " Rafraîchir la table", " Compter la table",
        " Convertir la table ", " Exporter la table ", " Effacer le fichier "},
       {"Ctrl+C", "Ctrl+F", "Ctrl+T", "Ctrl+R", "Ctrl+P", "", "", "Ctrl+F"}},
      {" Affichage",
       {424, 8},
       {" Premier ", " Précédent", " Suivant", " Dernier", " Reculer ", " Avancer ", " Rechercher une fiche"},
       {"F1", "F2", "F3", "F4", "Maj+F2", "Maj+F3"}},
      {" Catégories",
       {8, 176},
       {" Poussins 1", " Poussins 2", " Pupilles", " Benjamins", " Minimes ", " Cadets", " Juniors ", " Seniors",
        " Vétérans ", " Catégories d' âge "},
       {}},
      {" Sélection",
       {216, 176},
       {" Blanches", " Blanches jaunes", " Jaunes", " Jaunes oranges", " Oranges", " Oranges vertes", " Vertes",
        " Vertes bleues ", " Bleues", " Marrons ", " Noires", " Ceintures de karaté "},
       {}},
      {" Annexes", {424, 176}, {" Année ", " Nom", " Sexe", " Nationalité", " Ville", " Supprimer le filtre"}, {}},
      {" Aide", {8, 344}, {" Index", " Association", " Internet", " A propos"}, {}},
  };
  QuickReferenceWindow form;
  EXPECT_EQ(form.windowTitle(), " Index");
  EXPECT_EQ(form.size(), QSize(632, 446));
  // Returns null when there is no such label, which the loop needs, since for some blocks the
  // absence of Keys is the expected result.
  auto part = [&form](const char* kind, size_t i) {
    return form.findChild<QLabel*>(QString::fromLatin1(kind) + QString::number(i + 1));
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const IndexCase& c = cases[i];
    auto* heading = support::Find<GradientLabel>(form, ("Heading" + std::to_string(i + 1)).c_str());
    QLabel* list = part("List", i);
    ASSERT_NE(list, nullptr) << c.heading;
    EXPECT_EQ(heading->caption(), QString::fromUtf8(c.heading));
    EXPECT_EQ(heading->geometry(), QRect(c.at, QSize(137, 17))) << c.heading;
    // The label holds one entry per line, so splitting at the line breaks gives back the list.
    // Blanks around an entry count in the comparison.
    EXPECT_EQ(list->text().split(u'\n'), c.entries) << c.heading;
    if (c.keys.isEmpty()) {
      // Catégories, Sélection, Annexes and Aide take this branch: a label with an empty text would
      // fail here just as a filled one would.
      EXPECT_EQ(part("Keys", i), nullptr) << c.heading;
    } else {
      ASSERT_NE(part("Keys", i), nullptr) << c.heading;
      // Trailing entries without a key need no blank line: Affichage has seven entries but six
      // lines of keys, because only its last entry has none. Fichier keeps three blank lines
      // because Alt+X follows them.
      EXPECT_EQ(part("Keys", i)->text().split(u'\n'), c.keys) << c.heading;
    }
    // The boxes stay inside the window and clear of the column below.
    EXPECT_TRUE(form.rect().contains(list->geometry())) << c.heading;
  }
  // The first list is the longest of the top row, with ten lines, and the fourth heading lies
  // straight under it at y = 176, so this is the pair most likely to collide if the font or the
  // line height grows.
  EXPECT_FALSE(part("List", 0)->geometry().intersects(support::Find<GradientLabel>(form, "Heading4")->geometry()));
}

TEST(QuickReferenceWindow, PictureAndTitleCloseTheWindow) {
  QuickReferenceWindow form;
  for (const char* name : {"Image1", "TitleLabel1"}) {
    QWidget* target = support::Find<QWidget>(form, name);
    // Shown again on each pass, because the click of the pass before has closed it.
    form.show();
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible()) << name;
  }
}

// The event is sent to the picture and not to the window, so the box closes only if the child
// handles it or lets it go up to its parent.
TEST(AboutBox, RightClickAnywhereClosesTheAboutBox) {
  AboutBox form;
  EXPECT_EQ(form.windowTitle(), " A propos");
  EXPECT_EQ(form.size(), QSize(372, 234));
  form.show();
  QWidget* picture = form.findChild<QWidget*>("Image1");
  ASSERT_NE(picture, nullptr);
  // The event carries the same point twice, in the picture's own coordinates and in those of the
  // screen.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), picture->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(picture, &event);
  EXPECT_FALSE(form.isVisible());
}

TEST(AboutBox, ShowsTheProgramsVersionClearOfTheProductNames) {
  AboutBox form;
  const QString version = QString::fromLatin1(platform::kVersion);
  // The application object must already carry the same version constant; the test does not set it
  // itself.
  EXPECT_EQ(QCoreApplication::applicationVersion(), version);
  auto* label = form.findChild<QLabel*>("VersionLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Version " + version);
  const QRect at = label->geometry();
  // Geometry is relative to the parent widget, so this check and the overlap checks below suppose
  // labels placed directly in the window.
  EXPECT_TRUE(QRect(QPoint(0, 0), form.size()).contains(at));
  for (const char* other : {"Label1", "Label2", "TitleLabel1"})
    EXPECT_FALSE(at.intersects(form.findChild<QWidget*>(other)->geometry())) << other;
}

TEST(AboutBox, SaysItIsFreeSoftwareAndNamesTheLibrariesAndTheirLicences) {
  AboutBox form;
  auto* licence = form.findChild<QLabel*>("LicenceLabel");
  ASSERT_NE(licence, nullptr);
  EXPECT_EQ(licence->text(), "Logiciel libre, licence GPL 3");
  const QRect at = licence->geometry();
  EXPECT_TRUE(QRect(QPoint(0, 0), form.size()).contains(at));
  for (const char* other : {"Label1", "Label2", "TitleLabel1", "VersionLabel", "Image1"})
    EXPECT_FALSE(at.intersects(form.findChild<QWidget*>(other)->geometry())) << other;
  const QString details = licence->toolTip();
  // The Qt version is asked of the running library, so the expected text follows the Qt in use and
  // the tool tip must do the same.
  for (const QString& part : {QString("Tatamix ") + platform::kVersion, QString("Copyright © "),
                              QString("version 3 ou toute version ultérieure"), QString("Qt ") + qVersion() + ", licence LGPL 3",
                              QString("ICU, licence Unicode"), QString("libjpeg-turbo")})
    EXPECT_TRUE(details.contains(part)) << part.toStdString() << " in " << details.toStdString();
}

TEST(ProgramIcon, HoldsTheDesktopEntrysPicturesInEverySize) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  // Other sizes may be present as well; only these three are required.
  for (int size : {16, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  // QIcon may give back a pixmap smaller than the one asked for but does not enlarge one, so an
  // exact 48 by 48 needs a picture of at least that size.
  EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(48, 48));
}

class LinksWindowTest : public ::testing::Test {
 protected:
  // The order of these members matters: errors is built from dialogs, and form from both.
  // Destruction runs the other way, so the window goes first.
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  LinksWindow form{dialogs, errors};

  // The n-th link, from 1.
  LinkLabel* Link(int n) { return support::Find<LinkLabel>(form, ("LinkLabel" + std::to_string(n)).c_str()); }
};

TEST_F(LinksWindowTest, TenLinksWithTheLastTwoSetApart) {
  EXPECT_EQ(form.windowTitle(), " Internet");
  EXPECT_EQ(form.size(), QSize(575, 399));
  EXPECT_EQ(support::Find<QTabWidget>(form, "PageControl1")->tabText(0), "Sites           ");
  // The first eight links are 24 pixels apart. The ninth comes 32 below the eighth, at 224 instead
  // of 216, and that wider step is what sets the last two apart.
  const int tops[] = {24, 48, 72, 96, 120, 144, 168, 192, 224, 248};
  QStringList targets;
  for (int i = 0; i < 10; ++i) {
    LinkLabel* link = Link(i + 1);
    EXPECT_EQ(link->geometry().topLeft(), QPoint(24, tops[i]));
    EXPECT_EQ(link->height(), 18);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->target().isValid());
    EXPECT_TRUE(link->target().scheme() == "https") << link->text().toStdString();
    EXPECT_TRUE(link->target().host().endsWith(link->text())) << link->text().toStdString();
    targets << link->target().toString();
  }
  // Ten targets remain only if no two links lead to the same place.
  targets.removeDuplicates();
  EXPECT_EQ(targets.size(), 10);
  EXPECT_EQ(support::Find<QScrollArea>(form, "ScrollBox1")->geometry(), QRect(424, 8, 145, 383));
  EXPECT_GE(support::Find<QPlainTextEdit>(form, "RichEdit1")->x(), form.width());  // held outside the visible area
}

TEST_F(LinksWindowTest, ALinkTurnsBlueUnderOnHoverAndOpensItsTargetOnClick) {
  form.show();
  LinkLabel* link = Link(4);
  QEvent leave(QEvent::Leave);
  // Hand-made enter and leave events keep the test independent of where the real pointer is. The
  // three points are the position in the widget, in the window and on the screen.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(link, &enter);
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  QApplication::sendEvent(link, &leave);
  EXPECT_FALSE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::black));

  QTest::mouseClick(link, Qt::LeftButton);
  // The scripted dialogs record the link, which lets the test compare it with the target of the
  // label clicked.
  ASSERT_EQ(dialogs.openedUrls().size(), 1u);
  EXPECT_EQ(dialogs.openedUrls()[0], link->target());
}

TEST_F(LinksWindowTest, CopierAsksThenCopiesTheAddressListOnlyOnYes) {
  QClipboard* clipboard = QApplication::clipboard();
  // A known text put there first, so that a copy made in spite of the refusal would be noticed.
  clipboard->setText("unchanged");
  // The answer has to be queued before the click, because the question is asked while the click is
  // being handled.
  dialogs.AnswerNext(false);
  QTest::mouseClick(support::Find<QPushButton>(form, "Button1"), Qt::LeftButton);
  EXPECT_EQ(clipboard->text(), "unchanged");

  dialogs.AnswerNext(true);
  QTest::mouseClick(support::Find<QPushButton>(form, "Button1"), Qt::LeftButton);
  const QStringList lines = clipboard->text().split(u'\n');
  // Eight links, an empty line and two more links make eleven lines. The empty line repeats the
  // gap seen in the window, and a line break after the last link would give a twelfth.
  ASSERT_EQ(lines.size(), 11);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[i], Link(i + 1)->target().toString());
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], Link(9)->target().toString());
  EXPECT_EQ(lines[10], Link(10)->target().toString());

  // The refused attempt and the accepted one each asked once, with the same question.
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  for (const ui::ShownBox& box : dialogs.boxes()) {
    EXPECT_EQ(box.kind, ui::BoxKind::Question);
    EXPECT_EQ(box.text, "Copier le texte vers le presse papiers ?         ");
  }
}

TEST_F(LinksWindowTest, PictureAndFermerClose) {
  for (QWidget* target : {support::Find<QWidget>(form, "Image1"), support::Find<QWidget>(form, "Button2")}) {
    form.show();
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible()) << target->objectName().toStdString();
  }
}

}  // namespace
}  // namespace app
