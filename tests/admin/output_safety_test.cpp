// Where the commands write: never through a link planted where they write aside or put their
// output (a root-run cron job in a folder another user can write), and never over a file of
// the data folder's tables, whatever name leads to it.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "admin_run.h"
#include "support/planted_link.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OutputSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    auto init = Admin({"init", "--data", Data().string(), "--demo", "12"}, dir.path());
    ASSERT_EQ(init.status, 0) << init.err;
    fs::create_directories(Shared());
    std::ofstream(Victim()) << "le fichier d'un autre";
    if (testing_support::PlantingUser().empty())
      std::printf("[   NOTE   ] links planted by this user: not root, so no other user can plant them\n");
  }
  fs::path Data() const { return dir / "data"; }
  fs::path Shared() const { return dir / "partage"; }
  fs::path Victim() const { return dir / "victime"; }
  bool HasPrint() {
    return Admin({"print"}, dir.path()).err.find("unknown command") == std::string::npos;
  }
  std::string Tables() const {
    return ReadAll(Data() / "Tatamix.dbf") + ReadAll(Data() / "Tatamix.dbt") + ReadAll(Data() / "Tatamix.mdx");
  }
  testing_support::TempDir dir;
};

TEST_F(OutputSafety, NoCommandWritesThroughAPlantedLink) {
  const bool print = HasPrint();
  struct Case {
    const char* what;
    fs::path link;  // planted to the victim before the command
    std::vector<std::string> args;
    bool replaced;  // the command's output now holds the link's name
  };
  const Case cases[] = {
      {"export", Shared() / "liste.CSV", {"export", "csv", "--data", Data().string(), "--out", (Shared() / "liste.CSV").string()}, true},
      {"print", Shared() / "fiche.pdf",
       {"print", "--report", "ages", "--data", Data().string(), "--pdf", (Shared() / "fiche.pdf").string()}, true},
      // The name an earlier rebuild used beside the index.
      {"reindex", Data() / "Tatamix.rebuild.mdx", {"reindex", "--data", Data().string()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "print" && !print) continue;
    ASSERT_TRUE(testing_support::PlantLink(Victim(), c.link));
    auto run = Admin(c.args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(Victim()), "le fichier d'un autre");
    EXPECT_EQ(fs::is_symlink(c.link), !c.replaced);
    if (c.replaced) {
      EXPECT_GT(fs::file_size(c.link), 0u);
    }
  }
  EXPECT_EQ(Admin({"check", "--data", Data().string()}, dir.path()).status, 0);

  // Links named as the next seconds' backup sets, leading to another folder: the backup
  // takes a name of its own, and the links are no backup for check.
  const fs::path to = dir / "sauvegardes";
  fs::create_directories(to);
  const fs::path elsewhere = dir / "ailleurs";
  fs::create_directories(elsewhere);
  const std::time_t now = std::time(nullptr);
  for (int s = 0; s < 4; ++s) {
    const std::time_t when = now + s;
    std::tm local{};
    localtime_r(&when, &local);
    char name[32];
    std::strftime(name, sizeof name, "Tatamix-%Y%m%d-%H%M%S", &local);
    ASSERT_TRUE(testing_support::PlantLink(elsewhere, to / name));
  }
  auto backup = Admin({"backup", "--data", Data().string(), "--to", to.string()}, dir.path());
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_TRUE(fs::is_empty(elsewhere));
  auto check = Admin({"check", "--backup", to.string()}, dir.path());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const fs::path set = check.out.substr(7, check.out.find('\n') - 7);
  EXPECT_FALSE(fs::is_symlink(set)) << set;
  EXPECT_EQ(ReadAll(set / "Tatamix.dbf"), ReadAll(Data() / "Tatamix.dbf"));
}

TEST_F(OutputSafety, NoOutputLandsOnATableFileWhateverItsName) {
  const bool print = HasPrint();
  fs::create_symlink(Data() / "Tatamix.dbf", Shared() / "lien.CSV");
  fs::create_hard_link(Data() / "Tatamix.dbt", Shared() / "copie.pdf");
  struct Case {
    std::vector<std::string> args;
    std::string file;  // the table file the message names
  };
  const std::vector<Case> cases = {
      {{"print", "--report", "list", "--data", Data().string(), "--pdf", (Data() / "Tatamix.dbf").string()},
       (Data() / "Tatamix.dbf").string()},
      {{"print", "--report", "ages", "--data", Data().string(), "--pdf", (Shared() / "copie.pdf").string()},
       (Data() / "Tatamix.dbt").string()},
      {{"export", "csv", "--data", Data().string(), "--out", (Shared() / "lien.CSV").string()},
       (Data() / "Tatamix.dbf").string()},
  };
  const std::string before = Tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    if (c.args[0] == "print" && !print) continue;
    auto run = Admin(c.args, dir.path());
    EXPECT_EQ(run.status, 3);  // an output that cannot be written
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("it is the table file " + c.file + "; choose another name"), std::string::npos) << run.err;
    EXPECT_EQ(Tables(), before);
  }
  EXPECT_TRUE(fs::is_symlink(Shared() / "lien.CSV"));
  EXPECT_EQ(Admin({"check", "--data", Data().string()}, dir.path()).status, 0);
}

}  // namespace
