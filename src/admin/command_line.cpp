/*
 * Turns the program's arguments into one command run and one exit status. RunCommandLine answers
 * help and version requests itself, or finds the named command and passes the remaining words to
 * RunCommand, which parses them, runs the command and maps exceptions to statuses. Errors leave as
 * a single line through Fail. Paths that wrote to standard output end in Finish, which can turn a
 * success into a failure when the output was lost.
 */
#include "admin/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "dbf/dbf_common.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/version.h"

namespace admin {
namespace {

// Exception texts may hold line breaks; replacing each with a space keeps every error to one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

int Fail(int status, const std::string& message, std::ostream& err = std::cerr) {
  err << "tatamix-admin: " << OneLine(message) << std::endl;
  return status;
}

// Matches the exact name only, with no abbreviations. Callers must handle the null returned for an
// unknown name.
const Command* Find(std::span<const Command* const> commands, const std::string& name) {
  for (const Command* c : commands)
    if (name == c->name) return c;
  return nullptr;
}

int UnknownCommand(const std::string& name) {
  return Fail(kExitUsage, "unknown command \"" + name + "\"; tatamix-admin --help lists the commands");
}

// Whatever the command printed must have reached its reader: a full disk or a closed pipe
// is a failure, not a success with a lost result.
int Finish(int status) {
  // A stream already failed keeps the reason its failed write left in errno.
  int error = errno;
  if (std::cout) {
    // Cleared so that an old errno value is not reported as the reason when this flush fails.
    errno = 0;
    std::cout.flush();
    error = errno;
  }
  // Checks both layers: the C++ stream, then C's stdout buffer beneath it, where a write can still
  // fail after std::cout flushed without error.
  const bool lost = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
  // Any other status, including kExitFinding, is replaced by kExitFailure when output was lost.
  if (!lost || status == kExitFailure) return status;  // a failure reported already says enough
  // Still 0 when the stream flushed well and only fflush failed, so the reason is taken from that
  // later call.
  if (error == 0) error = errno;
  const std::string why = error ? platform::SystemErrorText(error) : "write error";
  return Fail(kExitFailure, "cannot write the output (" + why + "); check the free space where it goes");
}

}  // namespace

// The handlers go from specific to general, with std::exception last. Only a UsageError gets the
// synopsis appended; bad input shares its exit status but not that hint.
int RunCommand(const Command& command, const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  const std::string usage = std::string(" (usage: tatamix-admin ") + command.synopsis + ")";
  try {
    const Args args = platform::ParseArguments(command.options, words);
    // Answered before command.run, so asking for help opens no data folder.
    if (args.Help()) {
      out << CommandHelp(command);
      return kExitOk;
    }
    return command.run(args, out);
  } catch (const UsageError& e) {
    return Fail(kExitUsage, e.what() + usage, err);
  } catch (const BadInputError& e) {
    return Fail(kExitUsage, e.what(), err);
  } catch (const dbf::DbfWriteError& e) {
    // The engine's text, what the file layer said, and that the change was undone.
    std::string detail = e.Detail().empty() ? std::string() : " " + e.Detail();
    return Fail(kExitFailure, std::string(e.what()) + detail + "; nothing was changed", err);
  } catch (const std::exception& e) {
    return Fail(kExitFailure, e.what(), err);
  }
}

std::string ProgramHelp(std::span<const Command* const> commands) {
  std::string text =
      "usage: tatamix-admin COMMAND [OPTIONS] [ARGUMENTS]\n"
      "       tatamix-admin COMMAND --help\n"
      "       tatamix-admin --version\n"
      "\n"
      "The command-line companion of Tatamix: creates, reads, checks and changes the files of a\n"
      "data folder (--data DIR, default $TATAMIX_DATA, else ~/Tatamix).\n"
      "\n"
      "Commands:\n";
  // The longest name sets the column: with "checkin" (7) as the longest, "class" (5) is followed
  // by 7 - 5 + 2 = 4 spaces.
  size_t width = 0;
  for (const Command* c : commands) width = std::max(width, std::strlen(c->name));
  for (const Command* c : commands)
    text += std::string("  ") + c->name + std::string(width - std::strlen(c->name) + 2, ' ') + c->purpose + "\n";
  text +=
      "\n"
      "Options:\n"
      "  -h, --help  prints this help (COMMAND --help: the command's)\n"
      "  --version   prints the version\n"
      "\n"
      "Exit status: 0 done, 1 a finding (check found damage, season rows left unmatched),\n"
      "2 bad usage, 3 a failure (a missing or unusable file, a lock held elsewhere, a full disk).\n";
  return text;
}

std::string CommandHelp(const Command& command) {
  return std::string("usage: tatamix-admin ") + command.synopsis + "\n\n" + command.purpose + "\n\nOptions:\n" +
         platform::OptionLines(command.options) + "\nExample:\n  tatamix-admin " + command.example + "\n";
}

int RunCommandLine(std::span<const Command* const> commands, int argc, char** argv) {
  // Skips the program name; std::min keeps the range valid and empty even if argc is 0.
  const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
  if (words.empty()) return Fail(kExitUsage, "which command? tatamix-admin --help lists them");
  const std::string& first = words.front();
  if (first == "--help" || first == "-h" || first == "help") {
    if (words.size() == 1) {
      std::cout << ProgramHelp(commands);
      return Finish(kExitOk);
    }
    const Command* command = Find(commands, words[1]);
    // Errors here return without Finish, since nothing has been written to standard output.
    if (command == nullptr) return UnknownCommand(words[1]);
    if (words.size() > 2) return Fail(kExitUsage, "help takes one command name");
    std::cout << CommandHelp(*command);
    return Finish(kExitOk);
  }
  if (first == "--version") {
    if (words.size() > 1) return Fail(kExitUsage, "--version takes no argument");
    std::cout << "tatamix-admin " << platform::kVersion << std::endl;
    return Finish(kExitOk);
  }
  // Must come after the --help, -h and --version tests, which also start with a dash. The search
  // is anchored at position 0, so a dash inside a name does not count.
  if (first.rfind("-", 0) == 0) return Fail(kExitUsage, "unknown option " + first + "; tatamix-admin --help lists the options");
  const Command* command = Find(commands, first);
  if (command == nullptr) return UnknownCommand(first);
  return Finish(RunCommand(*command, std::vector<std::string>(words.begin() + 1, words.end()), std::cout, std::cerr));
}

}  // namespace admin
