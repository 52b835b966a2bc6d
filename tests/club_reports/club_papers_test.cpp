// The club's papers of a selection as printed: the cards' texts in their boxes and their QR
// codes decoded back to each member's link, the single card's page, the label sheets with a
// start position, the photo board's frames and photos, the attendance sheet's ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "club/family_register.h"
#include "club/member_code.h"
#include "club/member_link.h"
#include "reports/report_fixture.h"
#include "platform/codepage.h"
#include "support/files.h"
#include "support/jpeg_maker.h"

namespace {

using namespace report_test;
using pdf_boxes::ExpectInBox;
namespace fs = std::filesystem;

// Prints the club's papers with the command over three members, then reads the PDF back and checks
// that the texts stand in their boxes, in millimetres from the page's top left corner. The fixture
// adds the members afresh for each test, PrintPages runs the command and checks its answer, and
// ExpectInBox compares words with boxes worked out here from the sheet's geometry, so a change of
// layout has to be made here too. Member numbers follow the order of adding (CARON 1, ARNAUD 2,
// BERTIN 3), while the papers go by surname.
constexpr double kCardLeft = (210 - 2 * 85.6) / 2, kCardTop = (297 - 5 * 54.0) / 2;

class ClubPapers : public PrintedReport {
 protected:
  void SetUp() override {
    PrintedReport::SetUp();
    // A failed assertion or a skip in the base SetUp only returns from that function, so this one
    // has to look for it before adding members.
    if (HasFailure() || IsSkipped()) return;
    photo_ = dir_ / "photo.jpg";
    // 90 pixels wide, which is how the cards test tells this photo from the logos. x * 2 stays at
    // 178 or less and fits its byte.
    testing_support::WriteFile(photo_, testing_support::MakeJpeg(90, 120, [](int x, int y) {
                                 return testing_support::Rgb{static_cast<uint8_t>(x * 2), 90, static_cast<uint8_t>(y)};
                               }));
    // In surname order: ARNAUD, BERTIN, CARON.
    AddMember({"NOM=CARON", "PRENOM=Léa", "NAISSANCE=02/05/2012", "SAISON=2026", "CATEGORIE=Benjamins",
               "CEINTURES=Oranges", "NUMERO=L-3003", "ADRESSE=3 rue Haute", "CODE=45200", "VILLE=Montargis"});
    AddMember({"NOM=ARNAUD", "PRENOM=Émile", "NAISSANCE=14/03/1990", "SAISON=2026", "CATEGORIE=Séniors",
               "CEINTURES=Noires", "NUMERO=L-1001", "ADRESSE=1 place du Marché", "CODE=64000", "VILLE=Pau",
               "IMAGEKAR=@" + photo_.string()});
    // The only member of season 2025, so the photo board's filter and the class list leave him out
    // while cards and labels keep him.
    AddMember({"NOM=BERTIN", "PRENOM=Jules", "NAISSANCE=30/11/2015", "SAISON=2025", "CATEGORIE=Poussins",
               "CEINTURES=Jaunes", "NUMERO=L-2002", "ADRESSE=2 allée des Pins", "CODE=80100", "VILLE=Abbeville"});
  }

  // The card code of member `recNo` as the card prints it.
  std::string CodeOf(int32_t recNo) {
    club::MemberTable table(Data(), false);
    // ReadAll's result is indexed by the member number itself, with no 1 taken off, so recNo must
    // be an existing member.
    const club::MemberFacts facts = table.ReadAll()[static_cast<size_t>(recNo)];
    return club::CardCode(recNo, facts.season, facts.fingerprint);
  }

