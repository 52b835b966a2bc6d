// Encrypted backups: the consistent backup set of the data folder (member table and register,
// held still together, see members/member_backup.h) written as one archive that only the
// passphrase opens, for a USB stick that may be lost.
//
// Archive layout (integers little-endian):
//   header   "TMXCRYPT" | version 1 (u8) | algorithm 1 (u8: Argon2id, XChaCha20-Poly1305
//            secretstream) | Argon2id ops limit (u64) | memory limit in bytes (u64) | salt (16)
//            | secretstream header (24)
//   chunks   ciphertext length (u32) | ciphertext; the last one tagged final, the file ending
//            right after it. The first chunk carries the header's first 42 bytes as additional
//            data, so no limit or version can be changed unseen.
// The chunks' plaintext is the container: "TMXSET1\n", then per file a name length (u16, 1 to
// 255), the bare name, its size (u64) and its bytes; a name length of 0 ends it.
// The key is derived from the passphrase by libsodium's Argon2id; no cryptography of our own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "members/member_backup.h"

namespace club {

// What went wrong, for the caller's exit status and message.
class ArchiveError : public std::runtime_error {
 public:
  enum class Kind { kRefused, kDamaged, kFailed };  // refused: wrong passphrase or not an archive
  ArchiveError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

inline constexpr const char* kArchiveExtension = ".tmxa";

// Argon2id's cost: the moderate limits (about a second), or libsodium's minimum when the
// environment variable TATAMIX_ARCHIVE_LIMITS is "min" (for tests).
struct ArchiveLimits {
  uint64_t ops = 0;
  uint64_t memory = 0;
};
ArchiveLimits DefaultArchiveLimits();

struct EncryptedBackup {
  std::filesystem::path archive;     // the archive written in the backup folder
  std::vector<std::string> files;    // the files it holds, member table first
  uint64_t bytes = 0;                // their bytes
};

// Takes a backup set of `dataFolder` (with its register, as `options` plus AddRegisterToBackup
// say) into a private scratch folder beside the tables, and writes it into `folder` (which
// must exist) as one archive named after the set, written aside and put in place. Throws
// members::BackupError for the set, ArchiveError for the archive; nothing is left behind.
EncryptedBackup WriteEncryptedBackup(const std::filesystem::path& dataFolder, const std::filesystem::path& folder,
                                     std::string_view passphrase, members::BackupOptions options = {});

// Checks the whole archive with the passphrase (every chunk's tag, the final tag, the
// container's names and sizes) before writing anything, then writes its files aside in
// `folder` (made when missing; none of its files may exist already) and puts them in place,
// the tables' .dbf files last. Returns the files written. Throws ArchiveError.
std::vector<std::filesystem::path> RestoreEncryptedBackup(const std::filesystem::path& archive,
                                                          const std::filesystem::path& folder,
                                                          std::string_view passphrase);

}  // namespace club
