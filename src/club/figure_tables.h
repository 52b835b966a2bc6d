// The figures as the tables the statistics window shows beside its charts, the exports write
// and the annual report prints: French captions, numbers with the comma, and for each row
// the values its chart draws and the members behind each value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "club/club_figures.h"

namespace club {

enum class ChartKind { kBars, kStackedBars, kPie, kLine };

struct FigureTable {
  std::string id;     // "by_category", … : names the table in tests and exports
  std::string title;  // UTF-8
  ChartKind chart = ChartKind::kBars;
  std::vector<std::string> columns;  // captions, the label's first
  std::vector<std::string> series;   // what each value of a row is (one for bars and pies)
  bool money = false;                // values are cents
  struct Row {
    std::vector<std::string> cells;            // as shown, the label first
    std::vector<int64_t> values;               // per series
    std::vector<std::vector<int32_t>> members; // per series: the record numbers behind the value
  };
  std::vector<Row> rows;
};

// Every table of the figures, in the window's order: category, sex, belt, town, nationality,
// pyramid, new / renewed / lapsed, seasons, grades, fees, then the presences per class when the
// club ticks them.
std::vector<FigureTable> FigureTables(const Figures& figures);

// "12,5 %" for a share in tenths of a percent; "1234,50" for cents.
std::string ShareText(int tenths);
std::string CentsText(int64_t cents);

// The tables as CSV (UTF-8, ';' between cells as French spreadsheets read it, the comma
// decimal kept): each table its title line, its captions and its rows, a blank line between.
std::string TablesCsv(const std::vector<FigureTable>& tables);

}  // namespace club
