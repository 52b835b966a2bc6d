// Tatamix: the program entry. The data folder is the current directory (the launcher starts
// the program in ~/Tatamix).
#include <filesystem>

#include "app/application.h"
#include "app/core/dialogs.h"
#include "app/core/error_handler.h"
#include "app/start_up.h"

int main(int argc, char** argv) {
  app::Application application(argc, argv);
  app::QtDialogs dialogs;
  app::ErrorHandler errors(dialogs);
  application.SetErrorHandler(&errors);

  app::StartUpOptions options;
  std::error_code ec;
  options.dataFolder = std::filesystem::current_path(ec);
  options.openTables = app::OpenMemberTables;
  std::unique_ptr<app::Windows> windows = app::StartUp(dialogs, errors, options);
  if (!windows) return 1;

  QObject::connect(windows->form1.get(), &app::Form1::QuitConfirmed, &application, &QApplication::quit);
  windows->form1->show();
  const int status = application.exec();
  application.SetErrorHandler(nullptr);
  return status;
}
