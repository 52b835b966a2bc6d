// A worksheet file in the BIFF record format: a BOF of the chosen version, CODEPAGE (texts
// are Windows-1252), DIMENSIONS, then font, page, margin and cell records (the BIFF2 cell
// records), and EOF. Before the first cell goes the one XF record that every cell's
// attributes name (index 0): without it readers drop the text cells. Every record is a
// little-endian u16 type, a u16 data length and the data. The writer keeps a cursor cell
// and the attributes of the next cells; cell records go at the cursor, which then moves.
// Records go to a sink as they are made, so memory does not grow with the sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "exports/byte_sink.h"
#include "exports/export_types.h"

namespace exports {

enum class BIFFVersion { bvBIFF2, bvBIFF3, bvBIFF4, bvBIFF5 };
enum class MoveAfterEnter { maNone, maUp, maDown, maLeft, maRight };
enum class ExcelAlignment { eaGeneral, eaLeft, eaRight, eaCenter, eaFill, eaMultiPlan };
enum class ExcelBorder { ebTop, ebBottom, ebLeft, ebRight };
using ExcelBorders = EnumSet<ExcelBorder>;
enum class ExcelMargin { Left, Right, Top, Bottom };
// The spreadsheet's error values.
enum class ExcelErrorCode { Null, DivisionByZero, WrongType, BadReference, UnknownName, BadNumber, NotAvailable };

// A value for WriteValue, standing in for the platform's variants.
struct CellValue {
  enum class Kind { Empty, Null, Integer, Float, Date, Text, Boolean, Error, Reference, Other };
  Kind kind = Kind::Empty;
  int64_t integer = 0;
  double number = 0;  // Float, and Date as a date-time
  std::string text;
  bool boolean = false;

  static CellValue Empty() { return {}; }
  static CellValue Null() { return Of(Kind::Null); }
  static CellValue Integer(int64_t v) {
    CellValue c = Of(Kind::Integer);
    c.integer = v;
    return c;
  }
  static CellValue Float(double v) {
    CellValue c = Of(Kind::Float);
    c.number = v;
    return c;
  }
  static CellValue Date(double dateTime) {
    CellValue c = Of(Kind::Date);
    c.number = dateTime;
    return c;
  }
  static CellValue Text(std::string v) {
    CellValue c = Of(Kind::Text);
    c.text = std::move(v);
    return c;
  }
  static CellValue Boolean(bool v) {
    CellValue c = Of(Kind::Boolean);
    c.boolean = v;
    return c;
  }
  static CellValue Of(Kind k) {
    CellValue c;
    c.kind = k;
    return c;
  }
};

// Record types.
namespace biff {
constexpr uint16_t kDimensions2 = 0x0000, kDimensions = 0x0200;
constexpr uint16_t kBlank = 0x0001, kInteger = 0x0002, kNumber = 0x0003, kLabel = 0x0004, kBoolErr = 0x0005;
constexpr uint16_t kEof = 0x000A, kProtect = 0x0012, kHeader = 0x0014, kFooter = 0x0015, kColWidth = 0x0024;
constexpr uint16_t kLeftMargin = 0x0026, kRightMargin = 0x0027, kTopMargin = 0x0028, kBottomMargin = 0x0029;
constexpr uint16_t kFont = 0x0031, kCodePage = 0x0042, kXF2 = 0x0043;
constexpr uint16_t kBof2 = 0x0009, kBof3 = 0x0209, kBof4 = 0x0409, kBof5 = 0x0809;
}  // namespace biff

class NativeExcel {
 public:
  static constexpr unsigned kLastRow = 65535;
  // The BOF's version word says BIFF2, whose sheets Gnumeric and xlrd read up to this row
  // only: Gnumeric drops the rows past it, xlrd fails on them.
  static constexpr unsigned kReadersLastRow = 16384;
  static constexpr unsigned kLastColumn = 256;
  static constexpr uint16_t kCodePageNumber = 1252;  // the code page of every text written

  // The stream is kept in memory (Stream(), Save()).
  NativeExcel();
  // The stream goes to `sink`, which the caller keeps and saves; Reset rewinds it.
  explicit NativeExcel(ByteSink& sink);
  NativeExcel(const NativeExcel&) = delete;
  NativeExcel& operator=(const NativeExcel&) = delete;

