// The club's figures against a club whose counts are known by construction: who is a member
// of a season, new, renewed and lapsed, each breakdown with its empty values, the towns
// grouped whatever their spelling, the pyramid, the grades of the season, the fees due and
// collected, the selection's filter.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "club/club_figures.h"
#include "club/figure_tables.h"
#include "platform/codepage.h"
#include "stats_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using club_test::kStatsMembers;

// Members of 2026 in the fixture.
bool In2026(int i) { return i <= 260 || i > 290; }

// Zero lines are left out because Expected below knows just the values that occur, while a
// breakdown keeps its empty pick-list lines. The sum is checked here as well, so each call also
// proves that the lines add up to the breakdown's own total.
std::map<std::string, int> Counts(const club::Breakdown& b) {
  std::map<std::string, int> counts;
  int sum = 0;
  for (const club::FigureLine& line : b.lines) {
    if (line.Count() > 0) counts[line.label] = line.Count();
    sum += line.Count();
  }
  EXPECT_EQ(sum, b.total);
  return counts;
}

// The expected counts come straight from the fixture's value functions, without the club's tables.
// An empty value goes under the label the breakdowns use for it, so the two maps can be compared
// whole.
std::map<std::string, int> Expected(const std::function<std::string(int)>& value) {
  std::map<std::string, int> counts;
  for (int i = 1; i <= kStatsMembers; ++i) {
    if (In2026(i)) {
      const std::string v = value(i);
      ++counts[v.empty() ? "non renseigné" : v];
    }
  }
  return counts;
}

// The club is built once and shared by the suite, so these tests must leave it as it is. Tests
// that change a record or add presences, such as ClubFiguresOfADeletedMember, build a folder of
// their own.
class ClubFigures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    club_test::MakeStatsClub(Folder());
  }
  static void TearDownTestSuite() { delete dir_; }
  static fs::path Folder() { return dir_->path() / "data"; }
  // Season 0 asks for the latest season, 2026 in this club. The filter is written in UTF-8 here
  // and handed over in the ANSI code page, which matters for a value such as 'Féminin'. The 10 is
  // the length of the trend: seasons 2017 to 2026.
  static club::Figures Read(int season = 0, const std::string& filter = "") {
    return club::ReadFigures(Folder(), {season, platform::Utf8ToAnsi(filter), 10});
  }
  static testing_support::TempDir* dir_;
};
testing_support::TempDir* ClubFigures::dir_ = nullptr;

TEST_F(ClubFigures, SeasonsMembersNewRenewedAndLapsedFollowTheRegisterAndTheRecords) {
  const club::Figures f = Read();
  EXPECT_EQ(f.season, 2026);  // the latest season a record or the register names
  EXPECT_EQ(f.members.size(), 270u);
  // Added means absent the season before, not new to the club. Members 151 to 200 sat out 2025 and
  // count with 291 to 300: 50 + 10 = 60. The renewed are the other 210 of the 270.
  EXPECT_EQ(f.added.size(), 60u);
  EXPECT_EQ(f.renewed.size(), 210u);
  EXPECT_EQ(f.lapsed.size(), 30u);
  EXPECT_EQ(f.lapsed.front(), 261);
  EXPECT_EQ(f.lapsed.back(), 290);
  ASSERT_EQ(f.seasons.size(), 10u);
  // The rows balance: members are added plus renewed, and lapsed is last season's members less the
  // renewed. For 2025 that is 90 + 150 = 240 and 200 - 150 = 50; for 2026, 60 + 210 = 270 and 240
  // - 210 = 30. Seasons without members stay in the trend as zeros.
  struct Case {
    int season, members, added, renewed, lapsed;
  } cases[] = {{2017, 0, 0, 0, 0},     {2023, 0, 0, 0, 0},      {2024, 200, 200, 0, 0},
               {2025, 240, 90, 150, 50}, {2026, 270, 60, 210, 30}};
  for (const Case& c : cases) {
    const club::SeasonTrend& s = f.seasons[static_cast<size_t>(c.season - 2017)];
    EXPECT_EQ(s.season, c.season);
    EXPECT_EQ(s.members, c.members) << c.season;
    EXPECT_EQ(s.added, c.added) << c.season;
    EXPECT_EQ(s.renewed, c.renewed) << c.season;
    EXPECT_EQ(s.lapsed, c.lapsed) << c.season;
  }
}

