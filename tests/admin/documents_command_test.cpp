// tatamix-admin documents, run as users run it: add with a scan, missing for a cron job,
// practice, what they refuse, and the register in check.
#include <gtest/gtest.h>

#include <fstream>

#include "admin_run.h"
#include "club/club_fixture.h"
#include "club/document_register.h"
#include "platform/file_faults.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

// Runs the documents command of tatamix-admin against a small club made anew for each test, then
// judges it by exit status, exact output and the files left on disk. Run supplies the club's
// folder to every command line and File makes the scans to attach. The tests go from normal use to
// refusals, then to an add interrupted at each of its writes, and last to an unreadable rules
// file. In several of them check has the final word on whether the register is sound.
class DocumentsCommand : public ::testing::Test {
 protected:
  // Four adults of 2026 (born 1961 … 1964).
  void SetUp() override { club_test::MakeClub(folder_, 4, 2026); }
  // Puts --data after the command words, where the program expects it: two words for "documents
  // add", one for "check". The min keeps the insertion inside the vector when "documents" stands
  // alone. args must not be empty, since its first element picks the case.
  admin_test::Run Run(std::vector<std::string> args) {
    const std::ptrdiff_t words = args[0] == "documents" ? std::min<std::ptrdiff_t>(2, std::ssize(args)) : 1;
    args.insert(args.begin() + words, {"--data", folder_.string()});
    return Admin(args, dir_.path());
  }
  // The stream is a temporary, so it is flushed and closed at the end of its statement, before a
  // command is given the path. The file lies beside the club's folder, not in it, so a scan found
  // in Pieces was put there by the command.
  fs::path File(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Must stay declared before folder_, whose initializer uses it.
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
};

TEST_F(DocumentsCommand, AddMissingAndPractice) {
  const std::string pdf = "%PDF-1.4\ncertificat";
  auto add = Run({"documents", "add", "--member", "2", "--kind", "certificat", "--date", "2026-09-14", "--file",
                  File("scan.pdf", pdf).string(), "--note", "Dr Lefèvre"});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out,
            "{\"row\":1,\"member\":2,\"name\":\"MEMBRE0002 Jérôme\",\"season\":2026,\"kind\":\"certificat\","
            "\"date\":\"2026-09-14\",\"file\":\"2-2026-certificat-1.pdf\",\"note\":\"Dr Lefèvre\"}\n");
  EXPECT_TRUE(fs::exists(folder_ / "Pieces" / "2-2026-certificat-1.pdf"));

  // With the certificate above, these four make the 5 rows that check counts in Pieces.dbf below.
  for (int member = 1; member <= 4; ++member)
    ASSERT_EQ(Run({"documents", "add", "--member", std::to_string(member), "--kind", "photos", "--date",
                   "2026-09-14"}).status,
              0);
  auto practice = Run({"documents", "practice", "--member", "2", "--season", "2026", "--competitor", "yes",
                       "--disciplines", "contact"});
  ASSERT_EQ(practice.status, 0) << practice.err;
  EXPECT_EQ(practice.out, "{\"member\":2,\"season\":2026,\"competitor\":true,\"disciplines\":\"contact\"}\n");
  ASSERT_EQ(Run({"documents", "practice", "--member", "3", "--season", "2026", "--competitor", "yes",
                 "--disciplines", "contact"}).status,
            0);

