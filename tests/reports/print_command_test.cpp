// tatamix-admin print: its refusals, and the club's own pictures in place of ours.
#include <gtest/gtest.h>

#include "platform/version.h"
#include "reports/report_fixture.h"
#include "support/jpeg_maker.h"

namespace {

using namespace report_test;

// Runs the print command as a child process and judges it from outside: exit status, standard
// output and error, and the PDF as poppler and qpdf read it back. Runs meant to succeed go through
// Print, which itself expects status 0, a silent error stream and a one-page result. Refusals call
// Admin with the raw arguments, since Print would fail on them. Each test starts from the data
// folder that the base SetUp initialises and adds the members, club details or pictures it needs.
class PrintCommand : public PrintedReport {};

TEST_F(PrintCommand, RefusesBadArgumentsAndUnusableFilesOnOneLine) {
  // This single member takes number 1, so in the table below "--member 2" is well formed but finds
  // nobody (3), while "0" and "deux" are not member numbers at all (2).
  AddMember({"NOM=DUPONT"});
  const std::string out = (dir_ / "out.pdf").string();
  const std::filesystem::path noTable = dir_ / "empty";
  // An existing folder without any table, to be told apart from the "missing" path below, which is
  // never created.
  std::filesystem::create_directories(noTable);
  const std::filesystem::path broken = dir_ / "broken";
  std::filesystem::create_directories(broken);
  // Both tables exist here but hold junk, so the refusal has to come from reading them and not
  // from looking for them.
  testing_support::WriteFile(broken / "Tatamix.dbf", "not a table at all");
  testing_support::WriteFile(broken / "Tatamix.db", std::string(300, '\x7F'));
  // Bad usage exits 2, a folder, table, member or output that is not there 3.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"print"}, 2},
      {{"print", "--pdf", out}, 2},
      {{"print", "--report", "card", "--data", Data()}, 2},
      {{"print", "--report", "poster", "--data", Data(), "--pdf", out}, 2},
      {{"print", "--report", "card", "--data", Data(), "--pdf", out, "--colour"}, 2},
      {{"print", "--report", "card", "--data", Data(), "--pdf", out, "extra"}, 2},
      {{"print", "--report", "card", "--data", Data(), "--member", "0", "--pdf", out}, 2},
      {{"print", "--report", "card", "--data", Data(), "--member", "deux", "--pdf", out}, 2},
      {{"print", "--report", "card", "--data", Data(), "--member", "2", "--pdf", out}, 3},
      {{"print", "--report", "ages", "--data", Data(), "--year", "20x6", "--pdf", out}, 2},
      {{"print", "--report", "card", "--data", (dir_ / "missing").string(), "--pdf", out}, 3},
      {{"print", "--report", "card", "--data", noTable.string(), "--pdf", out}, 3},
      {{"print", "--report", "association", "--data", noTable.string(), "--pdf", out}, 3},
      {{"print", "--report", "card", "--data", broken.string(), "--pdf", out}, 3},
      {{"print", "--report", "association", "--data", broken.string(), "--pdf", out}, 3},
      {{"print", "--report", "belts", "--data", Data(), "--pdf", (dir_ / "no" / "such" / "folder.pdf").string()}, 3},
  };
  // Most rows share the same output path, so a PDF wrongly left by one row would also fail the
  // rows after it.
  for (const auto& [args, status] : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto run = Admin(args);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(testing_support::Lines(run.err).size(), 1u) << run.err;
    // With a start position of 0, rfind can only match at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(run.err.rfind("tatamix-admin: ", 0), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(PrintCommand, ClubPicturesReplaceOursWhenTheyDecode) {
  // The content of the pictures does not matter; their pixel sizes tell whose picture was drawn,
  // 120 and 700 wide for the club's against 100 and 649 for ours.
  auto grey = [](int, int) { return testing_support::Rgb{90, 90, 90}; };
  struct Case {
    const char* name;
    std::string logo;  // empty: none in the folder
    std::string banner;
    int logoWidth, bannerWidth;
  } cases[] = {
      {"ours", "", "", 100, 649},
      {"club", testing_support::MakeJpeg(120, 90, grey), testing_support::MakeJpeg(700, 70, grey), 120, 700},
      {"broken", "\xFF\xD8 not a picture", "BM", 100, 649},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [file, bytes] : {std::pair{"logo.jpg", c.logo}, std::pair{"banniere.jpg", c.banner}}) {
      // The cases share one data folder, so the previous case's picture has to go first; remove
      // accepts a file that is not there.
      std::filesystem::remove(dir_ / "data" / file);
      if (!bytes.empty()) testing_support::WriteFile(dir_ / "data" / file, bytes);
    }
    // The case's name becomes the PDF's name, which keeps the three results apart. The logo is
    // expected first in the list, then the banner.
    const auto images = pdf_boxes::ReadImages(Print("belts", {}, c.name));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width, c.logoWidth);
    EXPECT_EQ(images[1].width, c.bannerWidth);
    // Wrapped in a std::string because comparing two char pointers with == would compare
    // addresses.
    if (std::string(c.name) == "ours") {
      EXPECT_EQ(images[0].height, 100);
      EXPECT_EQ(images[1].height, 81);
      EXPECT_EQ(images[0].encoding, "jpeg");
    }
  }
}

