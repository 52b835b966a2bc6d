// restore: an encrypted backup archive (backup --encrypt) opened with its passphrase, checked
// whole, then its files written aside into a new or empty folder and put in place.
#include <ostream>

#include "admin/admin_command.h"
#include "admin/passphrase.h"
#include "club/encrypted_backup.h"

namespace admin {

namespace {

int RunRestore(const Args& args, std::ostream& out) {
  RejectOperands(args);
  const auto from = args.Value("--from");
  const auto to = args.Value("--to");
  if (!from || from->empty()) throw UsageError("--from ARCHIVE is needed");
  if (!to || to->empty()) throw UsageError("--to FOLDER is needed");
  const std::string passphrase = ReadPassphrase(args, false);
  const std::filesystem::path target = std::filesystem::absolute(*to).lexically_normal();
  std::vector<std::filesystem::path> files;
  try {
    files = club::RestoreEncryptedBackup(*from, target, passphrase);
  } catch (const club::ArchiveError& e) {
    // A wrong passphrase or a damaged archive is bad input: nothing was written.
    if (e.kind() == club::ArchiveError::Kind::kFailed) throw AdminError(e.what());
    throw BadInputError(e.what());
  }
  out << "{\"archive\":" << JsonString(std::filesystem::absolute(*from).string())
      << ",\"folder\":" << JsonString(target.string()) << ",\"files\":[";
  for (size_t i = 0; i < files.size(); ++i) out << (i ? "," : "") << JsonString(files[i].filename().string());
  out << "]}" << std::endl;
  return kExitOk;
}

const platform::Option kOptions[] = {
    {"--from", "ARCHIVE", "the encrypted backup archive (.tmxa)"},
    {"--to", "FOLDER", "the folder the files go to (made when missing; none of them may be there)"},
    kPassphraseFileOption,
};

}  // namespace

const Command kRestoreCommand = {
    "restore", "restore --from ARCHIVE --to FOLDER [--passphrase-file FILE]",
    "Checks an encrypted backup whole with its passphrase, then writes its files into a new folder.",
    "restore --from /media/usb/Tatamix-20270102-183000.tmxa --to ~/Tatamix-restaure", kOptions, RunRestore};

}  // namespace admin