  // The certificate of 2026-09-14 runs until 2027-09-14, 25 days after this date: inside a window
  // of 30 days, so member 2 is listed as expiring. Member 3 has the same practice and no
  // certificate, hence missing. Members 1 and 4 have no practice recorded and are not listed.
  auto missing = Run({"documents", "missing", "--season", "2026", "--date", "2027-08-20", "--days", "30"});
  ASSERT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(missing.out,
            "{\"member\":2,\"name\":\"MEMBRE0002 Jérôme\",\"season\":2026,\"kind\":\"certificat\",\"label\":"
            "\"Certificat médical\",\"state\":\"expiring\",\"until\":\"2027-09-14\",\"reason\":\"expire le 14/09/2027\","
            "\"blocks_competition\":true}\n"
            "{\"member\":3,\"name\":\"MEMBRE0003 Élodie\",\"season\":2026,\"kind\":\"certificat\",\"label\":"
            "\"Certificat médical\",\"state\":\"missing\",\"until\":null,\"reason\":\"aucune\","
            "\"blocks_competition\":true}\n");
  // With no days ahead the certificate still valid for 25 days drops out, and only member 3
  // remains.
  auto later = Run({"documents", "missing", "--season", "2026", "--date", "2027-08-20", "--days", "0"});
  EXPECT_EQ(Lines(later.out).size(), 1u) << later.out;

  auto check = Run({"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("OK Pieces.dbf: 5 rows, 2 tags"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("OK Pratiques.dbf: 2 rows, 1 tags"), std::string::npos) << check.out;
  // The row stays while its scan goes: check must notice the difference and turn its status to 1.
  fs::remove(folder_ / "Pieces" / "2-2026-certificat-1.pdf");
  check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("its scan Pieces/2-2026-certificat-1.pdf is missing"), std::string::npos) << check.out;
}

TEST_F(DocumentsCommand, RefusedWithTheReasonAndNothingWritten) {
  // Status 2 goes with arguments or a scan the command rejects, 3 with a well-formed request for a
  // record the table of four lacks. The oversized scan starts with %PDF- so that its type is
  // accepted and only its size, 6 bytes over 10 MB, can be the reason.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"documents", "add", "--member", "1", "--kind", "ordonnance", "--date", "2026-09-14"}, 2,
       "--kind takes one of questionnaire, certificat"},
      {{"documents", "add", "--member", "1", "--kind", "photos", "--date", "2026-02-30"}, 2, "--date takes a date YYYY-MM-DD"},
      {{"documents", "add", "--member", "1", "--kind", "photos"}, 2, "--date YYYY-MM-DD is needed"},
      {{"documents", "add", "--member", "7", "--kind", "photos", "--date", "2026-09-14"}, 3, "no member record 7"},
      {{"documents", "add", "--member", "1", "--kind", "certificat", "--date", "2026-09-14", "--file",
        File("lettre.txt", "Bonjour").string()},
       2, "is not a PDF, JPEG or PNG file; nothing recorded"},
      {{"documents", "add", "--member", "1", "--kind", "certificat", "--date", "2026-09-14", "--file",
        File("gros.pdf", "%PDF-" + std::string((10 << 20) + 1, ' ')).string()},
       2, "is over the limit of 10 MB"},
      {{"documents", "missing", "--days", "beaucoup"}, 2, "--days takes a number"},
      {{"documents", "missing", "--member", "1"}, 2, "documents missing does not take --member"},
      {{"documents", "practice", "--member", "1", "--competitor", "peut-être"}, 2, "--competitor yes|no"},
      {{"documents", "erase"}, 2, "unknown documents command"},
  };
  for (const Case& c : cases) {
    const admin_test::Run run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.message << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // All the cases ran on the same folder, so one look here covers them all. An empty Pieces folder
  // is tolerated, a table or a stray scan is not.
  EXPECT_FALSE(fs::exists(folder_ / "Pieces.dbf"));
  EXPECT_TRUE(!fs::exists(folder_ / "Pieces") || fs::is_empty(folder_ / "Pieces"));
}

