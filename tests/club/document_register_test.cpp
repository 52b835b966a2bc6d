// Recording documents: the row with its member's link, the " Dossiers" box of its kind ticked
// for the record's season and never cleared, scans kept under the program's names or refused
// with nothing copied, the backup and the emptying taking the scans with the rows.
#include <gtest/gtest.h>

#include <fstream>

#include "club/club_fixture.h"
#include "club/document_register.h"
#include "club/register_backup.h"
#include "club/season_register.h"
#include "members/member_backup.h"
#include "platform/file_faults.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class DocumentRegisterTest : public ::testing::Test {
 protected:
  // Three members of 2026; member 3 has CERTIFICAT "Faux" (the fixture ticks it for i % 3).
  void SetUp() override { club_test::MakeClub(folder_, 3, 2026); }
  // The fingerprint is left unset: RecordDocument takes it from the member's record and returns
  // the row as written, with its number and, if a scan is given, the name it is kept under.
  club::DocumentRow Record(int32_t member, const char* kind, int season, const char* date, const fs::path& scan = {}) {
    club::DocumentRow row;
    row.member = member;
    row.kind = kind;
    row.season = season;
    row.date = date;
    return club::RecordDocument(folder_, row, club::DefaultDocumentRules(), scan);
  }
  std::array<bool, club::kDocumentCount> Boxes(int32_t member) {
    return club::MemberTable(folder_, false).ReadAll()[member].documents;
  }
  void SetBox(int32_t member, const char* field, const char* value) {
    club::MemberTable table(folder_, true);
    table.Update(member, [&](uint8_t* record) {
      table.SetText(record, field, value);
      return true;
    });
  }
  // The stream is a temporary, so the bytes are flushed and the file closed before its path is
  // returned. Binary mode keeps the line ends inside the signatures as written.
  fs::path File(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The register comes into being with the first recording. Until then there is nothing to open,
  // and a missing register reads as no rows, which the refusal test relies on.
  std::vector<club::DocumentRow> Rows() {
    if (!club::DocumentRegister::Exists(folder_)) return {};
    return club::DocumentRegister(folder_, false, false).Rows();
  }
  // dir_ has to be declared before folder_, whose initialiser uses it: members are initialised in
  // the order of their declaration.
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
};

constexpr int kCertificate = 1, kParental = 2, kInsurance = 4;

TEST_F(DocumentRegisterTest, TheBoxOfItsKindIsTickedForTheRecordsSeasonOnly) {
  EXPECT_FALSE(Boxes(3)[kCertificate]);
  const club::DocumentRow row = Record(3, "questionnaire", 2026, "20260910");
  EXPECT_EQ(row.row, 1);
  EXPECT_EQ(row.fingerprint.surname, "MEMBRE0003");
  EXPECT_TRUE(Boxes(3)[kCertificate]) << "the attestation stands for the certificate of a minor";

  Record(3, "autorisation-parentale", 2027, "20270610");  // next season's, recorded early
  EXPECT_FALSE(Boxes(3)[kParental]) << "the record still shows 2026";

  // A box ticked by hand stays as set.
  SetBox(1, "MUTUELLE", "Vrai");
  Record(1, "photos", 2026, "20260910");
  EXPECT_TRUE(Boxes(1)[kInsurance]);

  club::MemberTable members(folder_, false);
  const std::vector<club::DocumentRow> mine = club::DocumentsOf(Rows(), members.ReadAll()[3]);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[1].season, 2027);
  club::DocumentRegister reg(folder_, false, false);
  EXPECT_EQ(reg.Table().Check(), std::vector<std::string>{});
}

