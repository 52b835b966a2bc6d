// What the whole-table commands of the main window say and do, free of widgets: the eight
// exports (whether the grid shows everyone first, format, the name given, the
// message afterwards) and the texts of the count and the backup.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace members {

enum class ExportFormat { kText, kRichText, kDocument, kWebPage, kCsv, kDif, kTab, kSpreadsheet };

struct TableExport {
  bool showsEveryone;      // the main view's filter is switched off first (the export view keeps its own)
  ExportFormat format;
  const char* fileName;    // the name the command gives; the export replaces its extension
  const char* formatName;  // as the message afterwards names it
  bool fileMessage;        // "Le fichier a bien été enregistré" rather than "La table ..."
};

// One per format, in menu order: Convertir la table (TXT, RTF, DOC, HTM), then Exporter la table.
extern const TableExport kTableExports[8];

// The information shown once the export is written (ANSI).
std::string ExportDoneText(const TableExport& entry);
// The error shown when it was not, with `reason` (ANSI).
std::string ExportFailedText(const TableExport& entry, const std::string& reason);
// The status text of a count that found `count` members, e.g. "27 enregistrements".
std::string CountText(int count);
// The information after a backup into `folder` as the user picked it (ANSI).
std::string BackupDoneText(const std::string& folder);

}  // namespace members
