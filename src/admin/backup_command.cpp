// backup: the member table's three files copied into a new dated set folder of FOLDER as the
// window's " Sauvegarder le fichier" copies them (held still against other holders, the set
// put in place only once complete), for a cron job. Prints the set's folder and its files.
#include "admin/admin_command.h"
#include "admin/passphrase.h"
#include "admin/progress.h"
#include "club/encrypted_backup.h"
#include "club/register_backup.h"
#include "members/member_backup.h"
#include "members/member_schema.h"
#include "platform/host.h"

namespace admin {

namespace {

// The same set as one encrypted archive in FOLDER.
int RunEncryptedBackup(const Args& args, const std::filesystem::path& folder, const std::filesystem::path& target,
                       std::ostream& out) {
  const std::string passphrase = ReadPassphrase(args, true);
  club::EncryptedBackup result;
  try {
    TerminalProgress progress("tatamix-admin backup");
    result = club::WriteEncryptedBackup(folder, target, passphrase);
  } catch (const members::BackupError& e) {
    if (e.file() == target) throw AdminError(std::string(e.what()) + "; create the folder first, or name another");
    throw AdminError(std::string(e.what()) + "; the earlier backups there are unchanged");
  } catch (const club::ArchiveError& e) {
    throw AdminError(e.what());
  }
  out << "{\"table\":" << JsonString((folder / members::kMemberTableFile).string())
      << ",\"archive\":" << JsonString(result.archive.string()) << ",\"files\":[";
  for (size_t i = 0; i < result.files.size(); ++i) out << (i ? "," : "") << JsonString(result.files[i]);
  out << "],\"bytes\":" << result.bytes << "}" << std::endl;
  return 0;
}

int RunBackup(const Args& args, std::ostream& out) {
  const std::optional<std::string> to = args.Value("--to");
  RejectOperands(args);
  if (!to || to->empty()) throw UsageError("--to FOLDER is needed");
  const std::filesystem::path folder = DataFolder(args);
  const std::filesystem::path target = std::filesystem::absolute(*to).lexically_normal();
  if (args.Flag("--encrypt")) return RunEncryptedBackup(args, folder, target, out);
  if (args.Value("--passphrase-file")) throw UsageError("--passphrase-file goes with --encrypt");
  members::BackupResult result;
  try {
    TerminalProgress progress("tatamix-admin backup");
    // The club register goes into the same set, held still with the member table.
    members::BackupOptions options;
    club::AddRegisterToBackup(folder, options);
    result = members::BackUpMemberTable(folder, target, options);
  } catch (const members::BackupError& e) {
    // A folder that is not there is not created: a mistyped --to would back up out of sight.
    if (e.file() == target) throw AdminError(std::string(e.what()) + "; create the folder first, or name another");
    throw AdminError(std::string(e.what()) + "; the earlier backups there are unchanged");
  }
  out << "{\"table\":" << JsonString((folder / members::kMemberTableFile).string())
      << ",\"folder\":" << JsonString(result.folder.string()) << ",\"files\":[";
  for (size_t i = 0; i < result.files.size(); ++i)
    out << (i ? "," : "") << JsonString(result.files[i].string());
  out << "]}" << std::endl;
  return 0;
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--to", "FOLDER", "the folder the copies go to (it must exist)"},
    {"--encrypt", nullptr, "write the set as one archive encrypted with a passphrase (restore opens it)"},
    kPassphraseFileOption,
};

}  // namespace

const Command kBackupCommand = {"backup", "backup [--data DIR] --to FOLDER [--encrypt [--passphrase-file FILE]]",
                                "Copies the member table's three files into a folder, as the program's backup does.",
                                "backup --data /home/club/Tatamix --to /media/usb/Sauvegarde", kOptions, RunBackup};

}  // namespace admin
