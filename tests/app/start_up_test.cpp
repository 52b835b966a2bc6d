/*
 * Runs StartUp on a temporary folder and checks the order of its steps and what is left when one
 * of them throws. Hooks in StartUpOptions record the sequence: the tables are opened, each window
 * is reported as it is created, and the splash wait comes last. A failure at any of the tested
 * points must give a null result, one message box and no window left alive. The later tests open
 * the association window from the main window's menu and look at the splash panel by itself.
 */
#include "app/start_up.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <fstream>
#include <stdexcept>

#include "association/alp_table.h"
#include "association/association_schema.h"
#include "modal.h"
#include "platform/codepage.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {

using support::Find;
namespace {

// Asks for a visible splash, the state wanted while the windows are being made.
bool SplashOnScreen() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<SplashWindow*>(w) != nullptr && w->isVisible()) return true;
  return false;
}

// Counts a hidden splash too, so a false result shows that the window was destroyed and not merely
// hidden.
bool AnySplash() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<SplashWindow*>(w) != nullptr) return true;
  return false;
}

class StartUpTest : public ::testing::Test {
 protected:
  // Gives each test a valid association table, since start-up stops without one; a test that wants
  // a bad table spoils this one.
  StartUpTest() {
    EXPECT_EQ(association::CreateAssociationFile(dir / association::kAssociationTableFile),
              association::AlpResult::kOk);
  }

  // Options whose hooks record into the fixture. They capture `this`, so they must not outlive the
  // test. openTables keeps its default unless a test replaces it.
  StartUpOptions Options() {
    StartUpOptions options;
    options.dataFolder = dir.path();
    options.created = [this](QWidget& window) {
      created.push_back(window.objectName());
      splashDuringCreation.push_back(SplashOnScreen());
    };
    // Returns at once: the length asked for is noted, but the test doesn't spend it.
    options.splashWait = [this](std::chrono::milliseconds ms) {
      waits.push_back(ms);
      splashDuringWait = SplashOnScreen();
      // Compared later with the final count, to show that no window was created after the wait
      // began.
      windowsAtWait = created.size();
    };
    return options;
  }

  testing_support::TempDir dir;
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  std::vector<QString> created;
  std::vector<bool> splashDuringCreation;
  std::vector<std::chrono::milliseconds> waits;
  bool splashDuringWait = false;
  size_t windowsAtWait = 0;
};

// The records of the hooks are compared as whole vectors, so a missing, additional or misplaced
// window fails as well as a splash that vanishes for just one of them.
TEST_F(StartUpTest, CreatesTheWindowsInOrderBehindTheSplashThenWaitsFourSeconds) {
  StartUpOptions options = Options();
  bool tablesOpenedWithSplash = false;
  // Given the main window before it is reported as created; the folder must already be set on it
  // by then, as opening the tables depends on it.
  options.openTables = [&](MainWindow& form) {
    tablesOpenedWithSplash = SplashOnScreen();
    EXPECT_EQ(form.dataFolder(), dir.path());
  };
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);
  ASSERT_NE(windows, nullptr);

  EXPECT_EQ(created, std::vector<QString>({"Form1", "Form4", "Form3", "Form5", "InternetForm", "NationForm", "AnneeForm",
                                           "NomForm", "SexeForm", "VilleForm", "IndexForm"}));
  // One entry for each window, all true: the splash was up at every creation.
  EXPECT_EQ(splashDuringCreation, std::vector<bool>(created.size(), true));
  EXPECT_TRUE(tablesOpenedWithSplash);
  EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>({std::chrono::milliseconds(4000)}));
  EXPECT_TRUE(splashDuringWait);
  EXPECT_EQ(windowsAtWait, created.size());
  // After start-up the splash is gone and the main window waits for the message loop.
  EXPECT_FALSE(AnySplash());
  EXPECT_FALSE(windows->mainWindow->isVisible());
  EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(StartUpTest, ATableThatCannotBeOpenedEndsStartUpWithTheReportAndNoWindow) {
  StartUpOptions options = Options();
  options.openTables = [](MainWindow&) { throw std::runtime_error("Unable to open file \"Tatamix.dbf\""); };
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);

  EXPECT_EQ(windows, nullptr);
  // The main window existed when the tables were opened, but it is reported only afterwards, so a
  // failure there leaves this list empty.
  EXPECT_TRUE(created.empty());
  EXPECT_TRUE(waits.empty());
  EXPECT_FALSE(AnySplash());
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<MainWindow*>(w), nullptr);
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].title, " TATAMIX 2.0");
  // The report adds a full stop only when the last character sorts after '.'. The closing quote
  // doesn't, so this text stays as thrown.
  EXPECT_EQ(dialogs.boxes()[0].text, "Unable to open file \"Tatamix.dbf\"");  // '"' sorts before '.'
}

