// The passphrase of an encrypted backup: from --passphrase-file FILE (its first line), else
// asked on the terminal without echo (twice when making an archive), else one line read from
// standard input when that is not a terminal (a cron job's pipe). Never from the command line.
#pragma once

#include <string>

#include "admin/admin_command.h"

namespace admin {

inline constexpr platform::Option kPassphraseFileOption{
    "--passphrase-file", "FILE", "read the passphrase from the first line of FILE (else the terminal or standard input)"};

// UsageError for an empty passphrase or two that differ; AdminError for a file that cannot be read.
std::string ReadPassphrase(const Args& args, bool confirm);

}  // namespace admin
