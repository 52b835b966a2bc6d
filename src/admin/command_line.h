// The one place a tatamix-admin command line becomes a command run and its errors become
// exit status 2, shared by tatamix-admin and its print helper.
#pragma once

#include <span>

#include "admin/admin_command.h"

namespace admin {

// argv[1] names one of `commands`; the rest are its arguments. "--version" is answered here.
int RunCommandLine(std::span<const Command> commands, int argc, char** argv);

}  // namespace admin
