// What the cards, labels and photo board print of each member of a selection, read once from
// the main view (in its order, through its filter) and the club register: names, address,
// season, category, belt, licence number of that season, the card's code and the photo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "club/member_link.h"
#include "pages/report_page.h"

namespace data {
class DataSet;
}

namespace club_reports {

// UTF-8 texts, blanks around them dropped.
struct PrintedMember {
  int32_t recNo = 0;
  std::string surname, firstName;
  std::string address, postalCode, town;
  int season = 0;  // SAISON's first year, 0 when it holds none
  std::string category, belt;
  std::string licence;  // the season register's for that season, else the record's NUMERO
  std::string code;     // the card's QR text (club::CardCode)
  std::string photo;    // IMAGEKAR's bytes as stored (decoded when its page is laid out)
  club::Fingerprint fingerprint;  // the member link's, as the member table stores it
};

// The members of `view` from its first record in its order and filter, or only the record
// it stands on with `currentOnly`; `folder` is the data folder (the register's licences and
// the member link). `progress(done)` after each member. Leaves the view on its first record
// (its record when `currentOnly`). Throws club::ClubError when the member table cannot be read.
// `recordOf` gives the record number in Tatamix.dbf of the record the view stands on (the
// view's own RecNo is its position in index order).
std::vector<PrintedMember> ReadPrintedMembers(data::DataSet& view, const std::function<int32_t()>& recordOf,
                                              const std::filesystem::path& folder, bool currentOnly,
                                              const std::function<void(int)>& progress = {});

// The photo of a member record as a picture the pages draw; null for none or one that does
// not decode.
std::shared_ptr<const pages::Picture> PhotoPicture(std::string bytes);

}  // namespace club_reports
