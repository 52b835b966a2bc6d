/*
 * Both writers push their whole output through a FileSink and end with Commit, so an exception on
 * the way leaves before the target is replaced. The sheet writer keeps one running row counter
 * across the tables, since each table starts where the last one ended.
 */
#include "app/statistics_export.h"

#include "exports/byte_sink.h"
#include "exports/native_excel.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace app {
namespace {

// The number a table's cell shows, when it shows one: "270", "12,5 %", "36585,00".
std::optional<double> CellNumber(std::string text) {
  if (text.ends_with(" %")) text.resize(text.size() - 2);
  if (text.empty() || text.find_first_not_of("-0123456789,") != std::string::npos) return std::nullopt;
  return platform::ParseFloat(text);
}

}  // namespace

void WriteTablesCsv(const std::filesystem::path& target, const std::vector<club::FigureTable>& tables) {
  exports::FileSink sink(target);
  sink.Write("\xEF\xBB\xBF");
  sink.Write(club::TablesCsv(tables));
  sink.Commit();
}

void WriteTablesSheet(const std::filesystem::path& target, const std::vector<club::FigureTable>& tables) {
  exports::FileSink sink(target);
  exports::NativeExcel excel(sink);
  excel.SetBIFF(exports::BIFFVersion::bvBIFF2);
  excel.Reset();
  excel.SetMoveAfterEnter(exports::MoveAfterEnter::maRight);
  unsigned row = 1;
  auto line = [&](const std::vector<std::string>& cells, bool numbers) {
    excel.SetRow(row);
    excel.SetColumn(1);
    for (size_t i = 0; i < cells.size(); ++i) {
      // The first cell of a row is a label even when it looks numeric: "10-12" would pass the
      // character test of CellNumber.
      std::optional<double> number = numbers && i > 0 ? CellNumber(cells[i]) : std::nullopt;
      if (number) excel.WriteNumber(*number);
      else if (cells[i].empty()) excel.WriteBlank();
      else excel.WriteLabel(platform::Utf8ToAnsi(cells[i]));
    }
    ++row;
  };
  for (const club::FigureTable& table : tables) {
    // Title, captions and closing blank row make the 3. A table of 10 rows started at row 1 leaves
    // the counter at 14, and this is tested before any of its lines is written.
    if (row + table.rows.size() + 3 > exports::NativeExcel::kReadersLastRow)
      throw exports::ExportFailure(target.string() + ": the tables do not fit in one sheet");
    line({table.title}, false);
    line(table.columns, false);
    for (const club::FigureTable::Row& r : table.rows) line(r.cells, true);
    ++row;
  }
  excel.Finish();
  sink.Commit();
}

}  // namespace app
