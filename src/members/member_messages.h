// The member layer's French texts (calculations, member sheet, photo): one table, referenced by
// name. Texts are ANSI (Windows-1252), like every program string; the window converts them
// for display.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace members {

enum class MemberMessage {
  kNotAnInteger,          // %s: the text
  kNotAFloat,             // %s: the text
  kCannotCreateFile,      // %s: the file name
  kCannotOpenFile,        // %s: the file name
  kUnknownPictureExtension,  // %s: the extension without its dot
  kAskCopySheet,
  kAskSaveSheet,
  kAskCutPhoto,
  kAskCopyPhoto,
  kAskPastePhoto,
  kAskDeletePhoto,
  // Table commands.
  kAskCopyTable,
  kAskRefreshTable,
  kAskCountTable,
  kAskEmptyTable,
  kBackupFolderCaption,
  kBackupDone,            // followed by the folder and ten blanks
  kRecordCount,           // follows the number
  kTableExported,         // %s: the format
  kFileExported,          // %s: the format
  kExportFolderCaption,
  kExportFailed,          // %s: the format; followed by the reason
  kExportKeptOld,
  kBackupFailed,          // followed by the file, the reason and kBackupKeptOld
  kBackupKeptOld,
  kReasonNoSpace,
  kReasonReadOnly,
  kReasonDenied,
  kReasonMissing,
  kReasonBusy,
  kReasonDataFolder,
};

// The message as ANSI text with its %s / %d filled in order from `args` (ANSI texts, numbers).
std::string MessageText(MemberMessage message);
std::string FormatMessage(MemberMessage message, std::string_view arg);
std::string FormatMessage(MemberMessage message, long arg);
std::string FormatMessage(MemberMessage message, long first, long second);

// A failed member command; what() is the ANSI message shown to the user.
class MemberError : public std::runtime_error {
 public:
  explicit MemberError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace members
