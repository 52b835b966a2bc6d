// tatamix-admin: the command table. print runs in a helper program of its own, the only one
// that links Qt: every other command starts without loading it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "admin/admin_command.h"
#include "admin/assoc_command.h"
#include "admin/command_line.h"
#include "admin/export_command.h"
#include "admin/print_command.h"

namespace {

// These two report their own errors on standard error.
int RunAssoc(const admin::Args& args, std::ostream& out) { return admin::RunAssocCommand(args, out, std::cerr); }
int RunExport(const admin::Args& args, std::ostream& out) { return admin::RunExportCommand(args, out, std::cerr); }

#ifdef TATAMIX_PRINT_HELPER
// The helper sits beside this program in the build tree and in the installed libexec folder,
// found from where this program itself lies, never from the PATH.
std::filesystem::path PrintHelper() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw admin::AdminError("cannot find where tatamix-admin lies (" + ec.message() + ")");
  const std::filesystem::path folder = self.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / TATAMIX_PRINT_HELPER_INSTALLED / TATAMIX_PRINT_HELPER, folder / TATAMIX_PRINT_HELPER}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
  }
  throw admin::AdminError(std::string("the print helper ") + TATAMIX_PRINT_HELPER + " is missing beside " +
                          self.string() + " and in " + (folder / TATAMIX_PRINT_HELPER_INSTALLED).lexically_normal().string() +
                          "; reinstall tatamix");
}

int RunPrint(const admin::Args& args, std::ostream& out) {
  const std::filesystem::path helper = PrintHelper();
  out.flush();
  std::vector<std::string> words = {"tatamix-admin", "print"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execv(helper.c_str(), argv.data());
  throw admin::AdminError("cannot start the print helper " + helper.string() + " (" + std::strerror(errno) +
                          "); reinstall tatamix");
}
#endif

const admin::Command kCommands[] = {
    {"init", "init [--data DIR] [--demo N]", admin::RunInit},
    {"dump", "dump [--data DIR | --table FILE.dbf] [--order TAG | --record-order] [--filter EXPR] [--deleted]",
     admin::RunDump},
    {"add", "add [--data DIR | --table FILE.dbf] FIELD=VALUE...", admin::RunAdd},
    {"info", "info FILE.dbf", admin::RunInfo},
    {"check", "check [--data DIR | --table FILE.dbf | --backup FOLDER]", admin::RunCheck},
    {"reindex", "reindex [--data DIR | --table FILE.dbf]", admin::RunReindex},
    {"assoc", "assoc [--data DIR] [FIELD=VALUE...]", RunAssoc},
    {"export", admin::kExportUsage, RunExport},
    {"backup", "backup [--data DIR] --to FOLDER", admin::RunBackup},
#ifdef TATAMIX_PRINT_HELPER
    {"print", admin::kPrintUsage, RunPrint},
#endif
};

}  // namespace

int main(int argc, char** argv) { return admin::RunCommandLine(kCommands, argc, argv); }
