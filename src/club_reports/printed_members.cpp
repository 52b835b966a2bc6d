// The selection read for the club's printed papers: the view gives the order, the filter and
// the display texts; the member table's own bytes give the fingerprint the card's code checks,
// and the season register the licence number of the member's season.
#include "club_reports/printed_members.h"

#include <map>

#include "club/member_code.h"
#include "club/member_link.h"
#include "club/season_register.h"
#include "data/data_set.h"
#include "pages/picture_pixels.h"
#include "platform/codepage.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::shared_ptr<const pages::Picture> PhotoPicture(std::string bytes) {
  if (bytes.empty()) return nullptr;
  auto picture = std::make_shared<pages::Picture>();
  picture->bytes = std::move(bytes);
  try {
    const pages::PicturePixels pixels = pages::DecodePicture(*picture);
    if (pixels.Empty()) return nullptr;
    picture->widthPx = pixels.width;
    picture->heightPx = pixels.height;
  } catch (const std::exception&) {
    return nullptr;  // a damaged photo prints as none: the card is still of use
  }
  return picture;
}

std::vector<PrintedMember> ReadPrintedMembers(data::DataSet& view, const std::function<int32_t()>& recordOf,
                                              const std::filesystem::path& folder, bool currentOnly,
                                              const std::function<void(int)>& progress) {
  using reports::sheet::DisplayText;
  std::vector<PrintedMember> out;
  if (!view.Active() || view.IsEmpty()) return out;
  club::MemberTable table(folder, false);
  std::vector<uint8_t> record(static_cast<size_t>(table.File().RecordSize()));
  std::map<int32_t, club::Fingerprint> prints;
  auto readOne = [&] {
    PrintedMember m;
    m.recNo = recordOf();
    m.surname = Trimmed(DisplayText(view, "NOM"));
    m.firstName = Trimmed(DisplayText(view, "PRENOM"));
    m.address = Trimmed(DisplayText(view, "ADRESSE"));
    m.postalCode = Trimmed(DisplayText(view, "CODE"));
    m.town = Trimmed(DisplayText(view, "VILLE"));
    m.category = Trimmed(DisplayText(view, "CATEGORIE"));
    m.belt = Trimmed(DisplayText(view, "CEINTURES"));
    m.licence = Trimmed(DisplayText(view, "NUMERO"));
    m.photo = reports::sheet::StoredBytes(view, "IMAGEKAR");
    club::Fingerprint print;
    if (m.recNo > 0 && table.File().ReadRecord(m.recNo, record.data())) {
      const club::MemberFacts facts = table.Facts(m.recNo, record.data());
      m.season = facts.season;
      print = facts.fingerprint;
    }
    prints[m.recNo] = print;
    m.fingerprint = print;
    m.code = club::CardCode(m.recNo, m.season, print);
    out.push_back(std::move(m));
    if (progress) progress(static_cast<int>(out.size()));
  };
  if (currentOnly) {
    readOne();
  } else {
    view.DisableControls();
    try {
      for (view.First(); !view.Eof(); view.Next()) readOne();
    } catch (...) {
      view.First();
      view.EnableControls();
      throw;
    }
    view.First();
    view.EnableControls();
  }
  // The licence of the member's season, as the register recorded it at registration.
  if (club::SeasonRegister::Exists(folder)) {
    club::SeasonRegister reg(folder, false, false);
    std::map<std::pair<int32_t, int>, std::string> licences;
    const int cp = table.CodePage();
    for (const club::SeasonRow& row : reg.Rows())
      if (!row.licence.empty() && prints.count(row.member) && prints[row.member] == row.fingerprint)
        licences[{row.member, row.season}] = platform::ToUtf8(cp, row.licence);
    for (PrintedMember& m : out) {
      auto found = licences.find({m.recNo, m.season});
      if (found != licences.end()) m.licence = found->second;
    }
  }
  return out;
}

}  // namespace club_reports
