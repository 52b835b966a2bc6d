// tatamix-admin print: lays out one of the program's reports and writes it to a PDF file with
// the same renderer as the preview and the printer, headless. Its row (PrintCommand) is in the
// command table of tatamix-admin, which execs the print helper that runs it.
#pragma once

#include <ostream>

#include "admin/admin_command.h"
#include "pages/document.h"

namespace admin {

// Prints {"file":…,"pages":N} on `out` and returns 0; throws UsageError for bad arguments and
// AdminError for unusable files (nothing written).
int RunPrintCommand(const Args& args, std::ostream& out);

// The application object the helper's commands draw with (offscreen unless another platform
// was asked for), made once.
void EnsureGuiApplication();

// subject-access's row and run, in the helper.
extern const Command kSubjectAccessRun;
// Writes `document` to `pdf` headless (the application object Qt draws with made when
// missing) and prints {"file":…,"pages":N}; AdminError when it cannot be written.
int WriteReportPdf(pages::Document& document, const std::string& pdf, std::ostream& out);

}  // namespace admin