TEST_F(StartUpTest, ALaterWindowFailingAlsoReleasesEverything) {
  StartUpOptions options = Options();
  // Replaces the recording hook with one that throws at the fifth window, when four others are
  // already alive and have to be released.
  options.created = [this](QWidget& window) {
    created.push_back(window.objectName());
    if (window.objectName() == "InternetForm") throw std::runtime_error("Out of memory");
  };
  EXPECT_EQ(StartUp(dialogs, errors, options), nullptr);
  EXPECT_TRUE(waits.empty());
  EXPECT_FALSE(AnySplash());
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<MainWindow*>(w), nullptr);
    EXPECT_NE(w->objectName(), "Form4");
    EXPECT_NE(w->objectName(), "Form5");
  }
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  // The last letter, 'y', sorts after '.', so here the full stop is added.
  EXPECT_EQ(dialogs.boxes()[0].text, "Out of memory.");
}

// Reads raw bytes, white space included. A file that can't be opened gives an empty string and no
// error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The length is passed explicitly, so zero bytes inside a table are
// written too, and an empty string leaves an empty file.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct AssociationFileCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> spoil;
  std::string message;
};

TEST_F(StartUpTest, AMissingOrUnreadableAssociationTableStopsStartUpSayingWhyInFrench) {
  const std::filesystem::path file = dir / association::kAssociationTableFile;
  const std::string good = ReadFile(file);
  // Three different messages are expected: a file that can't be opened, one that isn't a table at
  // all (0 bytes, or 3000 times 'x'), and one recognised as a table but cut off after 100 bytes,
  // which is reported as damaged.
  const AssociationFileCase cases[] = {
      {"missing", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, "Impossible d'ouvrir le fichier de l'association (Tatamix.db). Vérifiez qu'il est dans le dossier des "
       "données et que vous pouvez y écrire."},
      {"empty", [](const std::filesystem::path& p) { WriteFile(p, ""); }, "Le fichier de l'association (Tatamix.db) n'est pas une table Paradox lisible. Remettez-le depuis une "
       "sauvegarde."},
      {"not a table", [](const std::filesystem::path& p) { WriteFile(p, std::string(3000, 'x')); },
       "Le fichier de l'association (Tatamix.db) n'est pas une table Paradox lisible. Remettez-le depuis une "
       "sauvegarde."},
      {"truncated header", [&good](const std::filesystem::path& p) { WriteFile(p, good.substr(0, 100)); },
       "Le fichier de l'association (Tatamix.db) est abîmé. Remettez-le depuis une sauvegarde."},
  };
  for (const AssociationFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the good bytes back first, so each case spoils an intact file and not the remains of
    // the case before.
    WriteFile(file, good);
    c.spoil(file);
    // New dialogs for each case, so that exactly one box can be expected each time. The fixture's
    // `created` and `waits` are shared and have to be cleared by hand.
    ui::ScriptedDialogs boxes;
    ui::ErrorHandler handler{boxes};
    created.clear();
    waits.clear();
    StartUpOptions options = Options();
    // An empty function takes the member tables out of play; whatever fails is the association
    // table.
    options.openTables = [](MainWindow&) {};
    EXPECT_EQ(StartUp(boxes, handler, options), nullptr);
    // The windows before it were made, then released with the splash; no wait, no main window.
    EXPECT_EQ(created, std::vector<QString>({"Form1", "Form4", "Form3"}));
    EXPECT_TRUE(waits.empty());
    EXPECT_FALSE(AnySplash());
    for (QWidget* w : QApplication::topLevelWidgets()) {
      EXPECT_EQ(qobject_cast<MainWindow*>(w), nullptr);
      EXPECT_EQ(qobject_cast<app::AssociationWindow*>(w), nullptr);
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, ui::BoxKind::Failure);
    EXPECT_EQ(boxes.boxes()[0].title, " TATAMIX 2.0");
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(), c.message);
  }
}

