// Exports read back by other programs people open them with: LibreOffice reads the web
// page, Gnumeric's ssconvert, LibreOffice Calc and python3-xlrd the spreadsheet, Python's
// csv module the comma-separated file. Each test converts once and compares every cell of the fixture.
#include <gtest/gtest.h>

#include "exports/data_set_export.h"
#include "member_fixture.h"
#include "platform/codepage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace export_test {
namespace {

using exports::DataSetExport;
using exports::ExportType;
using Grid = std::vector<std::vector<std::string>>;

// The export view's captions and members, in UTF-8; the source gets them in code page 1252.
// Accents of every kind, and the 1252 letters beyond Latin-1 (œ, Œ, €).
const Grid kMembers = {
    {"NOM", "PRENOM", "NAISSANCE", "SAISON", "CATEGORIE", "ACTUEL", "CEINTURES"},
    {"DUPONT", "** NULL **", "14/03/2010", "2024", "Poussins 1", "12", "Blanches"},
    {"ÉTIENNOT", "Chloé", "02/11/1995", "2024", "Séniors", "72,5", "Marrons"},
    {"LŒUVRE", "Gaëlle", "30/06/2001", "2024", "Cœur € à part", "58", "Noire 1ère dan"},
    {"MARTIN", "Émilie", "", "2024", "Benjamins", "", "Blanches jaunes"},
    {"ÇA VA", "François-Noël", "01/01/1990", "2025", "Vétérans â ê î ô û ù ï ü ÿ", "99,25", "Rouges"},
};

MemorySource Members() {
  MemorySource s;
  s.fields = ExportViewFields();
  for (size_t r = 1; r < kMembers.size(); ++r) {
    std::vector<ExportValue> row;
    for (const std::string& v : kMembers[r])
      row.push_back(v == "** NULL **" ? ExportValue() : ExportValue(platform::FromUtf8(1252, v)));
    s.Add(row);
  }
  return s;
}

std::filesystem::path Export(MemorySource& source, ExportType type, const std::filesystem::path& name) {
  DataSetExport e;
  Configure(e, source);
  e.ExportType = type;
  e.FileName = name.string();
  exports::ExportOutcome outcome = e.Execute();
  EXPECT_TRUE(outcome.succeeded) << outcome.message;
  return outcome.output;
}

using testing_support::Installed;
using testing_support::PythonHas;
using testing_support::RunProgram;

// Reads a CSV file (UTF-8 or the given encoding) with Python's csv module and prints one
// cell a line, rows ended by an empty "--" line; line breaks inside a cell print as \n.
const char* kCsvCells = R"PY(
import csv, sys
with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:
    for row in csv.reader(f):
        for cell in row:
            print(cell.replace('\r', '\\r').replace('\n', '\\n'))
        print('--')
)PY";

// The same for xlrd's reading of a spreadsheet, without an encoding override; numbers are
// printed as "#" and their value, so that a number read as text would show.
const char* kXlrdCells = R"PY(
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        print('#%g' % cell.value if cell.ctype == xlrd.XL_CELL_NUMBER else cell.value)
    print('--')
)PY";

Grid ParseCells(const std::string& out) {
  Grid grid(1);
  for (const std::string& cell : testing_support::Lines(out)) {
    if (cell == "--")
      grid.emplace_back();
    else
      grid.back().push_back(cell);
  }
  grid.pop_back();
  return grid;
}

std::string Script(const testing_support::TempDir& dir, const char* name, const char* text) {
  WriteFile(dir / name, text);
  return (dir / name).string();
}

class OutsideReader : public ::testing::Test {
 protected:
  // The cells of a CSV file as Python's csv module reads them.
  Grid CsvCells(const std::filesystem::path& csv, const char* encoding) {
    auto cells = RunProgram("/usr/bin/python3", {Script(dir_, "read_csv.py", kCsvCells), csv.string(), encoding},
                            dir_ / "python.err");
    EXPECT_EQ(cells.status, 0) << cells.err;
    return ParseCells(cells.out);
  }

  testing_support::TempDir dir_;
  MemorySource source_ = Members();
};

