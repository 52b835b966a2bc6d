// The spreadsheet writer's records, cursor and cell choice, read back record by record.
#include <gtest/gtest.h>

#include <cstring>

#include "exports/native_excel.h"
#include "platform/regional.h"
#include "member_fixture.h"
#include "support/temp_dir.h"

namespace export_test {
namespace {

using namespace exports;

// Pins down the spreadsheet writer byte by byte. A test drives a NativeExcel, takes its whole
// stream, and has Records split it into type and data; Cells then drops the opening records and
// the XF, so that what is left stands in the order of the test's own calls. U16 and F64 decode
// fields inside a record's data. Cell records share a layout the offsets rely on: row at 0, column
// at 2, attributes at 4 to 6, and the value from 7.
struct Rec {
  uint16_t type;
  std::string data;
};

// Each record is a two-byte type and a two-byte length, low byte first, then that many data bytes.
// For example, 42 00 02 00 E4 04 is type 0x42 with two data bytes, and the next record starts 6
// bytes on.
std::vector<Rec> Records(const std::string& s) {
  std::vector<Rec> out;
  size_t p = 0;
  while (p + 4 <= s.size()) {
    uint16_t type = static_cast<uint8_t>(s[p]) | static_cast<uint8_t>(s[p + 1]) << 8;
    uint16_t len = static_cast<uint8_t>(s[p + 2]) | static_cast<uint8_t>(s[p + 3]) << 8;
    // These checks are EXPECT because ASSERT needs a function returning void. After a length that
    // is too long, substr cuts the data at the end of the stream and p passes it, so the loop
    // still ends.
    EXPECT_LE(p + 4 + len, s.size());
    out.push_back({type, s.substr(p + 4, len)});
    p += 4 + len;
  }
  // Fails also when one to three stray bytes follow the last record, too few for the loop to read
  // as a header.
  EXPECT_EQ(p, s.size());
  return out;
}

// The casts matter where char is signed: a byte such as 0xE4 would otherwise widen to a negative
// number and spoil the upper bits.
uint16_t U16(const std::string& d, size_t at) { return static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8; }
// Builds the bits from the highest byte down, so the result does not depend on the byte order of
// the machine running the test.
double F64(const std::string& d, size_t at) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<uint8_t>(d[at + static_cast<size_t>(i)]);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// The records after the BOF, CODEPAGE and DIMENSIONS of a fresh writer, without the XF.
std::vector<Rec> Cells(const NativeExcel& x) {
  std::vector<Rec> r = Records(x.Stream());
  std::vector<Rec> out;
  for (size_t i = 3; i < r.size(); ++i)
    if (r[i].type != biff::kXF2) out.push_back(r[i]);
  return out;
}

TEST(NativeExcel, FreshStreamHoldsBofCodePageAndDimensionsOfItsVersion) {
  NativeExcel x;
  // The length is given because the literal holds zero bytes: 10 for BOF, 6 for CODEPAGE (0x04E4
  // is 1252) and 14 for DIMENSIONS make 30.
  EXPECT_EQ(x.Stream(), std::string("\x09\x08\x06\x00\x00\x02\x10\x00\x00\x00"
                                    "\x42\x00\x02\x00\xE4\x04"
                                    "\x00\x02\x0A\x00\x00\x00\xFF\xFF\x00\x00\x00\x01\x00\x00", 30));
  // Changing the version of a writer without cells replaces the opening records instead of adding
  // to them. Here both BOF and DIMENSIONS are two bytes shorter, hence 26.
  x.SetBIFF(BIFFVersion::bvBIFF2);
  EXPECT_EQ(x.Stream(), std::string("\x09\x00\x04\x00\x00\x02\x10\x00"
                                    "\x42\x00\x02\x00\xE4\x04"
                                    "\x00\x00\x08\x00\x00\x00\xFF\xFF\x00\x00\x00\x01", 26));
  x.SetBIFF(BIFFVersion::bvBIFF3);
  EXPECT_EQ(U16(x.Stream(), 0), 0x0209);
  x.SetBIFF(BIFFVersion::bvBIFF4);
  EXPECT_EQ(U16(x.Stream(), 0), 0x0409);
}

TEST(NativeExcel, LabelsAreCutAt255BytesAndAtAZeroByte) {
  NativeExcel x;
  x.WriteLabel(std::string(300, 'a'));
  // The explicit 5 carries the zero byte and "cd" into the string, so the cut at the zero is the
  // writer's doing.
  x.WriteLabel(std::string("ab\0cd", 5));
  x.WriteLabel("");
  std::vector<Rec> c = Cells(x);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].type, biff::kLabel);
  EXPECT_EQ(c[0].data.size(), 8u + 255u);
  // The text length is a single byte after the 7-byte cell header, which is why 255 is the limit.
  EXPECT_EQ(static_cast<uint8_t>(c[0].data[7]), 255);
  // The literal is split because "\x02ab" would be read as one long hexadecimal escape.
  EXPECT_EQ(c[1].data.substr(7), std::string("\x02" "ab", 3));
  EXPECT_EQ(c[2].data.size(), 8u);  // an empty label
}

