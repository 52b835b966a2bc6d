// The member card as a table of items: every box where the card has it, in millimetres from
// the detail band's top-left corner, and the field or fixed text it shows.
#include "reports/member_card.h"

#include "data/data_set.h"
#include "platform/codepage.h"
#include "pages/fixed_document.h"
#include "pages/picture_pixels.h"
#include "pages/rich_text.h"
#include "reports/sheet_layout.h"

namespace reports {

using namespace pages;  // the page model these reports fill
namespace {

using sheet::kLineHeight;

// Left block: the right-aligned captions end at 12.7 + 34.1 = 46.8, which leaves 8.2 mm before the
// values at 55.0.
constexpr double kCaptionLeft = 12.7, kCaptionWidth = 34.1;
constexpr double kValueLeft = 55.0;
constexpr double kRightValueLeft = 157.7;

// One detail line: a caption right-aligned in its box and the field's text left-aligned after
// it; `unit` is "€", "cm", "kg" or nothing.
struct Detail {
  double top;
  const char* caption;
  double captionLeft, captionWidth;
  const char* field;
  double valueLeft, valueWidth;
  // Never null: Lay builds a string_view from it, which needs a real string. Lines without a unit
  // hold "".
  const char* unit;
};

// Left block, then right block.
constexpr Detail kDetails[] = {
    {53.7, "Nom", kCaptionLeft, kCaptionWidth, "NOM", kValueLeft, 63.8, ""},
    {60.1, "Prénom", kCaptionLeft, kCaptionWidth, "PRENOM", kValueLeft, 63.8, ""},
    {66.4, "Date de naissance", kCaptionLeft, kCaptionWidth, "NAISSANCE", kValueLeft, 36.2, ""},
    {72.8, "Sexe", kCaptionLeft, kCaptionWidth, "SEXE", kValueLeft, 36.2, ""},
    {79.1, "Nationalité", kCaptionLeft, kCaptionWidth, "NATION", kValueLeft, 51.1, ""},
    {85.5, "Profession", kCaptionLeft, kCaptionWidth, "PROFESSION", kValueLeft, 51.1, ""},
    {93.1, "Adresse", kCaptionLeft, kCaptionWidth, "ADRESSE", kValueLeft, 82.8, ""},
    {99.5, "Code postal", kCaptionLeft, kCaptionWidth, "CODE", kValueLeft, 36.2, ""},
    {105.8, "Ville", kCaptionLeft, kCaptionWidth, "VILLE", kValueLeft, 51.1, ""},
    {112.2, "Téléphone", kCaptionLeft, kCaptionWidth, "PHONE", kValueLeft, 36.2, ""},
    {118.5, "Télécopie", kCaptionLeft, kCaptionWidth, "FAX", kValueLeft, 36.2, ""},
    {124.9, "E Mail", kCaptionLeft, kCaptionWidth, "MAIL", kValueLeft, 95.5, ""},
    {137.6, "Cotisation enfants", kCaptionLeft, kCaptionWidth, "COTENFANT", kValueLeft, 13.0, "€"},
    {143.9, "Cotisation adultes", kCaptionLeft, kCaptionWidth, "COTADULTE", kValueLeft, 13.0, "€"},
    {150.3, "Licence fédérale", kCaptionLeft, kCaptionWidth, "LICENCE", kValueLeft, 13.0, "€"},
    {156.6, "Forfait Ligue", kCaptionLeft, kCaptionWidth, "FORFAIT", kValueLeft, 13.0, "€"},
    {163.0, "Passeport sportif", kCaptionLeft, kCaptionWidth, "PASSEPORT", kValueLeft, 13.0, "€"},
    {169.3, "Réduction", kCaptionLeft, kCaptionWidth, "REDUCTION", kValueLeft, 13.0, "€"},
    {175.7, "Total", kCaptionLeft, kCaptionWidth, "TOTAL", kValueLeft, 13.0, "€"},
    {99.5, "Taille", 115.4, 34.1, "TAILLE", kRightValueLeft, 10.8, "cm"},
    {105.8, "Poids actuel", 115.4, 34.1, "ACTUEL", kRightValueLeft, 10.8, "kg"},
    {112.2, "Poids idéal", 115.4, 34.1, "POIDS", kRightValueLeft, 10.8, "kg"},
    {118.5, "Catégorie", 100.5, 48.9, "CATEGORIE", kRightValueLeft, 19.3, ""},
    {137.6, "2 photos d' identité", 100.5, 48.9, "PHOTOS", kRightValueLeft, 13.0, ""},
    {143.9, "Certificat médical datant de moins de 3 mois", 77.3, 72.2, "CERTIFICAT", kRightValueLeft, 13.0, ""},
    {150.3, "Autorisation parentale pour les mineurs", 77.3, 72.2, "AUTORISAT1", kRightValueLeft, 13.0, ""},
    {156.6, "Autorisation de compétition pour les mineurs", 77.3, 72.2, "AUTORISAT2", kRightValueLeft, 13.0, ""},
    {163.0, "Mutuelle complémentaire facultative", 77.3, 72.2, "MUTUELLE", kRightValueLeft, 13.0, ""},
};

// Lies inside the grey frame Lay draws, which spans 140.8 to 177.8 across and 51.9 to 91.3 down.
// The photo box spans 142.9 to 175.2 and 54.2 to 88.9, so there are 2 to 3 mm on each side; move
// both together.
constexpr BoxMm kPhotoBox{142.9, 54.2, 32.3, 34.7};
constexpr BoxMm kResultsBox{10.6, 191.8, 167.5, 59.5};

// Wraps the stored image bytes as a picture with its size in pixels. A record without a photo
// gives a null picture, and the item is still added to the band with it.
std::shared_ptr<const Picture> MemberPicture(std::string bytes) {
  if (bytes.empty()) return nullptr;
  auto picture = std::make_shared<Picture>();
  // The bytes move in before decoding because DecodePicture reads them from the picture. The
  // decoded pixels serve for the size and are then dropped; the picture keeps the encoded bytes.
  picture->bytes = std::move(bytes);
  const PicturePixels pixels = DecodePicture(*picture);
  picture->widthPx = pixels.width;
  picture->heightPx = pixels.height;
  return picture;
}

}  // namespace

void MemberCard::Prepare(std::string_view seasonText, std::string_view beltText) {
  // Both captions change together or not at all.
  std::string title;
  // An empty season is accepted and clears the title instead of keeping the former one.
  if (!seasonText.empty()) {
    // May throw for a text that is not a whole number; neither caption has changed at this point,
    // as the result goes to a local first. "2024" gives 2025 as the second year.
    const int64_t season = sheet::WholeNumber(seasonText);
    title = platform::AnsiToUtf8(sheet::SeasonCaption(seasonText, season + 1));
  }
  title_ = std::move(title);
  // Only the belt text needs converting, the prefix being ASCII. An empty belt text leaves
  // "CEINTURES " with its blank.
  beltCaption_ = "CEINTURES " + platform::AnsiToUtf8(beltText);
}

// Uses the captions left by the last Prepare and the record dbf1 stands on; it neither prepares
// nor moves anything itself.
std::unique_ptr<Document> MemberCard::Lay(data::DataSet& dbf1, const ReportPictures& pictures) const {
  using sheet::Text;
  std::vector<Item> band;
  sheet::AddFrame(band, pictures);
  band.push_back(Text({44.5, 10.1, 136.3, 14.8}, title_, 36, Align::kRight, false, kHeadingGrey, "ReportLabel28"));
  band.push_back(Text({70.4, 25.4, 110.3, 7.4}, beltCaption_, 18, Align::kRight, false, kHeadingGrey, "ReportLabel36"));
  band.push_back(sheet::Rule(36.8));
  band.push_back(Text({9.0, 38.1, 171.7, 9.0}, "Fiche de l' adhérent", 22, Align::kCentre, false, kHeadingGrey));
  band.push_back(sheet::Rule(47.9));

  ShapeItem frame;
  frame.box = {140.8, 51.9, 37.0, 39.4};
  // At 96 pixels to the inch of 25.4 mm, this makes about 0.53 mm.
  frame.penMm = 2 * 25.4 / 96;  // 2 pixels
  frame.pen = kGrey;
  band.push_back(frame);
  band.push_back(PictureItem{kPhotoBox, MemberPicture(sheet::StoredBytes(dbf1, "IMAGEKAR")), PictureFit::kNatural});

  for (const Detail& d : kDetails) {
    band.push_back(Text({d.captionLeft, d.top, d.captionWidth, kLineHeight}, d.caption, 10, Align::kRight));
    band.push_back(Text({d.valueLeft, d.top, d.valueWidth, kLineHeight}, sheet::DisplayText(dbf1, d.field), 10,
                        Align::kLeft, true));
    // As a string_view, the unit is compared by its characters; comparing the `const char*` values
    // would compare addresses.
    const std::string_view unit = d.unit;
    // The unit decides the column, not the block of the line. "€" starts at 69.8, just after the
    // left amounts, which end at 55.0 + 13.0 = 68.0. Any other unit goes to 170.4, after right
    // values ending at 157.7 + 10.8 = 168.5, so a "kg" on a left line would print far from its
    // value.
    if (unit == "€")
      band.push_back(Text({69.8, d.top, 4.5, kLineHeight}, d.unit, 10, Align::kLeft, true));
    else if (!unit.empty())
      band.push_back(Text({170.4, d.top, 6.6, kLineHeight}, d.unit, 10, Align::kRight, true));
  }

  band.push_back(Text({129.1, 179.9, 47.9, 6.1}, "Résultats", 14, Align::kRight));
  // Separates the detail lines, the last of which starts at 175.7, from the results box, which
  // runs from 191.8 to 251.3.
  band.push_back(sheet::Rule(187.9));
  // Rich text is read as stored (ANSI RTF); plain text is ANSI too and goes in as UTF-8.
  std::string results = sheet::StoredBytes(dbf1, "RESULTATS");
  // The test runs on the stored bytes, before any conversion, so that rich text reaches the item
  // unchanged.
  if (!IsRichText(results)) results = platform::AnsiToUtf8(results);
  band.push_back(RichTextItem{kResultsBox, std::move(results), Font{}, Align::kLeft});

  std::vector<Page> pages{sheet::OnePage(band)};
  auto card = std::make_unique<FixedDocument>(std::move(pages));
  // Kept by the member and the club: the card is written as PDF/A.
  card->SetFacts({sheet::DocumentName("Fiche de l' adhérent",
                                      sheet::DisplayText(dbf1, "NOM") + " " + sheet::DisplayText(dbf1, "PRENOM")),
                  {}, true});
  return card;
}

}  // namespace reports
