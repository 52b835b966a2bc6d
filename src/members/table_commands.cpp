#include "members/table_commands.h"

#include "members/member_messages.h"

namespace members {

const TableExport kTableExports[8] = {
    {"FormatTXT1", false, ExportFormat::kText, "Tatamix.txt", "TXT", false},
    {"FormatRTF1", false, ExportFormat::kRichText, "Tatamix.rtf", "RTF", false},
    {"FormatDOC1", false, ExportFormat::kDocument, "Tatamix.doc", "DOC", false},
    {"FormatHTM1", true, ExportFormat::kWebPage, "Tatamix.htm", "HTM", false},
    {"FichierCSV1", true, ExportFormat::kCsv, "Tatamix_dbf.csv", "CSV", true},
    {"FormatDIF1", true, ExportFormat::kDif, "Tatamix.dif", "DIF", false},
    {"FichierTAB1", true, ExportFormat::kTab, "Tatamix_dbf.tab", "TAB", false},
    {"FichierXLS1", false, ExportFormat::kSpreadsheet, "Tatamix.xls", "XLS", false},
};

std::string ExportDoneText(const TableExport& entry) {
  return FormatMessage(entry.fileMessage ? MemberMessage::kFileExported : MemberMessage::kTableExported,
                       entry.formatName);
}

std::string ExportFailedText(const TableExport& entry, const std::string& reason) {
  std::string text = FormatMessage(MemberMessage::kExportFailed, entry.formatName) + reason;
  if (!text.empty() && text.back() != '.') text += '.';
  return text + " " + MessageText(MemberMessage::kExportKeptOld);
}

std::string CountText(int count) { return std::to_string(count) + MessageText(MemberMessage::kRecordCount); }

std::string BackupDoneText(const std::string& folder) {
  return MessageText(MemberMessage::kBackupDone) + folder + std::string(10, ' ');
}

}  // namespace members
