// The member's own copy of what the club holds on them, as a paper: the club's letterhead,
// every non-empty field of the member record (the empty ones named), the photo, every register
// row with all its fields, and the scanned files' names.
#pragma once

#include <memory>
#include <string>

#include "club/subject_access.h"
#include "club_reports/letterhead.h"
#include "pages/document.h"
#include "reports/report_pictures.h"

namespace club_reports {

// `yyyymmdd` is the date the paper says it was made.
std::unique_ptr<pages::Document> LaySubjectAccessPaper(const club::MemberHoldings& held, const ClubDetails& club,
                                                       const reports::ReportPictures& pictures,
                                                       const std::string& yyyymmdd);

}  // namespace club_reports