  // Prints the report with the options in extra and returns the PDF's path. A wrong status or page
  // count is recorded but does not stop the test. The name must differ between two prints of one
  // test, or the second overwrites the first.
  std::filesystem::path PrintPages(const std::string& report, std::vector<std::string> extra, int pages,
                                   const std::string& name) {
    const fs::path pdf = dir_ / (name + ".pdf");
    std::vector<std::string> args = {"print", "--report", report, "--data", Data(), "--pdf", pdf.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = Admin(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"file\":\"" + pdf.string() + "\",\"pages\":" + std::to_string(pages) + "}\n");
    return pdf;
  }

  fs::path photo_;
};

TEST_F(ClubPapers, CardsShowEachMemberInItsBoxAndTheirQrCodesReadBack) {
  const fs::path pdf = PrintPages("cards", {}, 1, "cards");
  const auto page = OnlyPage(pdf);
  EXPECT_NEAR(page.widthMm, 210, 0.5);
  struct Card {
    const char *surname, *firstName, *category, *belt, *licence, *member;
  } cards[] = {{"ARNAUD", "Émile", "Séniors", "Noires", "L-1001", "2"},
               {"BERTIN", "Jules", "Poussins", "Jaunes", "L-2002", "3"},
               {"CARON", "Léa", "Benjamins", "Oranges", "L-3003", "1"}};
  for (int i = 0; i < 3; ++i) {
    const Card& c = cards[i];
    SCOPED_TRACE(c.surname);
    // Two cards to a row, filled left to right: with margins of 19.4 and 13.5 mm, BERTIN (i = 1)
    // starts at 105, 13.5 and CARON (i = 2) at 19.4, 67.5.
    const double left = kCardLeft + (i % 2) * 85.6, top = kCardTop + (i / 2) * 54.0;
    const Expected texts[] = {
        {c.surname, left + 28, top + 16, 30, 5, 10, Align::kLeft},
        {c.firstName, left + 28, top + 21, 30, 5, 10, Align::kLeft},
        {c.category, left + 28, top + 28, 30, 4, 7, Align::kLeft},
        {std::string("Ceinture ") + c.belt, left + 28, top + 32, 30, 4, 7, Align::kLeft},
        {std::string("Licence ") + c.licence, left + 28, top + 36, 30, 4, 7, Align::kLeft},
        {std::string("Membre ") + c.member, left + 62.6, top + 38.5, 20, 3, 6, Align::kCentre},
    };
    for (const Expected& e : texts) ExpectInBox(page, e);
  }
  // Each of these two cards shows its member's own season: ARNAUD's is 2026, BERTIN's beside it
  // 2025.
  ExpectInBox(page, {"Carte de membre · SAISON 2026 - 2027", kCardLeft + 14, kCardTop + 5.5, 68.6, 4, 7, Align::kLeft});
  ExpectInBox(page, {"Carte de membre · SAISON 2025 - 2026", kCardLeft + 85.6 + 14, kCardTop + 5.5, 68.6, 4, 7,
                     Align::kLeft});
  // No address nor birth date on a card, nor in what its code holds.
  for (const char* secret : {"Marché", "1990", "14/03/1990", "Pau"})
    for (const auto& line : page.lines)
      for (const auto& word : line.words) EXPECT_EQ(word.text.find(secret), std::string::npos) << word.text;
  // One photo drawn (ARNAUD's), the logo on each card.
  const auto images = pdf_boxes::ReadImages(pdf);
  EXPECT_EQ(std::count_if(images.begin(), images.end(), [](const auto& i) { return i.width == 90; }), 1);

  // Skips only the scanning: the checks above have already run and their failures still count.
  if (!testing_support::Installed("zbarimg") || !testing_support::Installed("pdftoppm"))
    GTEST_SKIP() << "zbar-tools or poppler-utils is not installed";
  // pdftoppm adds the page number to the prefix, so the single page becomes card-1.png, the name
  // read below.
  const auto render = testing_support::RunProgram("pdftoppm", {"-r", "300", "-png", pdf.string(), (dir_ / "card").string()},
                                                  dir_ / "pdftoppm.err");
  ASSERT_EQ(render.status, 0) << render.err;
  // With --raw, zbarimg prints the bare contents, one code to a line, in no order to rely on,
  // hence the set.
  const auto scan = testing_support::RunProgram("zbarimg", {"-q", "--raw", (dir_ / "card-1.png").string()},
                                                dir_ / "zbarimg.err");
  std::set<std::string> decoded;
  std::istringstream lines(scan.out);
  for (std::string line; std::getline(lines, line);) decoded.insert(line);
  EXPECT_EQ(decoded, (std::set<std::string>{CodeOf(1), CodeOf(2), CodeOf(3)})) << scan.out;
  // A backward search from position 0 can match only at the start, so this tests the prefix:
  // BERTIN's number, then his season.
  EXPECT_EQ(CodeOf(3).rfind("TATAMIX:3:2025:", 0), 0u);
}

TEST_F(ClubPapers, OneCardPerPageForACardPrinter) {
  // The page is the card itself, so the offsets of 28 and 16 mm used on the sheet apply here with
  // no margin added.
  const fs::path pdf = PrintPages("cards", {"--member", "3", "--sheet", "1x1"}, 1, "single");
  const auto page = OnlyPage(pdf);
  EXPECT_NEAR(page.widthMm, 85.6, 0.5);
  EXPECT_NEAR(page.heightMm, 54, 0.5);
  ExpectInBox(page, {"BERTIN", 28, 16, 30, 5, 10, Align::kLeft});
  EXPECT_TRUE(pdf_boxes::Find(page, "ARNAUD").empty());
}

TEST_F(ClubPapers, LabelsStartAtTheGivenPositionOfEitherSheet) {
  // Positions count from 1, along the rows. On three columns, 5 is four places on: second column,
  // second row. On two columns, 14 is thirteen places on: second column, seventh row, six pitches
  // down.
  struct Case {
    const char* sheet;
    const char* start;
    double left, top, width;  // the first label used
    double points;
  } cases[] = {
      {"3x7", "5", 7.2 + 66.0, 15.15 + 38.1, 63.5, 9},   // the first four left blank
      {"3x7", "1", 7.2, 15.15, 63.5, 9},
      {"2x7", "14", 4.65 + 101.6, 15.15 + 6 * 38.1, 99.1, 10},  // the last label, then a new sheet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " from " + c.start);
    // Only here do the three members not fit: ARNAUD takes label 14 and the other two go to a
    // second page.
    const bool overflow = std::string(c.start) == "14";
    const fs::path pdf = PrintPages("labels", {"--sheet", c.sheet, "--start", c.start}, overflow ? 2 : 1,
                                    std::string("labels") + c.sheet + c.start);
    const auto pages = pdf_boxes::ReadText(pdf);
    ASSERT_FALSE(pages.empty());
    const auto& page = pages.front();
    // ARNAUD first: name, address, postal code and town in capitals, 4 mm inside the label.
    const double line = c.points * 0.53;
    // The three lines are centred in the label's height: at 9 points a line is 4.77 mm and the
    // block 14.31, so it starts 11.895 mm below the label's top.
    const double top = c.top + (38.1 - 3 * line) / 2;
    ExpectInBox(page, {"ARNAUD Émile", c.left + 4, top, c.width - 8, line, c.points, Align::kLeft});
    ExpectInBox(page, {"1 place du Marché", c.left + 4, top + line, c.width - 8, line, c.points, Align::kLeft});
    ExpectInBox(page, {"64000 PAU", c.left + 4, top + 2 * line, c.width - 8, line, c.points, Align::kLeft});
    // Nothing above or before the first label used.
    for (const auto& l : page.lines) {
      for (const auto& w : l.words) {
        // A word in the first label's row must not be left of that label; in the rows below it may
        // be anywhere. The tolerance is half a millimetre.
        EXPECT_TRUE(w.box.top >= c.top - 0.5 && (w.box.top >= c.top + 38.1 - 0.5 || w.box.left >= c.left - 0.5))
            << w.text << " at " << w.box.left << ", " << w.box.top;
      }
    }
    if (overflow) {
      ASSERT_EQ(pages.size(), 2u);
      EXPECT_EQ(pdf_boxes::Find(pages[1], "BERTIN Jules").size(), 1u);
    }
  }
  // The sheet used when none is named has 3 x 7 = 21 labels, so 22 lies past its end.
  EXPECT_EQ(Admin({"print", "--report", "labels", "--data", Data(), "--start", "22", "--pdf", (dir_ / "x.pdf").string()})
                .status,
            2);
  EXPECT_EQ(Admin({"print", "--report", "labels", "--data", Data(), "--sheet", "4x8", "--pdf", (dir_ / "x.pdf").string()})
                .status,
            2);
}

// ARNAUD and CARON pay as one family with an address: one label for both, where ARNAUD's stood.
TEST_F(ClubPapers, OneLabelPerFamilyWithAnAddress) {
  {
    // The block closes the table and the register before the command below opens the same folder.
    club::MemberTable table(Data(), false);
    const std::vector<club::MemberFacts> facts = table.ReadAll();
    club::FamilyRegister families(Data(), true, true);
    club::Family family;
    // Accented text goes into the register in code page 850, so it is converted from UTF-8 first.
    family.payer = platform::FromUtf8(850, "M. et Mme ARNAUD-CARON");
    family.address = platform::FromUtf8(850, "5 chemin des Prés");
    family.postalCode = "45200";
    family.town = "Montargis";
    const int32_t id = families.Add(family);
    for (int32_t recNo : {2, 1}) families.AddMember(id, recNo, facts[static_cast<size_t>(recNo)].fingerprint);
  }
  const fs::path pdf = PrintPages("labels", {}, 1, "families");
  const auto page = OnlyPage(pdf);
  const double line = 9 * 0.53;
  const double top = 15.15 + (38.1 - 3 * line) / 2;
  ExpectInBox(page, {"M. et Mme ARNAUD-CARON", 7.2 + 4, top, 55.5, line, 9, Align::kLeft});
  ExpectInBox(page, {"5 chemin des Prés", 7.2 + 4, top + line, 55.5, line, 9, Align::kLeft});
  ExpectInBox(page, {"45200 MONTARGIS", 7.2 + 4, top + 2 * line, 55.5, line, 9, Align::kLeft});
  // BERTIN, in no family, keeps his own label in second place, 66 mm further on.
  ExpectInBox(page, {"BERTIN Jules", 7.2 + 66 + 4, top, 55.5, line, 9, Align::kLeft});
  EXPECT_TRUE(pdf_boxes::Find(page, "CARON Léa").empty());
  EXPECT_TRUE(pdf_boxes::Find(page, "ARNAUD Émile").empty());
}

TEST_F(ClubPapers, PhotoBoardShowsEveryMemberWithAPhotoOrAFrame) {
  const fs::path pdf = PrintPages("photos", {"--grid", "2x2", "--filter", "SAISON='2026'"}, 1, "photos");
  const auto page = OnlyPage(pdf);
  // 2 columns of 95 mm, 2 rows of 132 mm from 23 mm; the name under the frame.
  const double frameH = std::min(95.0 - 4, (132.0 - 4 - 4.5 - 4 - 1) * 3 / 4) * 4 / 3;
  // The frame keeps 3:4 and the height is the limit: 118.5 mm high needs 88.875 of the 91 mm of
  // width. The name therefore starts at 144.5 mm and the belt at 149.
  ExpectInBox(page, {"Émile ARNAUD", 10 + 2, 23 + 2 + frameH + 1, 91, 4.5, 9, Align::kCentre});
  ExpectInBox(page, {"Noires", 10 + 2, 23 + 2 + frameH + 5.5, 91, 4, 8, Align::kCentre});
  ExpectInBox(page, {"Léa CARON", 105 + 2, 23 + 2 + frameH + 1, 91, 4.5, 9, Align::kCentre});
  EXPECT_TRUE(pdf_boxes::Find(page, "BERTIN").empty()) << "the filter leaves him out";
  const auto images = pdf_boxes::ReadImages(pdf);
  EXPECT_EQ(images.size(), 1u) << "CARON has a frame, no picture";
  EXPECT_EQ(Admin({"print", "--report", "photos", "--data", Data(), "--grid", "9x2", "--pdf", (dir_ / "x.pdf").string()})
                .status,
            2);
}

TEST_F(ClubPapers, AttendanceSheetTicksWhatWasRecorded) {
  ASSERT_EQ(Admin({"class", "add", "--data", Data(), "--name", "Enfants", "--day", "mercredi", "--time", "14:00",
                   "--categories", "Benjamins,Poussins"})
                .status,
            0);
  for (const char* date : {"2027-01-06", "2027-01-20"})
    ASSERT_EQ(Admin({"attendance", "add", "--data", Data(), "--member", "1", "--class", "Enfants", "--date", date}).status, 0);
  // ARNAUD is no child, but came once: he is on the sheet too.
  ASSERT_EQ(Admin({"attendance", "add", "--data", Data(), "--member", "2", "--class", "Enfants", "--date", "2027-01-13"})
                .status,
            0);
  // The class was added as Enfants, so this also shows that its name is found in lower case.
  const fs::path pdf = PrintPages("attendance", {"--class", "enfants", "--month", "2027-01"}, 1, "attendance");
  const auto page = OnlyPage(pdf);
  EXPECT_NEAR(page.widthMm, 297, 0.5);
  // The four Wednesdays of January 2027 across, 45.25 mm each after the 80 mm name column.
  const double w = (277 - 80 - 16) / 4.0 < 30 ? (277 - 80 - 16) / 4.0 : 30;
  const char* wednesdays[] = {"06/01", "13/01", "20/01", "27/01"};
  // Four dates would leave 45.25 mm each, but w is capped at 30, so the columns start at 90, 120,
  // 150 and 180 mm.
  for (int d = 0; d < 4; ++d) ExpectInBox(page, {wednesdays[d], 10 + 80 + w * d, 31.4, w, 5.3, 10, Align::kCentre});
  // CARON (season 2026, Benjamins) and ARNAUD (ticked) by name; BERTIN is of last season.
  ExpectInBox(page, {"ARNAUD Émile", 11.5, 38 + 0.9, 77, 5.3, 10, Align::kLeft});
  ExpectInBox(page, {"CARON Léa", 11.5, 45 + 0.9, 77, 5.3, 10, Align::kLeft});
  EXPECT_TRUE(pdf_boxes::Find(page, "BERTIN").empty());
  std::vector<std::pair<double, double>> crosses;
  for (const auto& box : pdf_boxes::Find(page, "X")) crosses.push_back({box.left, box.top});
  ASSERT_EQ(crosses.size(), 3u);
  // CARON's total, in the 16 mm column after the last date, at 90 + 4 * 30 = 210 mm.
  ExpectInBox(page, {"2", 10 + 80 + 4 * w, 45 + 0.9, 16, 5.3, 10, Align::kCentre});
  // A class of no category with a member enrolled by name takes that member only.
  ASSERT_EQ(Admin({"class", "add", "--data", Data(), "--name", "Équipe", "--day", "vendredi", "--time", "18:00"}).status, 0);
  ASSERT_EQ(Admin({"class", "enrol", "--data", Data(), "--name", "Équipe", "--member", "2"}).status, 0);
  const auto team = OnlyPage(PrintPages("attendance", {"--class", "Équipe", "--month", "2027-01"}, 1, "team"));
  ExpectInBox(team, {"ARNAUD Émile", 11.5, 38 + 0.9, 77, 5.3, 10, Align::kLeft});
  EXPECT_TRUE(pdf_boxes::Find(team, "CARON").empty());
  // A class that does not exist gives status 3, while the missing month below gives 2, like the
  // bad sheet and grid sizes.
  EXPECT_EQ(Admin({"print", "--report", "attendance", "--data", Data(), "--class", "Judo", "--month", "2027-01", "--pdf",
                   (dir_ / "x.pdf").string()})
                .status,
            3);
  EXPECT_EQ(Admin({"print", "--report", "attendance", "--data", Data(), "--class", "Enfants", "--pdf",
                   (dir_ / "x.pdf").string()})
                .status,
            2);
}

}  // namespace
