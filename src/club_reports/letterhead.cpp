// The club's details from Tatamix.db, and the letterhead of the club's papers.
#include "club_reports/letterhead.h"

#include <cstdint>
#include <string_view>
#include <variant>

#include "association/alp_file.h"
#include "association/association_schema.h"
#include "platform/codepage.h"
#include "platform/locale.h"
#include "reports/sheet_layout.h"

namespace club_reports {

namespace {

// Drops blanks at both ends. The all-blank case returns early, as there would be no first
// character to cut from.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The separator goes only between parts that have text, so a town without a postal code gets no
// leading blank. The parts are views, read before the call returns, so temporaries may be passed.
std::string JoinNonEmpty(std::initializer_list<std::string_view> parts, std::string_view between) {
  std::string out;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

}  // namespace

std::string ClubDetails::PostalLine() const { return JoinNonEmpty({postalCode, town}, " "); }

// Only the first record of the table is read. Any failure up to that point returns the details
// still empty.
ClubDetails ReadClubDetails(const std::filesystem::path& dataFolder) {
  ClubDetails club;
  association::AlpFile file;
  if (file.Open(dataFolder / association::kAssociationTableFile, true, false) != association::AlpResult::kOk) return club;
  std::vector<uint8_t> record(file.DataLength(), 0);
  if (file.Next(record) != association::AlpResult::kOk) return club;
  const std::pair<const char*, std::string*> wanted[] = {
      {"TITRE", &club.name},        {"NUMERO", &club.affiliation}, {"PRESIDE", &club.president},
      {"SECRET", &club.secretary},  {"TRESOR", &club.treasurer},   {"ADRESSE", &club.address},
      {"CODEPOSTAL", &club.postalCode}, {"VILLE", &club.town},     {"PHONECLUB", &club.phone},
      {"MAILCLUB", &club.email},    {"WEBCLUB", &club.web},
  };
  for (const association::FieldDef& field : file.Fields()) {
    // Looks up the table's own fields among the wanted names, so a field the table lacks leaves
    // its detail empty.
    for (const auto& [name, target] : wanted) {
      if (platform::AnsiCompare(field.name, name, true) != 0) continue;
      association::Value value;
      // This break leaves only the inner loop: a field that cannot be read stays empty and the
      // others are still filled. A value that is not text is passed over in the same way.
      if (file.GetField(field.number, record, value) != association::AlpResult::kOk) break;
      if (const std::string* text = std::get_if<std::string>(&value)) *target = platform::AnsiToUtf8(Trimmed(*text));
      break;
    }
  }
  return club;
}

double AddLetterhead(std::vector<pages::Item>& items, const ClubDetails& club, const reports::ReportPictures& pictures,
                     double topMm, double widthMm) {
  using pages::Align;
  constexpr double kLogo = 26.5;  // the 100 px logo at 96 dpi
  // The text starts 32.5 mm from the left, 6 mm after the logo, which leaves 157.5 mm of the usual
  // 190.
  constexpr double kLeft = kLogo + 6;
  const double kWidth = widthMm - kLeft;
  items.push_back(pages::PictureItem{{0, topMm, kLogo, kLogo}, pictures.logo, pages::PictureFit::kNatural});
  double y = topMm + 1;
  items.push_back(reports::sheet::Text({kLeft, y, kWidth, 8}, club.name, 16, Align::kLeft, true, pages::kHeadingGrey,
                                       "Club"));
  y += 8.5;
  const std::string lines[] = {
      club.address,
      club.PostalLine(),
      JoinNonEmpty({club.phone.empty() ? std::string() : "Tél. " + club.phone, club.email}, " · "),
      club.affiliation.empty() ? std::string() : "N° d'affiliation " + club.affiliation,
  };
  // Empty lines take no height, so the ones after them move up.
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    items.push_back(reports::sheet::Text({kLeft, y, kWidth, reports::sheet::kLineHeight}, line, 10, Align::kLeft));
    y += reports::sheet::kLineHeight;
  }
  // The rule goes under whichever reaches lower, the text or the logo. When the logo does, with
  // topMm 0, the rule is at 28.5 and the returned height is 29. The result is counted from topMm,
  // so a caller starting lower must add its own offset.
  const double bottom = std::max(y, topMm + kLogo) + 2;
  items.push_back(pages::ShapeItem{{0, bottom, widthMm, 0.5}, 0, pages::kGrey, true, pages::kGrey});
  return bottom + 0.5 - topMm;
}

// A date that is not 8 characters long is printed as given, not dropped.
std::string DoneAtLine(const ClubDetails& club, const std::string& yyyymmdd) {
  std::string date = yyyymmdd.size() == 8
                         ? yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4)
                         : yyyymmdd;
  if (club.town.empty()) return "Fait le " + date;
  return "Fait à " + club.town + ", le " + date;
}

}  // namespace club_reports
