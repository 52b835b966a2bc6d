// tatamix-admin print: lays out one of the program's reports and writes it to a PDF file with
// the same renderer as the preview and the printer, headless.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace admin {

inline constexpr const char* kPrintUsage =
    "print --report card|ages|belts|association|list [--data DIR] [--member RECNO] [--year YYYY] "
    "[--filter EXPR] [--season-caption TEXT] [--belt-caption TEXT] --pdf OUT.pdf";

// `args` are the words after "print". Prints {"file":…,"pages":N} on `out` and returns 0;
// throws UsageError for bad arguments and AdminError for unusable files (nothing written).
int RunPrintCommand(const std::vector<std::string>& args, std::ostream& out);

}  // namespace admin
