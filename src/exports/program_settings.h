// The settings the main window's exporter carries, so that every caller (the window's
// commands, tatamix-admin) writes the same files.
#pragma once

#include "exports/custom_export.h"

namespace exports {

// File style, the program's formats, options, web page, rich text and spreadsheet settings.
void ApplyProgramSettings(CustomExport& exporter);

}  // namespace exports