// The page names Windows-1252; LibreOffice would otherwise take it as UTF-8 and garble
// every accented cell. Its text export puts each table cell on its own line.
TEST_F(OutsideReader, LibreOfficeReadsEveryAccentedCellOfTheWebPage) {
  if (!Installed("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  std::filesystem::path page = Export(source_, ExportType::xtHTML, dir_ / "Tatamix.htm");
  auto convert = RunProgram("timeout", {"240", "soffice", "--headless",
                                        "-env:UserInstallation=file://" + (dir_ / "profile").string(), "--convert-to",
                                        "txt:Text (encoded):UTF8", "--outdir", dir_.path().string(), page.string()},
                            dir_ / "soffice.err");
  ASSERT_EQ(convert.status, 0) << convert.err;
  std::string text = ReadFile(dir_ / "Tatamix.txt");
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  for (std::string line : testing_support::Lines(text)) {
    if (line == "\xC2\xA0") line.clear();  // &nbsp; of an empty cell
    if (!line.empty() || !lines.empty()) lines.push_back(line);  // the rule above the table is empty
  }
  std::vector<std::string> expected;
  for (const auto& row : kMembers) expected.insert(expected.end(), row.begin(), row.end());
  ASSERT_GE(lines.size(), expected.size());
  lines.resize(expected.size());
  EXPECT_EQ(lines, expected);
}

// Gnumeric drops every text cell of a file without XF records; xlrd refuses accented text
// without a CODEPAGE record. Both must read every cell, numbers as numbers.
TEST_F(OutsideReader, SsconvertReadsEveryCellOfTheSpreadsheet) {
  if (!Installed("ssconvert")) GTEST_SKIP() << "Gnumeric's ssconvert is not installed";
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
  std::filesystem::path sheet = Export(source_, ExportType::xtExcel, dir_ / "Tatamix.xls");
  const std::filesystem::path csv = dir_ / "sheet.csv";
  auto convert = RunProgram("ssconvert", {sheet.string(), csv.string()}, dir_ / "ssconvert.err");
  ASSERT_EQ(convert.status, 0) << convert.err;
  EXPECT_EQ(convert.err.find("corrupted"), std::string::npos) << convert.err;
  EXPECT_EQ(CsvCells(csv, "utf-8"), kMembers);
}

TEST_F(OutsideReader, LibreOfficeCalcReadsEveryCellOfTheSpreadsheet) {
  if (!Installed("soffice") || !std::filesystem::exists("/usr/lib/libreoffice/program/libsclo.so"))
    GTEST_SKIP() << "LibreOffice Calc (libreoffice-calc-nogui) is not installed";
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
  std::filesystem::path sheet = Export(source_, ExportType::xtExcel, dir_ / "Tatamix.xls");
  // Comma-separated, double quotes, UTF-8 (76).
  auto convert = RunProgram("timeout", {"240", "soffice", "--headless",
                                        "-env:UserInstallation=file://" + (dir_ / "profile").string(), "--convert-to",
                                        "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                                        (dir_ / "out").string(), sheet.string()},
                            dir_ / "soffice.err");
  ASSERT_EQ(convert.status, 0) << convert.err;
  EXPECT_EQ(CsvCells(dir_ / "out" / "Tatamix.csv", "utf-8"), kMembers);
}

TEST_F(OutsideReader, XlrdReadsEveryCellOfTheSpreadsheetWithoutAnEncodingOverride) {
  if (!PythonHas("xlrd")) GTEST_SKIP() << "/usr/bin/python3 has no xlrd (python3-xlrd)";
  std::filesystem::path sheet = Export(source_, ExportType::xtExcel, dir_ / "Tatamix.xls");
  auto cells = RunProgram("/usr/bin/python3", {Script(dir_, "read_xls.py", kXlrdCells), sheet.string()},
                          dir_ / "python.err");
  ASSERT_EQ(cells.status, 0) << cells.err;
  Grid expected = kMembers;
  for (size_t r = 1; r < expected.size(); ++r)
    for (size_t c : {3u, 5u})  // the season, and a weight without a decimal comma
      if (expected[r][c].find(',') == std::string::npos && !expected[r][c].empty()) expected[r][c] = "#" + expected[r][c];
  EXPECT_EQ(ParseCells(cells.out), expected);
}

// A first name holding line breaks, quotes and commas: every reader must see one record
// per member, the value whole.
TEST_F(OutsideReader, CsvReadersSeeOneRecordPerMemberWhateverItsValuesHold) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
  Grid expected = kMembers;
  expected[1][1] = "Jean\r\nPierre";
  expected[2][1] = "dit \"Chloé\", la grande";
  expected[4][1] = "Émilie\n";
  expected[5][6] = "\rRouges";
  for (size_t r = 1; r < expected.size(); ++r)
    for (size_t c = 0; c < expected[r].size(); ++c)
      source_.rows[r - 1][c].text = platform::FromUtf8(1252, expected[r][c]);
  std::filesystem::path csv = Export(source_, ExportType::xtCSV, dir_ / "Tatamix_dbf.csv");
  for (auto& row : expected)
    for (std::string& cell : row) {
      std::string shown;
      for (char ch : cell) shown += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
      cell = shown;
    }
  EXPECT_EQ(CsvCells(csv, "cp1252"), expected);
}

}  // namespace
}  // namespace export_test
