// tatamix-admin erase: a member's bytes gone from every file of the data folder (record, memo
// blocks, old index keys, register rows), python3-dbfread reading the record as deleted and
// blank, check passing, every other member and row as before; and the process ended at every
// write of an erasure leaving the member whole or, once the erasure is run again, erased.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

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

// The member's texts as the files may hold them: UTF-8 as given, and code page 850 (é is 0x82).
const char* const kSecrets[] = {"ZYGMUNTOWICZ", "Hel\x82na", "Hel\xC3\xA9na", "helena.zyg@exemple.fr", "0611223344",
                                "allergie aux arachides", "ceinture marron 2019"};

class Erase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Admin({"init", "--data", data_.string(), "--demo", "20"}, dir_.path()).status, 0);
    // Bytes found nowhere else: a pattern picture's runs repeat in the demo members' photos.
    std::mt19937 random(42);
    photo_ = "\xFF\xD8\xFF\xE0";
    for (int i = 0; i < 3000; ++i) photo_ += static_cast<char>(random() & 0xFF);
    std::ofstream(dir_ / "photo.jpg", std::ios::binary) << photo_;
    auto add = Admin({"add", "--data", data_.string(), "NOM=ZYGMUNTOWICZ", "PRENOM=Hel\xC3\xA9na",
                      "NAISSANCE=12/03/2012", "MAIL=helena.zyg@exemple.fr", "PHONE=0611223344", "SAISON=2009",
                      "CONTACTS=allergie aux arachides", "RESULTATS=ceinture marron 2019",
                      "IMAGEKAR=@" + (dir_ / "photo.jpg").string()},
                     dir_.path());
    ASSERT_EQ(add.status, 0) << add.err;
    member_ = "21";
    ASSERT_EQ(Admin({"season", "rollover", "--data", data_.string(), "--to", "2010"}, dir_.path()).status, 0);
    for (const char* who : {"21", "3"})
      ASSERT_EQ(Admin({"grade", "add", "--data", data_.string(), "--member", who, "--grade", "Jaunes", "--date",
                       "2010-06-01"},
                      dir_.path())
                    .status,
                0);
    // Payments: one of today, kept for the accounts; one of 2012, past the keeping time.
    for (const char* date : {"", "2012-10-01"}) {
      std::vector<std::string> pay = {"payment", "add", "--data", data_.string(), "--member", "21", "--amount", "95,50",
                                      "--method", "cash", "--season", "2010"};
      if (*date) pay.insert(pay.end(), {"--date", date});
      auto paid = Admin(pay, dir_.path());
      ASSERT_EQ(paid.status, 0) << paid.err;
    }
    ASSERT_EQ(Admin({"payment", "add", "--data", data_.string(), "--member", "3", "--amount", "10", "--method", "cash",
                     "--season", "2010"},
                    dir_.path())
                  .status,
              0);
    // A scanned certificate, its bytes found nowhere else.
    std::ofstream(dir_ / "scan.pdf", std::ios::binary) << "%PDF-1.4 certificat de ZYGMUNTOWICZ";
    auto scanned = Admin({"documents", "add", "--data", data_.string(), "--member", "21", "--kind", "certificat",
                          "--date", "2010-09-14", "--file", (dir_ / "scan.pdf").string()},
                         dir_.path());
    ASSERT_EQ(scanned.status, 0) << scanned.err;
  }

  // Every line of dump and of the register's lists but the member's, to compare before and after.
  std::vector<std::string> Others() {
    std::vector<std::string> lines;
    for (const auto& line : Lines(Admin({"dump", "--data", data_.string()}, dir_.path()).out))
      if (line.rfind("{\"_recno\":" + member_ + ",", 0) != 0) lines.push_back(line);
    for (const char* table : {"Saisons.dbf", "Grades.dbf", "Reglements.dbf", "Pieces.dbf"})
      for (const auto& line : Lines(Admin({"dump", "--table", (data_ / table).string()}, dir_.path()).out))
        // The member's rows, and after the erasure the payment kept under a pseudonym.
        if (line.find("\"MEMBRE\":" + member_ + ",") == std::string::npos && line.find("\"MEMBRE\":0,") == std::string::npos)
          lines.push_back(line);
    return lines;
  }

  // The secrets (and a run of the photo's bytes) found in the data folder's files.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> found;
    const std::string photoPart = photo_.substr(photo_.size() / 2, 48);
    for (const auto& entry : fs::recursive_directory_iterator(data_)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = ReadAll(entry.path());
      for (const char* secret : kSecrets)
        if (bytes.find(secret) != std::string::npos) found.push_back(entry.path().filename().string() + ": " + secret);
      if (bytes.find(photoPart) != std::string::npos) found.push_back(entry.path().filename().string() + ": photo");
    }
    return found;
  }

  testing_support::TempDir dir_;
  fs::path data_ = dir_ / "data";
  std::string photo_;
  std::string member_;
};

