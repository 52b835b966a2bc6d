// The statistics window's tables written to files: CSV (UTF-8 with its byte order mark, so
// spreadsheets take it for UTF-8) and a spreadsheet of the program's XLS writer, the tables one
// under the other, numbers as numbers. Both are written beside the target and put in place
// complete: a failure (a full disk) leaves an earlier file as it was.
#pragma once

#include <filesystem>
#include <vector>

#include "club/figure_tables.h"

namespace app {

// Both throw exports::ExportFailure naming the file and the cause.
void WriteTablesCsv(const std::filesystem::path& target, const std::vector<club::FigureTable>& tables);
void WriteTablesSheet(const std::filesystem::path& target, const std::vector<club::FigureTable>& tables);

}  // namespace app
