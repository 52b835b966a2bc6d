// What the whole-table commands of the main window say, free of widgets: the messages after
// an export (its format's row in the export table says which), the count and the backup.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "exports/export_formats.h"

namespace members {

// The information shown once the export is written (ANSI).
std::string ExportDoneText(const exports::ExportFormat& format);
// The error shown when it was not, with `reason` (ANSI).
std::string ExportFailedText(const exports::ExportFormat& format, const std::string& reason);
// The status text of a count that found `count` members, e.g. "27 enregistrements".
std::string CountText(int count);
// The information after a backup into `folder` as the user picked it (ANSI).
std::string BackupDoneText(const std::string& folder);

}  // namespace members