// What each saved PDF says about itself, read back by pdfinfo (information dictionary and XMP)
// and checked by qpdf: the report's name with its member or season, the club's name as its
// author, Tatamix and its version as creator; the member card, which people keep, is PDF/A-1b.
TEST_F(PrintCommand, EveryPdfSaysWhatItIsAndTheMemberCardIsArchival) {
  // The fixture's SetUp looks for poppler only, so this test checks for its additional tool
  // itself.
  if (!testing_support::Installed("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  AddMember({"NOM=BAUDRIER", "PRENOM=Jérôme"});
  // The name carries an accent, guillemets and an ampersand to try the encoding of both the
  // dictionary and the XMP.
  ASSERT_EQ(Admin({"assoc", "--data", Data(), "TITRE=Karaté Club « Shotokan » & Co"}).status, 0);
  const std::string creator = std::string("Tatamix ") + platform::kVersion;
  // The year is read differently by the two reports that take it: 2007 gives "ages" the season
  // ending that year, 2006 - 2007, while 2026 gives "association" the season starting then, 2026 -
  // 2027.
  const struct {
    const char* report;
    std::vector<std::string> extra;
    const char* title;
    bool archival;
  } cases[] = {
      {"card", {}, "Fiche de l' adhérent — BAUDRIER Jérôme", true},
      {"list", {"--season-caption", "SAISON 2007 - 2008"}, "Liste des adhérents — SAISON 2007 - 2008", false},
      {"ages", {"--year", "2007"}, "Catégories d' âge — SAISON 2006 - 2007", false},
      {"belts", {}, "Ceintures de karaté", false},
      {"association", {"--year", "2026"}, "Fiche de l' association — SAISON 2026 - 2027", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const std::filesystem::path pdf = Print(c.report, c.extra);
    const std::string dictionary = testing_support::RunProgram("pdfinfo", {pdf.string()}, dir_ / "pdfinfo.err").out;
    auto metadata = testing_support::RunProgram("pdfinfo", {"-meta", pdf.string()}, dir_ / "pdfinfo.err");
    ASSERT_EQ(metadata.status, 0) << metadata.err;
    // The blanks are pdfinfo's column padding, and the closing newline makes the whole value
    // match, not just its start.
    EXPECT_NE(dictionary.find(std::string("Title:           ") + c.title + "\n"), std::string::npos) << dictionary;
    EXPECT_NE(dictionary.find("Author:          Karaté Club « Shotokan » & Co\n"), std::string::npos) << dictionary;
    EXPECT_NE(dictionary.find("Creator:         " + creator + "\n"), std::string::npos) << dictionary;
    const std::string& xmp = metadata.out;
    // Comparing with the flag checks both ways: the card must claim PDF/A-1b and the other reports
    // must not.
    EXPECT_EQ(xmp.find("pdfaid:part=\"1\" pdfaid:conformance=\"B\"") != std::string::npos, c.archival) << xmp;
    if (c.archival) {  // PDF/A wants the XMP to say what the dictionary says
      EXPECT_NE(xmp.find("<rdf:li>Karaté Club « Shotokan » &amp; Co</rdf:li>"), std::string::npos) << xmp;
      EXPECT_NE(xmp.find(std::string("<rdf:li xml:lang=\"x-default\">") + c.title + "</rdf:li>"), std::string::npos);
      EXPECT_NE(xmp.find("xmp:CreatorTool=\"" + creator + "\""), std::string::npos);
    }
    auto check = testing_support::RunProgram("qpdf", {"--check", pdf.string()}, dir_ / "qpdf.err");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // A passing status is not enough: the error stream must be empty too, and the closing message
    // is looked for below.
    EXPECT_EQ(check.err, "");
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
  }
}

}  // namespace
