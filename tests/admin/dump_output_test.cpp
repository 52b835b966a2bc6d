// dump's output, byte for byte, against files written by an earlier build on the same demo
// table: a faster dump must not change a single byte. And its output leaves as the walk
// goes, so a reader sees records before the table has been read to its end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path Golden(const char* name) {
  return std::filesystem::path(TATAMIX_SOURCE_DIR) / "tests" / "admin" / "golden" / name;
}

// 40 demo members (accents, memos with line breaks, photos) and two added ones whose texts
// need JSON escapes, with the "?" that earlier builds stored for a sign code page 850 lacks.
class DumpOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Run({"init", "--data", Data(), "--demo", "40"});
    Run({"add", "--data", Data(), "NOM=O\"BRIEN \\ ?UVRE", "PRENOM=Tab\there",
         "CONTACTS=ligne 1\r\nctl \x01\x1f fin \x7f \xC2\xAB guillemets \xC2\xBB ?", "CATEGORIE=Pupilles",
         "TAILLE=150", "POIDS=40,5", "NAISSANCE=29/02/2016"});
    Run({"add", "--data", Data(), "NOM=Z\xC3\x89RO", "PRENOM=?vette",
         "RESULTATS=\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC \xC3\x9F "
         "\xC3\xBF \xC3\xB1 \xC3\xA7",
         "CATEGORIE=Pupilles"});
  }
  std::string Data() const { return (dir_ / "data").string(); }
  admin_test::Run Run(const std::vector<std::string>& args) {
    auto run = Admin(args, dir_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
  }
  testing_support::TempDir dir_;
};

TEST_F(DumpOutputTest, MatchesTheRecordedOutputInEachOrderAndFiltered) {
  struct Case {
    std::vector<std::string> options;
    const char* golden;
  };
  const Case cases[] = {
      {{}, "dump_demo_nom.jsonl"},
      {{"--record-order"}, "dump_demo_record_order.jsonl"},
      {{"--filter", "CATEGORIE='Pupilles'"}, "dump_demo_pupilles.jsonl"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"dump", "--data", Data()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string expected = ReadAll(Golden(c.golden));
    ASSERT_FALSE(expected.empty()) << c.golden;
    EXPECT_EQ(Run(args).out, expected) << c.golden;
  }
}

TEST(DumpStreaming, RecordsLeaveAsTheyAreReadAndAFullDiskIsAnError) {
  testing_support::TempDir dir;
  const std::string data = (dir / "data").string();
  ASSERT_EQ(Admin({"init", "--data", data, "--demo", "2000"}, dir.path()).status, 0);

  // 2,000 members make far more text than a pipe holds: once the first line is here, dump
  // waits on the pipe in the middle of its walk, and a member added now is still met.
  std::string command = admin_test::Quote(TATAMIX_ADMIN) + " dump --record-order --data " + admin_test::Quote(data);
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char first[8192];
  ASSERT_NE(std::fgets(first, sizeof first, pipe), nullptr);
  EXPECT_EQ(std::string(first).rfind("{\"_recno\":1,", 0), 0u) << first;
  auto added = Admin({"add", "--data", data, "NOM=ARRIVE PENDANT LE DUMP"}, dir.path());
  EXPECT_EQ(added.status, 0) << added.err;
  std::string rest, last;
  char line[8192];
  size_t lines = 1;
  while (std::fgets(line, sizeof line, pipe)) {
    if (std::strchr(line, '\n')) ++lines;
    last = line;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(lines, 2001u);
  EXPECT_NE(last.find("\"_recno\":2001,"), std::string::npos) << last;
  EXPECT_NE(last.find("\"NOM\":\"ARRIVE PENDANT LE DUMP\""), std::string::npos) << last;

  if (std::filesystem::exists("/dev/full")) {
    std::string full = command + " >/dev/full 2>" + admin_test::Quote((dir / "err.txt").string());
    int status = std::system(full.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    std::ifstream err(dir / "err.txt");
    std::string message((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(message.find("cannot write the records"), std::string::npos) << message;
  }
}

}  // namespace
