/*
 * Drives one MainWindow, built afresh for each test, through its menus, toolbar, keys and status
 * bar. The fixture gives it scripted dialogs, a member session and a clock read from a variable,
 * so questions are answered and the time is set by the test. Actions and widgets are found by
 * object name, and signal spies or the recorded boxes tell what a command did. Tests that send
 * keys call Activate first, since Qt shortcuts work only in an active window. Answers must be
 * queued before the command that asks for them.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "app/page_controles.h"
#include "app/status_bar.h"
#include "app/toolbar_icon.h"
#include "app/windows.h"
#include "modal.h"
#include "platform/regional.h"
#include "support/find.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {

using support::Find;
namespace {

// A row is one line of a menu, compared to the letter, trailing blanks included. An entry that
// opens a submenu has its own row, followed at once by the rows of the submenu. Keys are written
// in Qt's portable form, hence "Shift+F2" here where the index card says "Maj+F2".
struct MenuRow {
  const char* menu;     // menu title, "title>submenu" inside a submenu
  const char* caption;  // "-" for a separator
  const char* key;      // the key the entry shows
};

// The menu bar as the user sees it, entry by entry.
const MenuRow kMenu[] = {
    {"Fichier", " Nouveau", "Ctrl+N"},
    {"Fichier", " Modifier la fiche              ", "Ctrl+M"},
    {"Fichier", " Valider les modifications  ", "Ctrl+E"},
    {"Fichier", " Annuler les modifications", "Ctrl+Z"},
    {"Fichier", " Supprimer la fiche", "Ctrl+S"},
    {"Fichier", " Récupérer la fiche", ""},
    {"Fichier", "-", ""},
    {"Fichier", " Sauvegarder le fichier", "Ctrl+D"},
    {"Fichier", "-", ""},
    {"Fichier", " Configurer l' impression        ", ""},
    {"Fichier", " Imprimer la fiche   ", ""},
    {"Fichier", " Imprimer la liste", ""},
    {"Fichier", "-", ""},
    {"Fichier", " Quitter", "Alt+X"},
    {"Edition", " Copier la fiche", "Ctrl+C"},
    {"Edition", " Enregistrer la fiche", "Ctrl+F"},
    {"Edition", "-", ""},
    {"Edition", " Copier la table", "Ctrl+T"},
    {"Edition", " Rafraîchir la table", "Ctrl+R"},
    {"Edition", " Compter la table", "Ctrl+P"},
    {"Edition", "-", ""},
    {"Edition", " Convertir la table ", ""},
    {"Edition> Convertir la table ", " Format TXT       ", ""},
    {"Edition> Convertir la table ", " Format RTF", ""},
    {"Edition> Convertir la table ", " Format DOC", ""},
    {"Edition> Convertir la table ", " Format HTM", ""},
    {"Edition", " Exporter la table", ""},
    {"Edition> Exporter la table", " Fichier CSV       ", ""},
    {"Edition> Exporter la table", " Format DIF", ""},
    {"Edition> Exporter la table", " Fichier TAB", ""},
    {"Edition> Exporter la table", " Fichier XLS", ""},
    {"Edition", "-", ""},
    {"Edition", " Effacer le fichier         ", "Ctrl+F"},
    {"Affichage", " Premier", "F1"},
    {"Affichage", " Précédent", "F2"},
    {"Affichage", " Suivant", "F3"},
    {"Affichage", " Dernier", "F4"},
    {"Affichage", "-", ""},
    {"Affichage", " Reculer", "Shift+F2"},
    {"Affichage", " Avancer  ", "Shift+F3"},
    {"Affichage", "-", ""},
    {"Affichage", " Rechercher une fiche          ", ""},
    {"Catégories", " Poussins 1", ""},
    {"Catégories", " Poussins 2", ""},
    {"Catégories", " Pupilles", ""},
    {"Catégories", " Benjamins", ""},
    {"Catégories", " Minimes", ""},
    {"Catégories", " Cadets", ""},
    {"Catégories", " Juniors", ""},
    {"Catégories", " Séniors", ""},
    {"Catégories", " Vétérans", ""},
    {"Catégories", "-", ""},
    {"Catégories", " Catégories d' âge        ", ""},
    {"Ceintures", " Blanches", ""},
    {"Ceintures", " Blanches jaunes ", ""},
    {"Ceintures", " Jaunes", ""},
    {"Ceintures", " Jaunes oranges", ""},
    {"Ceintures", " Oranges", ""},
    {"Ceintures", " Oranges vertes", ""},
    {"Ceintures", " Vertes", ""},
    {"Ceintures", " Vertes bleues", ""},
    {"Ceintures", " Bleues", ""},
    {"Ceintures", " Marrons", ""},
    {"Ceintures", " Noires", ""},
    {"Ceintures", "-", ""},
    {"Ceintures", " Ceintures de karaté      ", ""},
    {" Filtrage", "Année", ""},
    {" Filtrage", " Nom", ""},
    {" Filtrage", " Sexe", ""},
    {" Filtrage", " Nationalité   ", ""},
    {" Filtrage", " Ville", ""},
    {" Filtrage", "-", ""},
    {" Filtrage", " Supprimer le filtre       ", ""},
    {"Aide", " Index", ""},
    {"Aide", " Association  ", ""},
    {"Aide", " Internet", ""},
    {"Aide", "-", ""},
    {"Aide", " A propos              ", ""},
    // The club register's menu, after the others.
    {"Club", " Nouvelle saison…", ""},
    {"Club", " Saisons du club", ""},
    {"Club", "-", ""},
    {"Club", " Grades de l'adhérent…", ""},
    {"Club", " Passages de grade", ""},
    {"Club", " Règles des grades", ""},
    {"Club", "-", ""},
    {"Club", " Pièces du membre…", ""},
    {"Club", " Pièces manquantes", ""},
    {"Club", " Règles des documents", ""},
    {"Club", "-", ""},
    {"Club", " Règlements", ""},
    {"Club", " Familles", ""},
    {"Club", " Suivi des règlements", ""},
    {"Club", "-", ""},
    {"Club", " Cartes de membre…", ""},
    {"Club", " Étiquettes d'adresses…", ""},
    {"Club", " Trombinoscope…", ""},
    {"Club", " Cours…", ""},
    {"Club", " Feuille de présence…", ""},
    {"Club", " Pointage des présences", ""},
    {"Club", "-", ""},
    {"Club", " Statistiques", ""},
    {"Club", " Rapport annuel…", ""},
    {"Club", "-", ""},
    {"Club", " Importer des adhérents…", ""},
    {"Club", " Exporter une sélection…", ""},
    {"Club", "-", ""},
    {"Club", " Effacer définitivement…", ""},
    {"Club", " Données de l'adhérent…", ""},
    {"Club", " Anciens adhérents", ""},
};

// The same three columns as MenuRow, but owning their texts, so that rows read from the window and
// expected rows can be compared as whole vectors.
struct SeenRow {
  QString menu, caption, key;
  bool operator==(const SeenRow&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it to print rows that
// differ. It must stay in the namespace of SeenRow, or failures would show raw bytes.
void PrintTo(const SeenRow& row, std::ostream* os) {
  *os << '[' << row.menu.toStdString() << "] '" << row.caption.toStdString() << "' " << row.key.toStdString();
}

// Adds the rows of a menu in the order shown, going down into a submenu right after the entry that
// opens it. The path grows with each level: "Edition" and " Convertir la table " give "Edition>
// Convertir la table ", the form used in kMenu.
void Walk(const QMenu* menu, const QString& path, std::vector<SeenRow>& rows) {
  for (const QAction* action : menu->actions()) {
    // Dealt with first, since a separator has neither caption nor key to read.
    if (action->isSeparator()) {
      rows.push_back({path, "-", ""});
      continue;
    }
    // What the menu shows as the key: the text after a tab, else the bound shortcut.
    const QString caption = action->text().section(u'\t', 0, 0);
    // Empty when the text has no tab. An entry can show a key in its text without having it bound,
    // and the shortcut alone would not reveal that.
    QString key = action->text().section(u'\t', 1);
    if (key.isEmpty()) key = action->shortcut().toString(QKeySequence::PortableText);
    rows.push_back({path, caption, key});
    if (action->menu() != nullptr) Walk(action->menu(), path + ">" + caption, rows);
  }
}

// The window lives in the Windows object and is also given a reference to that object, so a test
// can add further windows after SetUp and the menu commands will find them.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainWindow::Options options;
    // The clock reads the variable each time it is called, so a test moves the time by assigning
    // to now.
    options.clock = [this] { return now; };
    windows.mainWindow = std::make_unique<MainWindow>(windows, session, dialogs, errors, options);
    form = windows.mainWindow.get();
  }

  // Shows the window and makes it the active one, as keys need.
  void Activate() {
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }

  // A day and a time of day are added to give one date-time value, here 5 March 2026 at 09:07:03,
  // which the status bar test expects to read back.
  double now = platform::EncodeDate(2026, 3, 5) + platform::EncodeTime(9, 7, 3);
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  members::MemberSession session{{}};
  // Declared after dialogs, errors and session, so the main window it owns is destroyed before the
  // objects it was built with.
  Windows windows;
  // Points into windows and owns nothing; set by SetUp.
  MainWindow* form = nullptr;
};

TEST_F(MainWindowTest, MenuTreeHasItsCaptionsSeparatorsAndKeysInOrder) {
  std::vector<SeenRow> seen;
  // Only the entries of the bar that open a menu are walked, and the bar's text, leading blank
  // included, starts the path.
  for (const QAction* top : Find<QMenuBar>(form, "MainMenu1")->actions())
    if (top->menu() != nullptr) Walk(top->menu(), top->text(), seen);
  std::vector<SeenRow> expected;
  for (const MenuRow& row : kMenu)
    expected.push_back({QString::fromUtf8(row.menu), QString::fromUtf8(row.caption), QString::fromUtf8(row.key)});
  // Comparing whole vectors catches an entry that is missing, added or moved, as well as a changed
  // text.
  EXPECT_EQ(seen, expected);
}

TEST_F(MainWindowTest, NoEntryIsDisabledAndEveryEntryIsNamed) {
  for (const QAction* action : Find<QMenuBar>(form, "MainMenu1")->findChildren<QAction*>()) {
    // Separators, entries that merely open a submenu and actions without a text are left out,
    // because they are not commands.
    if (action->isSeparator() || action->menu() != nullptr || action->text().isEmpty()) continue;
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(action->objectName().isEmpty()) << action->text().toStdString();
  }
  for (const char* name : {"Index1", "Internet1", "Apropos1", "Interface1", "MenuItem5", "Aperuavantimpression1",
                           "Imprimerlaliste1", "Rafrachirlaliste1", "Rinitialiserlatable1", "Pupilles"})
    EXPECT_NE(form->findChild<QAction*>(name), nullptr) << name;
}

// Both entries show Ctrl+F in the menu. If both had it bound, Qt would find the key ambiguous and
// trigger neither, so the count of one for saving also shows that the other entry only displays
// it.
TEST_F(MainWindowTest, CtrlFSavesTheSheetAndNeverReachesEmptyTheTable) {
  Activate();
  QSignalSpy save(Find<QAction>(form, "Enregistrerlafiche1"), &QAction::triggered);
  QSignalSpy empty(Find<QAction>(form, "Effacerlefichier1"), &QAction::triggered);
  QTest::keyClick(form, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(save.count(), 1);
  EXPECT_EQ(empty.count(), 0);
}

// A QLineEdit normally claims Ctrl+C and Ctrl+Z for itself before a menu shortcut can act. The
// window has to turn that round for ordinary boxes, but not for a widget whose kOwnsItsKeys
// property is true.
TEST_F(MainWindowTest, MenuKeysComeBeforeAnEditBoxsOwnKeysButNotBeforeABoxThatClaimsThem) {
  // Both boxes are added before the window is shown, so they appear with their page; a child added
  // to a visible parent stays hidden until shown and could not take the focus.
  auto* box = new QLineEdit(Find<QWidget>(form, "TabSheet1"));
  box->setText("abc");
  auto* photo = new QLineEdit(Find<QWidget>(form, "TabSheet1"));
  photo->setProperty(kOwnsItsKeys, true);
  photo->move(0, 40);
  Activate();
  QSignalSpy copy(Find<QAction>(form, "Copierlafiche1"), &QAction::triggered);
  QSignalSpy cancel(Find<QAction>(form, "Annulerlesmodifications1"), &QAction::triggered);

  box->setFocus();
  // With all of "abc" selected, the box has something of its own to copy, and the plain X typed
  // later replaces the whole text, leaving "x".
  box->selectAll();
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(copy.count(), 1);
  EXPECT_EQ(cancel.count(), 1);
  QTest::keyClick(box, Qt::Key_X);  // other keys still reach the box
  EXPECT_EQ(box->text(), "x");

  photo->setFocus();
  QTest::keyClick(photo, Qt::Key_C, Qt::ControlModifier);
  // Still one, from the first box: this time Ctrl+C did not reach the menu entry.
  EXPECT_EQ(copy.count(), 1);
}

TEST_F(MainWindowTest, FunctionKeysAndShiftKeysReachTheirEntries) {
  Activate();
  struct Case {
    QAction* action;
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  // F2 and F3 occur both alone and with Shift, for different entries, so a key matched without its
  // modifiers would be noticed.
  const Case cases[] = {
      {Find<QAction>(form, "Premier1"), Qt::Key_F1, Qt::NoModifier},
      {Find<QAction>(form, "Precedent1"), Qt::Key_F2, Qt::NoModifier},
      {Find<QAction>(form, "Suivant1"), Qt::Key_F3, Qt::NoModifier},
      {Find<QAction>(form, "Dernier1"), Qt::Key_F4, Qt::NoModifier},
      {Find<QAction>(form, "Reculer1"), Qt::Key_F2, Qt::ShiftModifier},
      {Find<QAction>(form, "Avancer1"), Qt::Key_F3, Qt::ShiftModifier},
      {Find<QAction>(form, "Quitter1"), Qt::Key_X, Qt::AltModifier},
      {Find<QAction>(form, "Nouveau1"), Qt::Key_N, Qt::ControlModifier},
  };
  for (const Case& c : cases) {
    // A new spy for each case, so that the count starts from zero.
    QSignalSpy spy(c.action, &QAction::triggered);
    QTest::keyClick(form, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(spy.count(), 1) << c.action->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, ToolbarHasItsNineCaptionsFortyEightPixelsApart) {
  const char* captions[] = {"Nouveau",  "Modifier", "Valider",     "Annuler", "Supprimer",
                            "Imprimer", "Copier",   "Initialiser", "Quitter"};
  // Children come back in the order in which they were added to the panel, so this also fixes the
  // order of creation, from Nouveau to Quitter.
  const QList<ToolbarIcon*> icons = Find<QWidget>(form, "GradientPanel1")->findChildren<ToolbarIcon*>();
  ASSERT_EQ(icons.size(), 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(icons[i]->caption(), captions[i]);
    // The icon's centre, 16 pixels right of its 16 + 48 i left edge.
    EXPECT_EQ(icons[i]->geometry().center().x(), 16 + 48 * i + 16) << captions[i];
    // The hand cursor is what marks an icon as something to click.
    EXPECT_EQ(icons[i]->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_EQ(Find<QWidget>(form, "GradientPanel1")->geometry(), QRect(0, 0, 792, 61));
}

TEST_F(MainWindowTest, ToolbarCaptionsAreCentredUnderTheirIconsAndLeaveAGapToTheirNeighbours) {
  // A desktop whose font is larger than the program's: "Supprimer" and "Imprimer" ran
  // together there.
  const QFont programFont = QApplication::font();
  QFont large = programFont;
  large.setPointSizeF(12);
  // The font is changed before the second window is built, so that its toolbar is laid out under
  // the large font. The fixture's window already exists and would not show how construction copes
  // with it.
  QApplication::setFont(large);
  members::MemberSession otherSession{{}};
  Windows others;
  others.mainWindow = std::make_unique<MainWindow>(others, otherSession, dialogs, errors, MainWindow::Options{});
  // Put back before the first check, so that an assertion ending the test early cannot leave the
  // large font to the tests that follow.
  QApplication::setFont(programFont);
  const QList<ToolbarIcon*> icons = Find<QWidget>(*others.mainWindow, "GradientPanel1")->findChildren<ToolbarIcon*>();
  ASSERT_EQ(icons.size(), 9);
  // The caption rectangle is relative to its icon; moving it by the icon's position lets captions
  // of different icons be compared with each other and with the panel.
  auto caption = [&](int i) { return icons[i]->CaptionRect().translated(icons[i]->pos()); };
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(icons[i]->caption().toStdString());
    // The whole caption is drawn: its width is the text's own at the caption font.
    EXPECT_EQ(caption(i).width(), icons[i]->fontMetrics().horizontalAdvance(icons[i]->caption()));
    // One pixel of tolerance, because the centre of a rectangle is a whole number and is rounded
    // when the width is even.
    EXPECT_LE(std::abs(caption(i).center().x() - (16 + 48 * i + 16)), 1);
    EXPECT_TRUE(Find<QWidget>(*others.mainWindow, "GradientPanel1")->rect().contains(caption(i)));
    if (i > 0) {
      EXPECT_LT(caption(i - 1).right(), caption(i).left());
    }
    // If a long caption such as "Supprimer" forces a smaller font, the eight others must take it
    // too.
    EXPECT_EQ(icons[i]->font(), icons[0]->font());  // one size for all
  }
}

// The titles hold no '&', so Qt's own mnemonics cannot open them and the initial has to be found
// from the text itself. For " Filtrage" that means looking past the leading blank.
TEST_F(MainWindowTest, F10AndAltWithAMenusInitialOpenTheMenusWhoseTextsStayAsTheyAre) {
  Activate();
  QWidget* grid = form->findChild<QWidget*>("DBGrid1");
  ASSERT_NE(grid, nullptr);
  // Collects every visible menu and not just the first, so comparing with a list of one also shows
  // that the menu opened before has closed.
  auto open = [this] {
    QList<QMenu*> shown;
    for (QAction* top : Find<QMenuBar>(form, "MainMenu1")->actions())
      if (top->menu() != nullptr && top->menu()->isVisible()) shown << top->menu();
    return shown;
  };
  auto closeAll = [&] {
    for (QMenu* menu : open()) menu->close();
    // Lets the closing finish before the next key is sent.
    QApplication::processEvents();
  };
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* opened;
  };
  // Menus sharing an initial take turns from the menu open, as Windows does with a letter
  // that two menus share.
  const Step steps[] = {{Qt::Key_C, Qt::AltModifier, "Categories1"}, {Qt::Key_C, Qt::AltModifier, "Ceintures1"},
                        {Qt::Key_C, Qt::AltModifier, "Club1"},       {Qt::Key_C, Qt::AltModifier, "Categories1"},
                        {Qt::Key_E, Qt::AltModifier, "Edition1"},
                        {Qt::Key_F, Qt::AltModifier, "Filtrage1"},   {Qt::Key_F, Qt::AltModifier, "Fichier1"},
                        {Qt::Key_A, Qt::AltModifier, "Affichage1"},  {Qt::Key_A, Qt::AltModifier, "Aide1"}};
  // The steps depend on each other: the search starts after the menu left open and wraps round at
  // the end of the bar. From Club, Alt+C therefore returns to Categories, and from Edition, Alt+F
  // reaches Filtrage before Fichier. Changing the order of the steps changes the expected results.
  for (const Step& step : steps) {
    SCOPED_TRACE(Find<QMenu>(form, step.opened)->objectName().toStdString());
    // An open menu receives the keyboard, so after the first step the key must go to it and no
    // longer to the grid.
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : grid;
    QTest::keyClick(target, step.key, step.modifiers);
    QApplication::processEvents();
    EXPECT_EQ(open(), QList<QMenu*>{Find<QMenu>(form, step.opened)});
  }
  closeAll();
  QTest::keyClick(grid, Qt::Key_F10);
  QApplication::processEvents();
  // With nothing open, F10 starts at the first menu of the bar.
  EXPECT_EQ(open(), QList<QMenu*>{Find<QMenu>(form, "Fichier1")});
  // From the open menu the arrows go on to the next menu, and Return runs an entry.
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
  QApplication::processEvents();
  EXPECT_EQ(open(), QList<QMenu*>{Find<QMenu>(form, "Edition1")});
  closeAll();
  // A letter no menu starts with, and Alt+X, which belongs to " Quitter", open nothing.
  QTest::keyClick(grid, Qt::Key_Z, Qt::AltModifier);
  EXPECT_TRUE(open().isEmpty());
  QTest::keyClick(grid, Qt::Key_X, Qt::AltModifier);
  EXPECT_TRUE(open().isEmpty());
  // Shows that Alt+X was not lost: it opened no menu, yet it did reach the quit command.
  EXPECT_EQ(dialogs.boxes().size(), 1u);  // the quit question
  // The texts carry no '&'.
  for (const QAction* top : Find<QMenuBar>(form, "MainMenu1")->actions()) EXPECT_FALSE(top->text().contains(u'&'));
  // The title keeps its accent and has no marker added, even though the menu answers to Alt+C.
  EXPECT_EQ(Find<QMenu>(form, "Categories1")->title(), QString::fromUtf8("Catégories"));
}

// As a keyboard sends them: the Alt key itself first, then the letter with Alt held. The Alt
// of the second press must not close the open menu, or the letter opens the first menu again.
TEST_F(MainWindowTest, ASecondAltLetterReachesTheNextMenuOfThatInitial) {
  // Under the Windows style, as on the users' desktops, an open menu closes on the Alt key.
  const QString previousStyle = QApplication::style()->name();
  // The style is set for the whole application, so the setting has to be undone however this test
  // ends.
  QApplication::setStyle(QStringLiteral("Windows"));
  // Makes sure that the style really has the Alt key behaviour under test; without it the test
  // would pass and prove nothing.
  ASSERT_TRUE(QApplication::style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation));
  // A destructor does the restoring, so it also happens when an assertion leaves the test early.
  struct RestoreStyle {
    QString name;
    ~RestoreStyle() { QApplication::setStyle(name); }
  } restore{previousStyle};
  Activate();
  QWidget* grid = form->findChild<QWidget*>("DBGrid1");
  auto openMenu = [this]() -> QString {
    for (QAction* top : Find<QMenuBar>(form, "MainMenu1")->actions())
      if (top->menu() != nullptr && top->menu()->isVisible()) return top->menu()->objectName();
    return QString();
  };
  // Each key goes where the keyboard would send it at that moment: the open menu, else the focus.
  auto target = [] {
    return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
  };
  // One full stroke: Alt goes down, the letter is struck with Alt held, then Alt comes up. Events
  // are processed after each part so that a menu can open or close before the next receiver is
  // chosen.
  auto press = [&target](Qt::Key letter) {
    QTest::keyPress(target(), Qt::Key_Alt, Qt::AltModifier);
    QApplication::processEvents();
    QTest::keyClick(target(), letter, Qt::AltModifier);
    QApplication::processEvents();
    QTest::keyRelease(target(), Qt::Key_Alt);
    QApplication::processEvents();
  };
  struct Case {
    Qt::Key letter;
    const char* first;
    const char* second;
  };
  // Each pair is in the order of the bar, since the first letter is pressed with no menu open and
  // the second with the first menu open.
  const Case cases[] = {{Qt::Key_F, "Fichier1", "Filtrage1"},
                        {Qt::Key_C, "Categories1", "Ceintures1"},
                        {Qt::Key_A, "Affichage1", "Aide1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // With no menu open, the keys go to the widget that has the focus, so the grid must have it at
    // the start of each case.
    grid->setFocus();
    press(c.letter);
    EXPECT_EQ(openMenu(), c.first);
    press(c.letter);
    EXPECT_EQ(openMenu(), c.second);
    // The next case must start with no menu open. With Filtrage still open, Alt+C would go on to
    // Club, the next C after it, and not to Categories.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QApplication::processEvents();
  }
}

TEST_F(MainWindowTest, QuitAsksAndEndsOnlyOnYes) {
  // The window announces a confirmed quit by this signal, so the test can count it without ending
  // the program.
  QSignalSpy quit(form, &MainWindow::QuitConfirmed);
  dialogs.AnswerNext(false);
  Find<QAction>(form, "Quitter1")->trigger();
  EXPECT_EQ(quit.count(), 0);
  dialogs.AnswerNext(true);
  // The refusal came through the menu and the acceptance comes through the toolbar, so both ways
  // are shown to ask the same question.
  QTest::mouseClick(Find<app::ToolbarIcon>(form, "ToolQuitter"), Qt::LeftButton);
  EXPECT_EQ(quit.count(), 1);
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  for (const ui::ShownBox& box : dialogs.boxes()) {
    EXPECT_EQ(box.kind, ui::BoxKind::Question);
    EXPECT_EQ(box.text, "Voulez-vous vraiment quitter le programme ?         ");
  }
}

TEST_F(MainWindowTest, TheCloseBoxEndsWithoutAQuestionWhenNothingIsPending) {
  form->show();
  // close() returns false when the window refuses to close, so this checks the result and the next
  // line checks that nothing was asked.
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(dialogs.boxes().empty());
}

// The moves by five and the toolbar's "Copier" act without a word (their effects are checked
// with the member window).
TEST_F(MainWindowTest, FiveRecordMovesAndTheToolbarsCopyShowNothing) {
  // The fixture opens no table itself, so these commands must also stay silent in a window on
  // which nothing has been loaded.
  for (QAction* action : {Find<QAction>(form, "Reculer1"), Find<QAction>(form, "Avancer1")}) action->trigger();
  QTest::mouseClick(Find<app::ToolbarIcon>(form, "ToolCopier"), Qt::LeftButton);
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_TRUE(dialogs.pickers().empty());
}

TEST_F(MainWindowTest, PrinterSetUpOpensThePageSetUpOnTheApplicationsPrinter) {
  Find<QAction>(form, "MenuItem5")->trigger();
  // The scripted dialogs record the request in place of a real printer window, with its kind and
  // its caption.
  ASSERT_EQ(dialogs.pickers().size(), 1u);
  EXPECT_EQ(dialogs.pickers()[0].kind, ui::PickerKind::PageSetup);
  EXPECT_EQ(dialogs.pickers()[0].caption, " Configurer l' impression");
  // Both calls must return the same object: the settings chosen in one command would be lost if
  // each call made a new printer.
  EXPECT_EQ(&form->Printer(), &form->Printer());
}

TEST_F(MainWindowTest, AFailingCommandIsReportedAndTheWindowGoesOn) {
  // A command's failure, wherever it is raised, reaches the report box.
  QObject::connect(Find<QAction>(form, "Compterlatable1"), &QAction::triggered, form,
                   [this] { errors.Run(form, [] { throw std::runtime_error("Table not open"); }); });
  // The handler added above runs beside whatever the entry already does. A single box then means
  // that the thrown error was reported once and that nothing else spoke up.
  Find<QAction>(form, "Compterlatable1")->trigger();
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  // The full stop is not in the exception's text; it is added on the way to the box.
  EXPECT_EQ(dialogs.boxes()[0].text, "Table not open.");
  EXPECT_EQ(dialogs.boxes()[0].title, " TATAMIX 2.0");
}

TEST_F(MainWindowTest, FrameAreasSitWhereTheWindowPlacesThem) {
  EXPECT_EQ(form->windowTitle(), " TATAMIX 2.0");
  // The areas below add up to this size. Across, the pages end at 8 + 470 = 478, and the grid runs
  // from 484 to 784, leaving 8 pixels at the right. Down, both end at 66 + 453 = 519, and the
  // status bar fills 526 to 546.
  EXPECT_EQ(form->centralWidget()->size(), QSize(792, 546));
  EXPECT_EQ(Find<app::PageControles>(form, "PageControl1")->geometry(), QRect(8, 66, 470, 453));
  EXPECT_EQ(Find<app::PageControles>(form, "PageControl1")->tabPosition(), QTabWidget::West);
  EXPECT_EQ(Find<QWidget>(form, "GridPanel")->geometry(), QRect(484, 66, 300, 453));
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->geometry(), QRect(0, 526, 792, 20));
  ASSERT_EQ(Find<app::PageControles>(form, "PageControl1")->count(), 4);
  const char* tabs[] = {"Fiches        ", " Dossiers   ", " Résultats   ", " Saisons"};
  // Listed in tab order, so the loop checks that each title belongs to its own page and not merely
  // that both exist.
  QWidget* pages[] = {Find<QWidget>(form, "TabSheet1"), Find<QWidget>(form, "TabSheet2"),
                      Find<QWidget>(form, "TabSheet3"), Find<QWidget>(form, "TabSheet4")};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Find<app::PageControles>(form, "PageControl1")->tabText(i), QString::fromUtf8(tabs[i]));
    EXPECT_EQ(Find<app::PageControles>(form, "PageControl1")->widget(i), pages[i]);
    EXPECT_EQ(pages[i]->objectName(), QString("TabSheet%1").arg(i + 1));
  }
  // The places above are fixed pixel positions, and the window offers no button to enlarge it
  // beyond them.
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindowTest, StatusBarShowsShortDateLongTimeAndABlankText) {
  // The texts are there as soon as the window is built: it has not been shown, and no tick has
  // been waited for.
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->dateText(), "05/03/2026");
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->timeText(), "09:07:03");
  // A single blank, not an empty text.
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->text(), " ");
  now = platform::EncodeDate(2026, 12, 31) + platform::EncodeTime(23, 59, 59);
  // Changing now has no effect on the bar until it reads the clock again; calling Refresh does so
  // at once, without waiting for a tick.
  Find<app::StatusBar>(form, "StatusBar1")->Refresh();
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->dateText(), "31/12/2026");
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->timeText(), "23:59:59");
}

TEST_F(MainWindowTest, ClockTicksOnItsOwn) {
  now = platform::EncodeDate(2026, 1, 1) + platform::EncodeTime(0, 0, 1);
  // No Refresh here: the wait runs the event loop, so only the bar's own timer can bring the new
  // time. Up to three seconds are allowed, and the wait ends as soon as the text matches.
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return Find<app::StatusBar>(form, "StatusBar1")->timeText() == "00:00:01"; }, 3000));
}

TEST_F(MainWindowTest, AideMenuOpensTheInformationWindowsModally) {
  // Added after the main window was built, which works because the commands look the windows up
  // when they are triggered.
  windows.aboutBox = std::make_unique<AboutBox>();
  windows.linksWindow = std::make_unique<LinksWindow>(dialogs, errors);
  windows.quickReference = std::make_unique<QuickReferenceWindow>();
  struct Case {
    QAction* entry;
    QWidget* window;
  };
  const Case cases[] = {{Find<QAction>(form, "Index1"), windows.quickReference.get()},
                        {Find<QAction>(form, "Internet1"), windows.linksWindow.get()},
                        {Find<QAction>(form, "Apropos1"), windows.aboutBox.get()}};
  for (const Case& c : cases) {
    QWidget* seen = nullptr;
    // Has to be set up before the trigger: a modal window keeps control until it closes, so
    // trigger() returns only once this callback has closed it. The pointer may be null, and the
    // check afterwards then reports the failure.
    app_testing::WhenModal([&seen](QWidget* modal) {
      seen = modal;
      if (modal != nullptr) modal->close();
    });
    c.entry->trigger();
    EXPECT_EQ(seen, c.window) << c.entry->objectName().toStdString();
    EXPECT_FALSE(c.window->isVisible());
  }
  // The same instance comes back on the next opening.
  QWidget* again = nullptr;
  app_testing::WhenModal([&again](QWidget* modal) {
    again = modal;
    if (modal != nullptr) modal->close();
  });
  Find<QAction>(form, "Apropos1")->trigger();
  // Closing only hides the window. It must not delete itself on closing, since the Windows object
  // owns it and the next opening uses it again.
  EXPECT_EQ(again, windows.aboutBox.get());
}

}  // namespace
}  // namespace app
