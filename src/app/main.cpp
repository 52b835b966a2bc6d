// Tatamix: the program entry. The command line is read before the application object exists,
// so --version and --help work without a display.
#include <iostream>

#include "app/application.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "app/program.h"
#include "platform/version.h"

int main(int argc, char** argv) {
  app::ProgramArguments arguments;
  try {
    arguments = app::TakeProgramArguments(argc, argv);
  } catch (const app::UsageError& e) {
    std::cerr << "tatamix: " << e.what() << " (" << app::kProgramUsage << ")" << std::endl;
    return 2;
  }
  if (arguments.version) {
    std::cout << "tatamix " << platform::kVersion << std::endl;
    return 0;
  }
  if (arguments.help) {
    std::cout << app::kProgramUsage << std::endl;
    return 0;
  }

  app::Application application(argc, argv);
  // What Qt took for itself is gone from argv; anything left is not ours either.
  if (argc > 1) {
    std::cerr << "tatamix: unknown argument " << argv[1] << " (" << app::kProgramUsage << ")" << std::endl;
    return 2;
  }
  ui::QtDialogs dialogs;
  ui::ErrorHandler errors(dialogs);
  application.SetErrorHandler(&errors);
  const int status = app::RunProgram(dialogs, errors, app::ChosenDataFolder(arguments));
  application.SetErrorHandler(nullptr);
  return status;
}
