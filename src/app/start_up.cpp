#include "app/start_up.h"

#include "ui/error_handler.h"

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
  members::MemberViews& views = windows.form1->Views();
  windows.listCaptions = std::make_unique<members::ListCaptions>();
  windows.memberFilters = std::make_unique<members::MemberFilters>(views, *windows.listCaptions);
  windows.form4 = std::make_unique<Form4>();
  created(*windows.form4);
  windows.form3 = std::make_unique<members::Form3>(views, dialogs, *windows.listCaptions);
  created(*windows.form3);
  // The association window opens Tatamix.db at once; a missing or unreadable file ends here.
  windows.associationMessages = std::make_unique<AssociationMessages>(errors);
  windows.alpTable1 = AssociationTable(options.dataFolder);
  windows.form5 = std::make_unique<association::Form5>(*windows.alpTable1, *windows.associationMessages);
  created(*windows.form5);
  // 5 ReportFiche joins here.
  windows.internetForm = std::make_unique<InternetForm>(dialogs, errors);
  created(*windows.internetForm);
  // 7 ReportFicheBis, 8 ReportListe join here.
  windows.nationForm = std::make_unique<members::NationForm>(views, dialogs, *windows.listCaptions);
  created(*windows.nationForm);
  windows.anneeForm = std::make_unique<members::AnneeForm>(views, dialogs, *windows.listCaptions);
  created(*windows.anneeForm);
  windows.nomForm = std::make_unique<members::NomForm>(views, dialogs, *windows.listCaptions);
  created(*windows.nomForm);
  windows.sexeForm = std::make_unique<members::SexeForm>(views, dialogs, *windows.listCaptions);
  created(*windows.sexeForm);
  windows.villeForm = std::make_unique<members::VilleForm>(views, dialogs, *windows.listCaptions);
  created(*windows.villeForm);
  // 14-15 the reference sheets join here.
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
