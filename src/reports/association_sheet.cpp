// The association sheet as a table of items, from the current record of the association
// dataset.
#include "reports/association_sheet.h"

#include "data/data_set.h"
#include "platform/codepage.h"
#include "pages/fixed_document.h"
#include "pages/rich_text.h"
#include "reports/sheet_layout.h"

namespace reports {

using namespace pages;  // the page model these reports fill
namespace {

// One line of the sheet, in millimetres. `width` is that of the value box; the captions share one
// box and the values one left edge, both set in Lay.
struct Detail {
  double top;
  const char* caption;
  const char* field;
  double width;
};

// Value boxes start at 55.0 and the side picture at 163.0, from 61.4 down. The widest box beside
// it, "ADRESSE", ends at 55.0 + 101.9 = 156.9. "TITRE" runs to 180.1, but its line starts above
// the picture.
constexpr Detail kDetails[] = {
    {53.7, "Nom", "TITRE", 125.1},           {60.1, "N° Affiliation", "NUMERO", 57.4},
    {68.5, "Président", "PRESIDE", 87.0},    {74.9, "Vice Président", "PRESIDEBIS", 87.0},
    {81.2, "Secrétaire", "SECRET", 87.0},    {86.8, "Secrétaire Adjoint", "SECRETBIS", 87.0},
    {93.1, "Trésorier", "TRESOR", 87.0},     {99.5, "Trésorier Adjoint", "TRESORBIS", 87.0},
    {108.0, "Adresse", "ADRESSE", 101.9},    {114.3, "Code postal", "CODEPOSTAL", 57.9},
    {120.7, "Ville", "VILLE", 57.4},         {127.0, "Téléphone", "PHONECLUB", 34.1},
    {133.3, "Télécopie", "FAXCLUB", 34.1},   {139.7, "E Mail", "MAILCLUB", 87.6},
    {146.1, "Site Web", "WEBCLUB", 95.5},
};

}  // namespace

void AssociationSheet::Prepare(std::string_view seasonYearText) {
  // Parsed before title_ is touched, so a text that is refused leaves the former title. "2023"
  // gives 2023 here and 2024 as the second year.
  const int64_t first = sheet::WholeNumber(seasonYearText);
  title_ = platform::AnsiToUtf8(sheet::SeasonCaption(seasonYearText, first + 1));
}

// Lay does not move the dataset: the caller places it on the wanted record first.
std::unique_ptr<Document> AssociationSheet::Lay(data::DataSet& association, const ReportPictures& pictures) const {
  using sheet::Text;
  std::vector<Item> band;
  sheet::AddFrame(band, pictures);
  band.push_back(Text({44.5, 10.1, 136.3, 14.8}, title_, 36, Align::kRight, false, kHeadingGrey, "ReportLabel28"));
  band.push_back(sheet::Rule(36.8));
  band.push_back(Text({9.0, 38.1, 171.7, 9.0}, "Fiche de l' association", 22, Align::kCentre, false, kHeadingGrey));
  band.push_back(sheet::Rule(47.9));
  band.push_back(PictureItem{{163.0, 61.4, 15.1, 84.9}, pictures.side, PictureFit::kNatural});
  for (const Detail& d : kDetails) {
    band.push_back(Text({12.7, d.top, 34.1, sheet::kLineHeight}, d.caption, 10, Align::kRight));
    band.push_back(Text({55.0, d.top, d.width, sheet::kLineHeight}, sheet::DisplayText(association, d.field), 10,
                        Align::kLeft, true));
  }
  band.push_back(Text({154.5, 150.3, 22.5, 6.1}, "Contacts", 14, Align::kRight));
  band.push_back(sheet::Rule(158.8));
  // The contacts are plain text (a sized text field), printed as typed, line breaks kept.
  band.push_back(RichTextItem{{10.6, 165.1, 167.5, 84.9}, sheet::DisplayText(association, "CONTACTS"), Font{},
                              Align::kLeft});
  std::vector<Page> pages{sheet::OnePage(band)};
  auto document = std::make_unique<FixedDocument>(std::move(pages));
  // Until Prepare has succeeded once, title_ still holds its initial text, so the document name is
  // built from the same words twice.
  document->SetFacts({sheet::DocumentName("Fiche de l' association", title_), sheet::DisplayText(association, "TITRE")});
  return document;
}

}  // namespace reports
