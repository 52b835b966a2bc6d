/*
 * Takes the program from its command line to the end of its event loop. TakeProgramArguments must
 * run before the application object is built, since it leaves in argv only the words meant for Qt.
 * ChosenDataFolder resolves relative paths, so it must come before RunProgram changes the current
 * folder. RunProgram needs the application object to exist; it prepares the folder, enters it,
 * finishes a pending erasure, starts the windows and runs the loop.
 */
#include "app/program.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>
#include <string>

#include "app/app_messages.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "ui/french_messages.h"
#include "app/start_up.h"
#include "app/privacy_start.h"
#include "app/user_settings.h"
#include "members/data_folder.h"
#include "platform/host.h"
#include "platform/text.h"

namespace app {
namespace {

namespace fs = std::filesystem;

QString FolderText(const fs::path& folder) {
  return QString::fromStdString(folder.string());
}

}  // namespace

namespace {

// The program's options, then Qt's own, which pass through to the application object.
const platform::Option kOptions[] = {
    {"--data", "DIR", "the data folder (default $TATAMIX_DATA, else ~/Tatamix)"},
    {"--version", nullptr, "prints the version"},
};
// Listed so the parser accepts them and knows which ones take a value. Their help texts are empty
// because ProgramHelp mentions them in one line of its own.
const platform::Option kQtOptions[] = {
    {"-platform", "NAME", ""},         {"-platformpluginpath", "PATH", ""}, {"-platformtheme", "NAME", ""},
    {"-plugin", "NAME", ""},           {"-qwindowgeometry", "GEOMETRY", ""}, {"-qwindowicon", "FILE", ""},
    {"-qwindowtitle", "TITLE", ""},    {"-reverse", nullptr, ""},           {"-session", "ID", ""},
    {"-style", "NAME", ""},            {"-stylesheet", "FILE", ""},         {"-display", "NAME", ""},
    {"-geometry", "GEOMETRY", ""},
};

}  // namespace

std::string ProgramHelp() {
  return std::string(kProgramUsage) +
         "\n\nThe membership manager of the club: its member table and association details, in one data "
         "folder.\n\nOptions:\n" +
         platform::OptionLines(kOptions) +
         "\nQt's own options (-platform NAME, -style NAME, -reverse, ...) are passed to Qt.\n"
         "\nEnvironment: TATAMIX_DATA (the data folder when --data is not given), HOME, QT_QPA_PLATFORM.\n"
         "\nExample:\n  tatamix --data /mnt/partage/Tatamix\n";
}

// Rewrites argc and argv in place: "tatamix --data /x -style fusion" leaves "tatamix -style
// fusion" and argc 3. Version and help are only noted here; acting on them is up to the caller.
ProgramArguments TakeProgramArguments(int& argc, char** argv) {
  std::vector<platform::Option> options(std::begin(kOptions), std::end(kOptions));
  options.insert(options.end(), std::begin(kQtOptions), std::end(kQtOptions));
  const std::vector<std::string> words(argv + 1, argv + argc);
  const platform::ParsedArguments parsed = platform::ParseArguments(options, words);
  if (!parsed.Operands().empty()) throw UsageError("unexpected argument " + parsed.Operands().front());
  ProgramArguments arguments;
  if (auto data = parsed.Value("--data")) {
    if (data->empty()) throw UsageError("--data needs a folder");
    arguments.dataFolder = fs::path(*data);
  }
  arguments.version = parsed.Flag("--version");
  arguments.help = parsed.Help();
  // Qt's options go back into argv, in the table's order, for the application object.
  int kept = 1;
  // argv will point into these strings and Qt reads argv for as long as the application object
  // lives, so they must outlast this call. A second call replaces them.
  static std::vector<std::string> qtWords;
  qtWords.clear();
  for (const platform::Option& o : kQtOptions) {
    if (o.value == nullptr ? !parsed.Flag(o.name) : !parsed.Value(o.name)) continue;
    qtWords.push_back(o.name);
    if (o.value != nullptr) qtWords.push_back(*parsed.Value(o.name));
  }
  // The pointers are taken only once qtWords is complete, because a push_back can move the strings
  // and leave earlier pointers dangling.
  for (std::string& w : qtWords) argv[kept++] = w.data();
  argc = kept;
  // Keeps the rule that argv ends with a null pointer after its last word.
  argv[argc] = nullptr;
  return arguments;
}

fs::path ChosenDataFolder(const ProgramArguments& arguments) {
  std::optional<fs::path> folder = arguments.dataFolder ? arguments.dataFolder : platform::DefaultDataFolder();
  if (!folder) throw UsageError(platform::kNoDataFolder);
  // Made absolute because the current folder changes later; lexically_normal() then removes "."
  // and ".." from the text without asking the disk.
  return fs::absolute(*folder).lexically_normal();
}

bool DataFolderNamed(const ProgramArguments& arguments) {
  const char* data = std::getenv("TATAMIX_DATA");
  // A TATAMIX_DATA that is set but empty counts as not named.
  return arguments.dataFolder.has_value() || (data != nullptr && *data != '\0');
}

FolderReadiness PrepareDataFolder(ui::Dialogs& dialogs, const fs::path& folder, bool named) {
  if (members::HoldsMemberTable(folder)) return FolderReadiness::kReady;
  std::error_code ec;
  // An error while looking also makes exists() false, so an unreachable named folder gets the
  // question that defaults to no.
  if (named && !fs::exists(folder, ec)) {
    if (!dialogs.AskNoByDefault(nullptr, QString::fromUtf8(messages::kMissingFolderQuestion).arg(FolderText(folder))))
      return FolderReadiness::kDeclined;
  } else if (!dialogs.Ask(nullptr, QString::fromUtf8(messages::kCreateTablesQuestion).arg(FolderText(folder)))) {
    return FolderReadiness::kDeclined;
  }
  try {
    members::CreateDataFolder(folder);
  } catch (const members::DataFolderError& e) {
    dialogs.ShowError(nullptr,
                      QString::fromUtf8(messages::kCannotCreateTables)
                                       .arg(FolderText(folder), ui::ReasonInFrench(QString::fromUtf8(e.what()))));
    return FolderReadiness::kFailed;
  }
  return FolderReadiness::kReady;
}

int RunProgram(ui::Dialogs& dialogs, ui::ErrorHandler& errors, const fs::path& folder, const ProgramHooks& hooks,
               bool named) {
  switch (PrepareDataFolder(dialogs, folder, named)) {
    case FolderReadiness::kReady:
      break;
    case FolderReadiness::kDeclined:
      return 0;
    case FolderReadiness::kFailed:
      return 1;
  }
  std::error_code ec;
  // Done once the folder is known to be ready, since a folder still to be created could not be
  // entered.
  fs::current_path(folder, ec);
  if (ec) {
    dialogs.ShowError(nullptr, QString::fromUtf8(messages::kCannotEnterFolder)
                                   .arg(FolderText(folder), QString::fromStdString(platform::SystemErrorText(ec.value()))));
    return 1;
  }

  // Lives on this stack frame until exec() returns, which is what lets the start-up options and
  // the quit handler hold it by address.
  UserSettings settings(hooks.settingsFile.empty() ? UserSettings::DefaultFile() : hooks.settingsFile);
  // Comes before StartUp opens the tables, so no window is filled from a half-erased member.
  CompleteInterruptedErasure(folder, dialogs);
  StartUpOptions options;
  options.settings = &settings;
  options.dataFolder = folder;
  options.openTables = OpenMemberTables;
  options.splashWait = hooks.splashWait;
  std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);
  if (!windows) return 1;

  MainWindow& main = *windows->mainWindow;
  QObject::connect(&main, &MainWindow::QuitConfirmed, qApp, [&main, &settings] {
    // The geometry is saved while the window still exists, before quit() ends the loop.
    settings.SetMainWindowGeometry(main.saveGeometry());
    QApplication::quit();
  });
  // Where the window stood last time, on a screen that is still there.
  const QByteArray geometry = settings.MainWindowGeometry();
  if (!geometry.isEmpty()) main.restoreGeometry(geometry);
  main.show();
  // Asked after show(), so the question has the main window as its parent.
  OfferToTightenPermissions(folder, dialogs, settings, &main);
  // A zero delay queues the hook until events are processed. The references it captures stay valid
  // because this function does not return before the loop ends.
  if (hooks.shown) QTimer::singleShot(0, windows->mainWindow.get(), [&hooks, &windows] { hooks.shown(*windows); });
  return QApplication::exec();
}

}  // namespace app
