// An encrypted backup archive restored with the passphrase its seeds were written with
// ("fuzz passphrase", libsodium's least Argon2id cost): any bytes are restored or refused
// with an ArchiveError before a file is written; a partial restore is a finding.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "club/encrypted_backup.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto archive = fuzz::ScratchDir() / "set.tmxa";
  const auto folder = fuzz::ScratchDir() / "restored";
  std::filesystem::remove_all(folder);
  fuzz::WriteFile(archive, data, size);
  try {
    club::RestoreEncryptedBackup(archive, folder, "fuzz passphrase");
  } catch (const club::ArchiveError& e) {
    fuzz::Refused(e);
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_empty(folder, ec)) std::abort();
  }
  return 0;
}
