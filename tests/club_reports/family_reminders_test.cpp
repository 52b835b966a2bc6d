// The reminder letters of a family: its members lacking documents share one letter to the
// family's payer at its address, each document named with the child's first name; a member of
// no family keeps a letter of its own. Read back from the PDF with poppler.
#include <gtest/gtest.h>

#include <QString>

#include "club/document_register.h"
#include "club/family_register.h"
#include "club_reports/reminder_letters.h"
#include "pages/render/page_painter.h"
#include "platform/codepage.h"
#include "reports/report_fixture.h"

namespace {

using namespace report_test;
namespace fs = std::filesystem;

// Each word is followed by one blank and each line ends with a newline, so an expected phrase is
// found only when all its words stand on one line of the page.
std::string PageText(const pdf_boxes::Page& page) {
  std::string text;
  for (const pdf_boxes::Line& line : page.lines) {
    for (const pdf_boxes::Word& word : line.words) text += word.text + " ";
    text += "\n";
  }
  return text;
}

class FamilyReminders : public PrintedReport {
 protected:
  void SetUp() override {
    PrintedReport::SetUp();
    // A fatal failure or a skip in the base only returns from the base's own SetUp, so it is asked
    // for here before any member is added.
    if (HasFatalFailure() || IsSkipped()) return;
    // Two minors of one family, the adult between them of none.
    AddMember({"NOM=DURAND", "PRENOM=Léa", "NAISSANCE=2014-05-01", "SAISON=2026", "PHOTOS=Vrai",
               "ADRESSE=9 rue Basse", "CODE=64000", "VILLE=PAU"});
    // Paul is record 2, between the two children, so the siblings' papers do not follow one
    // another and a grouping by neighbours alone would not join them.
    AddMember({"NOM=MARTIN", "PRENOM=Paul", "NAISSANCE=1980-01-01", "SAISON=2026", "ADRESSE=1 place Royale",
               "CODE=64000", "VILLE=PAU"});
    // Hugo has no address of his own; the letter can only take one from the family.
    AddMember({"NOM=DURAND", "PRENOM=Hugo", "NAISSANCE=2016-02-03", "SAISON=2026", "PHOTOS=Vrai"});
    club::Family family;
    family.payer = "DURAND Anne";
    family.address = "12 chemin des Vignes";
    family.postalCode = "64110";
    family.town = "JURANÇON";
    // The literals are UTF-8 while the register is given code page 850, where the Ç of JURANÇON is
    // one byte instead of two. The postal code is plain digits, the same in both, and needs no
    // conversion.
    for (std::string* text : {&family.payer, &family.address, &family.town}) *text = platform::FromUtf8(850, *text);
    const int32_t id = club::FamilyRegister(Data(), true, true).Add(family);
    // Members are numbered in the order they were added: 1 is Léa, 3 is Hugo. Paul, record 2,
    // stays without a family.
    for (int32_t member : {1, 3}) club::JoinFamily(Data(), id, member);
  }
};

TEST_F(FamilyReminders, AFamilysChildrenShareOneLetterToThePayer) {
  const club::ClubPapers papers = club::ReadClubPapers(Data());
  const std::vector<club::MemberPapers> missing =
      club::MissingPapers(papers, club::DefaultDocumentRules(), 2026, "20261001", 30);
  // One entry per member, before any grouping. The count is asserted so that the next step is
  // known to turn three entries into two letters.
  ASSERT_EQ(missing.size(), 3u);
  const std::vector<club_reports::Reminder> letters =
      club_reports::RemindersOf(papers, missing, club_reports::ReadFamilies(Data()));
  ASSERT_EQ(letters.size(), 2u);
  // The family's letter comes first, at Léa's place, although Hugo's record comes after Paul's.
  EXPECT_EQ(letters[0].addressee, "DURAND Anne");
  EXPECT_EQ(letters[1].addressee, "Paul MARTIN");

  auto document = club_reports::LayReminderLetters(letters, 2026, club_reports::ReadClubDetails(Data()),
                                                   reports::LoadReportPictures(Data()), "20261001");
  const fs::path pdf = dir_ / "rappels.pdf";
  ASSERT_EQ(pages::WritePdf(*document, QString::fromStdString(pdf.string())), 2);
  const std::vector<pdf_boxes::Page> pages = pdf_boxes::ReadText(pdf);
  ASSERT_EQ(pages.size(), 2u);
  const std::string family = PageText(pages[0]);
  for (const char* expected :
       {"DURAND Anne", "12 chemin des Vignes", "64110 JURANÇON",
        "Léa — Attestation du questionnaire de santé : aucune pour la saison 2026 - 2027",
        "Hugo — Autorisation parentale : aucune pour la saison 2026 - 2027"})
    EXPECT_NE(family.find(expected), std::string::npos) << expected << " not in:\n" << family;
  // This address is in Léa's own record, so finding it would mean the letter was addressed from
  // the child instead of the family.
  EXPECT_EQ(family.find("9 rue Basse"), std::string::npos) << "the family's address, not the child's";
  EXPECT_EQ(family.find("Aux parents"), std::string::npos);
  // Paul belongs to no family: his name and address come from his own record.
  const std::string own = PageText(pages[1]);
  EXPECT_NE(own.find("Paul MARTIN"), std::string::npos) << own;
  EXPECT_NE(own.find("1 place Royale"), std::string::npos) << own;
}

}  // namespace
