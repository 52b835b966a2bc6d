// Exports read back by other programs people open them with: LibreOffice reads the web
// page, Gnumeric's ssconvert, LibreOffice Calc and python3-xlrd the spreadsheet, Python's
// csv module the comma-separated file. Each test converts once and compares every cell of the fixture.
#include <gtest/gtest.h>

#include <algorithm>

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
    for row in csv.reader(f, delimiter=sys.argv[3]):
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
  Grid CsvCells(const std::filesystem::path& csv, const char* encoding, const char* delimiter = ",") {
    auto cells = RunProgram("/usr/bin/python3",
                            {Script(dir_, "read_csv.py", kCsvCells), csv.string(), encoding, delimiter},
                            dir_ / "python.err");
    EXPECT_EQ(cells.status, 0) << cells.err;
    return ParseCells(cells.out);
  }

  // The cells of any file LibreOffice Calc opens, through its CSV export (UTF-8).
  Grid CalcCells(const std::filesystem::path& file) {
    const std::filesystem::path out = dir_ / ("calc_" + file.filename().string());
    auto convert = RunProgram("timeout", {"240", "soffice", "--headless",
                                          "-env:UserInstallation=file://" + (dir_ / "profile").string(), "--convert-to",
                                          "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", out.string(),
                                          file.string()},
                              dir_ / "soffice.err");
    EXPECT_EQ(convert.status, 0) << convert.err;
    return CsvCells(out / file.filename().replace_extension(".csv"), "utf-8");
  }
  // The same through Gnumeric's ssconvert; empty when it refuses the file.
  Grid GnumericCells(const std::filesystem::path& file) {
    const std::filesystem::path csv = dir_ / ("gnumeric_" + file.filename().string() + ".csv");
    auto convert = RunProgram("ssconvert", {file.string(), csv.string()}, dir_ / "ssconvert.err");
    EXPECT_EQ(convert.status, 0) << convert.err;
    if (convert.status != 0) return {};
    return CsvCells(csv, "utf-8");
  }
  static bool HasCalc() {
    return Installed("soffice") && std::filesystem::exists("/usr/lib/libreoffice/program/libsclo.so");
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

// Texts that a spreadsheet's own number syntax would take for another value: every reader
// must show them unchanged as text, and only plain decimal numbers as numbers.
TEST_F(OutsideReader, SpreadsheetReadersKeepTextsThatOnlyLookLikeNumbers) {
  if (!PythonHas("xlrd")) GTEST_SKIP() << "/usr/bin/python3 has no xlrd (python3-xlrd)";
  const struct {
    const char* text;
    const char* xlrd;  // how xlrd shows the cell: "#" and the value for a number
  } cases[] = {
      {"x7E0", "x7E0"}, {"$FF", "$FF"},   {"0x10", "0x10"}, {"0123", "0123"}, {"1e3", "1e3"},
      {"  12", "  12"}, {"12 ", "12 "},   {"+5", "+5"},     {"1.50", "1.50"}, {"12", "#12"},
      {"-3.25", "#-3.25"}, {"0.5", "#0.5"},
  };
  source_.rows.clear();
  for (const auto& c : cases) source_.Add({"NOM", platform::FromUtf8(1252, c.text), "", "", "", "", ""});
  std::filesystem::path sheet = Export(source_, ExportType::xtExcel, dir_ / "Tatamix.xls");
  auto cells = RunProgram("/usr/bin/python3", {Script(dir_, "read_xls.py", kXlrdCells), sheet.string()},
                          dir_ / "python.err");
  ASSERT_EQ(cells.status, 0) << cells.err;
  Grid xlrd = ParseCells(cells.out);
  ASSERT_EQ(xlrd.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(xlrd[i + 1][1], cases[i].xlrd) << cases[i].text;

  if (!Installed("ssconvert")) GTEST_SKIP() << "Gnumeric's ssconvert is not installed";
  const std::filesystem::path csv = dir_ / "sheet.csv";
  // ssconvert writes the numbers of its CSV in the locale's form ("-3,25" under fr_FR).
  auto convert = RunProgram("ssconvert", {sheet.string(), csv.string()}, dir_ / "ssconvert.err", {"LC_ALL=C.UTF-8"});
  ASSERT_EQ(convert.status, 0) << convert.err;
  Grid gnumeric = CsvCells(csv, "utf-8");
  ASSERT_EQ(gnumeric.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string shown = gnumeric[i + 1][1];
    // A number is written in the desktop's own form (a decimal comma in French).
    if (cases[i].xlrd[0] == '#') std::replace(shown.begin(), shown.end(), ',', '.');
    EXPECT_EQ(shown, cases[i].text);
  }
}

// Gnumeric and xlrd read 16,384 rows of this format: the captions and 16,383 members are
// read whole by both; one member more is refused with the row-limit message, the old file kept.
TEST_F(OutsideReader, SpreadsheetReadersTakeEveryRowOfTheLargestSheetAndNoneIsWrittenPastIt) {
  if (!PythonHas("xlrd")) GTEST_SKIP() << "/usr/bin/python3 has no xlrd (python3-xlrd)";
  const char* kRows = R"PY(
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(sheet.nrows, sheet.cell_value(sheet.nrows - 1, 0))
)PY";
  auto members = [](int count) {
    MemorySource s;
    s.fields = ExportViewFields();
    for (int i = 1; i <= count; ++i) s.Add({"M" + std::to_string(i), "A", "", "2024", "", "", ""});
    return s;
  };
  MemorySource largest = members(16383);
  std::filesystem::path sheet = Export(largest, ExportType::xtExcel, dir_ / "Tatamix.xls");
  auto rows = RunProgram("/usr/bin/python3", {Script(dir_, "rows.py", kRows), sheet.string()}, dir_ / "python.err");
  ASSERT_EQ(rows.status, 0) << rows.err;
  EXPECT_EQ(rows.out, "16384 M16383\n");
  if (Installed("ssconvert")) {
    auto convert = RunProgram("ssconvert", {sheet.string(), (dir_ / "sheet.csv").string()}, dir_ / "ssconvert.err");
    ASSERT_EQ(convert.status, 0) << convert.err;
    EXPECT_EQ(convert.err.find("corrupted"), std::string::npos) << convert.err;
    Grid cells = CsvCells(dir_ / "sheet.csv", "utf-8");
    ASSERT_EQ(cells.size(), 16384u);
    EXPECT_EQ(cells.back().front(), "M16383");
  }

  const std::string earlier = ReadFile(sheet);
  MemorySource tooMany = members(16384);
  DataSetExport e;
  Configure(e, tooMany);
  e.ExportType = ExportType::xtExcel;
  e.FileName = sheet.string();
  exports::ExportOutcome outcome = e.Execute();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.message,
            "The export was not saved: A spreadsheet holds at most 16384 rows and this export needs more. Export "
            "fewer members (with a filter) or use the XLSX export (Club menu, Exporter une sélection…, or "
            "tatamix-admin export xlsx), which takes a million rows");
  EXPECT_TRUE(ReadFile(sheet) == earlier);
}

