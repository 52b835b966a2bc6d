// The annual report's layout. Everything is placed in millimetres inside the page's margins
// (190 × 277 on A4) and moved onto the page at the end. Each figure is a block: its heading,
// its chart on the left and its table on the right; blocks fill the pages in order, a block
// that does not fit the rest of a page starting the next one. Charts: horizontal bars (the
// labels read across), stacked bars for the pyramid, pies of path slices, a polyline for the
// trend.
#include "club_reports/annual_report.h"

#include <algorithm>

#include "club/age_category.h"
#include "club/figure_tables.h"
#include "club/statistics_texts.h"
#include "pages/fixed_document.h"
#include "platform/codepage.h"
#include "platform/regional.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

namespace t = club::stats_texts;
using pages::Align;
using pages::BoxMm;
using pages::Item;
using pages::Rgb;

// The usable width of an A4 page between its margins; the heading rules, the tables and the footer
// are all measured from it.
constexpr double kWidth = 190;
// The footer's rule. Blocks have to end 8 mm above it, at 262 mm, which keeps free the strip where
// the first page carries its closing line.
constexpr double kFooterTop = 270;
constexpr double kRowMm = 5;
// A table of more than three columns takes more of the width from its chart.
constexpr double kChartWidth = 100, kWideChartWidth = 78;
constexpr double kGap = 6;

