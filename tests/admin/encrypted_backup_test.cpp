// tatamix-admin backup --encrypt and restore: the set comes back byte for byte; a wrong
// passphrase, one changed byte anywhere, a cut or a lengthened archive is refused before
// anything is written; the archive holds no member's name in plain.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Argon2id at its minimum: the test is about the archive, not the key's cost.
const std::vector<std::string> kLimits = {"TATAMIX_ARCHIVE_LIMITS=min"};

class EncryptedBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Admin({"init", "--data", data_.string(), "--demo", "25"}, dir_.path()).status, 0);
    ASSERT_EQ(Admin({"season", "rollover", "--data", data_.string(), "--to", "2010"}, dir_.path()).status, 0);
    fs::create_directories(usb_);
    WriteAll(pass_, "cheval de bois 42\n");
    auto backup = Admin({"backup", "--data", data_.string(), "--to", usb_.string(), "--encrypt", "--passphrase-file",
                         pass_.string()},
                        dir_.path(), kLimits);
    ASSERT_EQ(backup.status, 0) << backup.err;
    for (const auto& entry : fs::directory_iterator(usb_)) archive_ = entry.path();
    ASSERT_EQ(archive_.extension(), ".tmxa");
  }

  admin_test::Run Restore(const fs::path& archive, const fs::path& to, const fs::path& pass) {
    return Admin({"restore", "--from", archive.string(), "--to", to.string(), "--passphrase-file", pass.string()},
                 dir_.path(), kLimits);
  }

  testing_support::TempDir dir_;
  fs::path data_ = dir_ / "data";
  fs::path usb_ = dir_ / "usb";
  fs::path pass_ = dir_ / "pass.txt";
  fs::path archive_;
};

TEST_F(EncryptedBackup, RestoresEveryFileByteForByteAndHoldsNoNameInPlain) {
  const fs::path to = dir_ / "restored";
  auto restored = Restore(archive_, to, pass_);
  ASSERT_EQ(restored.status, 0) << restored.err;
  int files = 0;
  for (const char* name : {"Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx", "Saisons.dbf", "Saisons.mdx"}) {
    EXPECT_EQ(ReadAll(to / name), ReadAll(data_ / name)) << name;
    ++files;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(to), fs::directory_iterator()), files);
  EXPECT_EQ(Admin({"check", "--data", to.string()}, dir_.path()).status, 0);

  // Into a folder that already holds a table: refused, the table kept.
  fs::create_directories(dir_ / "busy");
  WriteAll(dir_ / "busy" / "Tatamix.dbf", "mine");
  EXPECT_EQ(Restore(archive_, dir_ / "busy", pass_).status, 2);
  EXPECT_EQ(ReadAll(dir_ / "busy" / "Tatamix.dbf"), "mine");

  const std::string bytes = ReadAll(archive_);
  int names = 0;
  for (const auto& line : Lines(Admin({"dump", "--data", data_.string()}, dir_.path()).out)) {
    const size_t at = line.find("\"NOM\":\"");
    if (at == std::string::npos) continue;
    const std::string surname = line.substr(at + 7, line.find('"', at + 7) - at - 7);
    EXPECT_EQ(bytes.find(surname), std::string::npos) << surname;
    ++names;
  }
  EXPECT_EQ(names, 25);
}

// Each change of the archive, and a wrong passphrase: status 2, and no folder made.
TEST_F(EncryptedBackup, AnyChangeOrAWrongPassphraseIsRefusedBeforeAnythingIsWritten) {
  const std::string good = ReadAll(archive_);
  // A byte flipped at `flip` (from the end when negative), or the archive cut to `keep` bytes
  // (from the end when negative), or `added` appended.
  struct Case {
    const char* what;
    std::ptrdiff_t flip;
    std::ptrdiff_t keep;
    const char* added;
  } cases[] = {
      {"magic", 0, 0, ""},
      {"version", 8, 0, ""},
      {"ops limit", 10, 0, ""},
      {"memory limit", 19, 0, ""},
      {"salt", 30, 0, ""},
      {"stream header", 50, 0, ""},
      {"first chunk's length", 66, 0, ""},
      {"first chunk", 200, 0, ""},
      {"second chunk", 66 + 4 + 65536 + 17 + 100, 0, ""},
      {"last byte", -1, 0, ""},
      {"cut", -1000, -30, ""},
      {"last chunk dropped", -1000, 66 + 4 + 65536 + 17, ""},
      {"byte added", -1000, 0, "x"},
  };
  auto apply = [&good](const Case& c) {
    std::string b = good;
    const auto size = static_cast<std::ptrdiff_t>(b.size());
    if (c.flip > -1000) b.at(static_cast<size_t>(c.flip >= 0 ? c.flip : size + c.flip)) ^= 1;
    if (c.keep != 0) b.resize(static_cast<size_t>(c.keep > 0 ? c.keep : size + c.keep));
    return b + c.added;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path changed = dir_ / "changed.tmxa";
    WriteAll(changed, apply(c));
    const fs::path to = dir_ / "restored";
    auto run = Restore(changed, to, pass_);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_FALSE(fs::exists(to));
  }
  const fs::path wrong = dir_ / "wrong.txt";
  WriteAll(wrong, "cheval de bois 43\n");
  auto run = Restore(archive_, dir_ / "restored", wrong);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("passphrase is wrong"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "restored"));
}

// The passphrase from standard input when it is not a terminal (as cron runs it), and the
// refusals of the options.
TEST_F(EncryptedBackup, PassphraseFromStandardInputAndRefusals) {
  const fs::path other = dir_ / "other";
  fs::create_directories(other);
  auto piped = testing_support::RunProgram(
      "/bin/sh",
      {"-c", "printf 'cheval de bois 42\\n' | TATAMIX_ARCHIVE_LIMITS=min \"$0\" backup --data \"$1\" --to \"$2\" --encrypt",
       TATAMIX_ADMIN, data_.string(), other.string()},
      dir_ / "err.txt");
  ASSERT_EQ(piped.status, 0) << piped.err;
  fs::path archive;
  for (const auto& entry : fs::directory_iterator(other)) archive = entry.path();
  EXPECT_EQ(Restore(archive, dir_ / "from-stdin", pass_).status, 0);

  WriteAll(dir_ / "empty.txt", "\n");
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"backup", "--data", data_.string(), "--to", other.string(), "--passphrase-file", pass_.string()}, 2},
      {{"backup", "--data", data_.string(), "--to", other.string(), "--encrypt", "--passphrase-file",
        (dir_ / "empty.txt").string()},
       2},
      {{"backup", "--data", data_.string(), "--to", other.string(), "--encrypt", "--passphrase-file",
        (dir_ / "none.txt").string()},
       3},
      {{"restore", "--to", (dir_ / "x").string(), "--passphrase-file", pass_.string()}, 2},
      {{"restore", "--from", (dir_ / "none.tmxa").string(), "--to", (dir_ / "x").string(), "--passphrase-file",
        pass_.string()},
       3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Admin(c.args, dir_.path(), kLimits).status, c.status) << testing::PrintToString(c.args);
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

}  // namespace