TEST_F(ClubFigures, EachBreakdownCountsEveryMemberOnceWithEmptyValuesNotGiven) {
  const club::Figures f = Read();
  struct Case {
    const char* name;
    const club::Breakdown& breakdown;
    std::function<std::string(int)> value;
  } cases[] = {
      {"sex", f.bySex, club_test::StatsSex},
      {"category", f.byCategory, club_test::StatsCategory},
      {"belt", f.byBelt, club_test::StatsBelt},
      {"nationality", f.byNationality, club_test::StatsNation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.breakdown.total, 270) << c.name;
    EXPECT_EQ(Counts(c.breakdown), Expected(c.value)) << c.name;
    // Category has no "non renseigné" line at its end, the three others do. The std::string makes
    // this a comparison of text; two const char pointers would be compared by address.
    EXPECT_EQ(c.breakdown.lines.back().label == "non renseigné", c.name != std::string("category")) << c.name;
  }
  // The pick lists' order, empty lines kept: a table that reads the same every season.
  ASSERT_EQ(f.bySex.lines.size(), 3u);
  EXPECT_EQ(f.bySex.lines[0].label, "Masculin");
  EXPECT_EQ(f.bySex.lines[1].label, "Féminin");
  EXPECT_EQ(f.byCategory.lines.front().label, "Poussins 1");
  EXPECT_EQ(f.byBelt.lines.front().label, "Blanches");
  EXPECT_EQ(f.byBelt.lines[10].label, "Noires");
  EXPECT_EQ(f.byNationality.lines.front().label, "Française");
}

TEST_F(ClubFigures, TownsSpelledTwoWaysCountOnceTopFifteenThenOthers) {
  const club::Figures f = Read();
  const club::Breakdown& towns = f.byTown;
  int montargis = 0, empty = 0;
  for (int i = 1; i <= kStatsMembers; ++i) {
    if (In2026(i)) {
      const std::string town = club_test::StatsTown(i);
      if (town.empty()) ++empty;
      else if (town == " MONTARGIS" || town == "Montargis") ++montargis;
    }
  }
  ASSERT_EQ(towns.lines.size(), 17u);  // 15 towns, "autres", "non renseigné"
  EXPECT_EQ(towns.lines[0].label, "Montargis");  // the spelling most of them have
  EXPECT_EQ(towns.lines[0].Count(), montargis);
  EXPECT_EQ(towns.lines[15].label, "autres");
  EXPECT_EQ(towns.lines[16].label, "non renseigné");
  EXPECT_EQ(towns.lines[16].Count(), empty);
  int sum = 0;
  for (size_t i = 0; i < towns.lines.size(); ++i) {
    sum += towns.lines[i].Count();
    // The descending order holds for the 15 named towns. "autres" and "non renseigné" keep their
    // places at 15 and 16 whatever their counts, so they are left out of the comparison.
    if (i > 0 && i < 15) {
      EXPECT_GE(towns.lines[i - 1].Count(), towns.lines[i].Count()) << towns.lines[i].label;
    }
    for (size_t j = 0; j < i; ++j) EXPECT_NE(towns.lines[i].label, towns.lines[j].label);
  }
  EXPECT_EQ(sum, 270);
  // 19 "VILLE NN" towns: the four smallest go to "autres".
  EXPECT_GT(towns.lines[15].Count(), 0);
}

TEST(ClubFiguresOfADeletedMember, KeepItsPastSeasonsAndLeaveTheOneItsRecordIsIn) {
  testing_support::TempDir dir;
  const fs::path folder = dir / "data";
  club_test::MakeStatsClub(folder);
  // An asterisk in the first byte is the dBase mark of a deleted record; the record stays in the
  // file, so the numbers of the others do not move. The table is a temporary, gone before the
  // figures are read.
  club::MemberTable(folder, true).Update(1, [](uint8_t* record) {
    record[0] = '*';
    return true;
  });
  const club::Figures now = club::ReadFigures(folder, {});
  EXPECT_EQ(now.members.size(), 269u);
  EXPECT_EQ(now.lapsed.size(), 31u);  // gone since last season
  EXPECT_EQ(now.lapsed.front(), 1);
  // Member 1 was of 2025 too, and the count stays at 240: a past season is counted from the
  // register's rows, which the deletion mark does not touch.
  EXPECT_EQ(club::ReadFigures(folder, {2025, {}, 10}).members.size(), 240u);
}

TEST(TownKey, CaseAccentsBlanksAndHyphensDoNotSeparateTowns) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {" MONTARGIS", "Montargis", true},         {"Saint-Étienne", "SAINT ETIENNE", true},
      {"Châlette-sur-Loing", "chalette sur loing ", true}, {"Montargis", "Montargy", false},
      {"Paris", "Pari", false},
  };
  for (const Case& c : cases) EXPECT_EQ(club::TownKey(c.a) == club::TownKey(c.b), c.same) << c.a << " / " << c.b;
  EXPECT_TRUE(club::TownKey("   ").empty());
  EXPECT_FALSE(club::TownKey("Sens").empty());
}

