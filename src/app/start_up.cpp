#include "app/start_up.h"

#include "app/core/error_handler.h"

namespace app {
namespace {

// The one place where the windows of the run are created, in their fixed order.
void CreateWindows(Windows& windows, Dialogs& dialogs, ErrorHandler& errors, const StartUpOptions& options) {
  auto created = [&options](QWidget& window) {
    if (options.created) options.created(window);
  };
  windows.form1 = std::make_unique<Form1>(windows, dialogs, errors,
                                          Form1::Options{options.dataFolder, options.openTables, options.clock});
  created(*windows.form1);
  windows.form4 = std::make_unique<Form4>();
  created(*windows.form4);
  // 3 Form3 joins here.
  // The association window opens Tatamix.db at once; a missing or unreadable file ends here.
  windows.associationMessages = std::make_unique<AssociationMessages>(errors);
  windows.alpTable1 = AssociationTable(options.dataFolder);
  windows.form5 = std::make_unique<association::Form5>(*windows.alpTable1, *windows.associationMessages);
  created(*windows.form5);
  // 5 ReportFiche joins here.
  windows.internetForm = std::make_unique<InternetForm>(dialogs, errors);
  created(*windows.internetForm);
  // 7 ReportFicheBis, 8 ReportListe, 9-13 the filter windows, 14-15 the reference sheets join here.
  windows.indexForm = std::make_unique<IndexForm>();
  created(*windows.indexForm);
}

}  // namespace

std::unique_ptr<Windows> StartUp(Dialogs& dialogs, ErrorHandler& errors, const StartUpOptions& options) {
  auto splash = std::make_unique<SplashForm>(options.splashWait);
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
