// The reminder letters of a season's missing documents, printed through tatamix-admin and
// read back with pdftotext: one letter per member lacking something, under the club's
// letterhead, to the parents of a minor, each document with its reason.
#include <gtest/gtest.h>

#include "reports/report_fixture.h"

namespace {

using namespace report_test;

// The words of a page joined by blanks, line after line.
std::string PageText(const pdf_boxes::Page& page) {
  // Each word gets a blank after it and each line a newline, so a phrase is found only when it
  // stands within one poppler line; one wrapped over two lines would not match.
  std::string text;
  for (const pdf_boxes::Line& line : page.lines) {
    for (const pdf_boxes::Word& word : line.words) text += word.text + " ";
    text += "\n";
  }
  return text;
}

// Prepares a club and three members whose papers differ, so that for season 2026 members 2 and 3
// are due a letter and member 1 is not. The tests rely on the numbers given by the order of
// adding.
class ReminderLetters : public PrintedReport {
 protected:
  void SetUp() override {
    PrintedReport::SetUp();
    // A skip in the base SetUp returns from that function only; without this check the commands
    // below would run on a folder that was never initialised.
    if (IsSkipped()) return;
    ASSERT_EQ(Admin({"assoc", "--data", Data(), "TITRE=Karaté Club de Montargis", "PRESIDE=Hélène Martin",
                     "ADRESSE=3 rue du Dojo", "CODEPOSTAL=45200", "VILLE=MONTARGIS"})
                  .status,
              0);
    // 1: an adult with every paper (photos box ticked); 2: a minor with none; 3: an adult
    // competitor in karate contact whose certificate is expiring.
    AddMember({"NOM=DURAND", "PRENOM=Paul", "NAISSANCE=12/05/1980", "SAISON=2026", "PHOTOS=Vrai",
               "ADRESSE=1 rue Haute", "CODE=45200", "VILLE=MONTARGIS"});
    // Born in February 2013, she is 13 on the letters' date of 1 October 2026, hence the address
    // to her parents.
    AddMember({"NOM=LEROUX", "PRENOM=Léa", "NAISSANCE=03/02/2013", "SAISON=2026", "ADRESSE=8 place de l'Église",
               "CODE=45120", "VILLE=CORQUILLEROY"});
    AddMember({"NOM=BERNARD", "PRENOM=Marc", "NAISSANCE=20/07/1990", "SAISON=2026", "PHOTOS=Vrai",
               "ADRESSE=5 allée Verte", "CODE=45200", "VILLE=MONTARGIS"});
    ASSERT_EQ(Admin({"documents", "practice", "--data", Data(), "--member", "3", "--season", "2026", "--competitor",
                     "yes", "--disciplines", "contact"})
                  .status,
              0);
    // The certificate of 20 October 2025 runs out on 20 October 2026, the date the letter is
    // expected to quote.
    ASSERT_EQ(Admin({"documents", "add", "--data", Data(), "--member", "3", "--kind", "certificat", "--date",
                     "2025-10-20", "--season", "2025"})
                  .status,
              0);
  }
};

TEST_F(ReminderLetters, OneLetterPerMemberLackingSomethingWithTheReasons) {
  const std::filesystem::path pdf = dir_ / "rappels.pdf";
  // Called through Admin because Print insists on a one-page result. With 30 days from 1 October
  // the window reaches 31 October, so a certificate ending on the 20th, 19 days away, counts as
  // expiring.
  const auto run = Admin({"print", "--report", "reminders", "--data", Data(), "--season", "2026", "--date",
                          "2026-10-01", "--days", "30", "--pdf", pdf.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "{\"file\":\"" + pdf.string() + "\",\"pages\":2}\n");
  const std::vector<pdf_boxes::Page> pages = pdf_boxes::ReadText(pdf);
  ASSERT_EQ(pages.size(), 2u);

  // The letters come in the order of member numbers here, LEROUX (2) before BERNARD (3), which is
  // not the order of surnames.
  const std::string minor = PageText(pages[0]);
  for (const char* expected : {"Karaté Club de Montargis", "3 rue du Dojo", "Aux parents de Léa LEROUX",
                               "8 place de l'Église", "45120 CORQUILLEROY", "Fait à MONTARGIS, le 01/10/2026",
                               "Objet : pièces du dossier pour la saison 2026 - 2027",
                               "Attestation du questionnaire de santé : aucune pour la saison 2026 - 2027",
                               "Autorisation parentale : aucune pour la saison 2026 - 2027",
                               "Photos d'identité : aucune pour la saison 2026 - 2027", "Hélène Martin"})
    EXPECT_NE(minor.find(expected), std::string::npos) << expected << " not in:\n" << minor;
  EXPECT_EQ(minor.find("compétitions"), std::string::npos) << "she does not compete";

  const std::string competitor = PageText(pages[1]);
  for (const char* expected : {"Marc BERNARD", "5 allée Verte", "Certificat médical : expire le 20/10/2026",
                               "Sans elles, la participation aux compétitions n'est pas possible."})
    EXPECT_NE(competitor.find(expected), std::string::npos) << expected << " not in:\n" << competitor;
  // The search is for the capitalised word that opens the photos line, as in the minor's letter
  // above.
  EXPECT_EQ(competitor.find("Photos"), std::string::npos) << "his photos box is ticked";
  EXPECT_EQ(competitor.find("Aux parents"), std::string::npos);
}

TEST_F(ReminderLetters, OneMembersLetterAndTheOptionsOtherReportsRefuse) {
  const std::filesystem::path pdf = dir_ / "un.pdf";
  // Member 3 is chosen because he is due a letter; --days is left out this time and he still gets
  // one.
  auto run = Admin({"print", "--report", "reminders", "--data", Data(), "--season", "2026", "--date", "2026-10-01",
                    "--member", "3", "--pdf", pdf.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<pdf_boxes::Page> pages = pdf_boxes::ReadText(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(PageText(pages[0]).find("Marc BERNARD"), std::string::npos);

  // The same season option that the reminders accept is a usage error for the card, and the
  // message has to name the reports that take it.
  run = Admin({"print", "--report", "card", "--data", Data(), "--season", "2026", "--pdf", pdf.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--season is for --report annual and reminders"), std::string::npos) << run.err;
  // The date has the right form but a month 13, so it must be refused as bad usage.
  run = Admin({"print", "--report", "reminders", "--data", Data(), "--date", "2026-13-01", "--pdf", pdf.string()});
  EXPECT_EQ(run.status, 2);
}

}  // namespace
