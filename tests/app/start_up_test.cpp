#include "app/start_up.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>

#include "app/core/error_handler.h"
#include "app/core/scripted_dialogs.h"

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
  StartUpOptions Options() {
    StartUpOptions options;
    options.dataFolder = "/data/folder";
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
    EXPECT_EQ(form.dataFolder(), std::filesystem::path("/data/folder"));
  };
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);
  ASSERT_NE(windows, nullptr);

  EXPECT_EQ(created, std::vector<QString>({"Form1", "Form4", "InternetForm", "IndexForm"}));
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
  }
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].text, "Out of memory.");
}

TEST(SplashForm, IsTheProductPanelOnTop) {
  SplashForm splash([](std::chrono::milliseconds) {});
  EXPECT_EQ(splash.windowTitle(), "Splash");
  EXPECT_EQ(splash.size(), QSize(372, 234));
  EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
}  // namespace app
