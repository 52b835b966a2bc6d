// tatamix-admin: the command table and the one place errors become exit status 2.
#include <iostream>
#include <string>

#include "admin/admin_command.h"
#include "admin/assoc_command.h"
#include "admin/export_command.h"
#include "admin/print_command.h"
#include "dbf/dbf_common.h"
#include "platform/file.h"
#include "platform/version.h"

namespace {

// These two report their own errors on standard error.
int RunAssoc(const admin::Args& args, std::ostream& out) { return admin::RunAssocCommand(args, out, std::cerr); }
int RunExport(const admin::Args& args, std::ostream& out) { return admin::RunExportCommand(args, out, std::cerr); }

const admin::Command kCommands[] = {
    {"init", "init [--data DIR] [--demo N]", admin::RunInit},
    {"dump", "dump [--data DIR | --table FILE.dbf] [--order TAG | --record-order] [--filter EXPR] [--deleted]",
     admin::RunDump},
    {"add", "add [--data DIR | --table FILE.dbf] FIELD=VALUE...", admin::RunAdd},
    {"info", "info FILE.dbf", admin::RunInfo},
    {"check", "check [--data DIR | --table FILE.dbf]", admin::RunCheck},
    {"reindex", "reindex [--data DIR | --table FILE.dbf]", admin::RunReindex},
    {"assoc", "assoc [--data DIR] [FIELD=VALUE...]", RunAssoc},
    {"export", admin::kExportUsage, RunExport},
    {"backup", "backup [--data DIR] --to FOLDER", admin::RunBackup},
#ifdef TATAMIX_ADMIN_PRINT
    {"print", admin::kPrintUsage, admin::RunPrintCommand},
#endif
};

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

int Fail(const std::string& message) {
  std::cerr << "tatamix-admin: " << OneLine(message) << std::endl;
  return 2;
}

std::string Usage() {
  std::string text = "usage:";
  for (const admin::Command& c : kCommands) text += std::string(" tatamix-admin ") + c.usage + ";";
  return text + " tatamix-admin --version";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail(Usage());
  std::string name = argv[1];
  if (name == "--version") {
    if (argc > 2) return Fail(std::string("--version takes no argument; ") + Usage());
    std::cout << "tatamix-admin " << platform::kVersion << std::endl;
    return 0;
  }
  for (const admin::Command& command : kCommands) {
    if (name != command.name) continue;
    admin::Args args(argv + 2, argv + argc);
    try {
      return command.run(args, std::cout);
    } catch (const admin::UsageError& e) {
      return Fail(std::string(e.what()) + " (usage: tatamix-admin " + command.usage + ")");
    } catch (const admin::AdminError& e) {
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
  return Fail("unknown command \"" + name + "\"; " + Usage());
}
