// The association sheet as printed from the association record.
#include <gtest/gtest.h>

#include "reports/association_sheet.h"
#include "members/member_messages.h"
#include "reports/report_fixture.h"

namespace {

using namespace report_test;
using pdf_boxes::ExpectInBox;

class AssociationSheetPdf : public PrintedReport {};

TEST_F(AssociationSheetPdf, EveryTextStandsInItsBox) {
  // Each row gives the top in millimetres, the caption, the record's field, its value and the
  // width of the value's box. The same rows fill the record and check the print, so a new line of
  // the sheet needs one entry here.
  const std::tuple<double, const char*, const char*, const char*, double> rows[] = {
      {53.7, "Nom", "TITRE", "Karaté Club du Gave", 125.1},
      {60.1, "N° Affiliation", "NUMERO", "064123", 57.4},
      {68.5, "Président", "PRESIDE", "Paul Martin", 87.0},
      {74.9, "Vice Président", "PRESIDEBIS", "Anne Leroy", 87.0},
      {81.2, "Secrétaire", "SECRET", "Luc Petit", 87.0},
      {86.8, "Secrétaire Adjoint", "SECRETBIS", "Marie Durand", 87.0},
      {93.1, "Trésorier", "TRESOR", "Jean Dupont", 87.0},
      {99.5, "Trésorier Adjoint", "TRESORBIS", "Éric Roux", 87.0},
      {108.0, "Adresse", "ADRESSE", "2 avenue du Dojo", 101.9},
      {114.3, "Code postal", "CODEPOSTAL", "64000", 57.9},
      {120.7, "Ville", "VILLE", "PAU", 57.4},
      {127.0, "Téléphone", "PHONECLUB", "0559112233", 34.1},
      {133.3, "Télécopie", "FAXCLUB", "0559112234", 34.1},
      {139.7, "E Mail", "MAILCLUB", "club@exemple.fr", 87.6},
      {146.1, "Site Web", "WEBCLUB", "www.exemple.fr/karate", 95.5}};
  std::vector<std::string> assoc = {"assoc", "--data", Data(), "CONTACTS=Sensei Kato le mardi\r\nDojo ouvert le jeudi"};
  for (const auto& [top, caption, field, value, width] : rows) assoc.push_back(std::string(field) + "=" + value);
  const auto set = Admin(assoc);
  // Stops here if the record was not stored, since every check on the printed page depends on it.
  ASSERT_EQ(set.status, 0) << set.err;

  const auto page = OnlyPage(Print("association", {"--year", "2026"}));
  // The season runs over two years: the year passed to the print, 2026, and the one after it.
  ExpectInBox(page, InBand("SAISON 2026 - 2027", 44.5, 10.1, 136.3, 14.8, 36, Align::kRight));
  ExpectInBox(page, InBand("Fiche de l' association", 9.0, 38.1, 171.7, 9.0, 22, Align::kCentre));
  ExpectInBox(page, InBand("Contacts", 154.5, 150.3, 22.5, 6.1, 14, Align::kRight));
  for (const auto& [top, caption, field, value, width] : rows) {
    // Captions are right-aligned and end at 12.7 + 34.1 = 46.8 mm, short of the values, which
    // start at 55.0 mm. Only the value boxes differ in width.
    ExpectInBox(page, InBand(caption, 12.7, top, 34.1, 5.3, 10, Align::kRight));
    ExpectInBox(page, InBand(value, 55.0, top, width, 5.3, 10, Align::kLeft));
  }
  // The contacts text in the text area, one paragraph per line.
  ExpectInBox(page, InBand("Sensei Kato le mardi", 10.6, 165.1, 167.5, 84.9, 10, Align::kLeft));
  // Both paragraphs are looked for in the same large box, so the check doesn't fix the line each
  // one stands on.
  ExpectInBox(page, InBand("Dojo ouvert le jeudi", 10.6, 165.1, 167.5, 84.9, 10, Align::kLeft));
  const auto images = pdf_boxes::ReadImages(dir_ / "association.pdf");
  // The count has to hold before the third image is read below.
  ASSERT_EQ(images.size(), 3u);
  EXPECT_GT(images[2].height, images[2].width) << "the side picture is upright";
  EXPECT_NEAR(images[2].xPpi, 96, 1) << "at its natural size";
}

TEST(AssociationSheet, TitleRule) {
  reports::AssociationSheet sheet;
  EXPECT_EQ(sheet.Title(), "Fiche de l' association");
  sheet.Prepare("2026");
  EXPECT_EQ(sheet.Title(), "SAISON 2026 - 2027");
  // A refused year must leave the earlier title standing, which the last check confirms. An empty
  // year is refused here too, whereas the member card accepts an empty season and shows no title.
  EXPECT_THROW(sheet.Prepare("12/2026"), members::MemberError);
  EXPECT_THROW(sheet.Prepare(""), members::MemberError);
  EXPECT_EQ(sheet.Title(), "SAISON 2026 - 2027");
}

}  // namespace
