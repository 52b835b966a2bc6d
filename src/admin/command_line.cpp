/*
 * Turns the argument vector into one command run and its failures into one line on standard error
 * with status 2. RunCommandLine looks argv[1] up in the caller's command table, passes the
 * remaining words to that command's `run` and returns its status unchanged. Errors are thrown by
 * the commands and end in the handlers here, which add the usage text or the engine's detail
 * before Fail prints them.
 */
#include "admin/command_line.h"

#include <iostream>
#include <string>

#include "dbf/dbf_common.h"
#include "platform/file.h"
#include "platform/version.h"

namespace admin {
namespace {

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

int Fail(const std::string& message) {
  std::cerr << "tatamix-admin: " << OneLine(message) << std::endl;
  return 2;
}

std::string Usage(std::span<const Command> commands) {
  std::string text = "usage:";
  for (const Command& c : commands) text += std::string(" tatamix-admin ") + c.usage + ";";
  return text + " tatamix-admin --version";
}

}  // namespace

int RunCommandLine(std::span<const Command> commands, int argc, char** argv) {
  if (argc < 2) return Fail(Usage(commands));
  std::string name = argv[1];
  if (name == "--version") {
    if (argc > 2) return Fail(std::string("--version takes no argument; ") + Usage(commands));
    std::cout << "tatamix-admin " << platform::kVersion << std::endl;
    return 0;
  }
  for (const Command& command : commands) {
    if (name != command.name) continue;
    // Skips the program and command names; with argc at 2 both ends meet and the list is empty.
    Args args(argv + 2, argv + argc);
    // Handlers are tried from top to bottom, so the general std::exception one has to stay last.
    try {
      return command.run(args, std::cout);
    } catch (const UsageError& e) {
      return Fail(std::string(e.what()) + " (usage: tatamix-admin " + command.usage + ")");
    } catch (const AdminError& e) {
      return Fail(e.what());
    } catch (const dbf::DbfWriteError& e) {
      // The engine's text, what the file layer said, and that the change was undone.
      std::string detail = e.Detail().empty() ? std::string() : " " + e.Detail();
      return Fail(std::string(e.what()) + detail + "; nothing was changed");
    } catch (const dbf::DbfError& e) {
      return Fail(e.what());
    } catch (const platform::FileError& e) {
      return Fail(e.what());
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
  }
  return Fail("unknown command \"" + name + "\"; " + Usage(commands));
}

}  // namespace admin
