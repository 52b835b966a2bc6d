// tatamix-admin retention: who is past the club's keeping time, by the member record's season
// and the season register's rows (a lapsed row does not count as a season), N from --seasons,
// else from the data folder's Conservation.txt, else 3.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

// The season under way today, 1 September to 31 August.
int SeasonNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900 - (local.tm_mon + 1 >= 9 ? 0 : 1);
}

std::vector<std::string> Listed(const admin_test::Run& run) {
  std::vector<std::string> names;
  for (const auto& line : Lines(run.out)) {
    const size_t at = line.find("\"name\":\"");
    if (at != std::string::npos) names.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
  }
  return names;
}

TEST(Retention, ListsThoseWhoseLastSeasonIsOlderThanTheClubKeepsThem) {
  testing_support::TempDir dir;
  const fs::path data = dir / "data";
  ASSERT_EQ(Admin({"init", "--data", data.string()}, dir.path()).status, 0);
  const int now = SeasonNow();
  // Record numbers 1… in this order.
  const std::pair<const char*, int> members[] = {
      {"COURANT", now}, {"RECENT", now - 3}, {"ANCIEN", now - 4}, {"PARTI", now - 6}, {"SANSSAISON", 0},
  };
  for (const auto& [name, season] : members) {
    std::vector<std::string> add = {"add", "--data", data.string(), std::string("NOM=") + name, "PRENOM=Lou"};
    if (season) add.push_back("SAISON=" + std::to_string(season));
    ASSERT_EQ(Admin(add, dir.path()).status, 0);
  }
  // PARTI's season carried one further, as lapsed: still gone since its own season.
  ASSERT_EQ(Admin({"season", "rollover", "--data", data.string(), "--to", std::to_string(now - 5), "--drop", "4"},
                  dir.path())
                .status,
            0);

  struct Case {
    std::vector<std::string> extra;
    const char* file;  // Conservation.txt, or nullptr
    std::vector<std::string> listed;
  } cases[] = {
      {{}, nullptr, {"ANCIEN Lou", "PARTI Lou"}},
      {{"--seasons", "5"}, nullptr, {"PARTI Lou"}},
      {{"--seasons", "2"}, nullptr, {"RECENT Lou", "ANCIEN Lou", "PARTI Lou"}},
      {{}, "# the club's choice\nsaisons 10\npaiements 6\n", {}},
      {{"--seasons", "3"}, "saisons 10\n", {"ANCIEN Lou", "PARTI Lou"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.extra) + (c.file ? c.file : ""));
    fs::remove(data / "Conservation.txt");
    if (c.file) std::ofstream(data / "Conservation.txt") << c.file;
    std::vector<std::string> args = {"retention", "--data", data.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto run = Admin(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Listed(run), c.listed);
    EXPECT_NE(run.out.find("\"current_season\":" + std::to_string(now)), std::string::npos) << run.out;
  }

  fs::remove(data / "Conservation.txt");
  EXPECT_EQ(Admin({"retention", "--data", data.string(), "--seasons", "0"}, dir.path()).status, 2);
  std::ofstream(data / "Conservation.txt") << "saisons trois\n";
  auto bad = Admin({"retention", "--data", data.string()}, dir.path());
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("line 1"), std::string::npos) << bad.err;
}

}  // namespace
