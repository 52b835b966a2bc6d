// The member list: one line per member of the member view, in its current order and filter,
// under the two captions the filter commands keep. Pages are laid out as the view is walked.
#pragma once

#include "pages/document.h"
#include "reports/report_pictures.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class DataSet;
}
namespace members {
class ListCaptions;
}

namespace reports {

// The two captions the list prints (ANSI): the season (ReportLabel28) and the selection
// (ReportLabel36).
struct ListTitles {
  std::string season;
  std::string selection;
};

// The list over `dbf1` (the member view, which the walk moves: after the last page it stands
// on the last member listed). A view that is not open prints an empty selection caption and
// one empty row, and calls `selectionEmptied` so the caller's caption may follow. `dbf1` and
// `pictures` outlive the document.
std::unique_ptr<pages::Document> LayMemberList(data::DataSet& dbf1, ListTitles titles, const ReportPictures& pictures,
                                        std::function<void()> selectionEmptied = {});

// The list under the session's captions as they are now; a closed view empties the session's
// selection caption, which stays empty until a filter command sets it.
std::unique_ptr<pages::Document> LayMemberList(data::DataSet& dbf1, members::ListCaptions& captions,
                                        const ReportPictures& pictures);

}  // namespace reports
