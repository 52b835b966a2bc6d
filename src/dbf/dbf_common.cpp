// The engine's message table and its small helpers.
#include "dbf/dbf_common.h"

namespace dbf {

// FormatMessage hands the template and the caller's arguments to snprintf, so their number, order
// and types must match the conversions: kKeyViolation takes a string, an integer, then a string.
const char* MessageText(DbfMessage message) {
  switch (message) {
    case DbfMessage::kFileNotFound: return "Open: file not found: \"%s\".";
    case DbfMessage::kRecordLocked: return "Record locked.";
    case DbfMessage::kWriteError: return "Error while writing occurred. (Disk full?)";
    case DbfMessage::kWriteIndexError: return "Error while writing occurred; indexes probably corrupted. (Disk full?)";
    case DbfMessage::kKeyViolation:
      return "Key violation. (Key already present in file).\r\nIndex: %s\r\nRecord=%d Key='%s'.";
    case DbfMessage::kInvalidDbfFile: return "Invalid DBF file.";
    case DbfMessage::kInvalidFieldCount: return "Invalid field count: %d (must be between 1 and 4095).";
    case DbfMessage::kInvalidFieldType: return "Cannot create field \"%s\", field type %x not supported by DBF.";
    case DbfMessage::kIndexBasedOnUnknownField: return "Index based on unknown field \"%s\".";
    case DbfMessage::kIndexBasedOnInvalidField: return "Field \"%s\" is an invalid field type to base index on.";
    case DbfMessage::kIndexResultTooLong: return "Index result for \"%s\" too long, >100 characters (%d).";
    case DbfMessage::kInvalidIndexType: return "Invalid index type: can only be string or float.";
    case DbfMessage::kTooManyIndexes: return "Can not create index: too many indexes in file.";
    case DbfMessage::kNeedExclusiveAccess: return "Exclusive access is required for this operation.";
    case DbfMessage::kInvalidRecordSize: return "Invalid record size: %d (must be between 1 and 65535).";
    case DbfMessage::kInvalidRecordNumber: return "Invalid record number: %d.";
    case DbfMessage::kIndexNotMaintained: return "Index file \"%s\" cannot be kept up to date; table is read-only.";
  }
  // A value with no case yields empty text, not a null pointer, which FormatMessage could not turn
  // into a string.
  return "";
}

DbfVersion VersionFromTableLevel(int level) {
  switch (level) {
    case 3: return dvBase3;
    case 7: return dvBase7;
    case 25: return dvFoxPro;
    default: return dvBase4;
  }
}

int TableLevelFromVersion(DbfVersion version) {
  switch (version) {
    case dvBase3: return 3;
    case dvBase4: return 4;
    case dvBase7: return 7;
    case dvFoxPro: return 25;
  }
  return 4;
}

std::string FormatIntWidth(int64_t value, int width) {
  if (width <= 0) return {};
  bool negative = value < 0;
  // Negating as unsigned keeps the lowest int64_t value defined; its magnitude does not fit in a
  // signed 64-bit number.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  int room = negative ? width - 1 : width;
  // A negative value at width 1 has no column left for a digit, so the result is just "-".
  if (room <= 0) return std::string(static_cast<size_t>(width), '-');
  // Width 4 turns 12345 into "2345" and -12345 into "-345". The cut also keeps the unsigned
  // subtraction for the padding below from wrapping around.
  if (static_cast<int>(digits.size()) > room) digits = digits.substr(digits.size() - static_cast<size_t>(room));
  std::string out = negative ? "-" : "";
  out.append(static_cast<size_t>(room) - digits.size(), '0');
  out += digits;
  return out;
}

bool IsFullPath(const std::filesystem::path& path) { return path.is_absolute(); }

// Joins and normalizes the text only, without touching the disk: base "/data/db" with "../memo"
// gives "/data/memo/". A relative base leaves the result relative.
std::filesystem::path FullPath(const std::filesystem::path& basePath, const std::filesystem::path& path) {
  std::filesystem::path full = IsFullPath(path) ? path : basePath / path;
  full = full.lexically_normal();
  std::string s = full.string();
  // The separator is added whatever the path names, even a file. Two empty paths give "/".
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace dbf