// Colours that stay apart on paper, also printed in grey.
constexpr Rgb kPalette[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44}, {214, 39, 40},  {148, 103, 189},
                            {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
constexpr size_t kColours = std::size(kPalette);

pages::TextItem Text(BoxMm box, std::string text, double points, Align align = Align::kLeft, bool bold = false) {
  return reports::sheet::Text(box, std::move(text), points, align, bold);
}

pages::ShapeItem Filled(BoxMm box, Rgb colour) { return pages::ShapeItem{box, 0, colour, true, colour}; }

// The points of `shape` count from the corner of `box`, not from the page, so a path follows its
// box when the box is moved. Copies of the item share one list of points.
pages::PathItem Path(BoxMm box, pages::PathShape shape) {
  return pages::PathItem{box, std::make_shared<const pages::PathShape>(std::move(shape))};
}

// The whole length of a stacked bar in the table's units; AddBars compares these totals to find
// the longest bar.
int64_t RowTotal(const club::FigureTable::Row& row) {
  int64_t total = 0;
  for (int64_t v : row.values) total += v;
  return total;
}

// Horizontal bars (one series) or stacked bars (several) in `box`, a legend under stacked ones.
void AddBars(std::vector<Item>& items, BoxMm box, const club::FigureTable& table) {
  const size_t rows = table.rows.size();
  if (rows == 0) return;
  // Several series mean stacking. A stacked chart gives up 7 mm of height to its legend, a plain
  // one 18 mm of width to the figure written after each bar.
  const bool stacked = table.series.size() > 1;
  const double legend = stacked ? 7 : 0;
  const double labelWidth = 32, valueWidth = stacked ? 0 : 18;
  // What the longest bar may take: one series in a 100 mm box leaves 100 - 32 - 18 - 2 = 48 mm.
  const double barsWidth = box.width - labelWidth - valueWidth - 2;
  // Rows shrink to fit the height but stop growing at 7 mm: 20 rows in 95 mm get 4.75 mm each, 5
  // rows get 7.
  const double rowHeight = std::min(7.0, (box.height - legend) / static_cast<double>(rows));
  // Starts at 1 so that a table holding nothing but zeros does not lead to a division by zero
  // below.
  int64_t highest = 1;
  for (const club::FigureTable::Row& row : table.rows)
    highest = std::max(highest, stacked ? RowTotal(row) : row.values.front());
  // The axis the bars start from.
  items.push_back(pages::ShapeItem{{box.left + labelWidth + 1, box.top, 0, rowHeight * static_cast<double>(rows)}, 0.2});
  for (size_t r = 0; r < rows; ++r) {
    const club::FigureTable::Row& row = table.rows[r];
    const double y = box.top + rowHeight * static_cast<double>(r);
    items.push_back(Text({box.left, y + (rowHeight - 3.6) / 2, labelWidth, 3.6}, row.cells.front(), 7, Align::kRight));
    double x = box.left + labelWidth + 1;
    for (size_t s = 0; s < row.values.size(); ++s) {
      // Scaled to the longest bar: with 48 mm for a highest value of 40, a value of 10 is 12 mm
      // long.
      const double length = barsWidth * static_cast<double>(row.values[s]) / static_cast<double>(highest);
      // A segment too thin to see gets no item, yet x still advances by its length, so the next
      // series starts where it should.
      if (length > 0.05)
        items.push_back(Filled({x, y + rowHeight * 0.15, length, rowHeight * 0.7}, kPalette[(stacked ? s : 0) % kColours]));
      x += length;
    }
    // x now stands at the end of the bar. The row needs a second cell here, the value as text.
    if (!stacked) items.push_back(Text({x + 1, y + (rowHeight - 3.6) / 2, valueWidth, 3.6}, row.cells[1], 7));
  }
  if (!stacked) return;
  double x = box.left;
  // The legend sits 2 mm under the last bar, not at the foot of the box, so it moves up with a
  // short chart.
  const double y = box.top + rowHeight * static_cast<double>(rows) + 2;
  for (size_t s = 0; s < table.series.size(); ++s) {
    // The same index modulo the palette's size as in the bars; this is what ties a legend entry to
    // its segments.
    items.push_back(Filled({x, y + 0.6, 3, 3}, kPalette[s % kColours]));
    items.push_back(Text({x + 4, y, 20, 4}, table.series[s], 7));
    x += 25;
  }
}

// A pie of the rows' values, the legend with each share beside it.
void AddPie(std::vector<Item>& items, BoxMm box, const club::FigureTable& table) {
  int64_t total = 0;
  for (const club::FigureTable::Row& row : table.rows) total += row.values.front();
  // The pie takes at most half the width and leaves the rest to the legend: a 100 × 55 mm box
  // gives min(55, 50) / 2 - 1 = 24 mm.
  const double radius = std::min(box.height, box.width / 2) / 2 - 1;
  // Relative to the box, because the centre goes into path points; the legend's items add box.left
  // and box.top themselves.
  const double cx = radius + 1, cy = box.height / 2;
  if (total > 0) {
    double start = 90;  // from twelve o'clock, clockwise
    for (size_t r = 0; r < table.rows.size(); ++r) {
      const int64_t value = table.rows[r].values.front();
      // A row without a slice still keeps its colour index and its legend line, so the other rows'
      // colours do not shift.
      if (value <= 0) continue;
      // A negative sweep runs clockwise: 5 out of 20 gives -90 degrees, from twelve to three
      // o'clock.
      const double sweep = -360.0 * static_cast<double>(value) / static_cast<double>(total);
      items.push_back(Path(box, {pages::SlicePoints(cx, cy, radius, start, sweep), true, 0.3, pages::kWhite, true,
                                 kPalette[r % kColours]}));
      start += sweep;
    }
  } else {
    // With nothing to share out, a grey outline takes the place of the slices and the zero total
    // is never divided by.
    items.push_back(Path(box, {pages::SlicePoints(cx, cy, radius, 0, 360), true, 0.3, pages::kGrey, false}));
  }
  // Centres the 5 mm legend lines on the pie: three rows in a 55 mm box start at 27.5 - 7.5 = 20
  // mm. A long list starts at the top of the box and runs on downwards.
  double y = box.top + std::max(0.0, cy - 2.5 * static_cast<double>(table.rows.size()));
  const double left = box.left + 2 * radius + 5;
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const club::FigureTable::Row& row = table.rows[r];
    items.push_back(Filled({left, y + 0.6, 3, 3}, kPalette[r % kColours]));
    items.push_back(Text({left + 4, y, box.left + box.width - left - 4, 4},
                         row.cells.front() + (row.cells.size() > 2 ? " (" + row.cells[2] + ")" : ""), 7));
    y += 5;
  }
}

