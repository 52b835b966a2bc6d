/*
 * Turns the export run's calls into settings and cell writes on one NativeExcel, whose cursor,
 * active font and borders carry over from call to call. Preamble restarts the stream and registers
 * the fonts that later calls pick by index, so it has to run first. Header and footer lines move
 * the cursor down, captions and rows move it right. Row limits are checked before the cells are
 * written, and Footer closes the stream.
 */
#include "exports/excel_writer.h"

#include <algorithm>
#include <string>

#include "exports/export_messages.h"

namespace exports {
namespace {

BIFFVersion VersionOf(ExcelVersion v) {
  switch (v) {
    case ExcelVersion::xls21: return BIFFVersion::bvBIFF2;
    case ExcelVersion::xls30: return BIFFVersion::bvBIFF3;
    case ExcelVersion::xls40: return BIFFVersion::bvBIFF4;
    case ExcelVersion::xls50: return BIFFVersion::bvBIFF5;
  }
  return BIFFVersion::bvBIFF5;
}

const ExcelBorders kAllBorders{ExcelBorder::ebTop, ExcelBorder::ebBottom, ExcelBorder::ebLeft, ExcelBorder::ebRight};

}  // namespace

ExcelWriter::ExcelWriter(ByteSink& sink, const ExcelOptions& options) : excel_(sink), options_(options) {}

// The smaller of the two limits counts: with the default RowLimit of 65535 the readers' 16384
// wins, so row 16384 passes and 16385 throws. Callers check before they write because SetRow
// silently ignores a row out of range, and the cells would then land on the old row.
void ExcelWriter::Fits(uint64_t last) const {
  const unsigned limit = std::min(options_.RowLimit, NativeExcel::kReadersLastRow);
  if (last <= limit) return;
  std::string text = messages::kSheetFull;
  text.replace(text.find("%u"), 2, std::to_string(limit));
  throw ExportFailure(text);
}

void ExcelWriter::Preamble() {
  excel_.SetMoveAfterEnter(MoveAfterEnter::maRight);
  excel_.SetColumn(1);
  excel_.SetRow(1);
  excel_.SetBorders({});
  excel_.SetAlignment(ExcelAlignment::eaGeneral);
  excel_.SetBIFF(VersionOf(options_.ExcelVersion));
  // SetBIFF restarts the stream only when the version changes, so this call covers the unchanged
  // case. The fonts must follow it, since it sets the font count back to zero.
  excel_.Reset();
  // The order fixes the indexes: 0 for header and footer lines, 1 for captions, 2 for rows.
  excel_.AddFont(&options_.DefaultFont);
  excel_.AddFont(&options_.HeaderFont);
  excel_.AddFont(&options_.TableFont);
  if (!options_.Header.empty()) excel_.AddPageHeader(options_.Header);
  if (!options_.Footer.empty()) excel_.AddPageFooter(options_.Footer);
  if (options_.Options.Has(ExcelOption::reSetMargins)) {
    excel_.WriteMargin(ExcelMargin::Left, options_.LeftMargin);
    excel_.WriteMargin(ExcelMargin::Bottom, options_.BottomMargin);
    excel_.WriteMargin(ExcelMargin::Top, options_.TopMargin);
    excel_.WriteMargin(ExcelMargin::Right, options_.RightMargin);
  }
  if (options_.Options.Has(ExcelOption::reSetColumnWidths))
    excel_.WriteColumnWidth(1, 256, static_cast<unsigned>(options_.ColumnWidth));
}

void ExcelWriter::HeaderLines(const std::vector<std::string>& lines) {
  excel_.SetMoveAfterEnter(MoveAfterEnter::maDown);
  excel_.SetActiveFont(0);
  excel_.SetBorders({});
  // From row 1, three lines fill rows 1 to 3 and the blank takes row 4, so row 4 is checked; the
  // captions then start on row 5.
  if (!lines.empty()) Fits(excel_.Row() + lines.size());  // the lines and the blank under them
  for (const std::string& l : lines) excel_.WriteLabel(l);
  if (!lines.empty()) excel_.WriteBlank();
  excel_.SetMoveAfterEnter(MoveAfterEnter::maRight);
}

void ExcelWriter::Cell(const ExportCell& cell) {
  excel_.SetBorders(options_.Options.Has(ExcelOption::reUseBorders) ? kAllBorders : ExcelBorders{});
  switch (cell.alignment) {
    case Alignment::Left: excel_.SetAlignment(ExcelAlignment::eaLeft); break;
    case Alignment::Right: excel_.SetAlignment(ExcelAlignment::eaRight); break;
    case Alignment::Center: excel_.SetAlignment(ExcelAlignment::eaCenter); break;
    case Alignment::None: excel_.SetAlignment(ExcelAlignment::eaGeneral); break;
  }
  if (options_.Options.Has(ExcelOption::reCellsAsText)) {
    excel_.WriteLabel(cell.text);
  } else if (std::optional<double> number = ParseCellNumber(cell.text)) {
    excel_.WriteNumber(*number);
  } else {
    excel_.WriteLabel(cell.text);
  }
  excel_.SetAlignment(ExcelAlignment::eaGeneral);
}

void ExcelWriter::Captions(const ExportRow& cells) {
  Fits(excel_.Row());
  excel_.SetActiveFont(1);
  for (const ExportCell& c : cells) Cell(c);
}

void ExcelWriter::Row(const ExportRow& cells, uint32_t) {
  Fits(uint64_t{excel_.Row()} + 1);
  excel_.SetRow(excel_.Row() + 1);
  excel_.SetColumn(1);
  excel_.SetActiveFont(2);
  for (const ExportCell& c : cells) Cell(c);
}

void ExcelWriter::Footer(const std::vector<std::string>& lines, const std::optional<std::string>&) {
  // With the last row at 10, two lines go to rows 12 and 13, so 10 + 1 + 2 is checked.
  if (!lines.empty()) Fits(uint64_t{excel_.Row()} + 1 + lines.size());
  excel_.SetRow(excel_.Row() + 2);
  excel_.SetMoveAfterEnter(MoveAfterEnter::maDown);
  excel_.SetColumn(1);
  excel_.SetActiveFont(0);
  excel_.SetBorders({});
  for (const std::string& l : lines) excel_.WriteLabel(l);
  if (options_.Protected) excel_.WriteProtect(true);
  excel_.Finish();
}

}  // namespace exports