TEST(NativeExcel, CellHeaderCarriesPositionAndAttributes) {
  NativeExcel x;
  for (int i = 0; i < 3; ++i) x.AddFont(nullptr);  // ignored: no font given
  Font f;
  x.AddFont(&f);
  x.AddFont(&f);
  x.SetActiveFont(3);  // only two fonts written: ignored
  EXPECT_EQ(x.ActiveFont(), 0u);
  x.SetActiveFont(2);
  x.SetRow(5);
  x.SetColumn(3);
  x.SetLocked(false);
  x.SetHidden(true);
  x.SetShading(true);
  x.SetAlignment(ExcelAlignment::eaMultiPlan);
  x.SetBorders({ExcelBorder::ebLeft, ExcelBorder::ebBottom});
  x.WriteBlank();
  std::vector<Rec> c = Cells(x);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[2].type, biff::kBlank);
  // Row 5 and column 3 are stored from zero, as 4 and 2. In the first attribute byte 0x80 is
  // hidden, with the locked bit 0x40 clear; in the second it is font 2 shifted left by six bits.
  // The last byte joins alignment 7, left border 0x08, bottom border 0x40 and shading 0x80.
  EXPECT_EQ(c[2].data, std::string("\x04\x00\x02\x00\x80\x80\xCF", 7));  // 7 | 0x08 | 0x40 | 0x80
}

// Every cell names XF 0 in its attributes; readers drop text cells whose XF is missing.
TEST(NativeExcel, OneCellFormatPrecedesTheFirstCellOfEachWorkbook) {
  NativeExcel x;
  Font f;
  x.AddFont(&f);
  x.WriteLabel("a");
  x.WriteNumber(2);
  std::vector<Rec> r = Records(x.Stream());
  // Three opening records, FONT, XF, LABEL and NUMBER: the second cell adds no further XF.
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[3].type, biff::kFont);
  EXPECT_EQ(r[4].type, biff::kXF2);
  EXPECT_EQ(r[4].data, std::string("\x00\x00\x40\x00", 4));  // font 0, general, locked
  EXPECT_EQ(r[5].type, biff::kLabel);
  EXPECT_EQ(static_cast<uint8_t>(r[5].data[4]) & 0x3F, 0);  // the XF index the cell names
  EXPECT_EQ(r[6].type, biff::kNumber);

  // Reset must also forget that the XF was written, or the next workbook's cells would name a
  // format it lacks. The font is gone too, hence five records.
  x.Reset();
  x.WriteBlank();
  r = Records(x.Stream());
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[3].type, biff::kXF2);
  EXPECT_EQ(r[4].type, biff::kBlank);
}

TEST(NativeExcel, FifthFontIsIgnored) {
  NativeExcel x;
  Font f;
  f.name = "Arial";
  f.size = 10;
  f.italic = f.underline = f.strikeOut = true;
  for (int i = 0; i < 5; ++i) x.AddFont(&f);
  std::vector<Rec> c = Cells(x);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].type, biff::kFont);
  // Size 10 is stored in twentieths of a point, 200 or 0xC8. 0x0E is italic 2, underline 4 and
  // strike-out 8; the name follows its length byte.
  EXPECT_EQ(c[0].data, std::string("\xC8\x00\x0E\x00\x05" "Arial", 10));
}

