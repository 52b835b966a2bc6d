// The link from a register row to its member: kept through a normal session and appends by
// another workstation, broken (and said so by name) when another program packs the member
// table, and found again by fingerprint.
#include <gtest/gtest.h>

#include <fstream>

#include "club/rollover.h"
#include "club/season_register.h"
#include "club_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/index/table_indexes.h"
#include "support/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Both tables are opened afresh at each call, so the answer reflects what is on disk after edits
// made through other handles. An empty result means that each row's fingerprint agrees with the
// member record it points to.
std::vector<club::LinkProblem> Problems(const fs::path& folder) {
  club::SeasonRegister reg(folder, false, false);
  return club::CheckLinks(reg.Rows(), club::MemberTable(folder, false).ReadAll());
}

// The member table opened as another workstation opens it.
std::unique_ptr<dbf::DbfFile> Shared(const fs::path& folder) {
  auto file = std::make_unique<dbf::DbfFile>(folder / "Tatamix.dbf");
  // The mode and the indexes are set up before Open, so callers receive a file that is already
  // shared and has its indexes attached.
  file->SetMode(dbf::pmReadWriteOpen);
  dbf::TableIndexes::Attach(*file);
  file->Open();
  return file;
}

// The bytes go into the field as given, so accented text must already be in code page 850, as the
// callers with accents make sure.
void Edit(const fs::path& folder, int32_t recNo, const char* field, const std::string& bytes) {
  auto file = Shared(folder);
  std::vector<uint8_t> record(static_cast<size_t>(file->RecordSize()));
  // Locking comes first and brings the current record into the buffer. One field is then changed
  // and the whole record posted, so the other fields keep their values.
  file->LockRecordForEdit(recNo, record.data());
  club_test::PutText(*file, record.data(), field, bytes);
  file->PostEditedRecord(recNo, record.data());
}

class MemberLink : public ::testing::Test {
 protected:
  // Twelve members of season 2026 are rolled over to 2027 with member 3 left to lapse. Each member
  // then has two register rows, 24 in all, and the counts in the tests below follow from that.
  void SetUp() override {
    club_test::MakeClub(folder_, 12, 2026);
    club::RunRollover(folder_, {2027, {3}, false, "20270904"});
  }
  testing_support::TempDir dir_;
  // Built from dir_, so it must stay declared after it. The club sits in a subfolder, which leaves
  // room beside it for scripts, output and damaged copies.
  fs::path folder_ = dir_ / "data";
};

TEST_F(MemberLink, HoldsThroughEditsAndAppendsOfAnotherWorkstation) {
  // The town is not part of the fingerprint, which is made of surname, first name and birth date,
  // so this edit must not raise a problem.
  Edit(folder_, 5, "VILLE", "DOUAI");
  // The appends run in a separate process, with its own handles and locks, as they would on a
  // second workstation.
  ASSERT_EQ(testing_support::RunInChild([&] {
              auto file = Shared(folder_);
              club_test::AppendMembers(*file, 13, 30, 2027);
            }),
            0);
  EXPECT_TRUE(Problems(folder_).empty());
  club::MemberHistory history =
      club::HistoryOf(club::SeasonRegister(folder_, false, false).Rows(), club::MemberTable(folder_, false).ReadAll(), 3);
  // Asserted rather than expected because the next lines index both seasons.
  ASSERT_EQ(history.seasons.size(), 2u);
  EXPECT_EQ(history.seasons[0].season, 2026);
  EXPECT_EQ(history.seasons[1].status, club::Status::kLapsed);
  EXPECT_TRUE(history.problems.empty());
}

