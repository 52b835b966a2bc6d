// Re-registration through the library: what it writes into the register and the member
// records, what it refuses, and the age categories it recomputes.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include "club/age_category.h"
#include "club/rollover.h"
#include "club/season_register.h"
#include "club_fixture.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using club::Role;
using club::Status;

// The result is indexed by record number, so tests can look up members[r.member] directly. Slots
// that hold no member have recNo 0, and a loop over the whole vector must skip them.
std::vector<club::MemberFacts> Members(const fs::path& folder) { return club::MemberTable(folder, false).ReadAll(); }

// Opens the register afresh on each call, so the rows come from what a finished run left in the
// folder. A season is named by its first year: 2026 stands for SAISON 2026 - 2027.
std::vector<club::SeasonRow> RowsOf(const fs::path& folder, int season) {
  club::SeasonRegister reg(folder, false, false);
  std::vector<club::SeasonRow> rows;
  for (club::SeasonRow& r : reg.Rows())
    if (r.season == season) rows.push_back(r);
  return rows;
}

TEST(Rollover, ThreeHundredMembersTwentyUntickedGive280RenewedAnd20Lapsed) {
  testing_support::TempDir dir;
  const fs::path folder = dir / "data";
  club_test::MakeClub(folder, 300, 2026);
  club::RolloverRequest request;
  request.to = 2027;
  request.date = "20270904";
  // Picks 7, 22, 37 and so on up to 292, which is 20 records spread over the table. The expected
  // 280 renewals follow from this step.
  for (int32_t recNo = 7; recNo <= 300; recNo += 15) request.drop.push_back(recNo);
  ASSERT_EQ(request.drop.size(), 20u);

  club::RolloverPlan plan = club::RunRollover(folder, request);
  EXPECT_EQ(plan.Count(Role::kRenew), 280);
  EXPECT_EQ(plan.Count(Role::kLapse), 20);
  EXPECT_FALSE(plan.resumed);
  // The journal must be gone after a complete run, since one still lying there would be read by
  // the next call to RunRollover.
  EXPECT_FALSE(fs::exists(club::RolloverJournalPath(folder)));

  // Last season kept: every member once, as the record stood.
  std::vector<club::SeasonRow> last = RowsOf(folder, 2026);
  ASSERT_EQ(last.size(), 300u);
  for (const club::SeasonRow& r : last) {
    EXPECT_EQ(r.status, Status::kNew);
    EXPECT_DOUBLE_EQ(r.fees[2], 35.5);
    EXPECT_TRUE(r.documents[0]);
    EXPECT_EQ(r.licence, "L" + std::to_string(1000 + r.member));
  }
  std::vector<club::SeasonRow> next = RowsOf(folder, 2027);
  // A lapsed member gets a row in the new season too, marked kLapsed and without a registration
  // date, so the count is 300 and not 280.
  ASSERT_EQ(next.size(), 300u);
  const std::vector<club::MemberFacts> members = Members(folder);
  int renewed = 0, lapsed = 0;
  for (const club::SeasonRow& r : next) {
    const bool dropped = std::find(request.drop.begin(), request.drop.end(), r.member) != request.drop.end();
    EXPECT_EQ(r.status, dropped ? Status::kLapsed : Status::kRenewed) << r.member;
    (dropped ? lapsed : renewed)++;
    // The record of a lapsed member stays at 2026. That is what keeps the member out of the
    // following re-registration, which takes only those whose record carries the season before.
    EXPECT_EQ(members[r.member].season, dropped ? 2026 : 2027) << r.member;
    EXPECT_EQ(r.registered, dropped ? "" : "20270904");
    if (!dropped) {
      EXPECT_EQ(r.category, members[r.member].category) << "the row and the record agree";
    }
  }
  EXPECT_EQ(renewed, 280);
  EXPECT_EQ(lapsed, 20);
  std::vector<club::SeasonSummary> summaries = club::Summaries(club::SeasonRegister(folder, false, false).Rows());
  ASSERT_EQ(summaries.size(), 2u);
  // The summaries run from the oldest season, so index 1 is 2027. Its members leave out the
  // lapsed, who are listed apart: 280 + 20 make the 300 rows.
  EXPECT_EQ(summaries[1].members.size(), 280u);
  EXPECT_EQ(summaries[1].lapsed.size(), 20u);
  EXPECT_EQ(summaries[1].bySex.size(), 2u);
  EXPECT_TRUE(club::SeasonRegister(folder, false, false).Table().Check().empty());
}

