/*
 * Joins message texts with a format name, a failure reason, a folder or a count to word the
 * outcome of the whole-table commands, and holds the constant table describing the exports. It
 * writes no file and keeps no changing state.
 */
#include "members/table_commands.h"

#include "members/member_messages.h"

namespace members {

const TableExport kTableExports[8] = {
    {false, ExportFormat::kText, "Tatamix.txt", "TXT", false},
    {false, ExportFormat::kRichText, "Tatamix.rtf", "RTF", false},
    {false, ExportFormat::kDocument, "Tatamix.doc", "DOC", false},
    {true, ExportFormat::kWebPage, "Tatamix.htm", "HTM", false},
    {true, ExportFormat::kCsv, "Tatamix_dbf.csv", "CSV", true},
    {true, ExportFormat::kDif, "Tatamix.dif", "DIF", false},
    {true, ExportFormat::kTab, "Tatamix_dbf.tab", "TAB", false},
    {false, ExportFormat::kSpreadsheet, "Tatamix.xls", "XLS", false},
};

std::string ExportDoneText(const TableExport& entry) {
  return FormatMessage(entry.fileMessage ? MemberMessage::kFileExported : MemberMessage::kTableExported,
                       entry.formatName);
}

std::string ExportFailedText(const TableExport& entry, const std::string& reason) {
  std::string text = FormatMessage(MemberMessage::kExportFailed, entry.formatName) + reason;
  // Adds a full stop only when the text lacks one, so a reason that already ends in "." does not
  // get two before the closing sentence.
  if (!text.empty() && text.back() != '.') text += '.';
  return text + " " + MessageText(MemberMessage::kExportKeptOld);
}

// No blank is added after the number, so the message text must begin with its own.
std::string CountText(int count) { return std::to_string(count) + MessageText(MemberMessage::kRecordCount); }

std::string BackupDoneText(const std::string& folder) {
  return MessageText(MemberMessage::kBackupDone) + folder + std::string(10, ' ');
}

}  // namespace members