TEST_F(DocumentRegisterTest, RecordingAgainCompletesOneStoppedBeforeTheBoxAndAddsNoTwin) {
  // The row written, the member record not: what a full disk or a crash between them leaves.
  {
    club::MemberTable members(folder_, false);
    club::DocumentRegister reg(folder_, true, true);
    club::DocumentRow row;
    row.member = 3;
    row.fingerprint = members.ReadAll()[3].fingerprint;
    row.kind = "certificat";
    row.season = 2026;
    row.date = "20260910";
    reg.Append(row);
  }
  // Member, kind, season and date match the row already there, so that row is taken up again: no
  // second one is added, and the step that was missed, ticking the box, is done.
  Record(3, "certificat", 2026, "20260910");
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_TRUE(Boxes(3)[kCertificate]);
  const club::DocumentRow again =
      Record(3, "certificat", 2026, "20260910", File("c.png", std::string("\x89PNG\r\n\x1A\n", 8) + "scan"));
  EXPECT_EQ(Rows().size(), 1u) << "a retry adds nothing";
  EXPECT_EQ(again.file, "3-2026-certificat-1.png") << "the scan given again is attached to the row";
  EXPECT_EQ(Rows()[0].file, again.file);
  Record(3, "certificat", 2026, "20261010");
  EXPECT_EQ(Rows().size(), 2u) << "another date is another document";
}

TEST_F(DocumentRegisterTest, AFullDiskAtAnyWriteLeavesNoFalseSuccessAndRecordingAgainCompletes) {
  const fs::path scan = File("certificat.pdf", "%PDF-1.4 scan");
  auto fresh = [&] {
    fs::remove_all(folder_);
    club_test::MakeClub(folder_, 3, 2026);
    Record(1, "photos", 2026, "20260910");  // the register is there already
  };
  fresh();
  // Position 0 matches no operation, since the positions tried below start at 1. This run just
  // counts the file operations of one whole recording, which sets the range of the loop.
  platform::InstallFaultPlan({0, platform::FaultAction::Fail, platform::kFaultAllOps});
  Record(3, "certificat", 2026, "20260910", scan);
  const uint64_t writes = platform::CountedFileOperations();
  platform::ClearFaultPlan();
  ASSERT_GT(writes, 3u);
  for (uint64_t at = 1; at <= writes; ++at) {
    SCOPED_TRACE("fault at write " + std::to_string(at));
    // The folder is rebuilt before the plan goes in, so the setup's own writes neither fail nor
    // shift the numbering.
    fresh();
    platform::InstallFaultPlan({at, platform::FaultAction::Fail, platform::kFaultAllOps});
    bool recorded = true;
    try {
      Record(3, "certificat", 2026, "20260910", scan);
    } catch (const club::ClubError&) {
      recorded = false;
    }
    platform::ClearFaultPlan();
    // The first row is the photos one, which has no scan, so the scans must number one less than
    // the rows: 1 row and 0 scans, or 2 rows and 1 scan.
    const size_t rows = Rows().size();
    // A reported failure promises nothing about the row, which may or may not have been written. A
    // reported success must have both the row and the box. Exceptions other than ClubError are not
    // caught above and fail the test.
    if (recorded) {
      EXPECT_EQ(rows, 2u);
      EXPECT_TRUE(Boxes(3)[kCertificate]);
    }
    // A row never names a scan that is not there, and no scan is left without its row.
    EXPECT_EQ(club::DocumentFiles(folder_).size(), rows - 1);
    // The same call again, with no fault, must end in the one complete state whatever the first
    // attempt left: two rows, the box ticked, one scan.
    Record(3, "certificat", 2026, "20260910", scan);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_TRUE(Boxes(3)[kCertificate]);
    EXPECT_EQ(club::DocumentFiles(folder_).size(), 1u);
    club::DocumentRegister reg(folder_, false, false);
    EXPECT_EQ(reg.Table().Check(), std::vector<std::string>{});
  }
}

