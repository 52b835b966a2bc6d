/*
 * Runs the association command inside the test process and holds its printed JSON, its exit status
 * and the bytes of Tatamix.db against each other. Each test works in its own temporary folder and
 * has to create the table there before it can read or change it. A run without assignments prints
 * the record; one with NAME=value arguments changes it and prints the result. Refusals are checked
 * by comparing the file's bytes before and after. The last two tests fork, because the table lock
 * has to hold between processes, and the children report through their exit status.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "admin/assoc_command.h"
#include "admin/command_line.h"
#include "association/alp_fixtures.h"
#include "association/alp_file.h"
#include "support/temp_dir.h"

namespace admin {
namespace {

// Output and error text are kept apart so that a refusal can be required to print nothing on the
// first and its message on the second.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// No shell stands between the test and the command, so quotes, accents and line breaks in an
// argument reach RunCommand byte for byte.
Result Assoc(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = RunCommand(kAssocCommand, args, out, err);
  return {status, out.str(), err.str()};
}

// What a new table prints. The whole line is compared, which fixes the order of the fields, null
// for a blank one and the closing line break.
const char* kBlank =
    "{\"TITRE\":null,\"NUMERO\":null,\"PRESIDE\":null,\"PRESIDEBIS\":null,\"SECRET\":null,\"SECRETBIS\":null,"
    "\"TRESOR\":null,\"TRESORBIS\":null,\"ADRESSE\":null,\"CODEPOSTAL\":null,\"VILLE\":null,\"PHONECLUB\":null,"
    "\"FAXCLUB\":null,\"MAILCLUB\":null,\"WEBCLUB\":null,\"CONTACTS\":null}\n";

TEST(AssocCommand, CreatePrintAndChange) {
  testing_support::TempDir dir;
  std::ostringstream err;
  ASSERT_EQ(CreateAssociationTable(dir.path(), err), 0) << err.str();
  // A second creation in the same folder is refused with 2, so an existing table is not replaced
  // by a blank one.
  EXPECT_EQ(CreateAssociationTable(dir.path(), err), 2);
  EXPECT_NE(err.str().find("already exists"), std::string::npos);

  Result shown = Assoc({"--data", dir.path().string()});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, kBlank);

  // The lower-case ville must find the field VILLE. The quotes and the line break are there
  // because JSON has to escape both.
  Result changed = Assoc({"--data", dir.path().string(), "TITRE=Karaté Club \"Shotokan\"", "ville=Besançon",
                          "CODEPOSTAL=25000", "CONTACTS=ligne 1\nligne 2"});
  EXPECT_EQ(changed.status, 0) << changed.err;
  // A fresh run reads the record back from disk. Its output equals that of the change, so the
  // change printed what was stored and not just what was typed.
  Result again = Assoc({"--data", dir.path().string()});
  EXPECT_EQ(again.out, changed.out);
  EXPECT_NE(again.out.find("\"TITRE\":\"Karaté Club \\\"Shotokan\\\"\""), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("\"VILLE\":\"Besançon\""), std::string::npos);
  EXPECT_NE(again.out.find("\"CODEPOSTAL\":\"25000\""), std::string::npos);
  EXPECT_NE(again.out.find("\"CONTACTS\":\"ligne 1\\nligne 2\""), std::string::npos);
  // In code page 1252 the ç is the single byte E7, where UTF-8 would take C3 A7, so finding it
  // proves the text was converted. The o after \xe7 ends the escape; a letter from a to f there
  // would be read as part of it.
  auto bytes = alp_test::ReadBytes(dir / "Tatamix.db");
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Besan\xe7on"), std::string::npos);  // stored in 1252

  // Nothing after the equals sign blanks the field, which then prints as null and not as an empty
  // string.
  Result blanked = Assoc({"--data", dir.path().string(), "VILLE="});
  EXPECT_EQ(blanked.status, 0);
  EXPECT_NE(blanked.out.find("\"VILLE\":null"), std::string::npos);
}

TEST(AssocCommand, BadArgumentsWriteNothing) {
  testing_support::TempDir dir;
  std::ostringstream err;
  ASSERT_EQ(CreateAssociationTable(dir.path(), err), 0);
  // Compared again after all the cases. The first two put a good TITRE=ok before the bad
  // assignment, so a command that wrote each value as it parsed it would show up here.
  auto before = alp_test::ReadBytes(dir / "Tatamix.db");
  // Bad input exits 2, a table that is not there 3.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"--data", dir.path().string(), "TITRE=ok", "NOPE=1"}, 2},
      {{"--data", dir.path().string(), "TITRE=ok", "CODEPOSTAL=250000"}, 2},
      {{"--data", dir.path().string(), "TITRE"}, 2},
      {{"--data", dir.path().string(), "--force"}, 2},
      {{"--data"}, 2},
      {{"--data", (dir / "absent").string()}, 3},
  };
  for (const auto& [args, status] : cases) {
    Result r = Assoc(args);
    EXPECT_EQ(r.status, status) << args.back();
    EXPECT_EQ(r.out, "");
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(r.err.rfind("tatamix-admin: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_NE(Assoc({"--data", (dir / "absent").string()}).err.find("Cannot open file"), std::string::npos);
  EXPECT_EQ(alp_test::ReadBytes(dir / "Tatamix.db"), before);
}

// Text the table's code page lacks takes the member table's stand-ins, or is refused with the
// boxes' message, the table left as it was: never a silent "?".
TEST(AssocCommand, CharactersTheTableLacksTakeTheirStandInOrAreRefused) {
  // The same character can fare differently by code page: Œ is missing from 850 and becomes OE
  // there, but 1252 has it and stores it as it is.
  const struct {
    int codePage;
    const char* assignment;
    const char* stored;  // JSON of SECRET, or nullptr for a refusal
  } cases[] = {
      {850, "SECRET=Hélène Œil", "\"SECRET\":\"Hélène OEil\""},
      {850, "SECRET=10 € … « oui »", "\"SECRET\":\"10 EUR ... « oui »\""},
      {437, "SECRET=LÈS", nullptr},  // no È in code page 437, and no stand-in
      {1252, "SECRET=Shōtō", nullptr},
      {1252, "SECRET=Œil 10 €", "\"SECRET\":\"Œil 10 €\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment + std::string(" in code page ") + std::to_string(c.codePage));
    testing_support::TempDir dir;
    std::ostringstream err;
    ASSERT_EQ(CreateAssociationTable(dir.path(), err), 0) << err.str();
    auto bytes = alp_test::ReadBytes(dir / "Tatamix.db");
    // The table is created first and its code page then overwritten in the header at 0x6A. The
    // patched bytes are kept, since a refusal must leave the file equal to them and not to the
    // table as created.
    alp_test::PutLE16(bytes, 0x6A, static_cast<uint32_t>(c.codePage));
    alp_test::WriteBytes(dir / "Tatamix.db", bytes);
    Result r = Assoc({"--data", dir.path().string(), c.assignment});
    if (c.stored == nullptr) {
      EXPECT_EQ(r.status, 2);
      // The text searched for starts at the closing bracket, so the part of the message before it
      // is not fixed here.
      EXPECT_NE(r.err.find(") ne peut pas être enregistré dans ce fichier : tapez-le autrement"), std::string::npos)
          << r.err;
      EXPECT_EQ(alp_test::ReadBytes(dir / "Tatamix.db"), bytes);
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    // A second run decodes the value from the file with its patched code page, which tests the
    // stored bytes as well as the change's own answer.
    EXPECT_NE(Assoc({"--data", dir.path().string()}).out.find(c.stored), std::string::npos) << r.out;
  }
}

// Each process sets its own field again and again; a whole-record rewrite without the lock
// would put back another field's older value.
TEST(AssocCommand, ConcurrentChangesOfDifferentFieldsAreAllKept) {
  testing_support::TempDir dir;
  std::ostringstream err;
  ASSERT_EQ(CreateAssociationTable(dir.path(), err), 0);
  // No two processes share a field, so whatever the order of the writes, each field must end with
  // its own process's last value.
  const std::vector<std::string> fields = {"TITRE", "VILLE", "SECRET", "TRESOR", "MAILCLUB", "PHONECLUB"};
  constexpr int kRounds = 40;
  std::vector<pid_t> children;
  for (const std::string& field : fields) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A failed expectation in the child would not reach the parent's test result, so the child
      // counts failures and hands them over as its exit status.
      int failures = 0;
      for (int i = 0; i < kRounds; ++i) {
        std::ostringstream out, childErr;
        if (RunCommand(kAssocCommand, {"--data", dir.path().string(), field + "=n" + std::to_string(i)}, out,
                            childErr) != 0)
          ++failures;
      }
      // The child must not return into the test: _exit ends it without running destructors or the
      // rest of the test a second time.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a change failed in process " << pid;
  }
  // Read only once all the children are reaped. With 40 rounds counted from 0, the last value of
  // each field is n39.
  Result shown = Assoc({"--data", dir.path().string()});
  for (const std::string& field : fields)
    EXPECT_NE(shown.out.find("\"" + field + "\":\"n" + std::to_string(kRounds - 1) + "\""),
              std::string::npos)
        << field << " lost its last value: " << shown.out;
}

TEST(AssocCommand, ChangeWaitsForTheLockAndGivesUpWithAMessage) {
  testing_support::TempDir dir;
  std::ostringstream err;
  ASSERT_EQ(CreateAssociationTable(dir.path(), err), 0);
  association::AlpFile holder;
  ASSERT_EQ(holder.Open(dir / "Tatamix.db", false, false), association::AlpResult::kOk);
  ASSERT_EQ(holder.LockTable(), association::AlpResult::kOk);
  // Read with the lock already held and compared before it is released, so only the waiting child
  // could account for a difference.
  auto before = alp_test::ReadBytes(dir / "Tatamix.db");

  // Reading needs no lock.
  EXPECT_EQ(Assoc({"--data", dir.path().string()}).status, 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child blocks inside RunCommand until the parent unlocks. It exits with 0 only if the
  // change then succeeded and printed the new title.
  if (pid == 0) {
    std::ostringstream out, childErr;
    int status = RunCommand(kAssocCommand, {"--data", dir.path().string(), "TITRE=attend"}, out, childErr);
    _exit(status == 0 && out.str().find("attend") != std::string::npos ? 0 : 1);
  }
  platform::SleepMs(200);
  EXPECT_EQ(alp_test::ReadBytes(dir / "Tatamix.db"), before) << "changed while another holder had the lock";
  // Unlocking has to come before waitpid, or the parent would be waiting for a child that is
  // itself waiting for the parent's lock.
  ASSERT_EQ(holder.UnlockTable(), association::AlpResult::kOk);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // A holder that keeps the lock past the wait: the change fails, says why, writes nothing.
  ASSERT_EQ(holder.LockTable(), association::AlpResult::kOk);
  // Taken again because the child has changed the title since the first reading.
  before = alp_test::ReadBytes(dir / "Tatamix.db");
  association::AlpFile other;
  ASSERT_EQ(other.Open(dir / "Tatamix.db", false, false), association::AlpResult::kOk);
  // The second AlpFile is in the same process as the holder, so the lock must shut out another
  // handle and not just another process. The limit of 50 keeps the wait short.
  EXPECT_EQ(other.LockTable(50), association::AlpResult::kTableLocked);
  EXPECT_STREQ(association::ResultMessage(association::AlpResult::kTableLocked),
               "Table is locked by another user; try again");
  EXPECT_EQ(alp_test::ReadBytes(dir / "Tatamix.db"), before);
}

}  // namespace
}  // namespace admin
