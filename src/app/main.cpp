// Tatamix: the program entry. The command line is read before the application object exists,
// so --version, --help and a bad argument work without a display.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/application.h"
#include "ui/dialogs.h"
#include "ui/error_handler.h"
#include "app/program.h"
#include "platform/text.h"
#include "platform/version.h"

namespace {

// What was printed must have reached its reader (not a full disk).
int Printed() {
  errno = 0;
  std::cout.flush();
  if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::cerr << "tatamix: cannot write the output (" << (errno ? platform::SystemErrorText(errno) : "write error") << ")"
            << std::endl;
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  app::ProgramArguments arguments;
  std::filesystem::path folder;
  try {
    arguments = app::TakeProgramArguments(argc, argv);
    if (arguments.help) {
      std::cout << app::ProgramHelp();
      return Printed();
    }
    if (arguments.version) {
      std::cout << "tatamix " << platform::kVersion << std::endl;
      return Printed();
    }
    folder = app::ChosenDataFolder(arguments);
  } catch (const app::UsageError& e) {
    std::cerr << "tatamix: " << e.what() << " (" << app::kProgramUsage << ")" << std::endl;
    return 2;
  }

  app::Application application(argc, argv);
  ui::QtDialogs dialogs;
  ui::ErrorHandler errors(dialogs);
  application.SetErrorHandler(&errors);
  const int status = app::RunProgram(dialogs, errors, folder, {}, app::DataFolderNamed(arguments));
  application.SetErrorHandler(nullptr);
  return status;
}
