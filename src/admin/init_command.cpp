// init: a new, empty member table with its memo file and its production index (tag NOM);
// with --demo, filled with invented members.
#include <ostream>

#include "admin/admin_command.h"
#include "admin/demo_members.h"
#include "admin/progress.h"
#include "members/data_folder.h"
#include "members/member_schema.h"
#include "platform/host.h"
#include "platform/regional.h"

namespace admin {

namespace {

// Checks the arguments, creates the folder's tables through CreateDataFolder and prints the
// table's path and record count. Without --demo the count stays 0 and the table stays empty.
int RunInit(const Args& args, std::ostream& out) {
  const auto demo = args.Value("--demo");
  RejectOperands(args);
  int count = 0;
  if (demo) {
    auto n = platform::ParseInteger(*demo);
    // The digit test is added to ParseInteger so that a sign or a space is refused whatever the
    // parser accepts. The upper limit also makes the cast to int below harmless.
    if (!n || *n < 0 || *n > 1000000 || demo->find_first_not_of("0123456789") != std::string::npos)
      throw UsageError("--demo takes a number of members from 0 to 1000000");
    count = static_cast<int>(*n);
  }
  const std::filesystem::path folder = DataFolder(args);
  TerminalProgress progress("tatamix-admin init", count);
  try {
    // The callback receives the new table and fills it while CreateDataFolder is still at work.
    // With a count of 0 it does nothing, so --demo 0 equals no option.
    members::CreateDataFolder(folder, [count, &progress](dbf::DbfFile& file) {
      if (count > 0) AppendDemoMembers(file, count, 20070901u, [&progress](int n) { progress.Set(n); });
    });
  } catch (const members::DataFolderError& e) {
    throw AdminError(e.what());
  }
  const std::filesystem::path table = folder / members::kMemberTableFile;
  // Reached only if nothing was thrown above, so the count asked for is given as the number of
  // records.
  out << "{\"table\":" << JsonString(table.string()) << ",\"records\":" << count << "}" << std::endl;
  return 0;
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--demo", "N", "appends N invented members (0 to 1000000)"},
};

}  // namespace

const Command kInitCommand = {"init", "init [--data DIR] [--demo N]",
                              "Creates the empty member table and association table of a data folder.",
                              "init --data ~/Tatamix --demo 30", kOptions, RunInit};

}  // namespace admin