  const std::string& FileName() const { return fileName_; }
  // Stores the name with its extension made ".XLS" unless it already is, in any case.
  void SetFileName(const std::string& name);
  BIFFVersion BIFF() const { return biff_; }
  void SetBIFF(BIFFVersion v);  // a change of version resets the stream
  unsigned Row() const { return row_; }
  void SetRow(unsigned row);  // 0 and values past 65535 are ignored
  unsigned Column() const { return column_; }
  void SetColumn(unsigned column);  // 0 and values past 256 are ignored
  exports::MoveAfterEnter MoveAfterEnter() const { return move_; }
  void SetMoveAfterEnter(exports::MoveAfterEnter m) { move_ = m; }
  unsigned ActiveFont() const { return activeFont_; }
  void SetActiveFont(unsigned font);  // ignored above 3 or above the number of fonts written
  ExcelAlignment Alignment() const { return alignment_; }
  void SetAlignment(ExcelAlignment a) { alignment_ = a; }
  ExcelBorders Borders() const { return borders_; }
  void SetBorders(ExcelBorders b) { borders_ = b; }
  bool Shading() const { return shading_; }
  void SetShading(bool on) { shading_ = on; }
  bool Hidden() const { return hidden_; }
  void SetHidden(bool on) { hidden_ = on; }
  bool Locked() const { return locked_; }
  void SetLocked(bool on) { locked_ = on; }

  // Starts a new workbook: empties the stream, writes BOF, CODEPAGE and DIMENSIONS, forgets
  // the fonts.
  void Reset();
  // FONT record; nothing when `font` is null or four fonts were written.
  void AddFont(const Font* font);
  void AddPageHeader(std::string_view text);
  void AddPageFooter(std::string_view text);
  void WriteMargin(ExcelMargin side, double inches);
  // Columns are 1-based; width in characters.
  void WriteColumnWidth(unsigned first, unsigned last, unsigned width);
  // Cells at the cursor; the cursor then moves as MoveAfterEnter says.
  void WriteBlank();
  void WriteInteger(int64_t value);  // its low 16 bits
  void WriteNumber(double value);
  void WriteLabel(std::string_view text);  // up to a zero byte, at most 255 bytes
  void WriteBoolean(bool value);
  void WriteErrorValue(ExcelErrorCode code);
  // The cell the value's kind calls for; an Other value writes nothing and keeps the cursor.
  void WriteValue(const CellValue& value);
  void WriteProtect(bool on);
  // EOF; the next record starts a new workbook.
  void Finish();
  // Writes the in-memory stream to FileName, replacing the file. Throws ExportFailure;
  // only for a writer without an outside sink.
  void Save();

  // The in-memory stream (empty for a writer with an outside sink).
  const std::string& Stream() const;

 private:
  void Record(uint16_t type, const uint8_t* data, size_t length);
  size_t CellHeader(uint8_t* out);  // 7 bytes
  void MoveCursor();
  void BoolErr(uint8_t value, uint8_t isError);
  void TextRecord(uint16_t type, std::string_view text);
  void CellFormat();

  std::unique_ptr<MemorySink> memory_;
  ByteSink* sink_;
  std::string fileName_;
  BIFFVersion biff_ = BIFFVersion::bvBIFF5;
  unsigned row_ = 1;
  unsigned column_ = 1;
  exports::MoveAfterEnter move_ = exports::MoveAfterEnter::maRight;
  unsigned activeFont_ = 0;
  ExcelAlignment alignment_ = ExcelAlignment::eaGeneral;
  ExcelBorders borders_;
  bool shading_ = false;
  bool hidden_ = false;
  bool locked_ = true;
  unsigned fontCount_ = 0;
  bool cellFormatWritten_ = false;
  bool finished_ = false;
};

// The number a cell text stands for, when every reader shows it back as the same text: an
// optional minus, digits without a leading zero, an optional point with decimals, and
// nothing else (no blanks, sign +, exponent or hexadecimal form). Otherwise nullopt.
std::optional<double> ParseCellNumber(std::string_view text);

}  // namespace exports