TEST_F(ClubFigures, PyramidBandsByAgeInTheSeasonsSecondYearSplitBySex) {
  const club::Figures f = Read();
  ASSERT_EQ(f.pyramid.sexes, (std::vector<std::string>{"Masculin", "Féminin", "non renseigné"}));
  ASSERT_EQ(f.pyramid.bands.size(), 18u);
  EXPECT_EQ(f.pyramid.bands[0].label, "0-4");
  EXPECT_EQ(f.pyramid.bands[16].label, "80 et plus");
  EXPECT_EQ(f.pyramid.bands[17].label, "non renseigné");
  std::vector<std::vector<size_t>> expected(18, std::vector<size_t>(3));
  for (int i = 1; i <= kStatsMembers; ++i) {
    if (!In2026(i)) continue;
    const std::string birth = club_test::StatsBirth(i);
    // Age is counted in 2027, the second year of season 2026, in steps of five: born in 2015 gives
    // 12, and 12 / 5 = 2, the third band. The division has no cap, so it fits ages up to 84; 85
    // would give 17, the row of the members without a birth date.
    const size_t band = birth.empty() ? 17 : static_cast<size_t>((2027 - std::stoi(birth.substr(0, 4))) / 5);
    const std::string sex = club_test::StatsSex(i);
    ++expected[band][sex == "Masculin" ? 0 : sex == "Féminin" ? 1 : 2];
  }
  for (size_t band = 0; band < 18; ++band)
    for (size_t sex = 0; sex < 3; ++sex)
      EXPECT_EQ(f.pyramid.bands[band].bySex[sex].size(), expected[band][sex]) << f.pyramid.bands[band].label;
}

TEST_F(ClubFigures, GradesOfTheSeasonAndFeesDue) {
  const club::Figures f = Read();
  ASSERT_EQ(f.grades.lines.size(), 1u);  // the dans of June 2026 are season 2025's
  EXPECT_EQ(f.grades.lines[0].label, "Jaunes");
  EXPECT_EQ(f.grades.lines[0].Count(), 20);
  EXPECT_EQ(f.fees.members, 270);
  // Amounts are whole cents: 135.50 a member, 270 times, is 3658500, the 36585,00 of the CSV test.
  // The last entry is the total and entry 1 the part of 100.00 a member.
  EXPECT_EQ(f.fees.cents.back(), 270 * 13550);
  EXPECT_EQ(f.fees.cents[1], 270 * 10000);
  EXPECT_EQ(f.fees.collected, 10 * 10000);
  EXPECT_EQ(Read(2025).fees.collected, 5000);
  EXPECT_EQ(Read(0, "SEXE='Féminin'").fees.collected, 5 * 10000);  // members 1, 3, 5, 7, 9

  const club::Figures before = Read(2025);
  ASSERT_EQ(before.grades.lines.size(), 1u);
  EXPECT_EQ(before.grades.lines[0].label, "1er dan");
  EXPECT_EQ(before.grades.lines[0].Count(), 5);
}

TEST_F(ClubFigures, APastSeasonCountsTheRegisterRowsAsAtRegistration) {
  const club::Figures f = Read(2025);
  EXPECT_EQ(f.members.size(), 240u);
  EXPECT_EQ(f.added.size(), 90u);
  EXPECT_EQ(f.lapsed.size(), 50u);
  int women = 0;
  for (int i = 1; i <= kStatsMembers; ++i) {
    // This is the membership of 2025: 1 to 150 and 201 to 290, which makes the 240 above. In2026
    // would not do here, since it takes in 151 to 200 and leaves out 261 to 290.
    if ((i <= 150 || (i > 200 && i <= 290)) && club_test::StatsSex(i) == "Féminin") ++women;
  }
  EXPECT_EQ(Counts(f.bySex)["Féminin"], women);
}

TEST_F(ClubFigures, AFilterCountsOnlyTheMembersItSelects) {
  const club::Figures f = Read(0, "SEXE='Féminin'");
  EXPECT_EQ(f.members.size(), static_cast<size_t>(Expected(club_test::StatsSex)["Féminin"]));
  ASSERT_EQ(Counts(f.bySex).size(), 1u);
  // The lapsed too are the selection's.
  for (int32_t m : f.lapsed) EXPECT_EQ(m % 2, 1);
  EXPECT_THROW(Read(0, "NOPE = 1"), club::FilterError);
}

