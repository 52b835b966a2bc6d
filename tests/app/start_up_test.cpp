#include "app/start_up.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <fstream>
#include <stdexcept>

#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"
#include "association/alp_table.h"
#include "association/association_schema.h"
#include "modal.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace app {
namespace {

bool SplashOnScreen() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<SplashForm*>(w) != nullptr && w->isVisible()) return true;
  return false;
}

bool AnySplash() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<SplashForm*>(w) != nullptr) return true;
  return false;
}

class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() {
    EXPECT_EQ(association::CreateAssociationFile(dir / association::kAssociationTableFile),
              association::AlpResult::kOk);
  }

  StartUpOptions Options() {
    StartUpOptions options;
    options.dataFolder = dir.path();
    options.created = [this](QWidget& window) {
      created.push_back(window.objectName());
      splashDuringCreation.push_back(SplashOnScreen());
    };
    options.splashWait = [this](std::chrono::milliseconds ms) {
      waits.push_back(ms);
      splashDuringWait = SplashOnScreen();
      windowsAtWait = created.size();
    };
    return options;
  }

  testing_support::TempDir dir;
  ScriptedDialogs dialogs;
  ErrorHandler errors{dialogs};
  std::vector<QString> created;
  std::vector<bool> splashDuringCreation;
  std::vector<std::chrono::milliseconds> waits;
  bool splashDuringWait = false;
  size_t windowsAtWait = 0;
};

TEST_F(StartUpTest, CreatesTheWindowsInOrderBehindTheSplashThenWaitsFourSeconds) {
  StartUpOptions options = Options();
  bool tablesOpenedWithSplash = false;
  options.openTables = [&](Form1& form) {
    tablesOpenedWithSplash = SplashOnScreen();
    EXPECT_EQ(form.dataFolder(), dir.path());
  };
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);
  ASSERT_NE(windows, nullptr);

  EXPECT_EQ(created, std::vector<QString>({"Form1", "Form4", "Form3", "Form5", "InternetForm", "NationForm", "AnneeForm",
                                           "NomForm", "SexeForm", "VilleForm", "IndexForm"}));
  EXPECT_EQ(splashDuringCreation, std::vector<bool>(created.size(), true));
  EXPECT_TRUE(tablesOpenedWithSplash);
  EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>({std::chrono::milliseconds(4000)}));
  EXPECT_TRUE(splashDuringWait);
  EXPECT_EQ(windowsAtWait, created.size());
  // After start-up the splash is gone and the main window waits for the message loop.
  EXPECT_FALSE(AnySplash());
  EXPECT_FALSE(windows->form1->isVisible());
  EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(StartUpTest, ATableThatCannotBeOpenedEndsStartUpWithTheReportAndNoWindow) {
  StartUpOptions options = Options();
  options.openTables = [](Form1&) { throw std::runtime_error("Unable to open file \"Tatamix.dbf\""); };
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);

  EXPECT_EQ(windows, nullptr);
  EXPECT_TRUE(created.empty());
  EXPECT_TRUE(waits.empty());
  EXPECT_FALSE(AnySplash());
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<Form1*>(w), nullptr);
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].title, " TATAMIX 2.0");
  EXPECT_EQ(dialogs.boxes()[0].text, "Unable to open file \"Tatamix.dbf\"");  // '"' sorts before '.'
}

TEST_F(StartUpTest, ALaterWindowFailingAlsoReleasesEverything) {
  StartUpOptions options = Options();
  options.created = [this](QWidget& window) {
    created.push_back(window.objectName());
    if (window.objectName() == "InternetForm") throw std::runtime_error("Out of memory");
  };
  EXPECT_EQ(StartUp(dialogs, errors, options), nullptr);
  EXPECT_TRUE(waits.empty());
  EXPECT_FALSE(AnySplash());
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<Form1*>(w), nullptr);
    EXPECT_NE(w->objectName(), "Form4");
    EXPECT_NE(w->objectName(), "Form5");
  }
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].text, "Out of memory.");
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct AssociationFileCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> spoil;
  std::string message;
};