// The trend: a polyline over the seasons, each point marked and its value written above it.
void AddLine(std::vector<Item>& items, BoxMm box, const club::FigureTable& table) {
  const size_t n = table.rows.size();
  if (n == 0) return;
  int64_t highest = 1;
  for (const club::FigureTable::Row& row : table.rows) highest = std::max(highest, row.values.front());
  // The 6 mm above the plot hold the figure written over the highest point, the 8 mm below it the
  // labels under the axis.
  const double plotLeft = 4, plotTop = 6, plotWidth = box.width - 8, plotHeight = box.height - 14;
  items.push_back(pages::ShapeItem{{box.left + plotLeft, box.top + plotTop + plotHeight, plotWidth, 0}, 0.2});
  items.push_back(pages::ShapeItem{{box.left + plotLeft, box.top + plotTop, 0, plotHeight}, 0.2});
  pages::PathShape line{{}, false, 0.6, kPalette[0], false};
  // A single season leaves no interval to divide by: its point goes to the middle of the plot and
  // no line is drawn.
  const double step = n > 1 ? plotWidth / static_cast<double>(n - 1) : 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = plotLeft + (n > 1 ? step * static_cast<double>(i) : plotWidth / 2);
    // Heights grow downwards on the page, so the value is taken off the base line: 30 with a
    // highest of 60 in a 41 mm plot lies at 6 + 41 - 20.5 = 26.5 mm.
    const double y = plotTop + plotHeight -
                     plotHeight * static_cast<double>(table.rows[i].values.front()) / static_cast<double>(highest);
    // Relative to the box, whereas the mark and the two texts that follow are items of their own
    // and need box.left and box.top added.
    line.points.push_back({x, y});
    items.push_back(Filled({box.left + x - 0.9, box.top + y - 0.9, 1.8, 1.8}, kPalette[0]));
    items.push_back(Text({box.left + x - 6, box.top + y - 5, 12, 3.6}, table.rows[i].cells[1], 6.5, Align::kCentre));
    items.push_back(Text({box.left + x - 6, box.top + plotTop + plotHeight + 1.5, 12, 3.6},
                         table.rows[i].cells.front().substr(0, 4), 6.5, Align::kCentre));
  }
  if (n > 1) items.push_back(Path(box, std::move(line)));
}

// One row more than the data, for the captions. It has to agree with the steps AddTable takes, or
// the next block would overlap the table.
double TableHeight(const club::FigureTable& table) { return kRowMm * static_cast<double>(table.rows.size() + 1); }

// The table with its captions in a grey band, numbers on the right.
void AddTable(std::vector<Item>& items, double left, double top, double width, const club::FigureTable& table) {
  const size_t columns = table.columns.size();
  // Two columns in 84 mm get 37.8 and 46.2 mm; with four in 106 mm the first gets 25.44 and the
  // others share 80.56.
  const double first = columns > 3 ? width * 0.24 : width * 0.45;
  const double rest = columns > 1 ? (width - first) / static_cast<double>(columns - 1) : 0;
  auto columnBox = [&](size_t c, double y) {
    // The spare millimetre lies left of the first column, whose text is aligned left, and right of
    // the others, aligned right.
    return BoxMm{c == 0 ? left + 1 : left + first + rest * static_cast<double>(c - 1), y + 0.7,
                 (c == 0 ? first : rest) - 1, kRowMm - 0.7};
  };
  items.push_back(Filled({left, top, width, kRowMm}, {225, 225, 225}));
  for (size_t c = 0; c < columns; ++c)
    items.push_back(Text(columnBox(c, top), table.columns[c], 7.5, c == 0 ? Align::kLeft : Align::kRight, true));
  double y = top + kRowMm;
  for (const club::FigureTable::Row& row : table.rows) {
    // Cells beyond the captions are dropped, and a shorter row leaves its last columns blank.
    for (size_t c = 0; c < row.cells.size() && c < columns; ++c)
      items.push_back(Text(columnBox(c, y), row.cells[c], 7.5, c == 0 ? Align::kLeft : Align::kRight));
    y += kRowMm;
    items.push_back(pages::ShapeItem{{left, y, width, 0}, 0.1, {200, 200, 200}});
  }
}

