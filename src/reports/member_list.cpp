// The member list as tables of items: the bands with their heights, the seven columns, and
// the two captions read from the filter commands' model when the walk starts.
#include "reports/member_list.h"

#include <string>
#include <vector>

#include "data/data_set.h"
#include "members/list_captions.h"
#include "platform/codepage.h"
#include "reports/band_document.h"
#include "reports/fixed_document.h"

namespace reports {
namespace {

struct Column {
  const char* heading;
  double left, width;
  const char* field;
  Align align;
  bool ruleRight;
};

constexpr Column kColumns[] = {
    {"Nom", 9.0, 35.7, "NOM", Align::kLeft, true},
    {"Prénom", 46.6, 25.7, "PRENOM", Align::kLeft, true},
    {"Naissance", 74.1, 19.3, "NAISSANCE", Align::kLeft, true},
    {"Année", 95.2, 15.1, "SAISON", Align::kLeft, true},
    {"Catégorie", 112.2, 21.4, "CATEGORIE", Align::kLeft, true},
    {"Poids kg", 135.5, 17.2, "ACTUEL", Align::kLeft, true},
    {"Ceinture", 154.5, 26.2, "CEINTURES", Align::kRight, false},
};

constexpr double kPageHeaderMm = 36.8;
constexpr double kTitleMm = 12.7;
constexpr double kColumnHeaderMm = 16.4;
constexpr double kDetailMm = 6.6;
constexpr double kPageFooterMm = 26.5;
constexpr double kCellTopHeadingMm = 6.3;
constexpr double kCellTopValueMm = 1.1;
constexpr double kCellHeightMm = 4.5;

const Font kArial10{};
const Font kArial10Bold{.bold = true};
const Font kArial18{.points = 18};
const Font kArial22{.points = 22};
const Font kArial36{.points = 36};

ShapeItem GreyRule(BoxMm box) { return ShapeItem{.box = box, .pen = kGrey, .filled = true, .fill = kGrey}; }

// One cell per column at `top` with its text, and the column's rule along its right edge.
std::vector<Item> ColumnCells(double top, const Font& font, const std::vector<std::string>& texts) {
  std::vector<Item> items;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    const Column& column = kColumns[i];
    const BoxMm box{column.left, top, column.width, kCellHeightMm};
    if (!texts.empty())
      items.push_back(TextItem{.box = box, .text = texts[i], .font = font, .align = column.align, .name = {}});
    if (column.ruleRight) items.push_back(ShapeItem{.box = {box.left + box.width, top, 0, kCellHeightMm}});
  }
  return items;
}

TextItem SeasonTitle(const members::ListCaptions& captions) {
  return TextItem{.box = {44.5, 10.1, 136.3, 14.8},
                  .text = platform::AnsiToUtf8(captions.ReportLabel28()),
                  .font = kArial36,
                  .colour = kHeadingGrey,
                  .align = Align::kRight,
                  .name = "ReportLabel28"};
}

TextItem SelectionCaption(const members::ListCaptions& captions) {
  return TextItem{.box = {80.4, 36.0, 110.3, 7.4},
                  .text = platform::AnsiToUtf8(captions.ReportLabel36()),
                  .font = kArial18,
                  .colour = kHeadingGrey,
                  .align = Align::kRight,
                  .name = "ReportLabel36"};
}

}  // namespace

std::unique_ptr<Document> LayMemberList(data::DataSet& dbf1, members::ListCaptions& captions,
                                        const ReportPictures& pictures) {
  BandLayout layout;
  layout.pageHeader.heightMm = kPageHeaderMm;
  layout.title = Band{kTitleMm,
                      {GreyRule({9.3, 1.1, 171.7, 0.5}),
                       TextItem{.box = {0, 2.1, layout.setup.widthMm - 2 * layout.setup.marginMm, 9.0},
                                .text = "Liste des adhérents",
                                .font = kArial22,
                                .colour = kHeadingGrey,
                                .align = Align::kCentre,
                                .name = {}},
                       GreyRule({9.0, 11.6, 171.7, 0.5})}};
  std::vector<std::string> headings;
  for (const Column& column : kColumns) headings.emplace_back(column.heading);
  layout.columnHeader = Band{kColumnHeaderMm, ColumnCells(kCellTopHeadingMm, kArial10Bold, headings)};
  layout.pageFooter = Band{kPageFooterMm,
                           {PictureItem{.box = {9.0, 2.1, 171.7, 21.4}, .picture = pictures.banner,
                                        .fit = PictureFit::kStretch}}};
  layout.detail = [](const data::DataSet* record) {
    std::vector<std::string> values;
    if (record) {
      for (const Column& column : kColumns)
        values.push_back(platform::AnsiToUtf8(record->FieldByName(column.field).DisplayText()));
    }
    // The empty row shows its column rules only.
    return Band{kDetailMm, ColumnCells(kCellTopValueMm, kArial10, values)};
  };
  layout.needData = [&captions](BandLayout&) { captions.SetReportLabel36(""); };
  std::shared_ptr<const Picture> logo = pictures.logo;
  layout.beforePrint = [&captions, logo](BandLayout& laid) {
    laid.pageHeader.items = {PictureItem{.box = {9.0, 4.2, 26.5, 26.5}, .picture = logo}, SeasonTitle(captions)};
    laid.pageItems = {SelectionCaption(captions)};
  };
  return std::make_unique<BandDocument>(std::move(layout), dbf1, kPreviewTitle);
}

}  // namespace reports