TEST_F(DocumentRegisterTest, RefusedWithoutWritingAnything) {
  const std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  // Each case must be refused for its own reason, hence the message fragment. lettre.pdf has the
  // right extension but not the content; gros.pdf starts as a PDF and is 15 bytes over the limit,
  // so it is its size that gets it refused. The name with backslashes is one file name where the
  // backslash is no separator.
  struct Case {
    const char* what;
    int32_t member;
    const char* kind;
    const char* date;
    fs::path scan;
    const char* message;
  } cases[] = {
      {"a kind the rules do not have", 1, "ordonnance", "20260910", {}, "\"ordonnance\" is not a kind"},
      {"no date", 1, "photos", "", {}, "needs its date"},
      {"no such member", 9, "photos", "20260910", {}, "no member record 9"},
      {"a text file", 1, "certificat", "20260910", File("lettre.pdf", "Bonjour\n"), "is not a PDF, JPEG or PNG"},
      {"over the limit", 1, "certificat", "20260910", File("gros.pdf", pdf + std::string(club::kScanLimit, 'x')),
       "over the limit of 10 MB"},
      {"a Windows path as one name", 1, "certificat", "20260910", File("C:\\scans\\certificat.pdf", pdf),
       "not a usable file name"},
      {"a folder", 1, "certificat", "20260910", folder_ / "..", "not a usable file name"},
      {"missing", 1, "certificat", "20260910", dir_ / "absent.pdf", "is not a file"},
  };
  for (const Case& c : cases) {
    try {
      Record(c.member, c.kind, 2026, c.date, c.scan);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    // The cases share one folder and nothing is cleared between them, so a row or a scan left by
    // one would show in those that follow.
    EXPECT_EQ(Rows().size(), 0u) << c.what;
    EXPECT_EQ(club::DocumentFiles(folder_), std::vector<std::string>{}) << c.what;
  }
  EXPECT_FALSE(Boxes(3)[kCertificate]);
  try {
    club::CheckScan(File("image.gif", "GIF89a"));
    ADD_FAILURE() << "a GIF accepted";
  } catch (const club::ScanError& e) {
    EXPECT_EQ(e.French(), "Le fichier n'est ni un PDF ni une image (JPEG, PNG).");
  }
}

TEST_F(DocumentRegisterTest, AScanIsKeptUnderTheProgramsNameAndGoesWithItsRow) {
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF scan";
  const club::DocumentRow first = Record(2, "certificat", 2026, "20260910", File("scan certificat.jpeg", jpeg));
  const club::DocumentRow second = Record(2, "certificat", 2026, "20261010", File("autre.jpeg", jpeg));
  // The name is made of member, season, kind and a running number. The given name is dropped and
  // .jpeg becomes .jpg. The second scan takes number 2, so the first is not overwritten.
  EXPECT_EQ(first.file, "2-2026-certificat-1.jpg");
  EXPECT_EQ(second.file, "2-2026-certificat-2.jpg");
  std::ifstream in(folder_ / "Pieces" / first.file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), jpeg);
  EXPECT_EQ(club::DocumentFiles(folder_), (std::vector<std::string>{"Pieces/2-2026-certificat-1.jpg",
                                                                      "Pieces/2-2026-certificat-2.jpg"}));

  // The backup takes the scans into the set's own documents folder.
  const fs::path backups = dir_ / "backups";
  fs::create_directory(backups);
  members::BackupOptions options;
  // This adds the register's files to the options, so it has to come before the backup that is
  // given them.
  club::AddRegisterToBackup(folder_, options);
  const members::BackupResult set = members::BackUpMemberTable(folder_, backups, options);
  EXPECT_TRUE(fs::exists(set.folder / "Pieces.dbf"));
  EXPECT_TRUE(fs::exists(set.folder / "Pratiques.dbf") == club::PracticeRegister::Exists(folder_));
  EXPECT_EQ(fs::file_size(set.folder / "Pieces" / second.file), jpeg.size());

  try {
    // The row number alone is not enough to delete: the member must match too. Further down the
    // same row goes when asked for as member 2's, and its scan with it.
    club::DeleteDocument(folder_, first.row, 1);
    ADD_FAILURE() << "another member's row deleted";
  } catch (const club::ClubError& e) {
    EXPECT_NE(std::string(e.what()).find("is not member 1's"), std::string::npos) << e.what();
  }
  club::DeleteDocument(folder_, first.row, 2);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(club::DocumentFiles(folder_), std::vector<std::string>{"Pieces/2-2026-certificat-2.jpg"});

  club::EmptyRegister(folder_);
  EXPECT_EQ(Rows().size(), 0u);
  EXPECT_EQ(club::DocumentFiles(folder_), std::vector<std::string>{});
}