// Items laid out as if the block stood at the top of a page, with the height it takes up, gap
// included. AnnualReportPages adds the real top once it has chosen the page.
struct Block {
  std::vector<Item> items;
  double height = 0;
};

// A figure's heading, its chart and its table.
Block FigureBlock(const club::FigureTable& table, const std::string& heading) {
  Block b;
  b.items.push_back(Text({0, 0, kWidth, 6}, heading, 12, Align::kLeft, true));
  b.items.push_back(pages::ShapeItem{{0, 6.5, kWidth, 0.3}, 0, pages::kGrey, true, pages::kGrey});
  const double tableHeight = TableHeight(table);
  // Other charts get 6 mm a row plus 8, held between 55 and 95 mm: 10 rows make 68 mm.
  const double chartHeight =
      table.chart == club::ChartKind::kPie ? 55 : std::max(55.0, std::min(95.0, 6.0 * table.rows.size() + 8));
  // AddTable narrows its first column at the same limit of three columns, so the two tests belong
  // together.
  const double chartWidth = table.columns.size() > 3 ? kWideChartWidth : kChartWidth;
  const BoxMm chart{0, 9, chartWidth, chartHeight};
  switch (table.chart) {
    case club::ChartKind::kPie: AddPie(b.items, chart, table); break;
    case club::ChartKind::kLine: AddLine(b.items, chart, table); break;
    case club::ChartKind::kBars:
    case club::ChartKind::kStackedBars: AddBars(b.items, chart, table); break;
  }
  AddTable(b.items, chartWidth + kGap, 9, kWidth - chartWidth - kGap, table);
  // The heading's 9 mm, the taller of chart and table, and a 6 mm gap. The table's height is not
  // capped: 30 rows take 155 mm and make a block of 170.
  b.height = 9 + std::max(chartHeight, tableHeight) + 6;
  return b;
}

// The result refers into `tables`, which must outlive it. An id without a table throws instead of
// leaving a hole in the report.
const club::FigureTable& Find(const std::vector<club::FigureTable>& tables, const char* id) {
  for (const club::FigureTable& table : tables)
    if (table.id == id) return table;
  throw std::logic_error(std::string("no figure table ") + id);
}

// "20250614" becomes "14/06/2025"; a text of another length comes back unchanged.
std::string DateText(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return yyyymmdd;
  return yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4);
}

}  // namespace