TEST_F(Erase, LeavesNoByteOfTheMemberAndChangesNobodyElse) {
  ASSERT_FALSE(Leftovers().empty());  // the search does find them while they are there
  const std::vector<std::string> before = Others();

  auto erased = Admin({"erase", "--data", data_.string(), "--member", member_, "--yes"}, dir_.path());
  ASSERT_EQ(erased.status, 0) << erased.err;
  EXPECT_NE(erased.out.find("\"rows\":{\"Saisons.dbf\":2,\"Grades.dbf\":1,\"Pieces.dbf\":1,\"Reglements.dbf\":2}"),
            std::string::npos)
      << erased.out;
  EXPECT_NE(erased.out.find("\"files_removed\":[\"21-2010-certificat-1.pdf\"]"), std::string::npos) << erased.out;
  EXPECT_TRUE(fs::is_empty(data_ / "Pieces"));
  EXPECT_NE(erased.out.find("\"pseudonymised\":1"), std::string::npos) << erased.out;
  // The payment of today stays in the accounts under a pseudonym, the old one is gone.
  const std::string payments = Admin({"dump", "--table", (data_ / "Reglements.dbf").string()}, dir_.path()).out;
  EXPECT_NE(payments.find("\"MEMBRE\":0,\"NOM\":\"ANONYME\""), std::string::npos) << payments;
  EXPECT_NE(payments.find("\"MONTANT\":95.5"), std::string::npos) << payments;
  EXPECT_EQ(Lines(payments).size(), 2u) << payments;

  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  EXPECT_EQ(Others(), before);
  auto check = Admin({"check", "--data", data_.string()}, dir_.path());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_FALSE(fs::exists(data_ / "Effacement.jnl"));

  // Erasing it again is refused: nothing is left of it.
  auto again = Admin({"erase", "--data", data_.string(), "--member", member_, "--yes"}, dir_.path());
  EXPECT_EQ(again.status, 3);
  EXPECT_NE(again.err.find("already erased"), std::string::npos) << again.err;

  if (!admin_test::PythonHas("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
  const std::string script =
      "import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1],load=True)\n"
      "r=t.deleted[0]\n"
      "print(len(t.deleted), len(t.records), all(v in ('',None) for v in r.values()))\n";
  std::ofstream(dir_ / "read.py") << script;
  auto read = testing_support::RunProgram("/usr/bin/python3", {(dir_ / "read.py").string(), (data_ / "Tatamix.dbf").string()},
                                          dir_ / "py.txt");
  EXPECT_EQ(read.out, "1 20 True\n") << read.err;
}

TEST_F(Erase, RefusesBadNumbersAndAsksFirst) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--member", "0", "--yes"}, 2},
      {{"--member", "abc", "--yes"}, 2},
      {{"--yes"}, 2},
      {{"--member", "99", "--yes"}, 3},
      {{"--member", "21"}, 2},  // standard input is no terminal: --yes is needed
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"erase", "--data", data_.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Admin(args, dir_.path()).status, c.status) << testing::PrintToString(c.args);
  }
  EXPECT_FALSE(Leftovers().empty());
}

// Ended at each of its writes, an erasure leaves the member whole (before its journal) or, once
// run again, erased: never a member half there.
TEST_F(Erase, EndedAtEveryWriteIsCompletedByTheNextRun) {
  const fs::path pristine = dir_ / "pristine";
  fs::copy(data_, pristine, fs::copy_options::recursive);
  const std::vector<std::string> before = Others();
  ASSERT_EQ(Admin({"erase", "--data", data_.string(), "--member", member_, "--yes"}, dir_.path(),
                  {"TATAMIX_FAULT=at=0,ops=all,report=" + (dir_ / "count").string()})
                .status,
            0);
  const int writes = std::stoi(ReadAll(dir_ / "count"));
  ASSERT_GT(writes, 5);
  for (int at = 1; at <= writes; ++at) {
    for (const char* action : {"exit-before", "exit-torn"}) {
      SCOPED_TRACE(std::string(action) + " at " + std::to_string(at));
      fs::remove_all(data_);
      fs::copy(pristine, data_, fs::copy_options::recursive);
      auto ended = Admin({"erase", "--data", data_.string(), "--member", member_, "--yes"}, dir_.path(),
                         {"TATAMIX_FAULT=at=" + std::to_string(at) + ",action=" + action + ",ops=all"});
      ASSERT_NE(ended.status, 0);
      if (!fs::exists(data_ / "Effacement.jnl")) {
        // Ended before the journal was in place (the member whole, as dump shows it), or
        // after it was removed (the member erased).
        EXPECT_EQ(Others(), before);
        if (Leftovers().empty())
          EXPECT_EQ(Admin({"check", "--data", data_.string()}, dir_.path()).status, 0);
        else
          EXPECT_EQ(Admin({"dump", "--data", data_.string()}, dir_.path()).out,
                    Admin({"dump", "--data", pristine.string()}, dir_.path()).out);
        continue;
      }
      auto finished = Admin({"erase", "--data", data_.string(), "--member", member_, "--yes"}, dir_.path());
      ASSERT_EQ(finished.status, 0) << finished.err;
      EXPECT_NE(finished.out.find("\"resumed\":true"), std::string::npos);
      EXPECT_EQ(Leftovers(), std::vector<std::string>{});
      EXPECT_EQ(Others(), before);
      EXPECT_EQ(Admin({"check", "--data", data_.string()}, dir_.path()).status, 0);
    }
  }
}

}  // namespace
