// The program around its windows: the command line, the data folder it runs on (~/Tatamix or
// --data DIR), the first start in a folder without tables, and the run itself. The data
// folder is also the current folder, where exports and member sheets are written.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/splash_window.h"
#include "platform/command_line.h"

namespace ui {
class Dialogs;
}  // namespace ui

namespace ui {
class ErrorHandler;
}  // namespace ui

namespace app {

struct Windows;

inline constexpr const char* kProgramUsage = "usage: tatamix [--data DIR] [--version] [--help]";

// A command line the program does not take; the message says which argument.
using UsageError = platform::UsageError;

// The usage --help prints: the options, one per line, and the environment.
std::string ProgramHelp();

struct ProgramArguments {
  std::optional<std::filesystem::path> dataFolder;  // --data DIR
  bool version = false;
  bool help = false;
};

// Takes the program's own options out of argv, leaving Qt's own (-platform NAME, -style NAME,
// ...) for the application object. Throws UsageError for anything else, a repeated --data or
// one without folder, before any window system is reached.
ProgramArguments TakeProgramArguments(int& argc, char** argv);

// The folder to run on: --data DIR (relative to the current folder), else $TATAMIX_DATA, else
// ~/Tatamix. UsageError when none of them names one.
std::filesystem::path ChosenDataFolder(const ProgramArguments& arguments);
// Whether the folder was named (--data or TATAMIX_DATA) rather than the default.
bool DataFolderNamed(const ProgramArguments& arguments);

enum class FolderReadiness { kReady, kDeclined, kFailed };

// The first start: when `folder` holds no member table, asks whether to create the empty
// tables there and, on yes, creates them as `tatamix-admin init` does. A `named` folder that
// does not exist at all is a mistyped name or a share not mounted: the question says so and
// answers no by default. kDeclined when the answer is no, kFailed when creating failed
// (reported); nothing is written in either case. A folder that holds a member table is kReady
// as it is: opening it is start-up's business.
FolderReadiness PrepareDataFolder(ui::Dialogs& dialogs, const std::filesystem::path& folder, bool named = false);

struct ProgramHooks {
  SplashWindow::Wait splashWait;              // a real sleep by default
  std::filesystem::path settingsFile;         // UserSettings::DefaultFile() by default
  std::function<void(Windows&)> shown;      // once the main window is shown and events run
};

// Prepares `folder`, makes it the current folder, starts up and runs the message loop until
// the main window quits. Returns the exit status: 0 also when the user declined to create the
// tables, 1 when the folder could not be prepared or start-up failed (reported).
int RunProgram(ui::Dialogs& dialogs, ui::ErrorHandler& errors, const std::filesystem::path& folder,
               const ProgramHooks& hooks = {}, bool named = false);

}  // namespace app