TEST_F(MemberLink, TheSeasonUnderWayShowsTheFeesAndPapersOfTheRecord) {
  auto file = Shared(folder_);
  std::vector<uint8_t> record(static_cast<size_t>(file->RecordSize()));
  file->LockRecordForEdit(1, record.data());
  club_test::PutNumber(*file, record.data(), "TOTAL", 42);
  club_test::PutText(*file, record.data(), "MUTUELLE", "Vrai");
  file->PostEditedRecord(1, record.data());
  // Closed before the tables are opened again, so the history is read from the posted record.
  file->Close();
  club::MemberHistory history =
      club::HistoryOf(club::SeasonRegister(folder_, false, false).Rows(), club::MemberTable(folder_, false).ReadAll(), 1);
  ASSERT_EQ(history.seasons.size(), 2u);
  // Season 2026 was closed by the rollover with a total of 135,50. The 42 and the mutuelle put on
  // the record afterwards may show in 2027 only.
  EXPECT_DOUBLE_EQ(history.seasons[0].fees[6], 135.5) << "a closed season keeps what was recorded";
  EXPECT_FALSE(history.seasons[0].documents[4]);
  EXPECT_DOUBLE_EQ(history.seasons[1].fees[6], 42);
  EXPECT_TRUE(history.seasons[1].documents[4]);
}

TEST_F(MemberLink, AMemberDeletedInTheProgramKeepsItsHistoryAndLapses) {
  {
    dbf::DbfDataset view;
    view.SetFilePath(folder_.string());
    view.SetTableName("Tatamix.dbf");
    view.IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false}};
    view.Open();
    // The loop has no body: it moves through the view until it stands on physical record 5, the
    // number that register rows use as their link.
    for (view.First(); view.PhysicalRecNo() != 5; view.Next()) {
    }
    // Deleting marks the record and leaves it in place. The members after it keep their record
    // numbers, so the links still hold.
    view.Delete();
  }
  EXPECT_TRUE(Problems(folder_).empty());
  club::RolloverPlan plan = club::RunRollover(folder_, {2028, {}, false, {}});
  // Of 12 members, number 3 had lapsed already and number 5 is deleted, which leaves 10 to renew.
  // The one new lapse is member 5, although the request names nobody.
  EXPECT_EQ(plan.Count(club::Role::kRenew), 10);
  EXPECT_EQ(plan.Count(club::Role::kLapse), 1);
  club::MemberHistory history =
      club::HistoryOf(club::SeasonRegister(folder_, false, false).Rows(), club::MemberTable(folder_, false).ReadAll(), 5);
  ASSERT_EQ(history.seasons.size(), 3u);
  EXPECT_EQ(history.seasons[2].status, club::Status::kLapsed);
  EXPECT_TRUE(Problems(folder_).empty());
}

