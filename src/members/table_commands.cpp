/*
 * Builds the texts that report an export, a count of records or a backup, by joining message texts
 * with names, numbers and reasons.
 */
#include "members/table_commands.h"

#include "members/member_messages.h"

namespace members {

std::string ExportDoneText(const exports::ExportFormat& format) {
  return FormatMessage(format.fileMessage ? MemberMessage::kFileExported : MemberMessage::kTableExported,
                       format.name);
}

std::string ExportFailedText(const exports::ExportFormat& format, const std::string& reason) {
  std::string text = FormatMessage(MemberMessage::kExportFailed, format.name) + reason;
  // Adds the full stop when the reason lacks one, so "disk full" and "disk full." read the same
  // before the closing sentence.
  if (!text.empty() && text.back() != '.') text += '.';
  return text + " " + MessageText(MemberMessage::kExportKeptOld);
}

std::string CountText(int count) { return std::to_string(count) + MessageText(MemberMessage::kRecordCount); }

std::string BackupDoneText(const std::string& folder) {
  return MessageText(MemberMessage::kBackupDone) + folder + std::string(10, ' ');
}

}  // namespace members
