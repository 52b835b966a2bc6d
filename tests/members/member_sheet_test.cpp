/*
 * Checks the text sheet made from a member's box texts and the saving of that sheet to disk.
 * Dupont supplies a filled set of boxes, BuildMemberSheet turns it into text with CRLF line ends,
 * and Lines cuts that text up so the tests can address lines by index. The saving tests write into
 * a temporary folder and read the bytes back, then try names and folders that must be refused.
 * Expected texts with accents go through Ansi, because this source is UTF-8 while the sheet is
 * Windows-1252.
 */
#include "members/member_sheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "members/member_messages.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace members {
namespace {

std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

// Cuts at CRLF pairs only and keeps what follows the last pair as a line of its own. "a\r\nb"
// gives two lines, a text ending in CRLF gives a final empty line, and an empty text gives one
// empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Binary mode keeps the CRLF pairs and the 0x80 bytes as written, so the result can be compared
// with the sheet itself.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MapBoxTexts Dupont() {
  MapBoxTexts boxes{
      {"NOM", "DUPONT"},          {"PRENOM", Ansi("Hélène")},    {"NAISSANCE", "03/04/1990"},
      {"SEXE", Ansi("Féminin")},  {"NATION", Ansi("Française  ")}, {"PROFESSION", "Avocat"},
      {"ADRESSE", "1 rue Haute"}, {"CODE", "75001"},             {"VILLE", "PARIS"},
      {"PHONE", "0102030405"},    {"FAX", "0102030406"},         {"MAIL", "h@d.fr"},
      {"CONTACTS", "Sa mère"},    {"SAISON", "2007"},            {"TAILLE", "170"},
      {"ACTUEL", "65,5"},         {"POIDS", "62,8575"},          {"CATEGORIE", Ansi("Séniors")},
      {"CEINTURES", "Vertes bleues"}, {"COTENFANT", "25"},        {"COTADULTE", "30"},
      {"LICENCE", "15"},          {"FORFAIT", "5"},              {"PASSEPORT", "15"},
      {"REDUCTION", "5"},         {"TOTAL", "85"},               {"PHOTOS", "Vrai"},
      {"CERTIFICAT", "Faux"},     {"AUTORISAT1", ""},            {"AUTORISAT2", "Vrai"},
      {"MUTUELLE", "Faux"},       {"RESULTATS", "1er open 2006"}};
  // Replaces the CONTACTS text of the list above, which is plain UTF-8 there, with its ANSI form
  // like the other accented values.
  boxes.SetText("CONTACTS", Ansi("Sa mère"));
  return boxes;
}

TEST(MemberSheet, HasItsThirtySevenLines) {
  const std::string euro = " \x80";
  // Category and belt are expected in capitals although the boxes hold "Séniors" and "Vertes
  // bleues", and the two trailing blanks of the nationality survive. RESULTATS stands on a line of
  // its own with its text below it.
  const std::vector<std::string> expected = {
      "Nom : DUPONT",
      Ansi("Prénom : Hélène"),
      "Date de naissance : 03/04/1990",
      Ansi("Sexe : Féminin"),
      Ansi("Nationalité : Française  "),
      "Profession : Avocat",
      "Adresse : 1 rue Haute",
      "Code postal : 75001",
      "Ville : PARIS",
      Ansi("Téléphone : 0102030405"),
      Ansi("Télécopie : 0102030406"),
      "E Mail : h@d.fr",
      Ansi("Contacts : Sa mère"),
      "",
      Ansi("Année : 2007"),
      "Taille : 170 cm",
      "Poids acuel : 65,5 kg",
      Ansi("Poids idéal : 62,8575 kg"),
      Ansi("Catégorie : SÉNIORS"),
      "Ceinture : VERTES BLEUES",
      "",
      "Cotisation enfants : 25" + euro,
      "Cotisation adultes : 30" + euro,
      Ansi("Licence fédérale : 15") + euro,
      "Forfait ligue : 5" + euro,
      "Passeport sportif : 15" + euro,
      Ansi("Réduction : 5") + euro,
      "Total : 85" + euro,
      "",
      Ansi("2 photos d' identité : Vrai"),
      Ansi("Certificat médical de moins de 3 mois : Faux"),
      "Autorisation parentale pour les mineurs : ",
      Ansi("Autorisation de compétition pour les mineurs : Vrai"),
      Ansi("Mutuelle complémentaire facultative : Faux"),
      "",
      "RESULTATS ",
      "1er open 2006",
  };
  std::string sheet = BuildMemberSheet(Dupont());
  EXPECT_EQ(Lines(sheet), expected);
  // The sheet must not end in a line break; Lines would show one as an extra empty line.
  EXPECT_NE(sheet.substr(sheet.size() - 2), "\r\n");
  EXPECT_EQ(Ansi("€"), "\x80");
}

