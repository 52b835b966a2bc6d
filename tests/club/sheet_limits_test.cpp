// Import sheets made here with minizip: those whose few bytes would make millions of cells
// once read (repeated rows and cells of an ODS, one long shared text named by every cell of an
// XLSX), each refused with the limit it passes before the memory is taken, and what an ODS
// cell's type says kept while its styled text is read.
#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "club/companion_table.h"
#include "club/sheet_reading.h"
#include "support/temp_dir.h"

namespace {

void WriteZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& parts) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : parts) {
    ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::string OdsContent(const std::string& rows) {
  return "<office:document-content><office:body><office:spreadsheet><table:table>" + rows +
         "</table:table></office:spreadsheet></office:body></office:document-content>";
}

std::string XlsxCells(int count) {
  std::string cells;
  for (int i = 0; i < count; ++i) cells += "<c t=\"s\"><v>0</v></c>";
  return cells;
}

TEST(SheetLimits, RepeatsAndSharedTextsThatMultiplyAreRefused) {
  testing_support::TempDir dir;
  const std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
  const std::string workbook = "<workbook><sheets><sheet name=\"A\"/></sheets></workbook>";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parts;
    const char* message;
  } cases[] = {
      {"rows.ods",
       {{"mimetype", mimetype},
        {"content.xml", OdsContent("<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
                                   "table:number-columns-repeated=\"1000\"><text:p>x</text:p></table:table-cell>"
                                   "</table:table-row>")}},
       "cells once its repeats are written out"},
      {"long-cells.ods",
       {{"mimetype", mimetype},
        {"content.xml", OdsContent("<table:table-row table:number-rows-repeated=\"300\"><table:table-cell><text:p>" +
                                   std::string(1000000, 'a') + "</text:p></table:table-cell></table:table-row>")}},
       "MB of text once read"},
      {"shared.xlsx",
       {{"xl/workbook.xml", workbook},
        {"xl/sharedStrings.xml", "<sst><si><t>" + std::string(1000000, 'a') + "</t></si></sst>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>" + XlsxCells(300) + "</row></sheetData></worksheet>"}},
       "MB of text once read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = dir / c.name;
    WriteZip(path, c.parts);
    try {
      club::ReadSheetFile(path);
      ADD_FAILURE() << "read";
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Within the limits a repeated row is written out as often as it says.
TEST(SheetLimits, ARepeatedRowWithinTheLimitsIsReadWhole) {
  testing_support::TempDir dir;
  const std::filesystem::path path = dir / "repeat.ods";
  WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                  {"content.xml", OdsContent("<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell "
                                             "table:number-columns-repeated=\"3\"><text:p>x</text:p></table:table-cell>"
                                             "</table:table-row>")}});
  const club::SheetData sheet = club::ReadSheetFile(path);
  ASSERT_EQ(sheet.rows.size(), 1000u);
  EXPECT_EQ(sheet.rows.back(), (std::vector<std::string>{"x", "x", "x"}));
}

// A cell's type is kept while its paragraphs, with their own attributes, are read: a number
// shown with leading zeros (a postal code) stays as shown, a date stays a date.
TEST(OdsCells, TheTypeOfACellHoldsThroughItsStyledText) {
  testing_support::TempDir dir;
  const std::filesystem::path path = dir / "styled.ods";
  WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                  {"content.xml", OdsContent("<table:table-row>"
                                             "<table:table-cell office:value-type=\"float\" office:value=\"1000\">"
                                             "<text:p text:style-name=\"P1\">01000</text:p></table:table-cell>"
                                             "<table:table-cell office:value-type=\"date\" office:date-value=\"2012-02-01\">"
                                             "<text:p text:style-name=\"P2\">1 févr. 2012</text:p></table:table-cell>"
                                             "<table:table-cell office:value-type=\"string\">"
                                             "<text:p text:style-name=\"P3\">MARTIN</text:p></table:table-cell>"
                                             "</table:table-row>")}});
  const club::SheetData sheet = club::ReadSheetFile(path);
  ASSERT_EQ(sheet.rows.size(), 1u);
  EXPECT_EQ(sheet.rows[0], (std::vector<std::string>{"01000", "01/02/2012", "MARTIN"}));
}

}  // namespace
