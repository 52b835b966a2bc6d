// A table of typed cells written as a modern spreadsheet or a UTF-8 CSV: XLSX through
// libxlsxwriter, ODS as a zip of its XML parts through minizip (the mimetype first and stored),
// CSV in UTF-8 with a byte-order mark, RFC 4180 quoting and CRLF lines. Texts stay texts in
// every format ("0612345678", "01000", "=1+1" are never read as numbers or formulas), numbers
// are numbers and dates dates. Rows stream to the file: memory does not grow with the table.
// The file is written aside and put in place by Commit; a sheet dropped before it leaves the
// target as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exports {

enum class SheetFormat { kXlsx, kOds, kCsvUtf8 };

// tatamix-admin's word for each ("xlsx", "ods", "csv-utf8"), its extension, and back.
std::string_view SheetFormatWord(SheetFormat format);
std::string_view SheetFormatExtension(SheetFormat format);
std::optional<SheetFormat> SheetFormatNamed(std::string_view word);

struct SheetCell {
  enum class Kind { kEmpty, kText, kNumber, kDate };
  Kind kind = Kind::kEmpty;
  std::string text;  // kText: UTF-8
  double number = 0;
  int decimals = -1;  // kNumber: the digits after the point the column shows, -1 as they come
  int year = 0, month = 0, day = 0;  // kDate

  static SheetCell Empty() { return {}; }
  static SheetCell Text(std::string utf8) {
    SheetCell c;
    c.kind = Kind::kText;
    c.text = std::move(utf8);
    return c;
  }
  static SheetCell Number(double value, int decimals) {
    SheetCell c;
    c.kind = Kind::kNumber;
    c.number = value;
    c.decimals = decimals;
    return c;
  }
  static SheetCell Date(int year, int month, int day) {
    SheetCell c;
    c.kind = Kind::kDate;
    c.year = year;
    c.month = month;
    c.day = day;
    return c;
  }
};

class SheetFile {
 public:
  // Creates the file aside of `target` (platform::AsideFile). Throws platform::FileError.
  SheetFile(SheetFormat format, const std::filesystem::path& target);
  ~SheetFile();
  SheetFile(const SheetFile&) = delete;
  SheetFile& operator=(const SheetFile&) = delete;

  // The first row: the columns' captions (UTF-8), once, before any row.
  void Captions(const std::vector<std::string>& captions);
  // One row; as many cells as captions. Throws ExportFailure when the file cannot be written.
  void Row(const std::vector<SheetCell>& cells);
  // Finishes the file and puts it in place of the target. Throws ExportFailure or
  // platform::FileError; the target is then as it was.
  void Commit();

  class Writer;

 private:
  std::unique_ptr<Writer> writer_;
  struct Place;
  std::unique_ptr<Place> place_;
};

// The characters XML 1.0 cannot hold (controls but tab, line feed, carriage return; invalid
// UTF-8) taken out, so a stray byte from a table never makes the file unreadable.
std::string XmlSafeText(std::string_view utf8);

}  // namespace exports