TEST_F(ClubFigures, TablesHoldTheFiguresAndExportAsCsvWithTheComma) {
  const club::Figures f = Read();
  const std::vector<club::FigureTable> tables = club::FigureTables(f);
  ASSERT_EQ(tables.size(), 10u);
  const club::FigureTable& sex = tables[1];
  EXPECT_EQ(sex.id, "by_sex");
  EXPECT_EQ(sex.rows[0].cells[0], "Masculin");
  EXPECT_EQ(sex.rows[0].cells[1], std::to_string(f.bySex.lines[0].Count()));
  EXPECT_EQ(sex.rows[0].members[0], f.bySex.lines[0].members);
  const std::string csv = club::TablesCsv(tables);
  // A table is written as its title, its header and its rows, with CRLF line ends. Fields are
  // split by semicolons because the comma is the decimal sign.
  EXPECT_NE(csv.find("Par sexe\r\nSexe;Membres;Part\r\nMasculin;"), std::string::npos) << csv.substr(0, 400);
  EXPECT_NE(csv.find("Total dû;36585,00\r\nEncaissé;1000,00\r\n"), std::string::npos);
  EXPECT_NE(csv.find("2026 - 2027;270;60;210;30\r\n"), std::string::npos);
}

TEST(ShareText, TenthsRoundHalfUpAndPrintWithTheComma) {
  struct Case {
    int count, total;
    const char* text;
  } cases[] = {{1, 3, "33,3 %"}, {2, 3, "66,7 %"}, {1, 8, "12,5 %"}, {0, 0, "0,0 %"}, {7, 7, "100,0 %"}};
  // Shares are held in tenths of a percent: 2 of 3 is 666.67 tenths, rounded to 667 and printed
  // 66,7. A total of 0 gives 0 instead of a division by zero.
  for (const Case& c : cases) EXPECT_EQ(club::ShareText(club::ShareTenths(c.count, c.total)), c.text);
  EXPECT_EQ(club::CentsText(-5), "-0,05");
  EXPECT_EQ(club::CentsText(3658500), "36585,00");
}

}  // namespace

// A club that ticks presences gets one more table: per class, the season's presences by the
// selection's members (a day twice counts once; another season's and a moved member's not).
TEST(ClubFiguresAttendance, PerClassPresencesMembersAndDaysOfTheSeason) {
  testing_support::TempDir dir;
  const fs::path folder = dir.path() / "data";
  club_test::MakeStatsClub(folder);
  EXPECT_EQ(club::FigureTables(club::ReadFigures(folder, {0, "", 10})).size(), 10u);
  std::vector<club::MemberFacts> facts = club::MemberTable(folder, false).ReadAll();
  {
    club::PresenceRegister reg(folder, true, true);
    auto tick = [&](int32_t m, const char* lesson, const char* day) {
      reg.AddOnce({0, m, facts[m].fingerprint, lesson, day, ""});
    };
    tick(1, "Enfants", "20261005");
    tick(2, "Enfants", "20261005");
    tick(1, "Enfants", "20261012");
    tick(1, "Enfants", "20261012");  // kept once
    tick(2, "Adultes", "20261006");
    tick(3, "Adultes", "20250915");  // season 2025
    // Record 4 exists, but this row's fingerprint is another person's. A row counts for a member
    // when number and fingerprint agree, so Adultes stays at one presence.
    reg.AddOnce({0, 4, {"AUTRE", "Personne", "20000101"}, "Adultes", "20261006", ""});  // moved away
  }
  const club::Figures f = club::ReadFigures(folder, {2026, "", 10});
  ASSERT_TRUE(f.attendance);
  std::map<std::string, club::ClassAttendance> byClass;
  for (const club::ClassAttendance& c : *f.attendance) byClass[c.className] = c;
  ASSERT_EQ(byClass.size(), 2u);
  // Members 1 and 2 on 5 October and member 1 on the 12th make three presences by two people on
  // two days.
  EXPECT_EQ(byClass["Enfants"].presences, 3);
  EXPECT_EQ(byClass["Enfants"].members, 2);
  EXPECT_EQ(byClass["Enfants"].days, 2);
  EXPECT_EQ(byClass["Enfants"].who, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(byClass["Adultes"].presences, 1);
  const std::vector<club::FigureTable> tables = club::FigureTables(f);
  ASSERT_EQ(tables.size(), 11u);
  EXPECT_EQ(tables.back().id, "attendance");
  // The selection's members only: member 2 is a woman in the fixture when 1 is not.
  const club::Figures women = club::ReadFigures(folder, {2026, platform::Utf8ToAnsi("SEXE='Féminin'"), 10});
  int presences = 0;
  for (const club::ClassAttendance& c : *women.attendance) presences += c.presences;
  // Members 1 and 2 have two counted presences each, so the total follows from whichever of them
  // the filter keeps. Member 3's tick is of 2025 and adds nothing.
  EXPECT_EQ(presences, (club_test::StatsSex(1) == "Féminin" ? 2 : 0) + (club_test::StatsSex(2) == "Féminin" ? 2 : 0));
}
