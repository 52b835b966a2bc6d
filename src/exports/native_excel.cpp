/*
 * Writes a spreadsheet as a forward run of binary records into a byte sink, either its own memory
 * or one given by the caller. Cell writes take their position and attributes from the object's
 * current state through CellHeader, which also moves the cursor, and every record leaves through
 * Record. Reset opens a stream and Finish closes it; a record written after Finish opens a new
 * stream. Fonts have to be added after the last Reset, and Save works only on the object's own
 * memory.
 */
#include "exports/native_excel.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "exports/export_messages.h"
#include "platform/regional.h"

namespace exports {
namespace {

// Low byte first, whatever the machine's own order: 0x0200 goes out as 00 02.
void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Copies the bits out and shifts them, so the file order does not depend on the machine: 1.0 ends
// in the bytes F0 3F after six zeros.
void PutDouble(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Texts of LABEL, HEADER and FOOTER: up to the first zero byte, at most 255 bytes.
std::string_view RecordText(std::string_view text) {
  // The callers store the length in one byte and copy into buffers with room for 255 bytes of
  // text, so the cut has to come before any copying.
  size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  return text.substr(0, 255);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Accepts an optional minus, digits and an optional fraction, and nothing around them. "12.5" and
// "-3" are numbers; "+5", ".5", "5.", "1e3" and an empty text are not.
std::optional<double> ParseCellNumber(std::string_view text) {
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const size_t intDigits = i - intStart;
  // A leading zero is allowed only when it stands alone before the point: "0.5" goes on, while
  // "0612" stays a label and so keeps its zero.
  if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    const size_t fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == fracStart) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  if (negative && value == 0) return std::nullopt;  // readers show -0 as 0
  // A reader shows the double's shortest form: a text that does not come back the same
  // (trailing zeros of decimals, more digits than a double holds) stays a label.
  char shown[64];
  // "1.50" reads as 1.5 and comes back as "1.5", so it stays a label. A number whose fixed form
  // does not fit the buffer makes the conversion fail and stays a label too.
  auto back = std::to_chars(shown, shown + sizeof shown, value, std::chars_format::fixed);
  if (back.ec != std::errc() || std::string_view(shown, back.ptr - shown) != text) return std::nullopt;
  return value;
}

NativeExcel::NativeExcel() : memory_(std::make_unique<MemorySink>()), sink_(memory_.get()) { Reset(); }

// The sink is kept by pointer and must outlive this object. Reset already writes the opening
// records here, before any setting is made.
NativeExcel::NativeExcel(ByteSink& sink) : sink_(&sink) { Reset(); }

// The static empty string gives the returned reference something lasting to point to when the
// stream goes to a caller's sink.
const std::string& NativeExcel::Stream() const {
  static const std::string kNone;
  return memory_ ? memory_->Data() : kNone;
}

void NativeExcel::SetFileName(const std::string& name) {
  if (name == fileName_) return;
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  // A dot counts only after the last slash: "out.v1/list" becomes "out.v1/list.XLS", "list.csv"
  // becomes "list.XLS", and "list.xls" stays as it is.
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  std::string ext = hasExtension ? name.substr(dot) : "";
  bool isXls = ext.size() == 4 && (ext[1] == 'x' || ext[1] == 'X') && (ext[2] == 'l' || ext[2] == 'L') &&
               (ext[3] == 's' || ext[3] == 'S');
  fileName_ = isXls ? name : (hasExtension ? name.substr(0, dot) : name) + ".XLS";
}

// A change of version discards what was written so far, fonts included, because the opening
// records differ. Setting the current version again leaves the stream alone.
void NativeExcel::SetBIFF(BIFFVersion v) {
  if (v == biff_) return;
  biff_ = v;
  Reset();
}

// A row out of range is ignored without a report and the cursor stays where it was, so callers
// that must not overwrite cells check beforehand.
void NativeExcel::SetRow(unsigned row) {
  if (row >= 1 && row <= kLastRow) row_ = row;
}

void NativeExcel::SetColumn(unsigned column) {
  if (column >= 1 && column <= kLastColumn) column_ = column;
}

void NativeExcel::SetActiveFont(unsigned font) {
  if (font <= 3 && font <= fontCount_) activeFont_ = font;
}

void NativeExcel::Record(uint16_t type, const uint8_t* data, size_t length) {
  // The first record after Finish starts a new stream.
  if (finished_) Reset();
  uint8_t head[4];
  PutLE16(head, type);
  PutLE16(head + 2, static_cast<uint16_t>(length));
  sink_->Write(std::string_view(reinterpret_cast<const char*>(head), 4));
  if (length > 0) sink_->Write(std::string_view(reinterpret_cast<const char*>(data), length));
}

void NativeExcel::Reset() {
  // Cleared before anything is written: Record calls Reset while this flag is set, and the two
  // would otherwise call each other without end. The cursor, borders, alignment and active font
  // are not touched here.
  finished_ = false;
  fontCount_ = 0;
  cellFormatWritten_ = false;
  sink_->Rewind();
  const bool biff2 = biff_ == BIFFVersion::bvBIFF2;
  uint16_t bofType = biff::kBof5;
  switch (biff_) {
    case BIFFVersion::bvBIFF2: bofType = biff::kBof2; break;
    case BIFFVersion::bvBIFF3: bofType = biff::kBof3; break;
    case BIFFVersion::bvBIFF4: bofType = biff::kBof4; break;
    case BIFFVersion::bvBIFF5: bofType = biff::kBof5; break;
  }
  uint8_t bof[6] = {};
  PutLE16(bof, 0x0200);
  PutLE16(bof + 2, 0x0010);
  Record(bofType, bof, biff2 ? 4 : 6);
  uint8_t codePage[2];
  PutLE16(codePage, kCodePageNumber);
  Record(biff::kCodePage, codePage, 2);
  // The whole sheet is declared as used, since this record goes out before the first cell and is
  // not revised later.
  uint8_t dim[10] = {};
  PutLE16(dim + 2, 0xFFFF);  // last row + 1
  PutLE16(dim + 6, 256);     // last column + 1
  Record(biff2 ? biff::kDimensions2 : biff::kDimensions, dim, biff2 ? 8 : 10);
}

void NativeExcel::AddFont(const Font* font) {
  // A fifth font or a null pointer is dropped silently. The order of the calls gives the indexes
  // that SetActiveFont takes.
  if (!font || fontCount_ >= 4) return;
  std::string_view name = RecordText(font->name);
  uint8_t data[5 + 255];
  // The size is stored in twentieths of a point: 8 points give 160.
  PutLE16(data, static_cast<uint16_t>(font->size * 20));
  uint16_t flags = (font->bold ? 0x01 : 0) | (font->italic ? 0x02 : 0) | (font->underline ? 0x04 : 0) |
                   (font->strikeOut ? 0x08 : 0);
  PutLE16(data + 2, flags);
  data[4] = static_cast<uint8_t>(name.size());
  std::memcpy(data + 5, name.data(), name.size());
  Record(biff::kFont, data, 5 + name.size());
  ++fontCount_;
}

void NativeExcel::TextRecord(uint16_t type, std::string_view text) {
  std::string_view t = RecordText(text);
  uint8_t data[1 + 255];
  data[0] = static_cast<uint8_t>(t.size());
  std::memcpy(data + 1, t.data(), t.size());
  Record(type, data, 1 + t.size());
}

void NativeExcel::AddPageHeader(std::string_view text) { TextRecord(biff::kHeader, text); }
void NativeExcel::AddPageFooter(std::string_view text) { TextRecord(biff::kFooter, text); }

void NativeExcel::WriteMargin(ExcelMargin side, double inches) {
  uint16_t type = biff::kLeftMargin;
  switch (side) {
    case ExcelMargin::Left: type = biff::kLeftMargin; break;
    case ExcelMargin::Right: type = biff::kRightMargin; break;
    case ExcelMargin::Top: type = biff::kTopMargin; break;
    case ExcelMargin::Bottom: type = biff::kBottomMargin; break;
  }
  uint8_t data[8];
  PutDouble(data, inches);
  Record(type, data, 8);
}

// Columns count from 1 here and from 0 in the record, and the width is stored in 256ths of a
// character: (1, 256, 20) gives 0, 255 and 5120.
void NativeExcel::WriteColumnWidth(unsigned first, unsigned last, unsigned width) {
  uint8_t data[4];
  data[0] = static_cast<uint8_t>(first - 1);
  data[1] = static_cast<uint8_t>(last - 1);
  PutLE16(data + 2, static_cast<uint16_t>(width * 256));
  Record(biff::kColWidth, data, 4);
}

// At an edge the cursor wraps: right from the last column goes to column 1 of the next row, down
// from the last row goes to row 1 of the next column. In the final corner it stays, so the next
// cell gets the same position.
void NativeExcel::MoveCursor() {
  switch (move_) {
    case MoveAfterEnter::maNone:
      break;
    case MoveAfterEnter::maRight:
      if (column_ < kLastColumn) ++column_;
      else if (row_ < kLastRow) column_ = 1, ++row_;
      break;
    case MoveAfterEnter::maDown:
      if (row_ < kLastRow) ++row_;
      else if (column_ < kLastColumn) row_ = 1, ++column_;
      break;
    case MoveAfterEnter::maLeft:
      if (column_ > 1) --column_;
      else if (row_ > 1) column_ = kLastColumn, --row_;
      break;
    case MoveAfterEnter::maUp:
      if (row_ > 1) --row_;
      else if (column_ >= 2) row_ = kLastRow, --column_;
      break;
  }
}

// XF 0: font 0, general number format, locked, general alignment. Cells carry their own
// attributes as well; the record is what their XF index (always 0) points at.
void NativeExcel::CellFormat() {
  const uint8_t xf[4] = {0, 0, 0x40, 0};
  Record(biff::kXF2, xf, sizeof xf);
  // Set after the record, because Record may run Reset, which clears this flag.
  cellFormatWritten_ = true;
}

size_t NativeExcel::CellHeader(uint8_t* out) {
  // After Finish the flag still belongs to the old stream. Testing finished_ as well makes the
  // format record open the new stream, so that it comes before the cell that refers to it.
  if (finished_ || !cellFormatWritten_) CellFormat();
  // The position has to be stored before MoveCursor changes it; the record counts rows and columns
  // from 0.
  PutLE16(out, static_cast<uint16_t>(row_ - 1));
  PutLE16(out + 2, static_cast<uint16_t>(column_ - 1));
  MoveCursor();
  out[4] = static_cast<uint8_t>((locked_ ? 0x40 : 0) | (hidden_ ? 0x80 : 0));
  // The font index takes the top two bits of this byte, which is why it cannot exceed 3.
  out[5] = static_cast<uint8_t>(activeFont_ * 0x40);
  // The low three bits hold the alignment, the next four the borders and the top one the shading:
  // centred with all borders is 2 + 0x78 = 0x7A.
  uint8_t align = 0;
  switch (alignment_) {
    case ExcelAlignment::eaGeneral: align = 0; break;
    case ExcelAlignment::eaLeft: align = 1; break;
    case ExcelAlignment::eaCenter: align = 2; break;
    case ExcelAlignment::eaRight: align = 3; break;
    case ExcelAlignment::eaFill: align = 4; break;
    case ExcelAlignment::eaMultiPlan: align = 7; break;
  }
  if (borders_.Has(ExcelBorder::ebLeft)) align |= 0x08;
  if (borders_.Has(ExcelBorder::ebRight)) align |= 0x10;
  if (borders_.Has(ExcelBorder::ebTop)) align |= 0x20;
  if (borders_.Has(ExcelBorder::ebBottom)) align |= 0x40;
  if (shading_) align |= 0x80;
  out[6] = align;
  return 7;
}

void NativeExcel::WriteBlank() {
  uint8_t data[7];
  // CellHeader runs as an argument, so the buffer is filled before Record reads it.
  Record(biff::kBlank, data, CellHeader(data));
}

void NativeExcel::WriteInteger(int64_t value) {
  uint8_t data[9];
  size_t n = CellHeader(data);
  // Only the low 16 bits are stored: 65535 goes out unchanged, 65536 becomes 0.
  PutLE16(data + n, static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF));
  Record(biff::kInteger, data, n + 2);
}

void NativeExcel::WriteNumber(double value) {
  uint8_t data[15];
  size_t n = CellHeader(data);
  PutDouble(data + n, value);
  Record(biff::kNumber, data, n + 8);
}

void NativeExcel::WriteLabel(std::string_view text) {
  std::string_view t = RecordText(text);
  // Room for the seven header bytes, the length byte and the longest text RecordText lets through.
  uint8_t data[8 + 255];
  size_t n = CellHeader(data);
  data[n] = static_cast<uint8_t>(t.size());
  std::memcpy(data + n + 1, t.data(), t.size());
  Record(biff::kLabel, data, n + 1 + t.size());
}

// The second byte tells the two uses apart: 1 with 0 is the boolean true, 7 with 1 is the division
// by zero error.
void NativeExcel::BoolErr(uint8_t value, uint8_t isError) {
  uint8_t data[9];
  size_t n = CellHeader(data);
  data[n] = value;
  data[n + 1] = isError;
  Record(biff::kBoolErr, data, n + 2);
}

void NativeExcel::WriteBoolean(bool value) { BoolErr(value ? 1 : 0, 0); }

void NativeExcel::WriteErrorValue(ExcelErrorCode code) {
  uint8_t v = 0;
  switch (code) {
    case ExcelErrorCode::Null: v = 0; break;
    case ExcelErrorCode::DivisionByZero: v = 7; break;
    case ExcelErrorCode::WrongType: v = 15; break;
    case ExcelErrorCode::BadReference: v = 23; break;
    case ExcelErrorCode::UnknownName: v = 29; break;
    case ExcelErrorCode::BadNumber: v = 36; break;
    case ExcelErrorCode::NotAvailable: v = 42; break;
  }
  BoolErr(v, 1);
}

// Empty writes a blank cell and moves the cursor, while Other writes nothing and leaves it, so the
// next value takes that cell. Dates go out as formatted text, not as numbers.
void NativeExcel::WriteValue(const CellValue& value) {
  switch (value.kind) {
    case CellValue::Kind::Empty: WriteBlank(); break;
    case CellValue::Kind::Null: WriteErrorValue(ExcelErrorCode::Null); break;
    case CellValue::Kind::Integer: WriteInteger(value.integer); break;
    case CellValue::Kind::Float: WriteNumber(value.number); break;
    case CellValue::Kind::Date: WriteLabel(platform::FormatDateTime(value.number)); break;
    case CellValue::Kind::Text: WriteLabel(value.text); break;
    case CellValue::Kind::Boolean: WriteBoolean(value.boolean); break;
    case CellValue::Kind::Error: WriteErrorValue(ExcelErrorCode::NotAvailable); break;
    case CellValue::Kind::Reference: WriteErrorValue(ExcelErrorCode::WrongType); break;
    case CellValue::Kind::Other: break;
  }
}

void NativeExcel::WriteProtect(bool on) {
  uint8_t data[2];
  PutLE16(data, on ? 1 : 0);
  Record(biff::kProtect, data, 2);
}

void NativeExcel::Finish() {
  Record(biff::kEof, nullptr, 0);
  // Set only after the end record, since Record would otherwise start a new stream first. For the
  // same reason a second Finish produces a new stream without cells.
  finished_ = true;
}

// Writes the memory as it stands and adds no end record, so Finish has to come first. If the write
// throws, Commit is not reached.
void NativeExcel::Save() {
  if (!memory_) throw ExportFailure(messages::kStreamInSink);
  FileSink file(fileName_);
  file.Write(memory_->Data());
  file.Commit();
}

}  // namespace exports
