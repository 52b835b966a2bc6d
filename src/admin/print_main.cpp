// The print helper: tatamix-admin runs it for "tatamix-admin print …" and "subject-access …", with the same words,
// so that only printing pays for loading Qt.
#include "admin/attestation_command.h"
#include "admin/command_line.h"
#include "admin/print_command.h"

namespace {

const admin::Command kPrint = admin::PrintCommand(admin::RunPrintCommand);
const admin::Command kAttestation = admin::AttestationCommand(admin::RunAttestationCommand);
const admin::Command* const kCommands[] = {&kPrint, &kAttestation, &admin::kSubjectAccessRun};

}  // namespace

int main(int argc, char** argv) { return admin::RunCommandLine(kCommands, argc, argv); }