TEST(NativeExcel, ValuesChooseTheirCellByKind) {
  NativeExcel x;
  // The cursor stays on one cell, yet every write still appends its own record.
  x.SetMoveAfterEnter(MoveAfterEnter::maNone);
  x.WriteValue(CellValue::Empty());
  x.WriteValue(CellValue::Null());
  x.WriteValue(CellValue::Integer(0x12345));
  x.WriteValue(CellValue::Float(2.5));
  x.WriteValue(CellValue::Date(platform::EncodeDate(2007, 9, 1)));
  x.WriteValue(CellValue::Text("abc"));
  x.WriteValue(CellValue::Boolean(true));
  x.WriteValue(CellValue::Boolean(false));
  x.WriteValue(CellValue::Of(CellValue::Kind::Error));
  x.WriteValue(CellValue::Of(CellValue::Kind::Reference));
  x.WriteValue(CellValue::Of(CellValue::Kind::Other));  // nothing
  std::vector<Rec> c = Cells(x);
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(c[0].type, biff::kBlank);
  EXPECT_EQ(c[1].type, biff::kBoolErr);
  // In a BOOLERR record byte 7 is the value and byte 8 tells an error (1) from a boolean (0). Null
  // thus becomes error 0, while false further down is 00 00.
  EXPECT_EQ(c[1].data.substr(7), std::string("\x00\x01", 2));
  EXPECT_EQ(c[2].type, biff::kInteger);
  // An integer cell has two bytes for its value, so 0x12345 is stored as 0x2345.
  EXPECT_EQ(U16(c[2].data, 7), 0x2345);
  EXPECT_EQ(c[3].type, biff::kNumber);
  EXPECT_EQ(F64(c[3].data, 7), 2.5);
  EXPECT_EQ(c[4].type, biff::kLabel);
  // Dates are written as text, so the label's characters start at 8, after the header and the
  // length byte.
  EXPECT_EQ(c[4].data.substr(8), "01/09/2007");
  EXPECT_EQ(c[5].data.substr(8), "abc");
  EXPECT_EQ(c[6].data.substr(7), std::string("\x01\x00", 2));
  EXPECT_EQ(c[7].data.substr(7), std::string("\x00\x00", 2));
  EXPECT_EQ(c[8].data.substr(7), std::string("\x2A\x01", 2));
  EXPECT_EQ(c[9].data.substr(7), std::string("\x0F\x01", 2));
}

TEST(NativeExcel, ErrorValuesUseTheSpreadsheetCodes) {
  NativeExcel x;
  const std::pair<ExcelErrorCode, int> cases[] = {
      {ExcelErrorCode::Null, 0},        {ExcelErrorCode::DivisionByZero, 7}, {ExcelErrorCode::WrongType, 15},
      {ExcelErrorCode::BadReference, 23}, {ExcelErrorCode::UnknownName, 29}, {ExcelErrorCode::BadNumber, 36},
      {ExcelErrorCode::NotAvailable, 42}};
  for (auto [code, value] : cases) x.WriteErrorValue(code);
  std::vector<Rec> c = Cells(x);
  ASSERT_EQ(c.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(c[i].data[7]), cases[i].second);
    EXPECT_EQ(c[i].data[8], 1);
    EXPECT_EQ(U16(c[i].data, 2), i);  // going right from column 1
  }
}

// One case: the position before a write and the one expected after it, both counted from 1.
struct Move {
  MoveAfterEnter move;
  unsigned row, column, nextRow, nextColumn;
};

TEST(NativeExcel, CursorMovesAndWrapsAtTheSheetEdges) {
  // Leaving a row sideways goes on in the next or previous row, and leaving a column up or down
  // goes on in the neighbouring column: right from 4,256 gives 5,1 and up from 1,4 gives 65535,3.
  // At the corner where no cell is left in that direction the cursor stays put.
  const Move cases[] = {
      {MoveAfterEnter::maNone, 4, 4, 4, 4},
      {MoveAfterEnter::maRight, 4, 4, 4, 5},
      {MoveAfterEnter::maRight, 4, 256, 5, 1},
      {MoveAfterEnter::maRight, 65535, 256, 65535, 256},
      {MoveAfterEnter::maDown, 4, 4, 5, 4},
      {MoveAfterEnter::maDown, 65535, 4, 1, 5},
      {MoveAfterEnter::maDown, 65535, 256, 65535, 256},
      {MoveAfterEnter::maLeft, 4, 4, 4, 3},
      {MoveAfterEnter::maLeft, 4, 1, 3, 256},
      {MoveAfterEnter::maLeft, 1, 1, 1, 1},
      {MoveAfterEnter::maUp, 4, 4, 3, 4},
      {MoveAfterEnter::maUp, 1, 4, 65535, 3},
      {MoveAfterEnter::maUp, 1, 1, 1, 1},
  };
  for (const Move& m : cases) {
    NativeExcel x;
    x.SetMoveAfterEnter(m.move);
    x.SetRow(m.row);
    x.SetColumn(m.column);
    x.WriteBlank();
    EXPECT_EQ(x.Row(), m.nextRow) << static_cast<int>(m.move) << " " << m.row << "," << m.column;
    EXPECT_EQ(x.Column(), m.nextColumn) << static_cast<int>(m.move) << " " << m.row << "," << m.column;
    std::vector<Rec> c = Cells(x);
    // The record holds the position from before the move, counted from zero.
    EXPECT_EQ(U16(c[0].data, 0), m.row - 1);
    EXPECT_EQ(U16(c[0].data, 2), m.column - 1);
  }
  NativeExcel x;
  x.SetRow(0);
  // A row past the edge is ignored, not clamped: the cursor stays at 1 instead of going to 65535.
  x.SetRow(70000);
  x.SetColumn(0);
  x.SetColumn(257);
  EXPECT_EQ(x.Row(), 1u);
  EXPECT_EQ(x.Column(), 1u);
}