TEST_F(StartUpTest, AMissingOrUnreadableAssociationTableStopsStartUpWithTheEngineMessage) {
  const std::filesystem::path file = dir / association::kAssociationTableFile;
  const std::string good = ReadFile(file);
  const AssociationFileCase cases[] = {
      {"missing", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, "Cannot open file."},
      {"empty", [](const std::filesystem::path& p) { WriteFile(p, ""); }, "Unsupported file format."},
      {"not a table", [](const std::filesystem::path& p) { WriteFile(p, std::string(3000, 'x')); },
       "Unsupported file format."},
      {"truncated header", [&good](const std::filesystem::path& p) { WriteFile(p, good.substr(0, 100)); },
       "Invalid file."},
  };
  for (const AssociationFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file, good);
    c.spoil(file);
    ScriptedDialogs boxes;
    ErrorHandler handler{boxes};
    created.clear();
    waits.clear();
    StartUpOptions options = Options();
    options.openTables = [](Form1&) {};
    EXPECT_EQ(StartUp(boxes, handler, options), nullptr);
    // The windows before it were made, then released with the splash; no wait, no main window.
    EXPECT_EQ(created, std::vector<QString>({"Form1", "Form4", "Form3"}));
    EXPECT_TRUE(waits.empty());
    EXPECT_FALSE(AnySplash());
    for (QWidget* w : QApplication::topLevelWidgets()) {
      EXPECT_EQ(qobject_cast<Form1*>(w), nullptr);
      EXPECT_EQ(qobject_cast<association::Form5*>(w), nullptr);
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Failure);
    EXPECT_EQ(boxes.boxes()[0].title, " TATAMIX 2.0");
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(), c.message);
  }
}

TEST_F(StartUpTest, TheAssociationEntryOpensTheWindowModallyWithTheStoredValuesAndItsState) {
  {
    association::ALPTable table;
    table.SetDatabaseName(dir.path().string());
    table.SetTableName(association::kAssociationTableFile);
    table.Open();
    table.Edit();
    table.FieldByName("TITRE").SetText(platform::Utf8ToAnsi("Karaté Club de Lille"));
    table.FieldByName("VILLE").SetText("LILLE");
    table.FieldByName("CONTACTS").SetText("M. Dupont");
    table.Post();
    table.Close();
  }
  StartUpOptions options = Options();
  options.openTables = [](Form1&) {};
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);
  ASSERT_NE(windows, nullptr);
  association::Form5* form5 = windows->form5.get();
  ASSERT_NE(form5, nullptr);
  EXPECT_FALSE(form5->isVisible());
  EXPECT_EQ(windows->form1->Interface1->text(), " Association  ");

  QWidget* shown = nullptr;
  app_testing::WhenModal([&](QWidget* modal) {
    shown = modal;
    if (modal != form5) return;
    EXPECT_EQ(form5->windowTitle(), " Association");
    EXPECT_EQ(form5->findChild<QLineEdit*>("EditNOM")->text(), QString::fromUtf8("Karaté Club de Lille"));
    EXPECT_EQ(form5->findChild<QLineEdit*>("EditVILLE")->text(), "LILLE");
    EXPECT_EQ(form5->findChild<QPlainTextEdit*>("DBMemo1")->toPlainText(), "M. Dupont");
    // Its failures reach the application's report, full stop added.
    form5->EditEXAMEN()->setText("abcd");
    form5->Button5Click();
    form5->Button2Click();  // left in edit state when closed
  });
  windows->form1->Interface1->trigger();
  EXPECT_EQ(shown, form5);
  EXPECT_FALSE(form5->isVisible());
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8("'abcd' n'est pas une valeur entière correcte."));

  // The same window again, as it was left.
  app_testing::WhenModal([&](QWidget* modal) {
    EXPECT_EQ(modal, form5);
    EXPECT_EQ(form5->ALPTable1().State(), data::DataSetState::Edit);
    EXPECT_FALSE(form5->findChild<QWidget*>("Button2")->isVisible());
    EXPECT_TRUE(form5->findChild<QWidget*>("Button3")->isVisible());
  });
  windows->form1->Interface1->trigger();
}

TEST(SplashForm, IsTheProductPanelOnTop) {
  SplashForm splash([](std::chrono::milliseconds) {});
  EXPECT_EQ(splash.windowTitle(), "Splash");
  EXPECT_EQ(splash.size(), QSize(372, 234));
  EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
}  // namespace app
