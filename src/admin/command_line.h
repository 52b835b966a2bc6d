// The one place a tatamix-admin command line becomes a command run, its help printed, and its
// errors exit statuses (admin_command.h), shared by tatamix-admin and its print helper.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "admin/admin_command.h"

namespace admin {

// argv[1] names one of `commands`; the rest are its arguments. "--version", "--help", "-h"
// and "help [COMMAND]" are answered here. Returns the exit status; an output that cannot be
// written is a failure whatever the command returned.
int RunCommandLine(std::span<const Command* const> commands, int argc, char** argv);

// Runs `command` on `words` (the words after its name): parses them, prints its help or runs
// it, and reports an error as one line on `err`. Returns the exit status.
int RunCommand(const Command& command, const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

// The usage of the whole program and of one command, as --help prints them.
std::string ProgramHelp(std::span<const Command* const> commands);
std::string CommandHelp(const Command& command);

}  // namespace admin