// A value holding line breaks stays one cell of one row in every reader: a format with its
// own break keeps it (RTF \\line; SYLK's escape, which Gnumeric shows as " :"), the others
// read a blank in its place (Gnumeric cuts a DIF string at a raw break).
TEST_F(OutsideReader, ALineBreakInsideAValueKeepsTheRowWholeInEveryReader) {
  if (!Installed("ssconvert") || !HasCalc()) GTEST_SKIP() << "LibreOffice Calc and Gnumeric are needed";
  source_.rows[0][1].text = "Jean\r\nPierre";
  source_.rows[1][4].text = "Rue\nhaute";
  const struct {
    ExportType type;
    const char* file;
    const char* calc[2];      // the two cells as LibreOffice Calc reads them
    const char* gnumeric[2];  // and as Gnumeric does
  } cases[] = {
      {ExportType::xtSYLK, "Tatamix.slk", {"Jean\\nPierre", "Rue\\nhaute"}, {"Jean :Pierre", "Rue :haute"}},
      {ExportType::xtDIF, "Tatamix.dif", {"Jean Pierre", "Rue haute"}, {"Jean Pierre", "Rue haute"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::path file = Export(source_, c.type, dir_ / c.file);
    for (bool calc : {true, false}) {
      SCOPED_TRACE(calc ? "LibreOffice Calc" : "Gnumeric");
      Grid cells = calc ? CalcCells(file) : GnumericCells(file);
      ASSERT_EQ(cells.size(), kMembers.size());
      ASSERT_GE(cells[1].size(), 2u);
      ASSERT_GE(cells[2].size(), 5u);
      const char* const* expected = calc ? c.calc : c.gnumeric;
      EXPECT_EQ(cells[1][1], expected[0]);
      EXPECT_EQ(cells[2][4], expected[1]);
      EXPECT_EQ(cells[3][3], kMembers[3][3]);  // the rows after them in their places
      EXPECT_EQ(cells[5][6], kMembers[5][6]);
    }
  }
  // The tab-separated list as Python's csv module reads it with a tab delimiter.
  Grid tab = CsvCells(Export(source_, ExportType::xtTAB, dir_ / "Tatamix_dbf.tab"), "cp1252", "\t");
  ASSERT_EQ(tab.size(), kMembers.size());
  EXPECT_EQ(tab[1][1], "Jean Pierre");
  EXPECT_EQ(tab[2][4], "Rue haute");
  EXPECT_EQ(tab[3], kMembers[3]);
  // The fixed-width text: one line per member, the break a blank.
  std::vector<std::string> lines = testing_support::Lines(ReadFile(Export(source_, ExportType::xtTXT, dir_ / "Tatamix.txt")));
  ASSERT_GE(lines.size(), kMembers.size());
  ASSERT_GE(lines.size(), kMembers.size() + 1);  // the captions, their rule, the members
  EXPECT_EQ(lines[2].substr(101, 11), "Jean Pierre");
  EXPECT_EQ(lines[4].substr(0, 6), platform::FromUtf8(1252, "LŒUVRE"));
}

// RTF ignores a raw line feed: readers joined the two lines. \\line keeps them apart.
TEST_F(OutsideReader, RichTextReadersBreakTheLineInsideACell) {
  if (!Installed("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  source_.rows[0][1].text = "Jean\r\nPierre";
  std::filesystem::path rtf = Export(source_, ExportType::xtRTF, dir_ / "Tatamix.rtf");
  auto text = RunProgram("unrtf", {"--text", rtf.string()}, dir_ / "unrtf.err");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.find("JeanPierre"), std::string::npos);
  EXPECT_NE(text.out.find("Jean\nPierre"), std::string::npos) << text.out;
  if (!Installed("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  auto convert = RunProgram("timeout", {"240", "soffice", "--headless",
                                        "-env:UserInstallation=file://" + (dir_ / "profile").string(), "--convert-to",
                                        "txt:Text (encoded):UTF8", "--outdir", (dir_ / "writer").string(), rtf.string()},
                            dir_ / "soffice.err");
  ASSERT_EQ(convert.status, 0) << convert.err;
  std::string writer = ReadFile(dir_ / "writer" / "Tatamix.txt");
  EXPECT_EQ(writer.find("JeanPierre"), std::string::npos);
  EXPECT_NE(writer.find("Jean\nPierre"), std::string::npos) << writer;
}

// The web page's table as Gnumeric and pandas read it: every cell of the fixture (LibreOffice
// reads it too: the test above).
TEST_F(OutsideReader, GnumericAndPandasReadEveryCellOfTheWebPage) {
  std::filesystem::path page = Export(source_, ExportType::xtHTML, dir_ / "Tatamix.htm");
  Grid expected = kMembers;
  if (Installed("ssconvert")) {
    SCOPED_TRACE("Gnumeric");
    Grid cells = GnumericCells(page);
    Grid shown = expected;
    ASSERT_EQ(cells.size(), shown.size());
    for (size_t r = 0; r < cells.size(); ++r) {
      for (std::string& cell : cells[r])
        if (cell == "\xC2\xA0") cell.clear();  // &nbsp; of an empty cell
      // Gnumeric takes a date text for a date and writes it its own way.
      if (r > 0 && cells[r].size() > 2) cells[r][2] = shown[r][2];
    }
    EXPECT_EQ(cells, shown);
  }
  if (!PythonHas("pandas") || !PythonHas("lxml")) GTEST_SKIP() << "/usr/bin/python3 has no pandas or lxml";
  const char* kPandasCells = R"PY(
import sys, pandas
tables = pandas.read_html(sys.argv[1], encoding='cp1252', keep_default_na=False, header=None, thousands=None)
print(len(tables))
for row in tables[0].astype(str).values.tolist():
    for cell in row:
        print(cell)
    print('--')
)PY";
  auto cells = RunProgram("/usr/bin/python3", {Script(dir_, "read_html.py", kPandasCells), page.string()},
                          dir_ / "python.err");
  ASSERT_EQ(cells.status, 0) << cells.err;
  std::vector<std::string> lines = testing_support::Lines(cells.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "1");  // one table
  lines.erase(lines.begin());
  std::string rest;
  for (const std::string& l : lines) rest += l + "\n";
  EXPECT_EQ(ParseCells(rest), expected);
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
