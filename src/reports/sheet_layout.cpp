/*
 * Builds the pieces the reports share and reads the texts they print. Builders work in band
 * coordinates, in millimetres; OnePage adds the margins when it places the band, so a caller fills
 * its band first. DisplayText and StoredBytes both reach the record through CurrentField and so
 * treat a closed or empty dataset alike.
 */
#include "reports/sheet_layout.h"

#include <limits>

#include "data/blob_stream.h"
#include "data/data_set.h"
#include "data/field.h"
#include "members/member_messages.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace reports::sheet {

using namespace pages;  // the page model these reports fill

TextItem Text(BoxMm box, std::string text, double points, Align align, bool bold, Rgb colour, std::string name) {
  TextItem item;
  item.box = box;
  item.text = std::move(text);
  item.font.points = points;
  item.font.bold = bold;
  item.colour = colour;
  item.align = align;
  item.name = std::move(name);
  return item;
}

// A filled box 0.5 mm high, not a line: Rule(36.8) spans 36.8 to 37.3 before its pen.
ShapeItem Rule(double top) {
  ShapeItem rule;
  rule.box = {kRuleLeft, top, kRuleWidth, 0.5};
  rule.pen = kGrey;
  rule.filled = true;
  rule.fill = kGrey;
  return rule;
}

void AddFrame(std::vector<Item>& band, const ReportPictures& pictures) {
  band.push_back(PictureItem{{9.0, 4.2, 26.5, 26.5}, pictures.logo, PictureFit::kNatural});
  band.push_back(PictureItem{{9.0, 255.3, 171.7, 21.4}, pictures.banner, PictureFit::kStretch});
}

Page OnePage(const std::vector<Item>& band) {
  Page page;
  PlaceItems(page, band, page.setup.marginMm, page.setup.marginMm);
  return page;
}

// The caller works out `next`; nothing here compares it with `firstYear`.
std::string SeasonCaption(std::string_view firstYear, int64_t next) {
  return "SAISON " + std::string(firstYear) + " - " + std::to_string(next);
}

int64_t WholeNumber(std::string_view ansiText) {
  const std::optional<int64_t> value = platform::ParseInteger(ansiText);
  // Parsing is 64-bit, so 2147483648 parses but is refused here with the same message as a text
  // that is no number.
  if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
    throw members::MemberError(members::FormatMessage(members::MemberMessage::kNotAnInteger, ansiText));
  return *value;
}

namespace {

// The field is looked up before the emptiness test, so a wrong name raises its error even when
// there is no record.
data::Field* CurrentField(data::DataSet& dataset, std::string_view name) {
  if (!dataset.Active()) return nullptr;
  data::Field& field = dataset.FieldByName(name);
  if (dataset.IsEmpty()) return nullptr;
  return &field;
}

}  // namespace

std::string DocumentName(std::string_view report, std::string_view about) {
  const size_t first = about.find_first_not_of(' ');
  // A blank `about` must leave here, since substr would throw on npos.
  if (first == std::string_view::npos) return std::string(report);
  about = about.substr(first, about.find_last_not_of(' ') - first + 1);
  return std::string(report) + " \u2014 " + std::string(about);
}

std::string DisplayText(data::DataSet& dataset, std::string_view name) {
  data::Field* field = CurrentField(dataset, name);
  return field ? platform::AnsiToUtf8(field->DisplayText()) : std::string();
}

// Unlike DisplayText, this converts nothing to UTF-8.
std::string StoredBytes(data::DataSet& dataset, std::string_view name) {
  data::Field* field = CurrentField(dataset, name);
  if (!field || field->IsNull()) return {};
  if (!field->IsBlob()) return field->AsString();
  data::BlobStreamPtr stream = dataset.CreateBlobStream(*field, data::BlobMode::Read);
  return stream ? stream->Bytes() : std::string();
}

}  // namespace reports::sheet
