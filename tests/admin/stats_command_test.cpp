// tatamix-admin stats, run as users run it, over the club whose figures are known by
// construction: the one JSON object and its keys, a past season, a filter, what it refuses.
#include <gtest/gtest.h>

#include "admin_run.h"
#include "club/stats_fixture.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
namespace fs = std::filesystem;

// The club is built once and shared, since these tests only ask for figures. A test that changed
// the data folder would alter what the tests after it count.
class StatsCommand : public ::testing::Test {
 protected:
  // dir_ must be set before Folder() is called, because Folder() dereferences it.
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    club_test::MakeStatsClub(Folder());
  }
  static void TearDownTestSuite() { delete dir_; }
  static fs::path Folder() { return dir_->path() / "data"; }
  // Puts the subcommand and the data folder first, then the caller's arguments. The scratch folder
  // passed to Admin is the parent of "data", so it stays apart from the club's own files.
  admin_test::Run Stats(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"stats", "--data", Folder().string()};
    args.insert(args.end(), more.begin(), more.end());
    return Admin(args, dir_->path());
  }
  // Owned by the suite: valid from SetUpTestSuite to TearDownTestSuite, and null before.
  static testing_support::TempDir* dir_;
};
testing_support::TempDir* StatsCommand::dir_ = nullptr;

bool Has(const std::string& out, const std::string& piece) { return out.find(piece) != std::string::npos; }

TEST_F(StatsCommand, PrintsEveryFigureAsOneObjectWithItsKeysInOrder) {
  const admin_test::Run run = Stats();
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  // Each search starts where the previous key was found, so a key printed too early is not found
  // and the order is checked along with the presence.
  size_t at = 0;
  for (const char* key : {"members", "by_category", "by_sex", "by_belt", "by_town", "by_nationality", "pyramid", "new",
                          "renewed", "lapsed", "seasons"}) {
    const size_t found = run.out.find("\"" + std::string(key) + "\":", at);
    ASSERT_NE(found, std::string::npos) << key << " in " << run.out;
    at = found;
  }
  EXPECT_TRUE(run.out.starts_with("{\"members\":270,")) << run.out.substr(0, 80);
  // New and renewed add up to the members, 60 + 210 = 270; the 30 lapsed are not among them.
  EXPECT_TRUE(Has(run.out, "\"new\":60,\"renewed\":210,\"lapsed\":30,")) << run.out;
  // " MONTARGIS" and "Montargis" are one town, in the spelling most members have.
  EXPECT_TRUE(Has(run.out, "\"by_town\":[{\"label\":\"Montargis\",\"count\":"));
  EXPECT_FALSE(Has(run.out, "MONTARGIS"));
  EXPECT_TRUE(Has(run.out, "{\"label\":\"autres\",\"count\":"));
  int notGivenSex = 0;
  // Recounts by hand: 261 to 290 are left out, which leaves 270 of 300. The multiples of ten are
  // 26 up to 260, plus 300 itself, so 27, or 10.0 % of 270.
  for (int i = 1; i <= 300; ++i)
    if ((i <= 260 || i > 290) && i % 10 == 0) ++notGivenSex;
  ASSERT_EQ(notGivenSex, 27);
  // The closing bracket in the expected text also pins this entry as the last of its list.
  EXPECT_TRUE(Has(run.out, "{\"label\":\"non renseigné\",\"count\":27,\"share\":10.0}]")) << run.out;
  EXPECT_TRUE(Has(run.out, "{\"band\":\"non renseigné\",\"counts\":{\"Masculin\":"));
  // A season without members is listed with none.
  EXPECT_TRUE(Has(run.out, "{\"season\":2023,\"name\":\"SAISON 2023 - 2024\",\"members\":0,\"new\":0,\"renewed\":0,\"lapsed\":0}"));
  // Nobody was a member in 2023, so all 200 members of 2024 count as new.
  EXPECT_TRUE(Has(run.out, "{\"season\":2024,\"name\":\"SAISON 2024 - 2025\",\"members\":200,\"new\":200,"));
  EXPECT_TRUE(run.out.ends_with("\"lapsed\":30}]}\n"));
}

TEST_F(StatsCommand, ASeasonAndAFilterChooseWhoIsCounted) {
  const admin_test::Run past = Stats({"--season", "2025"});
  ASSERT_EQ(past.status, 0) << past.err;
  EXPECT_TRUE(past.out.starts_with("{\"members\":240,")) << past.out.substr(0, 80);
  // 90 new and 150 renewed make 240; of the 200 members of 2024, 150 renewed, so 50 lapsed.
  EXPECT_TRUE(Has(past.out, "\"new\":90,\"renewed\":150,\"lapsed\":50,"));
  // The list of seasons ends with the one asked for; a later season is not printed.
  EXPECT_TRUE(past.out.ends_with("\"season\":2025,\"name\":\"SAISON 2025 - 2026\",\"members\":240,\"new\":90,\"renewed\":150,\"lapsed\":50}]}\n"));

  const admin_test::Run women = Stats({"--filter", "SEXE='Féminin'"});
  ASSERT_EQ(women.status, 0) << women.err;
  // A value the filter excludes keeps its entry, with zeros, instead of disappearing.
  EXPECT_TRUE(Has(women.out, "\"by_sex\":[{\"label\":\"Masculin\",\"count\":0,\"share\":0.0},"
                             "{\"label\":\"Féminin\",\"count\":"));
  EXPECT_TRUE(Has(women.out, "\"share\":100.0}]"));

  // A season without members is an answer, not an error: status 0, the categories still listed,
  // and a share of 0.0 where the total to divide by is zero.
  const admin_test::Run empty = Stats({"--season", "2019"});
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(empty.out.starts_with("{\"members\":0,\"by_category\":[{\"label\":\"Poussins 1\",\"count\":0,\"share\":0.0}"));
}

TEST_F(StatsCommand, RefusesWhatItCannotCount) {
  // Each case needs at least one argument, since args[0] names it when the check fails.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--season", "26"}, 2, "--season takes a season's first year"},
      {{"--season", "1999"}, 2, "--season takes a season's first year"},
      {{"--filter", "SEXE='Féminin"}, 2, "is not closed"},
      {{"--filter", "NOPE = 1"}, 2, "the filter does not parse"},
      {{"extra"}, 2, "unexpected argument extra"},
  };
  for (const Case& c : cases) {
    const admin_test::Run run = Stats(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    // Nothing goes to standard output on a refusal, so a script reading the JSON never gets part
    // of one.
    EXPECT_TRUE(run.out.empty());
  }
  // The folder "nothing" is never created. Missing data gives status 3, apart from the 2 of bad
  // usage.
  testing_support::TempDir none;
  const admin_test::Run missing = Admin({"stats", "--data", (none.path() / "nothing").string()}, none.path());
  EXPECT_EQ(missing.status, 3);
  EXPECT_TRUE(Has(missing.err, "Tatamix.dbf is missing")) << missing.err;
}

}  // namespace
