// Shared ground of the table engine: table levels, the engine's English message table and
// its two exception classes, and small path and number helpers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace dbf {

// Table level found at open or chosen for creation.
enum class DbfVersion { dvBase3, dvBase4, dvFoxPro, dvBase7 };
using enum DbfVersion;

// The dataset's TableLevel (3, 4, 7, 25) and back. Unknown levels map to dBase IV.
DbfVersion VersionFromTableLevel(int level);
int TableLevelFromVersion(DbfVersion version);

// The engine's messages (tables, memos, paged files, expressions, indexes).
enum class DbfMessage {
  kFileNotFound,             // %s: full file name
  kRecordLocked,
  kWriteError,
  kWriteIndexError,
  kKeyViolation,             // %s index, %d record, %s key
  kInvalidDbfFile,
  kInvalidFieldCount,        // %d
  kInvalidFieldType,         // %s field name, %x field type ordinal
  kIndexBasedOnUnknownField, // %s
  kIndexBasedOnInvalidField, // %s
  kIndexResultTooLong,       // %s, %d
  kInvalidIndexType,
  kTooManyIndexes,
  kNeedExclusiveAccess,
  kIndexNotMaintained,       // %s: the production index file that no index layer can keep
  kInvalidRecordSize,        // %d
  kInvalidRecordNumber,      // %d
};

// The printf-style template of a message.
const char* MessageText(DbfMessage message);

namespace detail {
template <typename T>
auto FormatArg(const T& value) {
  if constexpr (std::is_same_v<std::decay_t<T>, std::string>) {
    return value.c_str();
  } else {
    return value;
  }
}
}  // namespace detail

// The message with its %s / %d / %x filled from `args` (std::string, const char*, integers).
template <typename... Args>
std::string FormatMessage(DbfMessage message, const Args&... args) {
  const char* text = MessageText(message);
  if constexpr (sizeof...(Args) == 0) {
    return text;
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    int n = std::snprintf(nullptr, 0, text, detail::FormatArg(args)...);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(out.data(), out.size() + 1, text, detail::FormatArg(args)...);
#pragma GCC diagnostic pop
    return out;
  }
}

// Every engine failure; carries the English message.
class DbfError : public std::runtime_error {
 public:
  explicit DbfError(const std::string& message) : std::runtime_error(message) {}
  template <typename... Args>
  explicit DbfError(DbfMessage message, const Args&... args) : std::runtime_error(FormatMessage(message, args...)) {}
};

// A file whose bytes contradict its own structure (an index page past the end, a count that
// does not fit): reading it further would show less than it holds. Repaired by rebuilding.
class DbfDamageError : public DbfError {
 public:
  using DbfError::DbfError;
};

// A table whose header, field descriptors or memo header contradict themselves or the
// file: refused at open, before anything is written. Not repaired by rebuilding an index.
class DbfStructureError : public DbfError {
 public:
  using DbfError::DbfError;
};

// A failed write (the change was undone). The message is the engine's; Detail() says what
// the file layer reported (which file, why, how much was stored).
class DbfWriteError : public DbfError {
 public:
  using DbfError::DbfError;
  const std::string& Detail() const { return detail_; }
  void SetDetail(std::string detail) { detail_ = std::move(detail); }

 private:
  std::string detail_;
};

// `value` as decimal digits zero-padded on the left to `width`, '-' first when negative:
// FormatIntWidth(5, 4) = "0005", FormatIntWidth(-5, 4) = "-005". Keeps the low-order
// digits when the number needs more room than `width`.
std::string FormatIntWidth(int64_t value, int width);

// `path` made absolute against `basePath` when it is relative, with a trailing separator.
std::filesystem::path FullPath(const std::filesystem::path& basePath, const std::filesystem::path& path);
bool IsFullPath(const std::filesystem::path& path);

}  // namespace dbf
