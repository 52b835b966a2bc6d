// The member card as printed: every text of its table in its box, the captions' rules, the
// photo rule, the results memo, an empty table.
#include <gtest/gtest.h>

#include "data/data_set.h"
#include "members/member_messages.h"
#include "pictures/picture_codecs.h"
#include "reports/member_card.h"
#include "reports/report_fixture.h"
#include "support/jpeg_maker.h"

namespace {

using namespace report_test;
using pdf_boxes::ExpectInBox;

constexpr double kLine = 5.3;

// The card's fixed texts and where they stand.
std::vector<Expected> FixedTexts() {
  // Positions are measured from a point 10 mm inside the sheet's top and left edges; where a test
  // builds a sheet rectangle by hand, it adds that 10 itself.
  std::vector<Expected> texts = {
      InBand("Fiche de l' adhérent", 9.0, 38.1, 171.7, 9.0, 22, Align::kCentre),
      InBand("Résultats", 129.1, 179.9, 47.9, 6.1, 14, Align::kRight),
  };
  const std::pair<double, const char*> left[] = {
      {53.7, "Nom"},          {60.1, "Prénom"},        {66.4, "Date de naissance"}, {72.8, "Sexe"},
      {79.1, "Nationalité"},  {85.5, "Profession"},    {93.1, "Adresse"},           {99.5, "Code postal"},
      {105.8, "Ville"},       {112.2, "Téléphone"},    {118.5, "Télécopie"},        {124.9, "E Mail"},
      {137.6, "Cotisation enfants"}, {143.9, "Cotisation adultes"}, {150.3, "Licence fédérale"},
      {156.6, "Forfait Ligue"}, {163.0, "Passeport sportif"}, {169.3, "Réduction"}, {175.7, "Total"}};
  // Right-aligned captions end at 12.7 + 34.1 = 46.8 mm, clear of the values that start at 55.0.
  for (const auto& [top, caption] : left) texts.push_back(InBand(caption, 12.7, top, 34.1, kLine, 10, Align::kRight));
  // Left edge and width vary with the caption, but the right edge stays at about 149.5 mm (115.4 +
  // 34.1, 100.5 + 48.9, 77.3 + 72.2).
  const std::tuple<double, const char*, double, double> right[] = {
      {99.5, "Taille", 115.4, 34.1},
      {105.8, "Poids actuel", 115.4, 34.1},
      {112.2, "Poids idéal", 115.4, 34.1},
      {118.5, "Catégorie", 100.5, 48.9},
      {137.6, "2 photos d' identité", 100.5, 48.9},
      {143.9, "Certificat médical datant de moins de 3 mois", 77.3, 72.2},
      {150.3, "Autorisation parentale pour les mineurs", 77.3, 72.2},
      {156.6, "Autorisation de compétition pour les mineurs", 77.3, 72.2},
      {163.0, "Mutuelle complémentaire facultative", 77.3, 72.2}};
  for (const auto& [top, caption, l, w] : right) texts.push_back(InBand(caption, l, top, w, kLine, 10, Align::kRight));
  // One sign beside each of the seven amounts, whose boxes end at 55.0 + 13.0 = 68.0.
  for (double top : {137.6, 143.9, 150.3, 156.6, 163.0, 169.3, 175.7})
    texts.push_back(InBand("€", 69.8, top, 4.5, kLine, 10, Align::kLeft));
  texts.push_back(InBand("cm", 170.4, 99.5, 6.6, kLine, 10, Align::kRight));
  texts.push_back(InBand("kg", 170.4, 105.8, 6.6, kLine, 10, Align::kRight));
  texts.push_back(InBand("kg", 170.4, 112.2, 6.6, kLine, 10, Align::kRight));
  return texts;
}

// The value boxes: top, left, width, and the value the first test's member shows there.
const std::tuple<double, const char*, double, double> kValues[] = {
    {53.7, "DUPONT", 55.0, 63.8},        {60.1, "Jean", 55.0, 63.8},       {66.4, "05/03/1996", 55.0, 36.2},
    {72.8, "Masculin", 55.0, 36.2},      {79.1, "Française", 55.0, 51.1},  {85.5, "Étudiant", 55.0, 51.1},
    {93.1, "12 rue des Lilas", 55.0, 82.8}, {99.5, "64000", 55.0, 36.2},   {105.8, "PAU", 55.0, 51.1},
    {112.2, "0559000000", 55.0, 36.2},   {118.5, "0559000001", 55.0, 36.2},
    {124.9, "jean.dupont@exemple.fr", 55.0, 95.5},
    {137.6, "0", 55.0, 13.0},            {143.9, "120,5", 55.0, 13.0},     {150.3, "35", 55.0, 13.0},
    {156.6, "7", 55.0, 13.0},            {163.0, "28", 55.0, 13.0},        {169.3, "10", 55.0, 13.0},
    {175.7, "180,5", 55.0, 13.0},        {99.5, "172", 157.7, 10.8},       {105.8, "65,5", 157.7, 10.8},
    {112.2, "68,25", 157.7, 10.8},       {118.5, "Cadets", 157.7, 19.3},   {137.6, "Oui", 157.7, 13.0},
    {143.9, "Non", 157.7, 13.0},         {150.3, "Oui", 157.7, 13.0},      {156.6, "Non", 157.7, 13.0},
    {163.0, "Oui", 157.7, 13.0}};

class MemberCardPdf : public PrintedReport {};

TEST_F(MemberCardPdf, EveryTextStandsInItsBox) {
  // ACTUEL is printed as Poids actuel and POIDS as Poids idéal: 65,5 stands at 105.8 and 68,25 at
  // 112.2.
  AddMember({"NOM=DUPONT", "PRENOM=Jean", "NAISSANCE=05/03/1996", "SEXE=Masculin", "NATION=Française",
             "PROFESSION=Étudiant", "ADRESSE=12 rue des Lilas", "CODE=64000", "VILLE=PAU", "PHONE=0559000000",
             "FAX=0559000001", "MAIL=jean.dupont@exemple.fr", "TAILLE=172", "ACTUEL=65,5", "POIDS=68,25",
             "CATEGORIE=Cadets", "COTENFANT=0", "COTADULTE=120,5", "LICENCE=35", "FORFAIT=7", "PASSEPORT=28",
             "REDUCTION=10", "TOTAL=180,5", "PHOTOS=Oui", "CERTIFICAT=Non", "AUTORISAT1=Oui", "AUTORISAT2=Non",
             "MUTUELLE=Oui", "SAISON=2006", "CEINTURES=Jaunes", "RESULTATS=2006 : champion départemental"});
  const auto page = OnlyPage(Print("card"));
  std::vector<Expected> texts = FixedTexts();
  for (const auto& [top, text, left, width] : kValues) texts.push_back(InBand(text, left, top, width, kLine, 10, Align::kLeft));
  // The title is derived: the season's first year, then that year plus one. The belt is the
  // table's Jaunes in capitals.
  texts.push_back(InBand("SAISON 2006 - 2007", 44.5, 10.1, 136.3, 14.8, 36, Align::kRight));
  texts.push_back(InBand("CEINTURES JAUNES", 70.4, 25.4, 110.3, 7.4, 18, Align::kRight));
  texts.push_back(InBand("2006 : champion départemental", 10.6, 191.8, 167.5, 59.5, 10, Align::kLeft));
  for (const Expected& e : texts) ExpectInBox(page, e);

  // Arial is drawn with Liberation Sans, regular and bold, and nothing else.
  const auto fonts = testing_support::RunProgram("pdffonts", {(dir_ / "card.pdf").string()}, dir_ / "pdffonts.err");
  // The blank after the name keeps LiberationSans-Bold from passing for the regular face.
  EXPECT_NE(fonts.out.find("LiberationSans "), std::string::npos) << fonts.out;
  EXPECT_NE(fonts.out.find("LiberationSans-Bold "), std::string::npos) << fonts.out;
  // pdffonts prints two heading lines before the fonts, so 2 + 2 = 4 lines means no third font.
  EXPECT_EQ(testing_support::Lines(fonts.out).size(), 4u) << fonts.out;
}

TEST_F(MemberCardPdf, CaptionsFollowSeasonAndBelt) {
  AddMember({"NOM=AUCUN", "SAISON=", "CEINTURES="});
  // $7D6 is hexadecimal, 7 * 256 + 13 * 16 + 6 = 2006: the title keeps the text as typed, while
  // the second year is computed as 2007.
  AddMember({"NOM=HEXA", "SAISON=$7D6", "CEINTURES=Vertes bleues"});
  struct Case {
    const char* member;
    const char* title;  // empty: nothing in the title box
    const char* belt;
    double trailingMm;  // the blank that ends "CEINTURES " keeps its place at the right edge
  } cases[] = {{"1", "", "CEINTURES", 18 * 0.2778 * 25.4 / 72},
               {"2", "SAISON $7D6 - 2007", "CEINTURES VERTES BLEUES", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const auto page = OnlyPage(Print("card", {"--member", c.member}, std::string("card") + c.member));
    const pdf_boxes::Rect titleBox{54.5, 20.1, 190.8, 34.9};
    if (*c.title) {
      ExpectInBox(page, InBand(c.title, 44.5, 10.1, 136.3, 14.8, 36, Align::kRight));
    } else {
      EXPECT_TRUE(pdf_boxes::WordsIn(page, titleBox).empty());
    }
    // For member 1 trailingMm is 18 * 0.2778 * 25.4 / 72 = 1.76 mm, so the visible word must end
    // 1.76 mm short of the box's right edge.
    ExpectInBox(page, InBand(c.belt, 70.4, 25.4, 110.3 - c.trailingMm, 7.4, 18, Align::kRight));
    // A new card's title box starts with this same text, so finding it twice would mean that an
    // empty season left the start text in place.
    EXPECT_EQ(pdf_boxes::Find(page, "Fiche de l' adhérent").size(), 1u) << "the design title is not restored";
  }
}

TEST_F(MemberCardPdf, SeasonThatIsNotANumberStopsThePrint) {
  AddMember({"NOM=DUPONT", "SAISON=abc"});
  const auto pdf = dir_ / "card.pdf";
  const auto run = Admin({"print", "--report", "card", "--data", Data(), "--pdf", pdf.string()});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  // The error leaves as UTF-8 with the program's name in front, though the member layer raises it
  // in ANSI.
  EXPECT_EQ(run.err, "tatamix-admin: 'abc' n'est pas une valeur entière correcte\n");
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Prepare changes both captions or neither. When the season abc is refused, NOIRES must not reach
// the belt caption either, and the captions of the last good call stay.
TEST(MemberCard, FailedPrepareKeepsBothCaptions) {
  reports::MemberCard card;
  EXPECT_EQ(card.Title(), "Fiche de l' adhérent");
  EXPECT_EQ(card.BeltCaption(), "CEINTURES");
  card.Prepare("2006", "JAUNES");
  try {
    card.Prepare("abc", "NOIRES");
    ADD_FAILURE() << "no error";
  } catch (const members::MemberError& e) {
    EXPECT_STREQ(e.what(), "'abc' n'est pas une valeur enti\xE8re correcte");  // ANSI, as the member layer's messages
  }
  EXPECT_EQ(card.Title(), "SAISON 2006 - 2007");
  EXPECT_EQ(card.BeltCaption(), "CEINTURES JAUNES");
  // An empty season is no error: it clears the title, while the belt caption keeps its blank even
  // with nothing after it.
  card.Prepare("", "");
  EXPECT_EQ(card.Title(), "");
  EXPECT_EQ(card.BeltCaption(), "CEINTURES ");
  // The belt box's ANSI text comes out as UTF-8.
  card.Prepare(" 2026 ", "BLANCHES JAUNES \xC9");
  // The blanks around 2026 are ignored by the calculation but kept in the title, hence two blanks
  // on either side of the year.
  EXPECT_EQ(card.Title(), "SAISON  2026  - 2027");
  EXPECT_EQ(card.BeltCaption(), "CEINTURES BLANCHES JAUNES É");
}

TEST_F(MemberCardPdf, LongValuesPrintTheirFirstLineOnly) {
  // The address wraps in its 82.8 mm box, and cinquante, its last word, falls on a line that must
  // not print.
  AddMember({"NOM=MARTIN", "ADRESSE=12 rue des Lilas résidence du Parc bâtiment B escalier quatre appartement cinquante",
             "RESULTATS="});
  const auto page = OnlyPage(Print("card"));
  const pdf_boxes::Rect box{65.0, 103.1, 65.0 + 82.8, 103.1 + kLine};
  const auto shown = pdf_boxes::WordsIn(page, box);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().text, "12");
  EXPECT_TRUE(pdf_boxes::Find(page, "cinquante").empty()) << "the second line of the box printed";
  for (const auto& w : shown) EXPECT_NEAR(w.box.top, shown.front().box.top, 0.01) << w.text;
}

TEST_F(MemberCardPdf, ResultsLongerThanTheBoxAreCutAtItsFoot) {
  std::string results = "RESULTATS=";
  // The numbers run from 101 to 140, all three digits long, so no line's word is part of
  // another's.
  for (int i = 1; i <= 40; ++i) results += "Ligne" + std::to_string(100 + i) + " tournoi\n";
  AddMember({"NOM=LONG", results});
  const auto page = OnlyPage(Print("card"));
  const double boxBottom = 10 + 191.8 + 59.5;
  EXPECT_EQ(pdf_boxes::Find(page, "Ligne101").size(), 1u);
  // Twelve lines must fit and the fortieth must not; where exactly the cut falls between them is
  // left open.
  EXPECT_EQ(pdf_boxes::Find(page, "Ligne112").size(), 1u);
  EXPECT_TRUE(pdf_boxes::Find(page, "Ligne140").empty());
  for (const auto& line : page.lines)
    for (const auto& w : line.words)
      if (w.text.rfind("Ligne", 0) == 0) {
        // Only the top of a word is compared, so a line may start above the foot and reach past
        // it.
        EXPECT_LT(w.box.top, boxBottom) << w.text;
      }
}

TEST_F(MemberCardPdf, RichResultsPrintTheirTextNotTheirCodes) {
  AddMember({"NOM=RICHE",
             "RESULTATS={\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\froman Garamond Inconnue;}}"
             "{\\colortbl ;\\red255\\green0\\blue0;}"
             "\\pard\\f0\\fs20 M\\'e9daille \\b d'or\\b0\\par\\cf1\\fs28 Coupe\\u8364? fin\\par\\f1 Serif\\par}"});
  const auto page = OnlyPage(Print("card"));
  // A font the memo names but this machine lacks is drawn with the twin of its class.
  const auto fonts = testing_support::RunProgram("pdffonts", {(dir_ / "card.pdf").string()}, dir_ / "pdffonts.err");
  EXPECT_NE(fonts.out.find("LiberationSerif "), std::string::npos) << fonts.out;
  ExpectInBox(page, InBand("Médaille d'or", 10.6, 191.8, 167.5, 59.5, 10, Align::kLeft));
  ExpectInBox(page, InBand("Coupe€ fin", 10.6, 191.8, 167.5, 59.5, 14, Align::kLeft));
  for (const auto& line : page.lines)
    for (const auto& w : line.words) EXPECT_EQ(w.text.find('\\'), std::string::npos) << w.text;
}

TEST_F(MemberCardPdf, EmptyTablePrintsTheFixedTextsAndNoValues) {
  const auto page = OnlyPage(Print("card"));
  for (const Expected& e : FixedTexts()) ExpectInBox(page, e);
  // WordsIn takes sheet positions, hence the 10 mm added to each left and top.
  for (const auto& [top, text, left, width] : kValues)
    EXPECT_TRUE(pdf_boxes::WordsIn(page, {left + 10, top + 10, left + 10 + width, top + 10 + kLine}).empty()) << text;
  EXPECT_EQ(pdf_boxes::ReadImages(dir_ / "card.pdf").size(), 2u) << "logo and banner, no photo";
}

TEST_F(MemberCardPdf, PhotoAtNaturalSizeOrShrunkKeepingItsRatio) {
  const auto small = dir_ / "small.jpg";
  const auto large = dir_ / "large.jpg";
  testing_support::WriteFile(small, testing_support::MakeJpeg(100, 100, [](int, int) { return testing_support::Rgb{200, 30, 30}; }));
  testing_support::WriteFile(large, testing_support::MakeJpeg(2000, 1500, [](int, int) { return testing_support::Rgb{30, 30, 200}; }));
  const auto bitmap = dir_ / "pasted.bmp";
  // Three bytes per pixel, 120 * 80 * 3 = 28800, all the same grey.
  pictures::RgbImage pasted{120, 80, std::vector<uint8_t>(120 * 80 * 3, 90)};
  testing_support::WriteFile(bitmap, pictures::EncodeBitmap(pasted));
  AddMember({"NOM=PETIT", "IMAGEKAR=@" + small.string()});
  AddMember({"NOM=GRAND", "IMAGEKAR=@" + large.string()});
  AddMember({"NOM=COLLE", "IMAGEKAR=@" + bitmap.string()});
  // A photo too wide for 32.3 mm is shrunk to that width. At 96 dots per inch 120 pixels make
  // 31.75 mm and stay as they are; 2000 would make 529 mm, so they are squeezed into 32.3 mm,
  // which is about 1573 dots per inch.
  struct Case {
    const char* member;
    int width, height;
    double ppi;  // drawn resolution: 96 is natural size
  } cases[] = {{"1", 100, 100, 96.0}, {"2", 2000, 1500, 2000 / (32.3 / 25.4)}, {"3", 120, 80, 96.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const auto images = pdf_boxes::ReadImages(Print("card", {"--member", c.member}, std::string("card") + c.member));
    // Logo and banner come first, so the photo is the third image; fatal, because images[2] is
    // read next.
    ASSERT_EQ(images.size(), 3u);
    const auto& photo = images[2];
    // The pixel counts are the source's own: shrinking changes the drawn size and does not
    // resample.
    EXPECT_EQ(photo.width, c.width);
    EXPECT_EQ(photo.height, c.height);
    EXPECT_NEAR(photo.xPpi, c.ppi, 1.0);
    EXPECT_NEAR(photo.yPpi, c.ppi, 1.0) << "the ratio is kept";
  }
}

}  // namespace