TEST(Rollover, RecomputesCategoriesAndResetsFeesOnlyWhenAsked) {
  testing_support::TempDir dir;
  for (bool reset : {false, true}) {
    // Each pass needs its own folder, because a second run to 2027 in the same one would be
    // refused as already existing.
    const fs::path folder = dir / (reset ? "reset" : "keep");
    club_test::MakeClub(folder, 60, 2026);
    club::RolloverRequest request;
    request.to = 2027;
    request.resetFees = reset;
    club::RunRollover(folder, request);
    for (const club::MemberFacts& m : Members(folder)) {
      if (m.recNo == 0) continue;
      const int birthYear = std::stoi(m.fingerprint.birth.substr(0, 4));
      // Passing Séniors as the current category makes it the expected answer for adults, whose
      // category otherwise depends on what the record held before.
      const std::string expected = club::CategoryForSeason(birthYear, 2027, platform::Utf8ToAnsi("Séniors"));
      // The record holds code page 850 text and the expected name is ANSI, where an é is a
      // different byte. Both sides are turned into UTF-8 before they are compared.
      EXPECT_EQ(platform::ToUtf8(850, m.category), platform::AnsiToUtf8(expected)) << m.recNo;
      EXPECT_DOUBLE_EQ(m.fees[2], reset ? 0 : 35.5);
      EXPECT_DOUBLE_EQ(m.fees[6], reset ? 0 : 135.5);
    }
    // Last season's row keeps what was paid.
    for (const club::SeasonRow& r : RowsOf(folder, 2026)) EXPECT_DOUBLE_EQ(r.fees[6], 135.5);
  }
}

TEST(Rollover, RefusesWhatItCannotDo) {
  testing_support::TempDir dir;
  const fs::path folder = dir / "data";
  club_test::MakeClub(folder, 5, 2026);
  // Calls PlanRollover alone, so a refusal has to come while planning. Only a ClubError counts as
  // one; any other exception escapes the lambda and fails the test.
  auto refused = [&](club::RolloverRequest request, const std::string& part) {
    try {
      club::PlanRollover(folder, request);
      ADD_FAILURE() << "accepted; expected \"" << part << "\"";
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  };
  refused({1999, {}, false, {}}, "not a season's first year");
  refused({2030, {}, false, {}}, "no member in SAISON 2029 - 2030");
  refused({2027, {9}, false, {}}, "record 9 is not a member of SAISON 2026 - 2027");
  // This run must succeed: it creates the 2027 season that the next refusal complains about.
  club::RunRollover(folder, {2027, {}, false, {}});
  refused({2027, {}, false, {}}, "SAISON 2027 - 2028 already exists in " + (folder / "Saisons.dbf").string());
  for (const char* text : {"2027", "2000", "9998"}) EXPECT_TRUE(club::ParseSeasonYear(text)) << text;
  // A year is exactly four digits from 2000 to 9998, with no sign, space or extra zero. A season's
  // name also prints the following year, and after 9999 that would take five digits.
  for (const char* text : {"27", "20x7", "1999", "9999", "+2027", " 2027", "02027", ""})
    EXPECT_FALSE(club::ParseSeasonYear(text)) << text;
}

TEST(Rollover, MembersWhoJoinedTheNewSeasonAlreadyAreCountedNew) {
  testing_support::TempDir dir;
  const fs::path folder = dir / "data";
  members::CreateDataFolder(folder, [](dbf::DbfFile& file) {
    club_test::AppendMembers(file, 1, 4, 2026);
    club_test::AppendMembers(file, 5, 2, 2027);  // typed in this September, before the re-registration
  });
  // Records 1 to 4 are in 2026 and 5 and 6 already in 2027. Dropping record 2 leaves 1, 3 and 4 to
  // renew, and the other two count as joining.
  club::RolloverPlan plan = club::RunRollover(folder, {2027, {2}, false, {}});
  EXPECT_EQ(plan.Count(Role::kRenew), 3);
  EXPECT_EQ(plan.Count(Role::kLapse), 1);
  EXPECT_EQ(plan.Count(Role::kJoin), 2);
  std::vector<club::SeasonSummary> s = club::Summaries(club::SeasonRegister(folder, false, false).Rows());
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].added.size(), 2u);
  EXPECT_EQ(s[1].renewed.size(), 3u);
  EXPECT_EQ(s[1].members.size(), 5u);
  // A year later the lapsed member is no longer carried, the others are renewed again.
  plan = club::RunRollover(folder, {2028, {}, false, {}});
  // The five are the three renewed and the two who joined. Record 2 still says 2026, so it is
  // neither renewed nor lapsed a second time.
  EXPECT_EQ(plan.Count(Role::kRenew), 5);
  EXPECT_EQ(plan.Count(Role::kLapse), 0);
}

