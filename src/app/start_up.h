// Start-up: the splash window, the windows of the run created once in their order, the
// splash's closing wait. A failure while the windows are created releases the splash,
// reports the failure and leaves no window.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/windows.h"

class QWidget;

namespace ui {
class Dialogs;
}  // namespace ui

namespace ui {
class ErrorHandler;
}  // namespace ui

namespace app {


struct StartUpOptions {
  std::filesystem::path dataFolder;       // the member table and Tatamix.db
  MainWindow::TableOpener openTables;          // opens the member table for the main window
  SplashWindow::Wait splashWait;            // the closing wait; a real sleep by default
  std::function<double()> clock;          // the status bar's and the seasons' clock; platform::Now by default
  std::function<void(QWidget&)> created;  // told of each window once it is created
  UserSettings* settings = nullptr;       // what the main window keeps between runs; none: nothing kept
};

// Runs start-up up to the message loop. Returns the windows, the main window not yet shown;
// or null after the failure has been reported through `errors`.
std::unique_ptr<Windows> StartUp(ui::Dialogs& dialogs, ui::ErrorHandler& errors, const StartUpOptions& options);

}  // namespace app
