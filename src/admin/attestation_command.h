// tatamix-admin attestation: a member's payment attestation for a season as a PDF, headless.
// Its row (AttestationCommand) is in the command table of tatamix-admin, which execs the
// print helper that runs it.
#pragma once

#include <ostream>

#include "admin/admin_command.h"

namespace admin {

// Prints {"file":…,"pages":N}; UsageError for bad arguments, AdminError for a member that is
// not there or files that cannot be read or written.
int RunAttestationCommand(const Args& args, std::ostream& out);

}  // namespace admin
