// dump's output, byte for byte, against files written by an earlier build on the same demo
// table: a faster dump must not change a single byte.
#include <gtest/gtest.h>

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
// need JSON escapes or lack a place in code page 850.
class DumpOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Run({"init", "--data", Data(), "--demo", "40"});
    Run({"add", "--data", Data(), "NOM=O\"BRIEN \\ \xC5\x92UVRE", "PRENOM=Tab\there",
         "CONTACTS=ligne 1\r\nctl \x01\x1f fin \x7f \xC2\xAB guillemets \xC2\xBB \xE2\x82\xAC", "CATEGORIE=Pupilles",
         "TAILLE=150", "POIDS=40,5", "NAISSANCE=29/02/2016"});
    Run({"add", "--data", Data(), "NOM=Z\xC3\x89RO", "PRENOM=\xC5\xB8vette",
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

}  // namespace
