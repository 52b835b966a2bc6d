// tatamix-admin export: runs the export component on the member table's export view with
// the program's settings and file naming (and a filter in the table's expression language,
// as the filter commands set one), and says which file it wrote.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace admin {

inline constexpr const char* kExportUsage =
    "export FORMAT [--data DIR] [--out FILE] [--filter EXPR]  (FORMAT: html, xls, doc, txt, csv, tab, rtf, dif or sylk)";

// `args` are the words after "export". Prints one JSON line on `out` and returns 0, or one
// error line on `err` and returns 2 (nothing is written then).
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace admin
