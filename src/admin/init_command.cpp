// init: a new, empty member table with its memo file and its production index (tag NOM);
// with --demo, filled with invented members.
#include <ostream>

#include "admin/admin_command.h"
#include "admin/demo_members.h"
#include "members/data_folder.h"
#include "members/member_schema.h"
#include "platform/host.h"
#include "platform/regional.h"

namespace admin {

int RunInit(const Args& arguments, std::ostream& out) {
  Args args = arguments;
  auto data = TakeOption(args, "--data");
  auto demo = TakeOption(args, "--demo");
  RejectUnknownOptions(args);
  if (!args.empty()) throw UsageError("unexpected argument " + args.front());
  int count = 0;
  if (demo) {
    auto n = platform::ParseInteger(*demo);
    // The parsed value is tested before it is read. The digits-only test also refuses other
    // spellings the parser might take, such as a sign, and the upper limit lets the number fit an
    // int.
    if (!n || *n < 0 || *n > 1000000 || demo->find_first_not_of("0123456789") != std::string::npos)
      throw UsageError("--demo takes a number of members from 0 to 1000000");
    count = static_cast<int>(*n);
  }
  const std::filesystem::path folder = data ? std::filesystem::path(*data) : platform::DefaultDataFolder();
  try {
    // The callback fills the table that CreateDataFolder hands it; with a count of 0 it adds
    // nothing. The seed is fixed, so the same count gives the same members on each run.
    members::CreateDataFolder(folder, [count](dbf::DbfFile& file) {
      if (count > 0) AppendDemoMembers(file, count, 20070901u);
    });
  } catch (const members::DataFolderError& e) {
    // Rethrown as the error type the commands share; other exceptions pass through unchanged.
    throw AdminError(e.what());
  }
  const std::filesystem::path table = folder / members::kMemberTableFile;
  out << "{\"table\":" << JsonString(std::filesystem::absolute(table).string()) << ",\"records\":" << count << "}"
      << std::endl;
  return 0;
}

}  // namespace admin
