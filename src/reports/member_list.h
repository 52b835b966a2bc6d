// The member list: one line per member of the member view, in its current order and filter,
// under the two captions the filter commands keep. Pages are laid out as the view is walked.
#pragma once

#include "pages/document.h"
#include "reports/report_pictures.h"

#include <memory>

namespace data {
class DataSet;
}
namespace members {
class ListCaptions;
}

namespace reports {

// The list over `dbf1` (the member view, which the walk moves: after the last page it stands
// on the last member listed). A view that is not open empties the selection caption and
// prints one empty row. `dbf1`, `captions` and `pictures` outlive the document.
std::unique_ptr<Document> LayMemberList(data::DataSet& dbf1, members::ListCaptions& captions,
                                        const ReportPictures& pictures);

}  // namespace reports
