/*
 * Packs a backup set of the club's tables into one file encrypted under a passphrase, and restores
 * such a file into a folder. On writing, the plain set is made in a scratch folder, framed as
 * names, sizes and bytes, and sealed chunk by chunk by ArchiveWriter. On restoring, ReadArchive
 * opens the chunks in order and feeds their plaintext to a ContainerReader, which undoes the
 * framing. A restore reads the archive twice, first only checking it, then writing the files aside
 * before putting them in place. Both entry points start libsodium before using it.
 */
#include "club/encrypted_backup.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "club/register_backup.h"
#include "platform/file.h"
#include "platform/file_place.h"

namespace club {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'T', 'M', 'X', 'C', 'R', 'Y', 'P', 'T'};
constexpr uint8_t kVersion = 1;
constexpr uint8_t kAlgorithm = 1;
constexpr size_t kSaltBytes = crypto_pwhash_SALTBYTES;
// Offsets in the header: magic 0, version 8, algorithm 9, ops 10, memory 18, salt 26. That makes
// 42 bytes, after which comes the 24-byte header of the secretstream. The writer and ReadArchive
// both use these offsets as plain numbers, so a change must be made in both.
constexpr size_t kFixedHeader = 8 + 1 + 1 + 8 + 8 + kSaltBytes;  // authenticated with the first chunk
constexpr size_t kHeaderBytes = kFixedHeader + crypto_secretstream_xchacha20poly1305_HEADERBYTES;
// Also the upper bound ReadArchive sets on a chunk's length: lowering it would make archives
// written with larger chunks unreadable.
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kABytes = crypto_secretstream_xchacha20poly1305_ABYTES;
// Lies inside the encrypted stream, so it is compared only once the first chunk has been
// authenticated.
constexpr char kContainerMagic[8] = {'T', 'M', 'X', 'S', 'E', 'T', '1', '\n'};
constexpr size_t kMaxFiles = 4096;
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 40;
// What a restore accepts from a header before it spends memory or time on it.
constexpr uint64_t kMaxOps = 64;
// 1 GiB. The limits DefaultArchiveLimits returns must stay within these two bounds, or ReadArchive
// would reject the archives written with them.
constexpr uint64_t kMaxMemory = uint64_t{1} << 30;

// The salt's size is part of the file format: another value would shift the stream header and
// everything after it.
static_assert(kSaltBytes == 16);

