#include "app/start_up.h"

#include "ui/error_handler.h"

namespace app {
namespace {

// The one place where the windows of the run are created, in their fixed order.
void CreateWindows(Windows& windows, Dialogs& dialogs, ErrorHandler& errors, const StartUpOptions& options) {
  auto created = [&options](QWidget& window) {
    if (options.created) options.created(window);
  };
  windows.mainWindow = std::make_unique<MainWindow>(windows, dialogs, errors,
                                          MainWindow::Options{options.dataFolder, options.openTables, options.clock});
  created(*windows.mainWindow);
  members::MemberViews& views = windows.mainWindow->Views();
  windows.listCaptions = std::make_unique<members::ListCaptions>();
  windows.memberFilters = std::make_unique<members::MemberFilters>(views, *windows.listCaptions);
  windows.aboutBox = std::make_unique<AboutBox>();
  created(*windows.aboutBox);
  windows.searchWindow = std::make_unique<members::SearchWindow>(views, dialogs, *windows.listCaptions);
  created(*windows.searchWindow);
  // The association window opens Tatamix.db at once; a missing or unreadable file ends here.
  windows.associationMessages = std::make_unique<AssociationMessages>(errors);
  windows.alpTable1 = AssociationTable(options.dataFolder);
  windows.associationWindow = std::make_unique<association::AssociationWindow>(*windows.alpTable1, *windows.associationMessages);
  created(*windows.associationWindow);
  windows.associationWindow->OnPrint = [&windows](const std::string& seasonYearText) {
    windows.mainWindow->PrintAssociationSheet(windows.associationWindow.get(), seasonYearText);
  };
  // 5 ReportFiche joins here.
  windows.linksWindow = std::make_unique<LinksWindow>(dialogs, errors);
  created(*windows.linksWindow);
  // 7 ReportFicheBis, 8 ReportListe join here.
  windows.nationalityFilter = std::make_unique<members::NationalityFilterWindow>(views, dialogs, *windows.listCaptions);
  created(*windows.nationalityFilter);
  windows.seasonFilter = std::make_unique<members::SeasonFilterWindow>(views, dialogs, *windows.listCaptions);
  created(*windows.seasonFilter);
  windows.surnameFilter = std::make_unique<members::SurnameFilterWindow>(views, dialogs, *windows.listCaptions);
  created(*windows.surnameFilter);
  windows.sexFilter = std::make_unique<members::SexFilterWindow>(views, dialogs, *windows.listCaptions);
  created(*windows.sexFilter);
  windows.cityFilter = std::make_unique<members::CityFilterWindow>(views, dialogs, *windows.listCaptions);
  created(*windows.cityFilter);
  // 14-15 the reference sheets join here.
  windows.quickReference = std::make_unique<QuickReferenceWindow>();
  created(*windows.quickReference);
}

}  // namespace

std::unique_ptr<Windows> StartUp(Dialogs& dialogs, ErrorHandler& errors, const StartUpOptions& options) {
  auto splash = std::make_unique<SplashWindow>(options.splashWait);
  splash->ShowNow();
  auto windows = std::make_unique<Windows>();
  try {
    CreateWindows(*windows, dialogs, errors, options);
  } catch (...) {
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