TEST(Rollover, ADamagedJournalIsNamedAndNothingIsWritten) {
  testing_support::TempDir dir;
  const fs::path folder = dir / "data";
  club_test::MakeClub(folder, 3, 2026);
  struct Case {
    const char* text;
    const char* problem;
  } cases[] = {
      {"", "does not start as a journal"},
      {"TATAMIX RE-REGISTRATION 1\nfrom 2026\nto 2027\nfees keep\ndate 20270901\nR 1 2\n", "cut short"},
      {"TATAMIX RE-REGISTRATION 1\nfrom 2026\nto 2027\nfees keep\ndate 20270901\nR 1 x\nend\n", "bad member number"},
      {"TATAMIX RE-REGISTRATION 1\nfrom 2025\nto 2027\nfees keep\ndate 20270901\nend\n", "lacks its seasons"},
      {"TATAMIX RE-REGISTRATION 1\nfrom 2026\nto 2027\nfees keep\ndate 20270901\nR 1 1\nend\n", "bad member number"},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // RunRollover looks for it. Opening it also empties the journal of the previous case.
    std::ofstream(club::RolloverJournalPath(folder), std::ios::binary) << c.text;
    try {
      club::RunRollover(folder, {2027, {}, false, {}});
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find("Saisons.jnl: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
    EXPECT_FALSE(club::SeasonRegister::Exists(folder));
  }
}

// The program runs under fr_FR, whose printf writes a decimal comma: no table may get one.
TEST(Rollover, WritesNumbersWithAPointUnderACommaLocale) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) GTEST_SKIP() << "fr_FR.UTF-8 is not generated";
  testing_support::TempDir dir;
  const fs::path folder = dir / "data";
  club_test::MakeClub(folder, 3, 2026);
  club::RunRollover(folder, {2027, {}, true, {}});
  // Put back before the assertions below, since a failing ASSERT leaves the test at once and would
  // carry the comma locale into later tests.
  std::setlocale(LC_NUMERIC, before.c_str());
  club::SeasonRegister reg(folder, false, false);
  std::vector<club::SeasonRow> rows = reg.Rows();
  // Three members with a row in each of two seasons. The first row is from 2026 and still shows
  // 135.50, while the member's own record, reset by this run, shows 0.00.
  ASSERT_EQ(rows.size(), 6u);
  std::vector<uint8_t> record;
  ASSERT_TRUE(reg.Table().Read(rows[0].row, record));
  EXPECT_EQ(reg.Table().Bytes(record.data(), reg.Table().Field("TOTAL")), "    135.50");
  EXPECT_EQ(reg.Table().Bytes(record.data(), reg.Table().Field("MEMBRE")), "         1");
  club::MemberTable members(folder, false);
  // ReadRecord fills a buffer the caller provides, so it must have the member table's record size
  // first; until here it was sized for the register.
  record.resize(static_cast<size_t>(members.File().RecordSize()));
  ASSERT_TRUE(members.File().ReadRecord(1, record.data()));
  EXPECT_EQ(members.File().FieldBytes(members.File().FieldIndex("TOTAL"), record.data()), "      0.00");
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  } cases[] = {{0, 10, 2, "      0.00"}, {-3.5, 6, 2, " -3.50"}, {0.005, 6, 2, "  0.01"},
               {123456, 5, 0, "*****"}, {2027, 4, 0, "2027"},    {-0.001, 6, 2, "  0.00"}};
  // Text is right-aligned to the width. A number that does not fit becomes asterisks, as 123456
  // does in 5 places, and -0.001 rounds to zero without keeping its minus sign.
  for (const Case& c : cases) EXPECT_EQ(club::NumberFieldText(c.value, c.width, c.decimals), c.text) << c.value;
}

TEST(AgeCategory, FollowsThePrintedAgeTable) {
  const std::string veterans = platform::Utf8ToAnsi("Vétérans");
  const std::string seniors = platform::Utf8ToAnsi("Séniors");
  struct Case {
    int birthYear;
    std::string current;
    std::string expected;
  } cases[] = {
      // Ages in 2028, the year the sheet of SAISON 2027 - 2028 counts from.
      {2023, "Poussins 1", "Poussins 1"},  // 5: younger than the table, kept
      {2022, "", "Poussins 1"},            // 6
      {2021, "", "Poussins 1"},            // 7
      {2020, "", "Poussins 2"},            // 8
      {2019, "", "Poussins 2"},            // 9
      {2018, "", "Pupilles"},              // 10
      {2016, "", "Benjamins"},             // 12
      {2013, "", "Minimes"},               // 15
      {2012, "", "Cadets"},                // 16
      {2011, "", "Cadets"},                // 17
      {2010, "", "Juniors"},               // 18: three years of Juniors
      {2008, "", "Juniors"},               // 20
      {2007, "Juniors", seniors},          // 21
      {1950, veterans, veterans},          // the club's choice among the Séniors stays
      {1950, "Juniors", seniors},
      {0, "Cadets", "Cadets"},             // no birth date
  };
  // The age counted is the season's second year less the birth year: 2028 - 2010 = 18 gives
  // Juniors, and 2028 - 2007 = 21 is the first age past them.
  for (const Case& c : cases)
    EXPECT_EQ(club::CategoryForSeason(c.birthYear, 2027, c.current), c.expected) << c.birthYear;
  EXPECT_EQ(club::SeasonName(2026), "SAISON 2026 - 2027");
}

}  // namespace