TEST_F(MemberLink, ATablePackedByAnotherProgramIsDetectedByNameAndRelinked) {
  if (!testing_support::Installed("ogrinfo")) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
  // GDAL rewrites the whole table without the deleted member: every later member moves up.
  const std::string sql = "DELETE FROM Tatamix WHERE NOM = 'MEMBRE0004'";
  const int status = std::system(("ogrinfo -q -dialect SQLite " + testing_support::Quote((folder_ / "Tatamix.dbf").string()) +
                                  " -sql " + testing_support::Quote(sql) + " > /dev/null 2>&1")
                                     .c_str());
  ASSERT_EQ(status, 0);
  // The rest relies on the table having really been packed to 11 records. If the member were
  // merely marked as deleted, no link would have moved.
  ASSERT_EQ(club::MemberTable(folder_, false).File().RecordCount(), 11);

  std::vector<club::LinkProblem> problems = Problems(folder_);
  // Records 4 to 11 now hold the following member and record 12 no longer exists, so 9 members
  // with 2 seasons each give 18 rows.
  ASSERT_EQ(problems.size(), 18u);  // members 4 to 12, two seasons each (record 12 is gone)
  bool named = false;
  for (const club::LinkProblem& p : problems)
    named |= p.Describe(850) == "Saisons.dbf: row " + std::to_string(p.row.row) + " (SAISON " +
                                    std::to_string(p.row.season) + " - " + std::to_string(p.row.season + 1) +
                                    ") is MEMBRE0005 Élodie (15/03/1965) but member record 5 is MEMBRE0006 "
                                    "Jérôme (15/03/1966)";
  EXPECT_TRUE(named);
  EXPECT_THROW(club::PlanRollover(folder_, {2028, {}, false, {}}), club::ClubError) << "never on a broken link";

  club::RelinkResult result = club::Relink(folder_);
  // Members 5 to 12 are found again one record higher, 8 members with 2 rows each.
  EXPECT_EQ(result.relinked, 16);
  ASSERT_EQ(result.unmatched.size(), 2u);  // the deleted member's two seasons
  for (const club::LinkProblem& p : result.unmatched) EXPECT_EQ(p.row.fingerprint.surname, "MEMBRE0004");
  problems = Problems(folder_);
  // Relinking leaves the deleted member's rows as they were, so they are still reported instead of
  // being tied to someone else.
  ASSERT_EQ(problems.size(), 2u);
  club::MemberHistory history =
      club::HistoryOf(club::SeasonRegister(folder_, false, false).Rows(), club::MemberTable(folder_, false).ReadAll(), 11);
  ASSERT_EQ(history.seasons.size(), 2u);
  // Record 11 now belongs to the former member 12, and its history has followed it there.
  EXPECT_EQ(history.seasons[0].fingerprint.surname, "MEMBRE0012");
}

TEST_F(MemberLink, ACorrectedFirstNameKeepsItsHistoryButTwoMatchesDoNot) {
  Edit(folder_, 2, "PRENOM", "Jerome");
  std::vector<club::LinkProblem> problems = Problems(folder_);
  // One changed record shows up twice, once for each season's row.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].Describe(850).find("is MEMBRE0002 Jérôme (15/03/1962) but member record 2 is MEMBRE0002 Jerome"),
            std::string::npos)
      << problems[0].Describe(850);
  // Member 8 made the twin of member 7: neither can take the other's rows by fingerprint.
  Edit(folder_, 8, "PRENOM", platform::FromUtf8(850, "Élodie"));
  Edit(folder_, 8, "NAISSANCE", club_test::Birth(7));
  // With the same first name and birth date already, giving both records the surname AUTRE makes
  // them identical, while their rows still say MEMBRE0007 and MEMBRE0008.
  Edit(folder_, 7, "NOM", "AUTRE");
  Edit(folder_, 8, "NOM", "AUTRE");
  club::RelinkResult result = club::Relink(folder_);
  // Member 2 still matches on surname and birth date, so its two rows take the new first name and
  // stay on the same record.
  EXPECT_EQ(result.renamed, 2);
  EXPECT_EQ(result.relinked, 0);
  // Two members with two seasons each: both records fit equally well, so no row is given to
  // either.
  EXPECT_EQ(result.unmatched.size(), 4u);
  EXPECT_EQ(Problems(folder_).size(), 4u);
}

TEST_F(MemberLink, DbfreadReadsTheRegister) {
  if (!testing_support::PythonHas("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
  // The script writes its rows to a file as UTF-8, so the accents can be compared with the
  // literals below after their trip through code page 850.
  const fs::path out = dir_ / "rows.txt";
  const std::string script =
      "import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1],encoding='cp850')\n"
      "f=open(sys.argv[2],'w',encoding='utf-8')\n"
      "for r in t: f.write('%d|%s|%s|%s|%d|%s|%s|%.2f|%s\\n'%(r['MEMBRE'],r['NOM'],r['PRENOM'],r['NAISSANCE'],"
      "r['SAISON'],r['STATUT'],r['INSCRIT'],r['TOTAL'],r['CERTIFICAT']))\n";
  std::ofstream(dir_ / "read.py") << script;
  ASSERT_EQ(std::system(("/usr/bin/python3 " + testing_support::Quote((dir_ / "read.py").string()) + " " +
                         testing_support::Quote((folder_ / "Saisons.dbf").string()) + " " +
                         testing_support::Quote(out.string()))
                            .c_str()),
            0);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], "1|MEMBRE0001|Élodie|1961-03-15|2026|N|None|135.50|True");
  EXPECT_EQ(lines[1], "1|MEMBRE0001|Élodie|1961-03-15|2027|R|2027-09-04|135.50|True");
  // Rows come in pairs by member, so index 5 is the second row of member 3: lapsed in 2027, with
  // no enrolment date, no fees and no certificate.
  EXPECT_EQ(lines[5], "3|MEMBRE0003|Élodie|1963-03-15|2027|L|None|0.00|False");
}

