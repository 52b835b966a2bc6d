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
#include "admin/command_line.h"
#include "admin/print_command.h"
#include "platform/text.h"

namespace {

#ifdef TATAMIX_PRINT_HELPER
// The helper sits beside this program in the build tree and in the installed libexec folder,
// found from where this program itself lies, never from the PATH.
std::filesystem::path PrintHelper() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw admin::AdminError("cannot find where tatamix-admin lies (" + platform::SystemErrorText(ec.value()) + ")");
  const std::filesystem::path folder = self.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / TATAMIX_PRINT_HELPER_INSTALLED / TATAMIX_PRINT_HELPER, folder / TATAMIX_PRINT_HELPER}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
  }
  throw admin::AdminError(std::string("the print helper ") + TATAMIX_PRINT_HELPER + " is missing beside " +
                          self.string() + " and in " + (folder / TATAMIX_PRINT_HELPER_INSTALLED).lexically_normal().string() +
                          "; reinstall tatamix");
}

// The words as given: the helper parses them again with the same row.
std::vector<std::string> printWords;
// The helper's command: print, attestation or subject-access.
std::string helperCommand = "print";

int RunPrint(const admin::Args&, std::ostream& out) {
  const std::filesystem::path helper = PrintHelper();
  out.flush();
  std::vector<std::string> words = {"tatamix-admin", helperCommand};
  words.insert(words.end(), printWords.begin(), printWords.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execv(helper.c_str(), argv.data());
  throw admin::AdminError("cannot start the print helper " + helper.string() + " (" + platform::SystemErrorText(errno) +
                          "); reinstall tatamix");
}
#endif

#ifdef TATAMIX_PRINT_HELPER
const admin::Command kPrint = admin::PrintCommand(RunPrint);
const admin::Command kAttestation = admin::AttestationCommand(RunPrint);
const admin::Command kSubjectAccess = admin::SubjectAccessCommand(RunPrint);
#endif

// Every command, in the order the help lists them: one row each.
const admin::Command* const kCommands[] = {
    &admin::kInitCommand,   &admin::kDumpCommand,  &admin::kAddCommand,    &admin::kInfoCommand,
    &admin::kCheckCommand,  &admin::kReindexCommand, &admin::kAssocCommand, &admin::kExportCommand,
    &admin::kBackupCommand, &admin::kSeasonCommand, &admin::kGradeCommand,
    &admin::kDocumentsCommand,
    &admin::kPaymentCommand,
    &admin::kStatsCommand,
    &admin::kClassCommand,  &admin::kAttendanceCommand, &admin::kCheckInCommand,
    &admin::kImportCommand,
    &admin::kEraseCommand,  &admin::kRestoreCommand, &admin::kRetentionCommand,
#ifdef TATAMIX_PRINT_HELPER
    &kPrint,
    &kAttestation,
    &kSubjectAccess,
#endif
};

}  // namespace

int main(int argc, char** argv) {
#ifdef TATAMIX_PRINT_HELPER
  if (argc > 2) printWords.assign(argv + 2, argv + argc);
  if (argc > 1) helperCommand = argv[1];
#endif
  return admin::RunCommandLine(kCommands, argc, argv);
}
