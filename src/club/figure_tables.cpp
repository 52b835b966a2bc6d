// The figures laid out as tables: one builder per kind of figure.
#include "club/figure_tables.h"

#include "club/age_category.h"
#include "club/member_link.h"
#include "club/statistics_texts.h"

namespace club {
namespace {

namespace t = stats_texts;

// Turns one breakdown into rows of label, count and share. The share is taken of b.total, not of
// the sum of the lines. Cells, values and members are filled side by side: the single value is the
// count the chart draws, and the single member list holds the records behind it.
FigureTable Shares(const char* id, const char* title, const char* labelCaption, ChartKind chart, const Breakdown& b) {
  FigureTable table{id, title, chart, {labelCaption, t::kMembers, t::kShare}, {t::kMembers}, false, {}};
  for (const FigureLine& line : b.lines)
    table.rows.push_back({{line.label, std::to_string(line.Count()), ShareText(ShareTenths(line.Count(), b.total))},
                          {line.Count()},
                          {line.members}});
  return table;
}

// The sexes present serve both as chart series and as columns between the age and the total. The
// band's bySex lists must follow the order of p.sexes, since values are matched to series by
// position alone.
FigureTable PyramidTable(const Pyramid& p) {
  FigureTable table{"pyramid", t::kPyramid, ChartKind::kStackedBars, {t::kAge}, p.sexes, false, {}};
  for (const std::string& sex : p.sexes) table.columns.push_back(sex);
  table.columns.push_back(t::kTotal);
  for (const PyramidBand& band : p.bands) {
    FigureTable::Row row{{band.label}, {}, {}};
    size_t total = 0;
    for (const std::vector<int32_t>& members : band.bySex) {
      row.cells.push_back(std::to_string(members.size()));
      row.values.push_back(static_cast<int64_t>(members.size()));
      row.members.push_back(members);
      total += members.size();
    }
    // The total goes into the cells only. Adding it to row.values would give the row one value
    // more than the table has series.
    row.cells.push_back(std::to_string(total));
    table.rows.push_back(std::move(row));
  }
  return table;
}

FigureTable MovementTable(const Figures& f) {
  // Shares are of the season's members, new plus renewed. With 30 new, 70 renewed and 12 lapsed
  // the total is 100, and the lapsed row leaves its share blank because those 12 are not part of
  // it.
  const int total = static_cast<int>(f.added.size() + f.renewed.size());
  FigureTable table{"movement", t::kMovement, ChartKind::kBars, {"", t::kMembers, t::kShare}, {t::kMembers}, false, {}};
  auto add = [&](const char* label, const std::vector<int32_t>& members, bool share) {
    const int count = static_cast<int>(members.size());
    table.rows.push_back({{label, std::to_string(count), share ? ShareText(ShareTenths(count, total)) : ""},
                          {count},
                          {members}});
  };
  add(t::kNew, f.added, true);
  add(t::kRenewed, f.renewed, true);
  add(t::kLapsed, f.lapsed, false);
  return table;
}

// A season is labelled from its first year, so 2023 shows as "2023 - 2024". The line follows the
// member count alone; the other counts are cells only, and the member list is left empty.
FigureTable TrendTable(const Figures& f) {
  FigureTable table{"seasons", t::kTrend, ChartKind::kLine,
                    {t::kSeason, t::kMembers, t::kNew, t::kRenewed, t::kLapsed}, {t::kMembers}, false, {}};
  for (const SeasonTrend& s : f.seasons)
    table.rows.push_back({{std::to_string(s.season) + " - " + std::to_string(s.season + 1), std::to_string(s.members),
                           std::to_string(s.added), std::to_string(s.renewed), std::to_string(s.lapsed)},
                          {s.members},
                          {{}}});
  return table;
}

FigureTable GradesTable(const Breakdown& b) {
  FigureTable table{"grades", t::kGrades, ChartKind::kBars, {t::kGrade, t::kPassed}, {t::kPassed}, false, {}};
  for (const FigureLine& line : b.lines)
    table.rows.push_back({{line.label, std::to_string(line.Count())}, {line.Count()}, {line.members}});
  return table;
}

FigureTable FeesTable(const FeesDue& fees) {
  FigureTable table{"fees", t::kFees, ChartKind::kBars, {t::kFee, t::kAmount}, {t::kAmount}, true, {}};
  // Amounts and names are paired by position, and the loop stops at the shorter of the two, so an
  // amount without a caption is not shown.
  for (size_t i = 0; i < fees.cents.size() && i < std::size(t::kFeeNames); ++i)
    table.rows.push_back({{t::kFeeNames[i], CentsText(fees.cents[i])}, {fees.cents[i]}, {{}}});
  // The collected sum gets a row only when it is known; a known sum of zero still shows as "0,00".
  if (fees.collected) table.rows.push_back({{t::kCollected, CentsText(*fees.collected)}, {*fees.collected}, {{}}});
  return table;
}

// Quotes a cell only when it holds a separator, a quote or a line break, and doubles the quotes
// inside: a;"b" becomes "a;""b""".
std::string CsvCell(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void CsvLine(std::string& out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ';';
    out += CsvCell(cells[i]);
  }
  out += "\r\n";
}

}  // namespace

// 125 gives "12,5 %" and 1000 gives "100,0 %". Expects tenths from 0 up.
std::string ShareText(int tenths) {
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " %";
}

std::string CentsText(int64_t cents) {
  const bool negative = cents < 0;
  // Adding 1 before negating keeps the lowest int64_t from overflowing, as its opposite does not
  // fit the type. For -5: -(-5 + 1) is 4, plus 1 is 5.
  const uint64_t magnitude = negative ? static_cast<uint64_t>(-(cents + 1)) + 1 : static_cast<uint64_t>(cents);
  std::string decimals = std::to_string(magnitude % 100);
  // Pads the cents to two digits: 1205 leaves "5" here and must read "12,05", not "12,5".
  if (decimals.size() < 2) decimals.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "," + decimals;
}

// The chart draws the presences alone; members and days held are cells beside them.
FigureTable AttendanceTable(const std::vector<ClassAttendance>& classes) {
  FigureTable table{"attendance", t::kAttendance, ChartKind::kBars, {t::kClass, t::kPresences, t::kAttendees, t::kDaysHeld},
                    {t::kPresences}, false, {}};
  for (const ClassAttendance& c : classes)
    table.rows.push_back({{c.className, std::to_string(c.presences), std::to_string(c.members), std::to_string(c.days)},
                          {c.presences},
                          {c.who}});
  return table;
}

std::vector<FigureTable> FigureTables(const Figures& f) {
  std::vector<FigureTable> tables{
      Shares("by_category", t::kByCategory, t::kCategory, ChartKind::kBars, f.byCategory),
      Shares("by_sex", t::kBySex, t::kSex, ChartKind::kPie, f.bySex),
      Shares("by_belt", t::kByBelt, t::kBelt, ChartKind::kBars, f.byBelt),
      Shares("by_town", t::kByTown, t::kTown, ChartKind::kBars, f.byTown),
      Shares("by_nationality", t::kByNationality, t::kNationality, ChartKind::kPie, f.byNationality),
      PyramidTable(f.pyramid),
      MovementTable(f),
      TrendTable(f),
      GradesTable(f.grades),
      FeesTable(f.fees),
  };
  // Only for a club that ticks presences: the others keep no classes to show.
  if (f.attendance) tables.push_back(AttendanceTable(*f.attendance));
  return tables;
}

std::string TablesCsv(const std::vector<FigureTable>& tables) {
  std::string out;
  for (size_t i = 0; i < tables.size(); ++i) {
    // The blank line goes before each table but the first, so the text neither starts nor ends
    // with one.
    if (i > 0) out += "\r\n";
    CsvLine(out, {tables[i].title});
    CsvLine(out, tables[i].columns);
    for (const FigureTable::Row& row : tables[i].rows) CsvLine(out, row.cells);
  }
  return out;
}

}  // namespace club