// Lowest byte first whatever the machine's own order: 258 in 2 bytes is written 2, 1. Bits above
// the given width are dropped.
void PutLE(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint64_t GetLE(const uint8_t* at, int bytes) {
  uint64_t value = 0;
  // Goes from the highest byte down: for the bytes 2, 1 the value is 1, then 1 * 256 + 2 = 258.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

void InitSodium() {
  // sodium_init gives 1 when it has already run, so only a negative result is a failure.
  if (sodium_init() < 0) throw ArchiveError(ArchiveError::Kind::kFailed, "libsodium cannot start on this machine");
}

// The key, wiped when it goes.
struct Key {
  std::array<unsigned char, crypto_secretstream_xchacha20poly1305_KEYBYTES> bytes{};
  // sodium_memzero and not memset, which a compiler may leave out for memory that is about to
  // disappear.
  ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

// The same passphrase, salt and limits give the same key, which is why the header keeps the last
// three in clear. Argon2id needs `memory` bytes of working space and fails when it cannot get
// them.
void DeriveKey(Key& key, std::string_view passphrase, const uint8_t* salt, uint64_t ops, uint64_t memory) {
  if (crypto_pwhash(key.bytes.data(), key.bytes.size(), passphrase.data(), passphrase.size(), salt, ops,
                    static_cast<size_t>(memory), crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw ArchiveError(ArchiveError::Kind::kFailed, "not enough memory to derive the key from the passphrase");
}

// Writes the encrypted stream into an open file, chunk by chunk.
class ArchiveWriter {
 public:
  // Writes the whole header at once, so a writer that exists has its file ready for chunks. The
  // key is needed only to start the stream and is wiped when the constructor ends; state_ carries
  // on from there.
  ArchiveWriter(platform::File& out, std::string_view passphrase, const ArchiveLimits& limits) : out_(out) {
    uint8_t header[kHeaderBytes];
    std::memcpy(header, kMagic, 8);
    header[8] = kVersion;
    header[9] = kAlgorithm;
    PutLE(header + 10, limits.ops, 8);
    PutLE(header + 18, limits.memory, 8);
    // A new salt for each archive, so one passphrase used twice still gives two different keys.
    randombytes_buf(header + 26, kSaltBytes);
    Key key;
    DeriveKey(key, passphrase, header + 26, limits.ops, limits.memory);
    crypto_secretstream_xchacha20poly1305_init_push(&state_, header + kFixedHeader, key.bytes.data());
    // Kept for the first Push, which authenticates it. A changed salt, limit or version byte thus
    // makes the first chunk fail to open.
    std::memcpy(ad_, header, kFixedHeader);
    Write(header, kHeaderBytes);
  }
  ~ArchiveWriter() { sodium_memzero(&state_, sizeof state_); }
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Gathers bytes until a chunk is full, so the sizes of the calls leave no trace in the archive.
  // With an empty buffer, adding 70,000 bytes seals one chunk of 65,536 and keeps 4,464 for later.
  void Add(const void* bytes, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
      const size_t n = std::min(length, kChunk - plain_.size());
      plain_.insert(plain_.end(), p, p + n);
      p += n;
      length -= n;
      if (plain_.size() == kChunk) Push(false);
    }
  }
  // Seals what is left under the final tag, and must be the last call, once. When the content
  // fills its chunks exactly the final chunk has no plaintext, only its 17 bytes of overhead,
  // which the reader accepts.
  void Finish() { Push(true); }

 private:
  void Push(bool final) {
    // Four bytes of length come before the ciphertext, so a full chunk takes 4 + 65,536 + 17 =
    // 65,557 bytes in the file.
    std::vector<uint8_t> cipher(plain_.size() + kABytes + 4);
    unsigned long long length = 0;
    const bool first = !pushed_;
    crypto_secretstream_xchacha20poly1305_push(
        &state_, cipher.data() + 4, &length, plain_.data(), plain_.size(), first ? ad_ : nullptr, first ? kFixedHeader : 0,
        final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    PutLE(cipher.data(), length, 4);
    Write(cipher.data(), static_cast<size_t>(length) + 4);
    // Zeroed before clear(), which only resets the size and would leave the plaintext in the
    // buffer.
    sodium_memzero(plain_.data(), plain_.size());
    plain_.clear();
    pushed_ = true;
  }
  void Write(const void* bytes, size_t length) {
    out_.WriteAt(bytes, length, at_);
    at_ += length;
  }

  platform::File& out_;
  crypto_secretstream_xchacha20poly1305_state state_;
  uint8_t ad_[kFixedHeader];
  std::vector<uint8_t> plain_;
  uint64_t at_ = 0;
  bool pushed_ = false;
};

// Reads the container back from its plaintext, checking it, and hands each file's bytes on.
class ContainerReader {
 public:
  // `open(name, size)` starts a file, `bytes` continues it.
  std::function<void(const std::string& name, uint64_t size)> open;
  // Both callbacks may be left empty; the reader then only checks. A file's content can come in
  // several calls, and an empty file gets none.
  std::function<void(const uint8_t* bytes, size_t length)> bytes;

  // Accepts input cut at whatever point. File data is passed straight on, while the small fields
  // collect in field_ until need_ bytes are there: a size split 3 and 5 bytes between two chunks
  // is read only after the eighth.
  void Feed(const uint8_t* p, size_t length) {
    while (length > 0) {
      if (state_ == State::kData) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(length, left_));
        if (bytes) bytes(p, n);
        p += n;
        length -= n;
        left_ -= n;
        if (left_ == 0) Expect(State::kNameLength, 2);
        continue;
      }
      // Must come before the gathering below: need_ is 0 in this state, so nothing would be
      // consumed and the loop would not end.
      if (state_ == State::kEnded) Damaged("holds bytes after its end");
      const size_t n = std::min(length, need_ - field_.size());
      field_.insert(field_.end(), p, p + n);
      p += n;
      length -= n;
      if (field_.size() == need_) Step();
    }
  }
  bool Ended() const { return state_ == State::kEnded; }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  enum class State { kMagic, kNameLength, kName, kSize, kData, kEnded };
  [[noreturn]] static void Damaged(const std::string& what) {
    throw ArchiveError(ArchiveError::Kind::kDamaged, "the archive's content " + what);
  }
  void Expect(State state, size_t bytes) {
    state_ = state;
    need_ = bytes;
    field_.clear();
  }
  // Called once field_ holds exactly need_ bytes. Each case checks the field, then sets the next
  // state and its length.
  void Step() {
    switch (state_) {
      case State::kMagic:
        if (std::memcmp(field_.data(), kContainerMagic, 8) != 0) Damaged("is not a backup set");
        Expect(State::kNameLength, 2);
        break;
      case State::kNameLength: {
        const size_t n = static_cast<size_t>(GetLE(field_.data(), 2));
        // A name of length zero is the end mark that WriteEncryptedBackup adds after the last
        // file.
        if (n == 0) {
          Expect(State::kEnded, 0);
          state_ = State::kEnded;
        } else if (n > 255) {
          Damaged("names a file of " + std::to_string(n) + " characters");
        } else {
          Expect(State::kName, n);
        }
        break;
      }
      case State::kName: {
        name_.assign(field_.begin(), field_.end());
        // A bare name: never a path that would land outside the folder restored into.
        if (name_ == "." || name_ == ".." || name_.find('/') != std::string::npos ||
            name_.find('\0') != std::string::npos || name_[0] == '.')
          Damaged("names a file \"" + name_ + "\" that is not a plain name");
        // A second file of the same name would aim at the same target in the restored folder.
        if (!seen_.insert(name_).second) Damaged("names " + name_ + " twice");
        // Tested before the name is added, so 4096 files pass and the next one is refused.
        if (names_.size() >= kMaxFiles) Damaged("holds too many files");
        names_.push_back(name_);
        Expect(State::kSize, 8);
        break;
      }
      case State::kSize: {
        const uint64_t size = GetLE(field_.data(), 8);
        if (size > kMaxFileBytes) Damaged("gives " + name_ + " an impossible size");
        // Called for an empty file too, and it is the only call for it, so this is where the file
        // has to be created.
        if (open) open(name_, size);
        left_ = size;
        if (size == 0)
          Expect(State::kNameLength, 2);
        else
          state_ = State::kData;
        break;
      }
      // Feed deals with kData and kEnded itself and does not come here in those states.
      default:
        break;
    }
  }

  State state_ = State::kMagic;
  // The length of kContainerMagic, to match the starting state.
  size_t need_ = 8;
  std::vector<uint8_t> field_;
  std::string name_;
  uint64_t left_ = 0;
  std::set<std::string> seen_;
  std::vector<std::string> names_;
};

// Decrypts the archive from its start, handing the plaintext to `reader`; every chunk's tag is
// checked, the final one must end the file.
void ReadArchive(const fs::path& path, std::string_view passphrase, ContainerReader& reader) {
  platform::File in;
  try {
    in = platform::File::Open(path, platform::Access::ReadOnly, platform::Share::DenyNone);
  } catch (const platform::FileError& e) {
    throw ArchiveError(ArchiveError::Kind::kFailed, e.what());
  }
  const uint64_t size = in.Size();
  // Kept until the first chunk is opened, which needs the same header bytes as the writer
  // authenticated.
  uint8_t header[kHeaderBytes];
  if (size < kHeaderBytes || in.ReadAt(header, kHeaderBytes, 0) != kHeaderBytes ||
      std::memcmp(header, kMagic, 8) != 0)
    throw ArchiveError(ArchiveError::Kind::kRefused, path.string() + " is not an encrypted Tatamix backup");
  if (header[8] != kVersion || header[9] != kAlgorithm)
    throw ArchiveError(ArchiveError::Kind::kRefused,
                       path.string() + " is an encrypted backup of another version; use the Tatamix that made it");
  // Nothing has authenticated these numbers yet, as that needs the key they help to derive; hence
  // the bounds before DeriveKey.
  const uint64_t ops = GetLE(header + 10, 8), memory = GetLE(header + 18, 8);
  if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > kMaxOps || memory < crypto_pwhash_MEMLIMIT_MIN || memory > kMaxMemory)
    throw ArchiveError(ArchiveError::Kind::kDamaged, path.string() + " is damaged: its key limits are out of bounds");
  Key key;
  DeriveKey(key, passphrase, header + 26, ops, memory);
  crypto_secretstream_xchacha20poly1305_state state;
  if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header + kFixedHeader, key.bytes.data()) != 0)
    throw ArchiveError(ArchiveError::Kind::kDamaged, path.string() + " is damaged: its stream header is not valid");
  // Wipes the stream state on the throwing paths as well. It is declared after `state`, so it is
  // destroyed while that still exists.
  struct Wipe {
    crypto_secretstream_xchacha20poly1305_state& s;
    ~Wipe() { sodium_memzero(&s, sizeof s); }
  } wipe{state};

  uint64_t at = kHeaderBytes;
  std::vector<uint8_t> cipher(kChunk + kABytes), plain(kChunk);
  bool first = true, final = false;
  while (!final) {
    // Reaching the end of the file before a chunk with the final tag means that the archive was
    // cut, even when the cut falls exactly between two chunks.
    uint8_t length[4];
    if (at + 4 > size || in.ReadAt(length, 4, at) != 4)
      throw ArchiveError(ArchiveError::Kind::kDamaged, path.string() + " is cut short: its end is missing");
    const uint64_t n = GetLE(length, 4);
    // Checked before the read, since `cipher` has room for one full chunk. It also keeps the
    // plaintext, n - 17 bytes, within `plain`.
    if (n < kABytes || n > kChunk + kABytes || at + 4 + n > size)
      throw ArchiveError(ArchiveError::Kind::kDamaged, path.string() + " is damaged at byte " + std::to_string(at));
    if (in.ReadAt(cipher.data(), static_cast<size_t>(n), at + 4) != n)
      throw ArchiveError(ArchiveError::Kind::kFailed, path.string() + " cannot be read whole");
    unsigned long long plainLength = 0;
    unsigned char tag = 0;
    // Opens a chunk and checks it in one step. The state moves on with each chunk, so one that was
    // removed, repeated or moved fails here as well.
    if (crypto_secretstream_xchacha20poly1305_pull(&state, plain.data(), &plainLength, &tag, cipher.data(), n,
                                                   first ? header : nullptr, first ? kFixedHeader : 0) != 0) {
      // At the first chunk a wrong key and damaged bytes look the same, so the message names both.
      // Later on the passphrase is known to be right.
      if (first)
        throw ArchiveError(ArchiveError::Kind::kRefused,
                           "the passphrase is wrong, or " + path.string() + " is damaged: nothing was written");
      throw ArchiveError(ArchiveError::Kind::kDamaged,
                         path.string() + " is damaged at byte " + std::to_string(at) + ": nothing was written");
    }
    first = false;
    at += 4 + n;
    final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    // The reader gets a chunk only after its tag was checked, but before the later chunks are. A
    // caller that must not act on part of an archive has to wait until this function returns.
    reader.Feed(plain.data(), static_cast<size_t>(plainLength));
  }
  sodium_memzero(plain.data(), plain.size());
  if (at != size) throw ArchiveError(ArchiveError::Kind::kDamaged, path.string() + " has bytes after its end");
  // The stream can end properly while the container inside lacks its end mark; only this test sees
  // that.
  if (!reader.Ended()) throw ArchiveError(ArchiveError::Kind::kDamaged, path.string() + " is damaged: its content is cut short");
}