std::vector<pages::Page> AnnualReportPages(const club::Figures& figures, const ClubDetails& club,
                                           const reports::ReportPictures& pictures, const std::string& yyyymmdd,
                                           const std::string& selection) {
  const std::vector<club::FigureTable> tables = club::FigureTables(figures);
  const std::string season = club::SeasonName(figures.season);
  // One list of items per page. The last one is being filled, and `y` is the next free height on
  // it.
  std::vector<std::vector<Item>> sheets(1);

  // First page: who, which season, the members and the fees.
  std::vector<Item>& front = sheets.front();
  double y = AddLetterhead(front, club, pictures, 0) + 8;
  front.push_back(Text({0, y, kWidth, 10}, t::kAnnualReportTitle, 20, Align::kCentre, true));
  y += 11;
  front.push_back(Text({0, y, kWidth, 7}, season, 13, Align::kCentre, true));
  y += 10;
  front.push_back(Text({0, y, kWidth, 6}, std::to_string(figures.members.size()) + " " +
                           (figures.members.size() < 2 ? t::kReportMember : t::kReportMembers),
                       11, Align::kCentre));
  y += 7;
  if (!selection.empty()) {
    front.push_back(Text({0, y, kWidth, 5}, std::string(t::kReportSelection) + selection, 9, Align::kCentre));
    y += 5;
  }
  y += 3;
  std::vector<Block> blocks;
  // Movement and fees must stay the first two blocks: the placing loop knows the fees by their
  // index, 1.
  blocks.push_back(FigureBlock(Find(tables, "movement"), t::kMovement));
  blocks.push_back(FigureBlock(Find(tables, "fees"), t::kFees));
  // The order here is the order in the report, and each id must be one that club::FigureTables
  // gives, or Find throws.
  const std::pair<const char*, const char*> rest[] = {
      {"by_category", t::kByCategory}, {"by_sex", t::kBySex},   {"by_belt", t::kByBelt},
      {"by_town", t::kByTown},         {"by_nationality", t::kByNationality}, {"pyramid", t::kPyramid},
      {"grades", t::kGrades},          {"seasons", t::kReportTrend},
  };
  for (const auto& [id, heading] : rest) {
    const club::FigureTable& table = Find(tables, id);
    // Made a string so that the texts are compared, not two pointers. Without rows, a sentence
    // replaces the chart and table.
    if (std::string(id) == "grades" && table.rows.empty()) {
      Block none;
      none.items.push_back(Text({0, 0, kWidth, 6}, heading, 12, Align::kLeft, true));
      none.items.push_back(pages::ShapeItem{{0, 6.5, kWidth, 0.3}, 0, pages::kGrey, true, pages::kGrey});
      none.items.push_back(Text({0, 9, kWidth, 5}, "Aucun grade enregistré dans la saison.", 9));
      // 9 mm of heading, 5 of text and the same 6 mm gap as in FigureBlock.
      none.height = 20;
      blocks.push_back(std::move(none));
      continue;
    }
    blocks.push_back(FigureBlock(table, heading));
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    // A block that would end below 262 mm goes whole to a new page: 120 mm starting at 150 would
    // reach 270, so it moves.
    if (y + blocks[i].height > kFooterTop - 8 && y > 0) {
      // This may move the lists in memory and leave `front` dangling, so from here on the first
      // page is reached through sheets.front().
      sheets.emplace_back();
      y = 0;
    }
    for (Item item : blocks[i].items) {
      // Shifting the box is enough for paths too, since their points are relative to it.
      std::visit([&](auto& shown) { shown.box.top += y; }, item);
      sheets.back().push_back(std::move(item));
    }
    y += blocks[i].height;
    // Index 1 is the fees block, so this runs once, and the line lands on page one even if that
    // block opened a second page.
    if (i == 1) {  // the first page closes on where and when it was done
      sheets.front().push_back(Text({0, kFooterTop - 8, kWidth, 5}, DoneAtLine(club, yyyymmdd), 9, Align::kRight));
    }
  }

  std::vector<pages::Page> pages;
  // The footers wait until the blocks are placed, because "Page 1 / 4" needs the final count.
  const size_t count = sheets.size();
  for (size_t p = 0; p < count; ++p) {
    std::vector<Item>& items = sheets[p];
    items.push_back(pages::ShapeItem{{0, kFooterTop, kWidth, 0.2}, 0, pages::kGrey, true, pages::kGrey});
    items.push_back(Text({0, kFooterTop + 1, kWidth / 2, 4},
                         std::string(t::kAnnualReportTitle) + " " + season + " — " + DateText(yyyymmdd), 7));
    items.push_back(Text({kWidth / 2, kFooterTop + 1, kWidth / 2, 4},
                         "Page " + std::to_string(p + 1) + " / " + std::to_string(count), 7, Align::kRight));
    pages.push_back(reports::sheet::OnePage(items));
  }
  return pages;
}

std::unique_ptr<pages::Document> LayAnnualReport(const std::filesystem::path& folder, const club::FiguresRequest& request) {
  const club::Figures figures = club::ReadFigures(folder, request);
  const ClubDetails club = ReadClubDetails(folder);
  const platform::Date today = platform::DecodeDate(platform::Today());
  // Packs the date into eight digits: 4 June 2025 gives 20250604.
  std::string date = std::to_string(today.year * 10000 + today.month * 100 + today.day);
  // The request's filter is in the ANSI code page, while the pages take UTF-8, hence the
  // conversion.
  auto document = std::make_unique<pages::FixedDocument>(
      AnnualReportPages(figures, club, reports::LoadReportPictures(folder), date, platform::AnsiToUtf8(request.filter)));
  document->SetFacts({reports::sheet::DocumentName(t::kAnnualReportTitle, club::SeasonName(figures.season)), club.name,
                      false});
  return document;
}

}  // namespace club_reports