TEST_F(StartUpTest, TheAssociationEntryOpensTheWindowModallyWithTheStoredValuesAndItsState) {
  {
    // The table object is closed and gone before StartUp opens the same file.
    association::ALPTable table;
    table.SetDatabaseName(dir.path().string());
    table.SetTableName(association::kAssociationTableFile);
    table.Open();
    table.Edit();
    // The table stores ANSI text, so the accented name is converted on the way in, and the window
    // must show it converted back.
    table.FieldByName("TITRE").SetText(platform::Utf8ToAnsi("Karaté Club de Lille"));
    table.FieldByName("VILLE").SetText("LILLE");
    table.FieldByName("CONTACTS").SetText("M. Dupont");
    table.Post();
    table.Close();
  }
  StartUpOptions options = Options();
  options.openTables = [](MainWindow&) {};
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);
  ASSERT_NE(windows, nullptr);
  // A borrowed pointer: `windows` owns the window, which lives on between the two openings below.
  app::AssociationWindow* associationWindow = windows->associationWindow.get();
  ASSERT_NE(associationWindow, nullptr);
  EXPECT_FALSE(associationWindow->isVisible());
  EXPECT_EQ(Find<QAction>(*windows->mainWindow, "Interface1")->text(), " Association  ");

  QWidget* shown = nullptr;
  // Set up before the trigger, which blocks while the window is modal. `shown` is noted before the
  // early return, so the check afterwards still tells when another window, or none, came up.
  app_testing::WhenModal([&](QWidget* modal) {
    shown = modal;
    if (modal != associationWindow) return;
    EXPECT_EQ(associationWindow->windowTitle(), " Association");
    // The box named EditNOM is filled from the field TITRE, not from a field of its own name.
    EXPECT_EQ(associationWindow->findChild<QLineEdit*>("EditNOM")->text(), QString::fromUtf8("Karaté Club de Lille"));
    EXPECT_EQ(associationWindow->findChild<QLineEdit*>("EditVILLE")->text(), "LILLE");
    EXPECT_EQ(associationWindow->findChild<QPlainTextEdit*>("DBMemo1")->toPlainText(), "M. Dupont");
    // Its failures reach the application's report, full stop added.
    Find<QLineEdit>(associationWindow, "EditEXAMEN")->setText("abcd");
    Find<QPushButton>(associationWindow, "Button5")->click();
    // Puts the table in edit state and leaves it so; the second opening relies on this.
    Find<QPushButton>(associationWindow, "Button2")->click();  // left in edit state when closed
  });
  Find<QAction>(*windows->mainWindow, "Interface1")->trigger();
  EXPECT_EQ(shown, associationWindow);
  EXPECT_FALSE(associationWindow->isVisible());
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8("'abcd' n'est pas une valeur entière correcte."));

  // The same window again, as it was left.
  app_testing::WhenModal([&](QWidget* modal) {
    EXPECT_EQ(modal, associationWindow);
    EXPECT_EQ(windows->alpTable1->State(), data::DataSetState::Edit);
    EXPECT_FALSE(associationWindow->findChild<QWidget*>("Button2")->isVisible());
    EXPECT_TRUE(associationWindow->findChild<QWidget*>("Button3")->isVisible());
  });
  Find<QAction>(*windows->mainWindow, "Interface1")->trigger();
}

TEST(SplashWindow, IsTheProductPanelOnTop) {
  // Takes the wait function as an argument; an empty one lets the panel be built without any
  // delay.
  SplashWindow splash([](std::chrono::milliseconds) {});
  EXPECT_EQ(splash.windowTitle(), "Splash");
  EXPECT_EQ(splash.size(), QSize(372, 234));
  EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
}  // namespace app