// A recording ended at any write (kill -9, a power cut) or failing there (a full disk): the
// same command again leaves one row with its scan, the box ticked, and a sound register.
TEST_F(DocumentsCommand, AnAddEndedOrFailedAtAnyWriteIsCompletedByTheSameCommand) {
  const std::string scan = File("scan.pdf", "%PDF-1.4 certificat").string();
  const std::vector<std::string> add = {"documents", "add", "--member", "3", "--kind", "certificat", "--date",
                                        "2026-09-14", "--file", scan};
  const fs::path base = dir_ / "base";
  // The untouched club is set aside, and each trial starts from a copy of it, so no trial inherits
  // what an earlier one left.
  fs::rename(folder_, base);
  auto fresh = [&] {
    fs::remove_all(folder_);
    fs::copy(base, folder_, fs::copy_options::recursive);
  };
  // Counted once on a copy: the writes the command makes.
  fresh();
  const fs::path report = dir_ / "count.txt";
  // at=0 lets every write through and only reports how many there were. The ops list must equal
  // the one used in the loop, or the numbers counted here would not point at the same writes
  // there. Admin is called directly because Run passes no environment.
  ASSERT_EQ(admin_test::Admin({add[0], add[1], "--data", folder_.string(), add[2], add[3], add[4], add[5], add[6],
                               add[7], add[8], add[9]},
                              dir_.path(), {"TATAMIX_FAULT=at=0,action=fail,ops=write+setsize+sync,report=" + report.string()})
                .status,
            0);
  std::ifstream in(report);
  int writes = 0;
  in >> writes;
  // Also catches a report that could not be read: writes would be 0 and the loops below would test
  // nothing.
  ASSERT_GT(writes, 3);
  for (const char* action : {"exit-after", "exit-torn", "fail"}) {
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(std::string(action) + " at write " + std::to_string(at));
      fresh();
      const auto ended = admin_test::Admin({"documents", "add", "--data", folder_.string(), add[2], add[3], add[4],
                                            add[5], add[6], add[7], add[8], add[9]},
                                           dir_.path(),
                                           {"TATAMIX_FAULT=at=" + std::to_string(at) + ",action=" + action +
                                            ",ops=write+setsize+sync"});
      // The interrupted run may end in several ways, but not with 2, the status of refused
      // arguments, which would mean the trial never tested a write.
      EXPECT_NE(ended.status, 2) << ended.err;
      const auto again = Run(add);
      ASSERT_EQ(again.status, 0) << again.err;
      club::DocumentRegister reg(folder_, false, false);
      // One row and one file, even when the first run had already stored either: the repeat must
      // neither duplicate the row nor leave a second copy of the scan.
      EXPECT_EQ(reg.Rows().size(), 1u);
      EXPECT_EQ(club::DocumentFiles(folder_).size(), 1u);
      // Index 1 is certificat, which follows questionnaire in the list of kinds.
      EXPECT_TRUE(club::MemberTable(folder_, false).ReadAll()[3].documents[1]);
      const auto check = Run({"check"});
      EXPECT_EQ(check.status, 0) << check.out << check.err;
      // Stops at the first bad trial, since the EXPECT checks alone would let the remaining ones
      // run on.
      if (HasFailure()) return;
    }
  }
}

TEST_F(DocumentsCommand, ABadRulesFileIsSaidAndTheShippedRulesUsed) {
  ASSERT_EQ(Run({"documents", "practice", "--member", "1", "--season", "2026", "--competitor", "yes",
                 "--disciplines", "contact"}).status,
            0);
  std::ofstream(folder_ / "Pieces.regles") << "# written 2026-08-01\nphotos; Photos; tous; ; saison; non\n";
  auto missing = Run({"documents", "missing", "--season", "2026", "--date", "2026-10-01"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(missing.err.find("Pieces.regles line 2: 6 parts where a rule has 7"), std::string::npos) << missing.err;
  // The file names only photos, so a single line about a certificat can come only from the shipped
  // rules. The fault is reported on the error stream and the status stays 0.
  ASSERT_EQ(Lines(missing.out).size(), 1u) << missing.out;
  EXPECT_NE(missing.out.find("\"kind\":\"certificat\""), std::string::npos) << "the shipped rules: " << missing.out;
}

}  // namespace