TEST(MemberSheet, MemosKeepTheirLineBreaks) {
  MapBoxTexts boxes = Dupont();
  boxes.SetText("CONTACTS", "un\r\ndeux\r\ntrois");
  boxes.SetText("RESULTATS", "or\r\nargent");
  std::vector<std::string> lines = Lines(BuildMemberSheet(boxes));
  // Three lines of CONTACTS add 2 to the usual 37 and two lines of RESULTATS add 1, so 40.
  ASSERT_EQ(lines.size(), 37u + 2 + 1);
  EXPECT_EQ(lines[12], "Contacts : un");
  EXPECT_EQ(lines[14], "trois");
  // The blank line after the contacts normally has index 13; the two extra lines move it to 15 and
  // the season from 14 to 16.
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[16], Ansi("Année : 2007"));
  EXPECT_EQ(lines[lines.size() - 1], "argent");
  EXPECT_EQ(lines[lines.size() - 2], "or");
  EXPECT_EQ(lines[lines.size() - 3], "RESULTATS ");
}

TEST(MemberSheet, EmptyMemberKeepsEveryLabel) {
  std::vector<std::string> lines = Lines(BuildMemberSheet(MapBoxTexts{}));
  ASSERT_EQ(lines.size(), 37u);
  EXPECT_EQ(lines[0], "Nom : ");
  // The unit stays when the value is empty, so two spaces meet before "cm". The euro sign of the
  // total behaves the same way.
  EXPECT_EQ(lines[15], "Taille :  cm");
  EXPECT_EQ(lines[27], "Total :  \x80");
  EXPECT_EQ(lines[35], "RESULTATS ");
  EXPECT_EQ(lines[36], "");
}

TEST(MemberSheet, SaveWritesWindows1252UnderTheMembersName) {
  testing_support::TempDir dir;
  std::string sheet = BuildMemberSheet(Dupont());
  auto path = SaveMemberSheet(dir.path(), "DUPONT", Ansi("Hélène"), sheet);
  // The first name goes in as ANSI, but the file on disk has a UTF-8 name. The contents stay in
  // Windows-1252.
  EXPECT_EQ(path, dir / "DUPONT Hélène.txt");
  std::string written = ReadFile(path);
  EXPECT_EQ(written, sheet);
  EXPECT_NE(written.find("Total : 85 \x80\r\n"), std::string::npos);

  SaveMemberSheet(dir.path(), "DUPONT", Ansi("Hélène"), "court");  // replaces without asking
  EXPECT_EQ(ReadFile(path), "court");

  // With both names empty the space between them is still there, which gives the file name "
  // .txt".
  EXPECT_EQ(SaveMemberSheet(dir.path(), "", "", "x"), dir / " .txt");
  EXPECT_EQ(ReadFile(dir / " .txt"), "x");
}

TEST(MemberSheet, SaveRefusesNamesThatAreNoBareFileName) {
  testing_support::TempDir dir;
  struct Case {
    const char* surname;
    const char* firstName;
  };
  // Slash and backslash would lead out of the bare file name, a colon can mean a drive, and the
  // question mark and the tab are not allowed in Windows file names.
  for (Case c : {Case{"AC/DC", "Jean"}, Case{"DUPONT", "..\\x"}, Case{"C:", "Jean"}, Case{"A?B", ""},
                 Case{"TAB\t", "X"}}) {
    try {
      SaveMemberSheet(dir.path(), c.surname, c.firstName, "x");
      FAIL() << c.surname;
    } catch (const MemberError& e) {
      EXPECT_EQ(e.what(), Ansi("Impossible de créer le fichier ") + SheetFileName(c.surname, c.firstName));
    }
  }
  // The refusal has to come before anything is written: neither a file nor a folder "AC" from
  // "AC/DC" may appear.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "AC"));
}

TEST(MemberSheet, SaveIntoMissingFolderFails) {
  testing_support::TempDir dir;
  // The missing folder is not created on the way; the save fails with the same error type as a bad
  // name.
  EXPECT_THROW(SaveMemberSheet(dir / "absent", "DUPONT", "Jean", "x"), MemberError);
}

}  // namespace
}  // namespace members
