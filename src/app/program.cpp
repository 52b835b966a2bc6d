#include "app/program.h"

#include <QApplication>
#include <QTimer>
#include <cstring>
#include <string>

#include "app/app_messages.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "app/start_up.h"
#include "members/data_folder.h"
#include "platform/host.h"

namespace app {
namespace {

namespace fs = std::filesystem;

QString FolderText(const fs::path& folder) {
  return QString::fromStdString(folder.string());
}

}  // namespace

ProgramArguments TakeProgramArguments(int& argc, char** argv) {
  ProgramArguments arguments;
  auto setData = [&arguments](const std::string& value) {
    if (arguments.dataFolder) throw UsageError("--data given twice");
    if (value.empty()) throw UsageError("--data needs a folder");
    arguments.dataFolder = fs::path(value);
  };
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version") {
      arguments.version = true;
    } else if (arg == "--help" || arg == "-h") {
      arguments.help = true;
    } else if (arg == "--data") {
      if (i + 1 >= argc) throw UsageError("--data needs a folder");
      setData(argv[++i]);
    } else if (arg.rfind("--data=", 0) == 0) {
      setData(arg.substr(std::strlen("--data=")));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return arguments;
}

fs::path ChosenDataFolder(const ProgramArguments& arguments) {
  return fs::absolute(arguments.dataFolder ? *arguments.dataFolder : platform::DefaultDataFolder()).lexically_normal();
}

FolderReadiness PrepareDataFolder(ui::Dialogs& dialogs, const fs::path& folder) {
  if (members::HoldsMemberTable(folder)) return FolderReadiness::kReady;
  if (!dialogs.Ask(nullptr, QString::fromUtf8(messages::kCreateTablesQuestion).arg(FolderText(folder))))
    return FolderReadiness::kDeclined;
  try {
    members::CreateDataFolder(folder);
  } catch (const members::DataFolderError& e) {
    dialogs.ShowError(nullptr,
                      QString::fromUtf8(messages::kCannotCreateTables).arg(FolderText(folder), QString::fromUtf8(e.what())));
    return FolderReadiness::kFailed;
  }
  return FolderReadiness::kReady;
}

int RunProgram(ui::Dialogs& dialogs, ui::ErrorHandler& errors, const fs::path& folder, const ProgramHooks& hooks) {
  switch (PrepareDataFolder(dialogs, folder)) {
    case FolderReadiness::kReady:
      break;
    case FolderReadiness::kDeclined:
      return 0;
    case FolderReadiness::kFailed:
      return 1;
  }
  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) {
    dialogs.ShowError(nullptr, QString::fromUtf8(messages::kCannotEnterFolder)
                                   .arg(FolderText(folder), QString::fromStdString(ec.message())));
    return 1;
  }

  StartUpOptions options;
  options.dataFolder = folder;
  options.openTables = OpenMemberTables;
  options.splashWait = hooks.splashWait;
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);
  if (!windows) return 1;

  QObject::connect(windows->mainWindow.get(), &MainWindow::QuitConfirmed, qApp, &QApplication::quit);
  windows->mainWindow->show();
  if (hooks.shown) QTimer::singleShot(0, windows->mainWindow.get(), [&hooks, &windows] { hooks.shown(*windows); });
  return QApplication::exec();
}

}  // namespace app
