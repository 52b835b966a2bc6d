// What the one-page reports share: the detail band at the page's margins, the heading and
// footer frame (logo, grey rules, banner), text boxes of the reports' few styles, the season
// caption and the display texts of a record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pages/report_page.h"
#include "reports/report_pictures.h"

namespace data {
class DataSet;
}

namespace reports::sheet {

inline constexpr double kRuleLeft = 9.0;
inline constexpr double kRuleWidth = 171.7;
inline constexpr double kLineHeight = 5.3;  // one line of 10 pt text

// A text box of `points` in Arial.
pages::TextItem Text(pages::BoxMm box, std::string text, double points, pages::Align align, bool bold = false, pages::Rgb colour = pages::kBlack,
              std::string name = {});
// A grey rule across the band at `top`.
pages::ShapeItem Rule(double top);
// The logo at the band's top left and the banner at its foot.
void AddFrame(std::vector<pages::Item>& band, const ReportPictures& pictures);
// A page holding `band` at the top and left margins.
pages::Page OnePage(const std::vector<pages::Item>& band);

// "SAISON " + `firstYear` + " - " + the year after.
std::string SeasonCaption(std::string_view firstYear, int64_t next);

// The whole number an ANSI box text holds, as the program's integer conversion reads it
// (decimal or $hex, blanks around, 32 bits). Throws members::MemberError "'%s' n'est pas une
// valeur entière correcte" otherwise.
int64_t WholeNumber(std::string_view ansiText);

// The display text of field `name` of the current record, in UTF-8; empty when the dataset is
// closed or holds no record. A field the dataset lacks raises its field-not-found error.
std::string DisplayText(data::DataSet& dataset, std::string_view name);
// The name a report's saved file carries: the report's, then " — " and what it is about (a
// member, a season) when that is not blank. UTF-8 in and out.
std::string DocumentName(std::string_view report, std::string_view about);

// The bytes of a blob or memo field of the current record, as stored; empty as above.
std::string StoredBytes(data::DataSet& dataset, std::string_view name);

}  // namespace reports::sheet