TEST_F(MemberLink, EmptyingTheRegisterLeavesNoRowAndNoJournal) {
  // A journal left by an interrupted rollover would refer to rows that are about to go, so
  // emptying has to remove it as well.
  std::ofstream(club::RolloverJournalPath(folder_)) << "left over";
  club::EmptyRegister(folder_);
  EXPECT_EQ(club::SeasonRegister(folder_, false, false).Rows().size(), 0u);
  EXPECT_FALSE(fs::exists(club::RolloverJournalPath(folder_)));
  EXPECT_TRUE(club::SeasonRegister(folder_, false, false).Table().Check().empty());
}

TEST_F(MemberLink, ADamagedOrMissingRegisterFileIsNamedWithWhatToDo) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* file;
    const char* todo;
  } cases[] = {
      {"index missing", [](const fs::path& f) { fs::remove(f / "Saisons.mdx"); }, "Saisons.mdx is missing",
       "tatamix-admin reindex"},
      {"table cut in its header", [](const fs::path& f) { fs::resize_file(f / "Saisons.dbf", 40); }, "Saisons.dbf",
       "restore the club register from a backup"},
      {"another table under its name",
       [](const fs::path& f) {
         // The index goes too, so that the new table stands alone under the register's name and
         // the refusal comes from its fields.
         fs::remove(f / "Saisons.dbf");
         fs::remove(f / "Saisons.mdx");
         dbf::DbfFile other(f / "Saisons.dbf");
         other.SetMode(dbf::pmExclusiveCreate);
         other.SetDbfVersion(dbf::dvBase4);
         other.Open();
         dbf::DbfFieldDefs defs;
         defs.SetVersion(dbf::dvBase4);
         defs.Add("NOTE", 'C', 20);
         other.CreateStructure(defs);
         other.Close();
       },
       "Saisons.dbf: has no field MEMBRE", "restore the club register from a backup"},
      {"a field of another width",
       [](const fs::path& f) {
         // The width byte of the third field (PRENOM, 100) as another program might leave it.
         std::fstream file(f / "Saisons.dbf", std::ios::in | std::ios::out | std::ios::binary);
         // A DBF header has 32 bytes, then 32 for each field, so the third descriptor starts at
         // byte 96 and its length is at offset 16, byte 112. Opening for both reading and writing
         // keeps the rest of the file.
         file.seekp(32 * 3 + 16);
         file.put(static_cast<char>(60));
       },
       "Saisons.dbf: field PRENOM is not C(100)", "restore the club register from a backup"},
      {"table missing", [](const fs::path& f) { fs::remove(f / "Saisons.dbf"); }, "Saisons.dbf is missing",
       "restore it from a backup"},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so one kind of damage cannot hide or cause the next.
    const fs::path folder = dir_ / c.name;
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(folder_)) fs::copy(entry.path(), folder / entry.path().filename());
    c.damage(folder);
    try {
      club::SeasonRegister reg(folder, false, false);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << c.name << ": " << e.what();
      // The message must name the file and also the remedy, since a reindex repairs a lost index
      // but not a lost table.
      EXPECT_NE(std::string(e.what()).find(c.todo), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
