// A file of members to import read into rows of UTF-8 texts: a CSV (its delimiter and its
// encoding, UTF-8 with or without a byte-order mark or Windows-1252, found from its bytes),
// an XLSX (the first sheet, its shared strings, dates told by their cells' number formats)
// or an ODS (the first table of content.xml). The two spreadsheets are zips read with minizip
// and a small XML reader of our own that refuses document types and entities beyond the five
// predefined ones, so no file can make it expand. Every size is bounded: the file, each part
// once inflated, rows, columns and repeats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace club {

struct SheetData {
  enum class Kind { kCsv, kXlsx, kOds };
  Kind kind = Kind::kCsv;
  std::string encoding;  // CSV: "UTF-8", "UTF-8 (BOM)" or "Windows-1252"; else "UTF-8"
  char delimiter = 0;    // CSV only
  // Every row as read, the header row first; cells of a row past its last non-empty one are
  // left out. Dates of the spreadsheets come as dd/mm/yyyy, numbers with a decimal comma.
  std::vector<std::vector<std::string>> rows;
  // The file's line (CSV) or row number (spreadsheets) where each row starts, 1-based.
  std::vector<int64_t> lines;
};

// The limits that keep a damaged or hostile file from taking the machine.
inline constexpr uint64_t kMaxSheetFileBytes = 64u << 20;
inline constexpr uint64_t kMaxSheetPartBytes = 256u << 20;
inline constexpr size_t kMaxSheetRows = 1048576;
inline constexpr size_t kMaxSheetColumns = 1024;
// Of the whole sheet once read, whatever repeated rows and cells or shared texts multiply.
inline constexpr size_t kMaxSheetCells = size_t{16} << 20;
inline constexpr size_t kMaxSheetTextBytes = size_t{256} << 20;

// Reads `path`, its kind told by its first bytes (a zip holding xl/workbook.xml or an ODS
// mimetype, else text). Throws ClubError saying what is wrong with the file.
SheetData ReadSheetFile(const std::filesystem::path& path);

// The same for a CSV's bytes (tests, and a CSV pasted rather than read).
SheetData ReadCsvBytes(std::string_view bytes);

// A text of an XML part as a reader of this module sees it: elements and texts, entities
// decoded. Exposed for its tests.
class XmlReader {
 public:
  enum class Token { kStart, kEnd, kText, kEndOfDocument };
  // Keeps the document: the names and texts it hands out point into it.
  explicit XmlReader(std::string document);
  // The next token; throws ClubError for XML it does not take (a DOCTYPE, an unknown entity,
  // a tag left open, mismatched tags).
  Token Next();
  // Of a start or end tag: the name without its prefix ("table-cell" of "table:table-cell").
  std::string_view Name() const { return name_; }
  // Of a start tag: the attribute of that local name, or nullptr.
  const std::string* Attribute(std::string_view localName) const;
  // Of a text: the decoded characters.
  const std::string& Text() const { return text_; }
  int Depth() const { return depth_; }

 private:
  void StartTag();
  std::string owned_;
  std::string_view doc_;
  size_t at_ = 0;
  std::string_view name_;
  std::vector<std::pair<std::string_view, std::string>> attributes_;
  std::string text_;
  std::vector<std::string_view> open_;
  bool pendingEnd_ = false;
  int depth_ = 0;
};

}  // namespace club
