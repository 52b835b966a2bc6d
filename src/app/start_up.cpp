#include "app/start_up.h"

#include "members/data_folder.h"
#include "ui/error_handler.h"

namespace app {
namespace {

// The one place where the windows of the run are created, in their fixed order. The reports
// (5, 7, 8, 14, 15) are no windows here: the main window lays each out when it is printed.
void CreateWindows(Windows& windows, ui::Dialogs& dialogs, ui::ErrorHandler& errors, const StartUpOptions& options) {
  auto created = [&options](QWidget& window) {
    if (options.created) options.created(window);
  };
  // No save of this run (PDF, export, photo, sheet) may land on the tables it works on.
  members::ProtectTableFiles(options.dataFolder);
  windows.session = std::make_unique<members::MemberSession>(options.dataFolder);
  members::MemberSession& session = *windows.session;
  windows.mainWindow = std::make_unique<MainWindow>(windows, session, dialogs, errors,
                                                    MainWindow::Options{options.openTables, options.clock, options.settings});
  created(*windows.mainWindow);
  windows.aboutBox = std::make_unique<AboutBox>();
  created(*windows.aboutBox);
  windows.searchWindow = std::make_unique<app::SearchWindow>(session, dialogs);
  created(*windows.searchWindow);
  // The association window opens Tatamix.db at once; a missing or unreadable file ends here.
  windows.associationMessages = std::make_unique<AssociationMessages>(errors);
  windows.alpTable1 = AssociationTable(options.dataFolder);
  windows.associationWindow = std::make_unique<app::AssociationWindow>(
      *windows.alpTable1, *windows.associationMessages, options.clock);
  created(*windows.associationWindow);
  windows.associationWindow->OnPrint = [&windows](const std::string& seasonYearText) {
    windows.mainWindow->PrintAssociationSheet(windows.associationWindow.get(), seasonYearText);
  };
  windows.linksWindow = std::make_unique<LinksWindow>(dialogs, errors);
  created(*windows.linksWindow);
  windows.nationalityFilter = std::make_unique<app::NationalityFilterWindow>(session, dialogs);
  created(*windows.nationalityFilter);
  windows.seasonFilter = std::make_unique<app::SeasonFilterWindow>(session, dialogs);
  created(*windows.seasonFilter);
  windows.surnameFilter = std::make_unique<app::SurnameFilterWindow>(session, dialogs);
  created(*windows.surnameFilter);
  windows.sexFilter = std::make_unique<app::SexFilterWindow>(session, dialogs);
  created(*windows.sexFilter);
  windows.cityFilter = std::make_unique<app::CityFilterWindow>(session, dialogs);
  created(*windows.cityFilter);
  windows.quickReference = std::make_unique<QuickReferenceWindow>();
  created(*windows.quickReference);
}

}  // namespace

std::unique_ptr<Windows> StartUp(ui::Dialogs& dialogs, ui::ErrorHandler& errors, const StartUpOptions& options) {
  auto splash = std::make_unique<SplashWindow>(options.splashWait);
  splash->ShowNow();
  auto windows = std::make_unique<Windows>();
  try {
    CreateWindows(*windows, dialogs, errors, options);
  } catch (...) {  // any failure ends start-up with no window left, and is reported
    splash.reset();
    windows.reset();
    errors.ReportCurrentException(nullptr);
    return nullptr;
  }
  splash->close();
  splash.reset();
  return windows;
}

}  // namespace app
