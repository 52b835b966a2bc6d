// The export layer's own texts: placeholders written into cells and the failures it reports.
#pragma once

namespace exports::messages {

// These placeholders stand in for cell texts. They start with an asterisk, which ParseCellNumber
// does not accept, so the spreadsheet target writes them as labels.
inline constexpr const char* kNullCell = "** NULL **";
inline constexpr const char* kBinaryCell = "** BINARY **";
inline constexpr const char* kUnknownCell = "** UNKNOWN **";

inline constexpr const char* kRowNumberFormat = "The format has to contain %d string.";

// In this text and the next two, the file name fills the first placeholder, inside the quotes, and
// the reason fills the second, after the colon.
inline constexpr const char* kCannotCreate = "Cannot create the export file \"%s\": %s";
inline constexpr const char* kCannotWrite = "Cannot write the export file \"%s\": %s";
inline constexpr const char* kCannotReplace = "Cannot replace the export file \"%s\": %s";
inline constexpr const char* kFileClosed = "the file is already closed";
inline constexpr const char* kUnknownFailure = "an unknown failure";
inline constexpr const char* kNoClipboard = "No clipboard is available";
inline constexpr const char* kNoFreeTempName = "No free temporary name in \"%s\"";
inline constexpr const char* kOverwriteRefused = "The file \"%s\" exists and may not be overwritten";
inline constexpr const char* kNoFileName = "No file name is set";
inline constexpr const char* kNotReady = "The data set is not assigned or not open";
inline constexpr const char* kNotSaved = "The export was not saved: %s";
// ExcelWriter::Fits looks for "%u" and replaces those two characters with the limit, 16384 by
// default. Keep exactly that spelling when rewording, because the replacement fails if it is not
// found.
inline constexpr const char* kSheetFull =
    "A spreadsheet holds at most %u rows and this export needs more. "
    "Export fewer members (with a filter) or use the XLSX export (Club menu, Exporter une sélection…, or "
    "tatamix-admin export xlsx), which takes a million rows";
inline constexpr const char* kStreamInSink = "The spreadsheet stream goes to its sink, which saves it";

}  // namespace exports::messages
