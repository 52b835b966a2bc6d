// The two reference sheets: the birth years of each age category for the season that ends in
// `year`, and the fixed table of belts and grades. Neither reads the member table.
#pragma once

#include "pages/document.h"
#include "reports/report_pictures.h"

#include <memory>

namespace reports {

std::unique_ptr<pages::Document> LayAgeSheet(int year, const ReportPictures& pictures);
std::unique_ptr<pages::Document> LayBeltSheet(const ReportPictures& pictures);

}  // namespace reports