bool IsTable(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  return ext == ".dbf" || ext == ".DBF";
}

}  // namespace

// The environment variable set to "min" chooses libsodium's lowest cost; other values are ignored.
// A restore does not depend on it, as each archive carries its own limits.
ArchiveLimits DefaultArchiveLimits() {
  const char* knob = std::getenv("TATAMIX_ARCHIVE_LIMITS");
  if (knob != nullptr && std::string_view(knob) == "min")
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
  return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

EncryptedBackup WriteEncryptedBackup(const fs::path& dataFolder, const fs::path& folder, std::string_view passphrase,
                                     members::BackupOptions options) {
  InitSodium();
  if (passphrase.empty()) throw ArchiveError(ArchiveError::Kind::kRefused, "an empty passphrase protects nothing");
  std::error_code ec;
  // When the path exists but is not a folder, `ec` stays clear, so ENOTDIR supplies the reason.
  if (!fs::is_directory(folder, ec)) throw members::BackupError(folder, ec ? ec.value() : ENOTDIR, {});
  AddRegisterToBackup(dataFolder, options);
  // The plain set lies beside the tables it copies, private to their owners, and goes with
  // the scratch folder whatever happens.
  platform::ScratchFolder scratch(dataFolder, ".Tatamix-archive-");
  const members::BackupResult set = members::BackUpMemberTable(dataFolder, scratch.path(), options);
  EncryptedBackup result;
  // The archive takes the name of the set's folder, with the extension added.
  result.archive = folder / (set.folder.filename().string() + kArchiveExtension);
  try {
    // The archive is written aside and takes its name only at Replace, after Finish; an error
    // before that leaves no half-written archive under the final name.
    platform::AsideFile aside(result.archive);
    ArchiveWriter writer(aside.Stream(), passphrase, DefaultArchiveLimits());
    writer.Add(kContainerMagic, 8);
    std::vector<uint8_t> buffer(kChunk);
    for (const fs::path& file : set.files) {
      const std::string name = file.filename().string();
      platform::File in = platform::File::Open(file, platform::Access::ReadOnly, platform::Share::DenyNone);
      // Read once and written ahead of the data, because the reader counts exactly this many
      // bytes. What is appended to the file afterwards is left out.
      const uint64_t size = in.Size();
      // Name length, name and size in one piece, with room for the longest name the reader
      // accepts: a name of 5 bytes gives 2 + 5 + 8 = 15.
      uint8_t head[2 + 255 + 8];
      PutLE(head, name.size(), 2);
      std::memcpy(head + 2, name.data(), name.size());
      PutLE(head + 2 + name.size(), size, 8);
      writer.Add(head, 2 + name.size() + 8);
      for (uint64_t at = 0; at < size;) {
        const size_t n = in.ReadAt(buffer.data(), static_cast<size_t>(std::min<uint64_t>(kChunk, size - at)), at);
        // Fewer bytes than announced would make the reader take the next file's header for data;
        // without this test the loop would also never end.
        if (n == 0) throw platform::FileError(file.string() + " became shorter while it was being read", EIO);
        writer.Add(buffer.data(), n);
        at += n;
      }
      result.files.push_back(name);
      // Counts the plain bytes of the files, not the size of the archive.
      result.bytes += size;
    }
    const uint8_t end[2] = {0, 0};
    writer.Add(end, 2);
    writer.Finish();
    aside.Replace();
  } catch (const platform::FileError& e) {
    throw ArchiveError(ArchiveError::Kind::kFailed, std::string(e.what()) + "; the earlier backups are unchanged");
  }
  return result;
}

std::vector<fs::path> RestoreEncryptedBackup(const fs::path& archive, const fs::path& folder, std::string_view passphrase) {
  InitSodium();
  // First the whole archive, writing nothing.
  ContainerReader check;
  // `check` has no callbacks, so this pass reads to the end and keeps only the names.
  ReadArchive(archive, passphrase, check);
  std::error_code ec;
  // All names are tested before anything is created. symlink_status does not follow links, so a
  // link to a missing target counts as existing too.
  for (const std::string& name : check.Names())
    if (fs::exists(fs::symlink_status(folder / name, ec)))
      throw ArchiveError(ArchiveError::Kind::kRefused, (folder / name).string() +
                                                           " exists already: restore into a new or empty folder");
  try {
    // Comes after the checks, so a wrong passphrase or a damaged archive does not create the
    // folder.
    platform::CreateFolders(folder);
    // Every file stays aside until the second pass has returned, so an error found late in the
    // archive puts none in place.
    std::vector<std::unique_ptr<platform::AsideFile>> files;
    // Position in the current file, shared by the two callbacks: `open` sets it back to zero,
    // `bytes` moves it on.
    uint64_t at = 0;
    ContainerReader write;
    write.open = [&](const std::string& name, uint64_t) {
      files.push_back(std::make_unique<platform::AsideFile>(folder / name));
      at = 0;
    };
    write.bytes = [&](const uint8_t* bytes, size_t length) {
      files.back()->Stream().WriteAt(bytes, length, at);
      at += length;
    };
    // Read again: every chunk is checked again as it is written aside.
    ReadArchive(archive, passphrase, write);
    // The tables last, so a folder showing a table has its memo file and index.
    std::stable_partition(files.begin(), files.end(),
                          [](const auto& f) { return !IsTable(f->Target().filename().string()); });
    std::vector<fs::path> placed;
    // A file may have appeared under one of these names since the check above, as the whole
    // archive was read in between; PlaceNew's result is therefore tested for each.
    for (auto& file : files) {
      if (!file->PlaceNew())
        throw ArchiveError(ArchiveError::Kind::kRefused, file->Target().string() + " appeared meanwhile: it is kept");
      placed.push_back(file->Target());
    }
    platform::SyncPath(folder);
    return placed;
  } catch (const platform::FileError& e) {
    throw ArchiveError(ArchiveError::Kind::kFailed, e.what());
  }
}

}  // namespace club