TEST_F(DocumentRegisterTest, TheCheckNamesRowsItCannotTrust) {
  Record(1, "photos", 2026, "20260910");
  const club::DocumentRow scanned =
      Record(2, "certificat", 2026, "20260910", File("c.png", std::string("\x89PNG\r\n\x1A\n", 8) + "data"));
  fs::remove(folder_ / "Pieces" / scanned.file);
  club::MemberTable members(folder_, false);
  std::vector<club::MemberFacts> facts = members.ReadAll();
  facts[1].fingerprint.surname = "AUTRE";  // as when another program rewrote the member table
  // The rules given here name photos alone. Row 1 is reported for its surname, and row 2 twice,
  // for its kind and for its missing scan, which makes three.
  const std::vector<std::string> found =
      club::CheckDocumentRows(folder_, Rows(), facts, club::ParseDocumentRules("photos; P; tous; ; saison; non; -\n"),
                              members.CodePage());
  ASSERT_EQ(found.size(), 3u);
  EXPECT_NE(found[0].find("row 1 (photos) is MEMBRE0001"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("row 2 (certificat) is of a kind the document rules do not name"), std::string::npos);
  EXPECT_NE(found[2].find("its scan Pieces/2-2026-certificat-1.png is missing"), std::string::npos) << found[2];
  // A file name that climbs out of the scans' folder is refused, so a row cannot lead to another
  // file of the club.
  EXPECT_THROW(club::ScanPath(folder_, "../Tatamix.dbf"), club::ClubError);
}

TEST_F(DocumentRegisterTest, TheClubsMissingPapersFollowPracticeAndSeason) {
  // Fixture births: member 1 1961, 2 1962, 3 1963: adults. Member 1 without photos, member 2
  // a competitor in karate contact, member 3 with every paper.
  SetBox(1, "PHOTOS", "Faux");  // the fixture ticks every member's
  club::SetPractice(folder_, 2, 2026, true, "Kata, Contact");
  club::SetPractice(folder_, 2, 2026, true, "Contact");  // changed, not added
  Record(3, "photos", 2026, "20260910");
  const club::ClubPapers papers = club::ReadClubPapers(folder_);
  // The practices are indexed by member number, and two calls for the same member and season leave
  // one entry.
  EXPECT_EQ(papers.practice[2].size(), 1u);
  const std::vector<club::MemberPapers> missing =
      club::MissingPapers(papers, club::DefaultDocumentRules(), 2026, "20261001", 30);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].member, 1);
  ASSERT_EQ(missing[0].due.size(), 1u);
  EXPECT_EQ(missing[0].due[0].rule->kind, "photos");
  EXPECT_EQ(missing[1].member, 2);
  EXPECT_TRUE(missing[1].competitor);
  ASSERT_EQ(missing[1].due.size(), 1u) << "the photos box stands for the season's photos";
  // The fixture ticks CERTIFICAT for member 2 (2 % 3 is not 0), yet the certificate is due: no
  // certificat document is recorded for this competitor.
  EXPECT_EQ(missing[1].due[0].rule->kind, "certificat");
  EXPECT_TRUE(club::MissingPapers(papers, club::DefaultDocumentRules(), 2025, "20261001", 30).empty())
      << "nobody's record is of 2025";
}

}  // namespace
