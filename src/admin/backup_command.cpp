// backup: the member table's three files copied into a new dated set folder of FOLDER as the
// window's " Sauvegarder le fichier" copies them (held still against other holders, the set
// put in place only once complete), for a cron job. Prints the set's folder and its files.
#include "admin/admin_command.h"
#include "members/member_backup.h"
#include "platform/host.h"

namespace admin {

int RunBackup(const Args& arguments, std::ostream& out) {
  Args args = arguments;
  std::optional<std::string> data = TakeOption(args, "--data");
  std::optional<std::string> to = TakeOption(args, "--to");
  RejectUnknownOptions(args);
  if (!args.empty()) throw UsageError("unexpected argument " + args.front());
  if (!to) throw UsageError("--to FOLDER is needed");
  const std::filesystem::path folder = data ? std::filesystem::path(*data) : platform::DefaultDataFolder();
  const std::filesystem::path target = std::filesystem::absolute(*to);
  members::BackupResult result;
  try {
    result = members::BackUpMemberTable(folder, target);
  } catch (const members::BackupError& e) {
    // A folder that is not there is not created: a mistyped --to would back up out of sight.
    if (e.file() == target) throw AdminError(std::string(e.what()) + "; create the folder first, or name another");
    throw AdminError(std::string(e.what()) + "; the earlier backups there are unchanged");
  }
  out << "{\"folder\":" << JsonString(result.folder.string()) << ",\"files\":[";
  for (size_t i = 0; i < result.files.size(); ++i)
    out << (i ? "," : "") << JsonString(result.files[i].string());
  out << "]}" << std::endl;
  return 0;
}

}  // namespace admin