TEST(NativeExcel, PageRecordsAndColumnWidths) {
  NativeExcel x;
  x.AddPageHeader("Club");
  x.AddPageFooter(std::string(400, 'p'));
  x.WriteMargin(ExcelMargin::Top, 0.5);
  x.WriteColumnWidth(1, 256, 20);
  x.WriteProtect(true);
  x.Finish();
  std::vector<Rec> c = Cells(x);
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].type, biff::kHeader);
  EXPECT_EQ(c[0].data, std::string("\x04" "Club"));
  // The 400 characters are cut to 255, plus the length byte.
  EXPECT_EQ(c[1].data.size(), 256u);
  EXPECT_EQ(c[2].type, biff::kTopMargin);
  EXPECT_EQ(F64(c[2].data, 0), 0.5);
  EXPECT_EQ(c[3].type, biff::kColWidth);
  // First and last column counted from zero (0 and 255), then the width in 1/256 of a character:
  // 20 * 256 = 0x1400, low byte first.
  EXPECT_EQ(c[3].data, std::string("\x00\xFF\x00\x14", 4));
  EXPECT_EQ(c[4].data, std::string("\x01\x00", 2));
  EXPECT_EQ(c[5].type, biff::kEof);
  EXPECT_TRUE(c[5].data.empty());
}

TEST(NativeExcel, ARecordAfterFinishStartsANewWorkbook) {
  NativeExcel x;
  Font f;
  x.AddFont(&f);
  x.WriteLabel("old");
  x.Finish();
  x.WriteLabel("new");
  std::vector<Rec> r = Records(x.Stream());
  // Neither the old label nor the font survives, so fonts must be added again for each workbook.
  ASSERT_EQ(r.size(), 5u);  // BOF, CODEPAGE, DIMENSIONS, XF, LABEL
  EXPECT_EQ(r[0].type, biff::kBof5);
  EXPECT_EQ(r[3].type, biff::kXF2);
  EXPECT_EQ(r[4].data.substr(8), "new");
}

// The extension is compared without regard to case and kept as given when it matches; another one
// is replaced. A dot in a directory name, as in "a.b/Tatamix", does not count as an extension.
TEST(NativeExcel, FileNameAlwaysEndsInXls) {
  const std::pair<const char*, const char*> cases[] = {
      {"Tatamix.xls", "Tatamix.xls"}, {"Tatamix.XlS", "Tatamix.XlS"}, {"Tatamix.txt", "Tatamix.XLS"},
      {"Tatamix", "Tatamix.XLS"},     {"a.b/Tatamix", "a.b/Tatamix.XLS"}, {"Tatamix.xlsx", "Tatamix.XLS"}};
  for (auto [given, stored] : cases) {
    NativeExcel x;
    x.SetFileName(given);
    EXPECT_EQ(x.FileName(), stored) << given;
  }
}

TEST(NativeExcel, SaveWritesTheStream) {
  testing_support::TempDir dir;
  NativeExcel x;
  x.SetFileName((dir / "sheet.dat").string());
  x.WriteNumber(1);
  x.Finish();
  x.Save();
  // The file to look for is the adjusted name, sheet.XLS and not sheet.dat.
  EXPECT_EQ(ReadFile(dir / "sheet.XLS"), x.Stream());
}

// Only a text every reader shows back unchanged is a number; the forms a reader would turn
// into another value (hexadecimal, exponent, leading zero, blanks) stay text.
TEST(CellText, OnlyAPlainDecimalNumberIsANumber) {
  // "1.50" would come back as 1.5, and the 20-digit number has more digits than a double can keep,
  // so both stay text; 99999999999 exceeds 32 bits but is held exactly.
  const struct {
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"12", 12.0},           {"0", 0.0},           {"-3.25", -3.25},         {"0.5", 0.5},
      {"99999999999", 99999999999.0},               {"100000000", 1e8},       {"72,5", std::nullopt},
      {"", std::nullopt},     {"-", std::nullopt},  {"x7E0", std::nullopt},   {"$FF", std::nullopt},
      {"0x10", std::nullopt}, {"0123", std::nullopt}, {"1e3", std::nullopt},  {"1.5E3", std::nullopt},
      {"  12", std::nullopt}, {"2024 ", std::nullopt}, {"+5", std::nullopt},  {".5", std::nullopt},
      {"5.", std::nullopt},   {"1.50", std::nullopt}, {"-0", std::nullopt},   {"14/03/2010", std::nullopt},
      {"12345678901234567890", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCellNumber(c.text), c.number) << '"' << c.text << '"';
}

}  // namespace
}  // namespace export_test
