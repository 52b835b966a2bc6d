// The grade papers as tatamix-admin print writes them, read back with poppler: the candidate
// list of an exam across its pages, a member's certificate and Livret de grades under the
// club's letterhead, and the reports refused when what they print is not there.
#include <gtest/gtest.h>

#include "reports/report_fixture.h"

namespace {

using namespace report_test;
using pdf_boxes::ExpectInBox;

// Gives each test a club with a complete address, so the letterhead has a known height and
// positions below it can be computed.
class GradePapers : public PrintedReport {
 protected:
  void SetUp() override {
    PrintedReport::SetUp();
    // A skip in the base SetUp only returns from that function; without this check the club would
    // be set up for a test that is not going to run.
    if (IsSkipped()) return;
    // Three lines under the club's name: the letterhead is 29 mm high.
    const auto set = Admin({"assoc", "--data", Data(), "TITRE=Karaté Club du Gave", "ADRESSE=2 avenue du Dojo",
                            "CODEPOSTAL=64000", "VILLE=PAU", "NUMERO=064123"});
    ASSERT_EQ(set.status, 0) << set.err;
  }
  // Records one grade through the admin program; member is a record number and date is YYYY-MM-DD,
  // which the papers print as DD/MM/YYYY. A failed ASSERT leaves only this helper, and the test
  // that called it goes on.
  void Grade(const std::string& member, const std::string& grade, const std::string& date,
             std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"grade", "add",     "--data", Data(),   "--member",
                                     member,  "--grade", grade,    "--date", date};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = Admin(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // First free position under the letterhead, 29 + 4 = 33 mm down.
  static constexpr double kBelowLetterhead = 29.0 + 4;
};

TEST_F(GradePapers, TheCandidateListGivesEachEligibleMemberALineAndBreaksBetweenThem) {
  // Members with a licence of the exam's season and no belt yet sit the white belt; one
  // without a licence does not meet its rules and is left out.
  constexpr int kCandidates = 40;
  // Two digits in each name keep CANDIDAT01 from being the start of another name, as CANDIDAT1
  // would be of CANDIDAT10.
  for (int i = 1; i <= kCandidates; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    AddMember({"NOM=CANDIDAT" + n, "PRENOM=Léa", "NAISSANCE=15/03/2015", "SAISON=2026", "NUMERO=L" + n});
  }
  // Has the candidates' birth date and season and lacks only NUMERO, so the licence rule alone
  // explains the absence from the list.
  AddMember({"NOM=SANSLICENCE", "PRENOM=Paul", "NAISSANCE=15/03/2015", "SAISON=2026"});
  const std::filesystem::path pdf = dir_ / "candidates.pdf";
  // The exam in June 2027 falls in the season 2026 - 2027, the one SAISON=2026 names.
  const auto run =
      Admin({"print", "--report", "candidates", "--data", Data(), "--date", "2027-06-14", "--pdf", pdf.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "{\"file\":\"" + pdf.string() + "\",\"pages\":2}\n");
  const auto pages = pdf_boxes::ReadText(pdf);
  ASSERT_EQ(pages.size(), 2u);
  const double y = kBelowLetterhead;
  ExpectInBox(pages[0], InBand("Karaté Club du Gave", 32.5, 1, 157.5, 8, 16, Align::kLeft));
  ExpectInBox(pages[0], InBand("Candidats au passage de grade", 0, y, 190, 9, 18, Align::kCentre));
  ExpectInBox(pages[0], InBand("Examen du 14/06/2027 — 40 candidats", 0, y + 9, 190, 6, 11, Align::kCentre));
  ExpectInBox(pages[0], InBand("Grade présenté", 140, y + 17, 30, 5.3, 9, Align::kLeft));
  // The first candidate under the headings, in its columns.
  const double first = y + 17 + 5.3 + 1;
  // first is 33 + 17 + 5.3 + 1 = 56.3 mm. The columns adjoin: widths 62, 22, 28 and 28 put the
  // next left edges at 62, 84, 112 and 140.
  ExpectInBox(pages[0], InBand("CANDIDAT01 Léa", 0, first, 62, 5.3, 10, Align::kLeft));
  ExpectInBox(pages[0], InBand("15/03/2015", 62, first, 22, 5.3, 10, Align::kLeft));
  ExpectInBox(pages[0], InBand("Benjamins", 84, first, 28, 5.3, 10, Align::kLeft));
  ExpectInBox(pages[0], InBand("aucun", 112, first, 28, 5.3, 10, Align::kLeft));
  ExpectInBox(pages[0], InBand("Blanches", 140, first, 30, 5.3, 10, Align::kLeft));
  ExpectInBox(pages[0], InBand("Page 1 / 2", 0, 272, 190, 5, 8, Align::kRight));
  ExpectInBox(pages[1], InBand("Page 2 / 2", 0, 272, 190, 5, 8, Align::kRight));
  // The second page repeats the title at the top, in 12 points instead of 18, with no letterhead
  // above it.
  ExpectInBox(pages[1], InBand("Candidats au passage de grade", 0, 0, 190, 9, 12, Align::kCentre));
  // Every candidate once, in record order, none cut across the break; the one left out nowhere.
  std::vector<int> seen;
  // A candidate on both pages goes in twice and one on neither page not at all, so either slip
  // alone changes the size from 40. Within a page i rises anyway; the order check therefore
  // concerns the break, where page 2 must not hold a lower number than page 1 ended on.
  for (const auto& page : pages)
    for (int i = 1; i <= kCandidates; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      if (!pdf_boxes::Find(page, "CANDIDAT" + n + " Léa").empty()) seen.push_back(i);
    }
  ASSERT_EQ(seen.size(), static_cast<size_t>(kCandidates));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  for (const auto& page : pages) EXPECT_TRUE(pdf_boxes::Find(page, "SANSLICENCE Paul").empty());
}

TEST_F(GradePapers, TheCertificateAndTheBookOfAMember) {
  AddMember({"NOM=DUPONT", "PRENOM=Jean", "NAISSANCE=12/03/1990", "SAISON=2026", "NUMERO=L1", "CEINTURES=Jaunes"});
  Grade("1", "Jaunes", "2025-06-14", {"--exam", "Examen du club", "--examiners", "M. KANO"});
  Grade("1", "Jaunes oranges", "2026-06-14", {"--note", "Très bon kihon"});

  // The highest grade by default; the one asked with --grade.
  const auto certificate = OnlyPage(Print("certificate", {"--member", "1"}));
  ExpectInBox(certificate, InBand("Diplôme de grade", 10, 70, 170, 14, 32, Align::kCentre));
  ExpectInBox(certificate, InBand("Jean DUPONT", 10, 112, 170, 11, 22, Align::kCentre));
  ExpectInBox(certificate, InBand("Né(e) le 12/03/1990", 10, 124, 170, 7, 12, Align::kCentre));
  ExpectInBox(certificate, InBand("Jaunes oranges", 10, 152, 170, 13, 26, Align::kCentre));
  ExpectInBox(certificate, InBand("le 14/06/2026", 10, 168, 170, 8, 14, Align::kCentre));
  // Here the letterhead sits 6 mm further in and down than on the candidate list, where the same
  // text starts at 32.5 and 1.
  ExpectInBox(certificate, InBand("Karaté Club du Gave", 6 + 32.5, 6 + 1, 157.5, 8, 16, Align::kLeft));
  EXPECT_FALSE(pdf_boxes::ReadImages(dir_ / "certificate.pdf").empty()) << "the club's logo";
  const auto earlier = OnlyPage(Print("certificate", {"--member", "1", "--grade", "Jaunes"}, "jaunes"));
  ExpectInBox(earlier, InBand("Jaunes", 10, 152, 170, 13, 26, Align::kCentre));
  ExpectInBox(earlier, InBand("Examen du club", 10, 180, 170, 7, 12, Align::kCentre));
  ExpectInBox(earlier, InBand("Examinateurs : M. KANO", 10, 188, 170, 7, 11, Align::kCentre));

  const auto book = OnlyPage(Print("grade-book", {"--member", "1"}));
  const double y = kBelowLetterhead;
  ExpectInBox(book, InBand("Livret de grades", 0, y, 190, 10, 22, Align::kCentre));
  ExpectInBox(book, InBand("Jean DUPONT", 0, y + 12, 190, 7, 14, Align::kLeft));
  // Oldest first, one row each, every text in its column.
  const double row = y + 12 + 7 + 5.3 + 3 + 5.3 + 1 + 0.5;
  // row is 33 + 12 + 7 + 5.3 + 3 + 5.3 + 1 + 0.5 = 67.1 mm. A gap of 1 mm parts neighbouring text
  // boxes: the grade ends at 31 and the date starts at 32.
  ExpectInBox(book, InBand("Jaunes", 0, row, 31, 7.8, 9, Align::kLeft));
  ExpectInBox(book, InBand("14/06/2025", 32, row, 21, 7.8, 9, Align::kLeft));
  ExpectInBox(book, InBand("Examen du club", 54, row, 47, 7.8, 9, Align::kLeft));
  ExpectInBox(book, InBand("M. KANO", 102, row, 41, 7.8, 9, Align::kLeft));
  // The next row lies 9.3 mm lower, at 76.4: 7.8 mm of text box and 1.5 mm between boxes.
  ExpectInBox(book, InBand("Jaunes oranges", 0, row + 9.3, 31, 7.8, 9, Align::kLeft));
  ExpectInBox(book, InBand("14/06/2026", 32, row + 9.3, 21, 7.8, 9, Align::kLeft));
  ExpectInBox(book, InBand("Très bon kihon", 158, row + 9.3, 31, 7.8, 9, Align::kLeft));
}

// Exit status 2 answers a request that is wrong in itself, whatever the table holds; 3 answers a
// sound request the data cannot meet, such as a grade or a record that is not there.
TEST_F(GradePapers, WhatAPaperNeedsIsAskedForAndWhatIsMissingIsNamed) {
  AddMember({"NOM=DUPONT", "PRENOM=Jean", "NAISSANCE=12/03/1990"});
  const std::string pdf = (dir_ / "refused.pdf").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--report", "candidates"}, 2, "which exam? (--date YYYY-MM-DD)"},
      {{"--report", "candidates", "--date", "2027-02-30"}, 2, "--date takes a date YYYY-MM-DD"},
      {{"--report", "certificate", "--member", "1", "--date", "2027-06-14"}, 2, "--date is for --report candidates"},
      {{"--report", "certificate", "--member", "1", "--grade", "Rouges"}, 2, "--grade takes a belt"},
      {{"--report", "grade-book"}, 2, "which member? (--member RECNO)"},
      {{"--report", "certificate", "--member", "1"}, 3, "member record 1 has no grade recorded"},
      {{"--report", "certificate", "--member", "1", "--grade", "Jaunes"}, 3, "member record 1 has no Jaunes recorded"},
      {{"--report", "grade-book", "--member", "7"}, 3, "no member record 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"print", "--data", Data(), "--pdf", pdf};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = Admin(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The cases share one path, so a file left by one would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

}  // namespace
