// The member list as tables of items: the bands with their heights, the seven columns, and
// the two captions read from the filter commands' model when the walk starts.
#include "reports/member_list.h"

#include <string>
#include <vector>

#include "data/data_set.h"
#include "members/list_captions.h"
#include "platform/codepage.h"
#include "pages/band_document.h"
#include "pages/fixed_document.h"
#include "reports/sheet_layout.h"

namespace reports {

using namespace pages;  // the page model these reports fill
namespace {

// Describes a column once for both the heading row and the member rows, so the two cannot drift
// apart.
struct Column {
  const char* heading;
  double left, width;
  const char* field;
  Align align;
  // False for the last column, which has no neighbour to be separated from.
  bool ruleRight;
};

// Each column starts a little under 2 mm after the previous one ends: 9.0 + 35.7 = 44.7, then
// 46.6. A change of one width therefore means moving all columns to its right.
constexpr Column kColumns[] = {
    {"Nom", 9.0, 35.7, "NOM", Align::kLeft, true},
    {"Prénom", 46.6, 25.7, "PRENOM", Align::kLeft, true},
    {"Naissance", 74.1, 19.3, "NAISSANCE", Align::kLeft, true},
    {"Année", 95.2, 15.1, "SAISON", Align::kLeft, true},
    {"Catégorie", 112.2, 21.4, "CATEGORIE", Align::kLeft, true},
    {"Poids kg", 135.5, 17.2, "ACTUEL", Align::kLeft, true},
    {"Ceinture", 154.5, 26.2, "CEINTURES", Align::kRight, false},
};

// The band heights decide how many rows fit, since the walk adds them up to find the page's end.
// Cells must stay inside their band: a value ends at 1.1 + 4.5 = 5.6 of 6.6, a heading at 6.3 +
// 4.5 = 10.8 of 16.4.
constexpr double kPageHeaderMm = 36.8;
constexpr double kTitleMm = 12.7;
constexpr double kColumnHeaderMm = 16.4;
constexpr double kDetailMm = 6.6;
constexpr double kPageFooterMm = 26.5;
constexpr double kCellTopHeadingMm = 6.3;
constexpr double kCellTopValueMm = 1.1;
constexpr double kCellHeightMm = 4.5;

// One cell per column at `top` with its text, and the column's rule along its right edge.
std::vector<Item> ColumnCells(double top, bool bold, const std::vector<std::string>& texts) {
  std::vector<Item> items;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    const Column& column = kColumns[i];
    const BoxMm box{column.left, top, column.width, kCellHeightMm};
    // `texts` is either empty, for rules alone, or holds one text per column in table order; a
    // shorter list would be read past its end.
    if (!texts.empty()) items.push_back(sheet::Text(box, texts[i], 10, column.align, bold));
    // A box of zero width draws as a vertical line, here on the cell's right edge.
    if (column.ruleRight) items.push_back(ShapeItem{.box = {box.left + box.width, top, 0, kCellHeightMm}});
  }
  return items;
}

// The rule above the title, a little right of the one below as the report has it.
ShapeItem RuleAboveTitle() {
  ShapeItem rule = sheet::Rule(1.1);
  rule.box.left = 9.3;
  return rule;
}

}  // namespace

std::unique_ptr<Document> LayMemberList(data::DataSet& dbf1, ListTitles titles, const ReportPictures& pictures,
                                        std::function<void()> selectionEmptied) {
  BandLayout layout;
  layout.pageHeader.heightMm = kPageHeaderMm;
  const double bandWidth = layout.setup.widthMm - 2 * layout.setup.marginMm;
  layout.title = Band{kTitleMm,
                      {RuleAboveTitle(),
                       sheet::Text({0, 2.1, bandWidth, 9.0}, "Liste des adhérents", 22, Align::kCentre, false,
                                   kHeadingGrey),
                       sheet::Rule(11.6)}};
  std::vector<std::string> headings;
  for (const Column& column : kColumns) headings.emplace_back(column.heading);
  layout.columnHeader = Band{kColumnHeaderMm, ColumnCells(kCellTopHeadingMm, true, headings)};
  layout.pageFooter = Band{kPageFooterMm,
                           {PictureItem{.box = {9.0, 2.1, 171.7, 21.4}, .picture = pictures.banner,
                                        .fit = PictureFit::kStretch}}};
  layout.detail = [](data::DataSet* record) {
    std::vector<std::string> values;
    if (record) {
      for (const Column& column : kColumns) values.push_back(sheet::DisplayText(*record, column.field));
    }
    // The empty row shows its column rules only.
    return Band{kDetailMm, ColumnCells(kCellTopValueMm, false, values)};
  };
  // The document keeps its own captions: what the session's become later changes no page.
  auto shown = std::make_shared<ListTitles>(std::move(titles));
  layout.needData = [shown, emptied = std::move(selectionEmptied)](BandLayout&) {
    shown->selection.clear();
    if (emptied) emptied();
  };
  std::shared_ptr<const Picture> logo = pictures.logo;
  layout.beforePrint = [shown, logo](BandLayout& laid) {
    laid.pageHeader.items = {PictureItem{.box = {9.0, 4.2, 26.5, 26.5}, .picture = logo},
                             sheet::Text({44.5, 10.1, 136.3, 14.8}, platform::AnsiToUtf8(shown->season), 36,
                                         Align::kRight, false, kHeadingGrey, "ReportLabel28")};
    laid.pageItems = {sheet::Text({80.4, 36.0, 110.3, 7.4}, platform::AnsiToUtf8(shown->selection), 18,
                                  Align::kRight, false, kHeadingGrey, "ReportLabel36")};
  };
  auto list = std::make_unique<BandDocument>(std::move(layout), dbf1, kPreviewTitle);
  list->SetFacts({.name = sheet::DocumentName("Liste des adhérents", platform::AnsiToUtf8(shown->season)), .author = {}, .kept = false});
  return list;
}

std::unique_ptr<Document> LayMemberList(data::DataSet& dbf1, members::ListCaptions& captions,
                                        const ReportPictures& pictures) {
  return LayMemberList(dbf1, {captions.ReportLabel28(), captions.ReportLabel36()}, pictures,
                       [&captions] { captions.SetReportLabel36(""); });
}

}  // namespace reports
