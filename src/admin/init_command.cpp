// init: a new, empty member table with its memo file and its production index (tag NOM);
// with --demo, filled with invented members.
#include <ostream>

#include <sstream>

#include "admin/admin_command.h"
#include "admin/assoc_command.h"
#include "admin/demo_members.h"
#include "dbf/index/index_dbf_owner.h"
#include "members/member_schema.h"
#include "platform/host.h"
#include "platform/regional.h"

namespace admin {

constexpr const char* kAssociationTableFile = "Tatamix.db";

int RunInit(const Args& arguments, std::ostream& out) {
  Args args = arguments;
  auto data = TakeOption(args, "--data");
  auto demo = TakeOption(args, "--demo");
  RejectUnknownOptions(args);
  if (!args.empty()) throw UsageError("unexpected argument " + args.front());
  int count = 0;
  if (demo) {
    auto n = platform::ParseInteger(*demo);
    if (!n || *n < 0 || *n > 1000000 || demo->find_first_not_of("0123456789") != std::string::npos)
      throw UsageError("--demo takes a number of members from 0 to 1000000");
    count = static_cast<int>(*n);
  }
  std::filesystem::path folder = data ? std::filesystem::path(*data) : platform::DefaultDataFolder();
  const std::filesystem::path table = folder / members::kMemberTableFile;
  const std::filesystem::path memo = folder / members::kMemberMemoFile;
  const std::filesystem::path index = folder / members::kMemberIndexFile;
  const std::filesystem::path association = folder / kAssociationTableFile;
  for (const auto& name :
       {members::kMemberTableFile, members::kMemberMemoFile, members::kMemberIndexFile, kAssociationTableFile})
    if (std::filesystem::exists(folder / name)) throw AdminError((folder / name).string() + " already exists");
  if (std::filesystem::exists(folder) && !std::filesystem::is_directory(folder))
    throw AdminError(folder.string() + " is not a folder");

  bool createdFolder = !std::filesystem::exists(folder);
  try {
    std::filesystem::create_directories(folder);
    dbf::DbfFile file(table);
    file.SetMode(dbf::pmExclusiveCreate);
    file.SetDbfVersion(dbf::VersionFromTableLevel(members::kMemberTableLevel));
    file.Open();
    file.CreateStructure(members::MemberFieldDefs(), 512);
    if (count > 0) AppendDemoMembers(file, count, 20070901u);
    // The production index with its surname tag, filled from the members just written.
    file.SetIndexFileFactory(dbf::MakeDbfIndexFileFactory(file));
    file.OpenIndex(members::kMemberIndexTag, members::kMemberIndexTag, dbf::ixExpression, false);
    if (file.MdxFile() == nullptr) throw AdminError("cannot create " + index.string());
    if (file.WriteError() || (file.GetMemoFile() && file.GetMemoFile()->WriteError()))
      throw AdminError("cannot write in " + folder.string());
    file.Close();
    std::ostringstream why;
    if (CreateAssociationTable(folder, why) != 0) throw AdminError(why.str());
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(table, ec);
    std::filesystem::remove(memo, ec);
    std::filesystem::remove(index, ec);
    std::filesystem::remove(association, ec);
    if (createdFolder) std::filesystem::remove(folder, ec);
    throw;
  }
  out << "{\"table\":" << JsonString(std::filesystem::absolute(table).string()) << ",\"records\":" << count << "}"
      << std::endl;
  return 0;
}

}  // namespace admin
