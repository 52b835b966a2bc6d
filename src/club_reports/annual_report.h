// The annual report for the general meeting: on its first page the club's letterhead, the
// season, its members, new, renewed and lapsed, and the fees due; then each figure of the
// season (category, sex, belt, town, nationality, the pyramid, the grades passed, the trend
// over the last seasons) as its table beside its chart. Charts are vector drawings (shapes
// and paths of the page model), so they print sharp and a PDF holds no picture of them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "club/club_figures.h"
#include "club_reports/letterhead.h"
#include "pages/document.h"
#include "pages/report_page.h"
#include "reports/report_pictures.h"

namespace club_reports {

// The report's pages; `yyyymmdd` is the date the report is done on; `selection` (UTF-8), when
// not empty, is the filter the members were chosen by, said under the season.
std::vector<pages::Page> AnnualReportPages(const club::Figures& figures, const ClubDetails& club,
                                           const reports::ReportPictures& pictures, const std::string& yyyymmdd,
                                           const std::string& selection = {});

// The report of `folder`'s club for `request` (season 0: the current one), dated today, as a
// document for the preview, the printer or a PDF. Throws club::FilterError and club::ClubError
// as club::ReadFigures does.
std::unique_ptr<pages::Document> LayAnnualReport(const std::filesystem::path& folder, const club::FiguresRequest& request);

}  // namespace club_reports
