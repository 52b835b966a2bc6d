// The typed sheets read back by the programs people open them with: openpyxl reads the XLSX,
// LibreOffice Calc and Gnumeric each turn the XLSX and the ODS into an XLSX of their own that
// openpyxl then reads, so every reader's idea of each cell's type shows; Python's csv module
// reads the UTF-8 CSV.
#include "exports/sheet_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "exports/byte_sink.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace export_test {
namespace {

using exports::SheetCell;
using exports::SheetFile;
using exports::SheetFormat;
using testing_support::Installed;
using testing_support::PythonHas;
using testing_support::RunProgram;

// One row of the shared table. `what` goes into the first column as a label, `cell` into the
// second, and the two expected strings are what the XLSX readers and the CSV reader must print for
// that second column.
struct Case {
  const char* what;
  SheetCell cell;
  const char* read;  // as the oracle prints it: text:…, num:…, date:YYYY-MM-DD, empty
  // Line breaks are expected as a backslash and an n, because both scripts print them that way to
  // keep one cell on one line.
  const char* csv;   // the CSV field as Python's csv module reads it
};

// Row i of each sheet is compared with entry i here, so new cases can go anywhere but the order
// must not change between writing and reading. The two expected columns differ on purpose:
// Number(-12.5, 2) stays the number -12.5 for a spreadsheet but becomes "-12,50" in the CSV, with
// a decimal comma and both decimals, and the control byte dropped from a spreadsheet text stays in
// the CSV.
const Case kCases[] = {
    {"mobile number", SheetCell::Text("0612345678"), "text:0612345678", "0612345678"},
    {"postal code", SheetCell::Text("01000"), "text:01000", "01000"},
    {"formula-like text", SheetCell::Text("=1+1"), "text:=1+1", "=1+1"},
    {"number-like text", SheetCell::Text("3.14"), "text:3.14", "3.14"},
    {"accents and quotes", SheetCell::Text("Élodie « Zoé » \"Œuf\", €"), "text:Élodie « Zoé » \"Œuf\", €",
     "Élodie « Zoé » \"Œuf\", €"},
    {"line break", SheetCell::Text("Prévenir\nTél. 01"), "text:Prévenir\\nTél. 01", "Prévenir\\nTél. 01"},
    {"inner blanks", SheetCell::Text("a   b"), "text:a   b", "a   b"},
    {"control byte dropped", SheetCell::Text("a\x01z"), "text:az", "a\x01z"},
    {"weight", SheetCell::Number(50.91, 2), "num:50.91", "50,91"},
    {"height", SheetCell::Number(153, 0), "num:153", "153"},
    {"negative fee", SheetCell::Number(-12.5, 2), "num:-12.5", "-12,50"},
    {"birth date", SheetCell::Date(1975, 5, 28), "date:1975-05-28", "28/05/1975"},
    {"leap day", SheetCell::Date(2000, 2, 29), "date:2000-02-29", "29/02/2000"},
    {"date before 1900", SheetCell::Date(1899, 12, 31), "text:31/12/1899", "31/12/1899"},  // no serial number
    {"empty", SheetCell::Empty(), "empty", ""},
};

// Prints the first column of the first sheet, one cell a line, from row 2.
const char* kOpenpyxl = R"PY(
import sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows(min_row=2, max_col=2, values_only=True):
    v = row[1]
    if v is None: s = 'empty'
    elif isinstance(v, bool): s = 'bool:%s' % v
    elif isinstance(v, datetime.datetime): s = 'date:' + v.date().isoformat() + ('' if v.time() == datetime.time() else 'T' + v.time().isoformat())
    elif isinstance(v, datetime.date): s = 'date:' + v.isoformat()
    elif isinstance(v, (int, float)): s = 'num:%s' % (int(v) if float(v).is_integer() else repr(float(v)))
    else: s = 'text:' + str(v)
    print(s.replace('\r\n', '\n').replace('\n', '\\n'))
)PY";

// Prints the captions joined by a bar, then the second column of each row. The utf-8-sig codec
// removes the byte order mark, which would otherwise stick to the first caption, and newline=''
// leaves line breaks inside quoted fields to the csv module.
const char* kCsv = R"PY(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f))
print('|'.join(rows[0]))
for row in rows[1:]:
    print(row[1].replace('\r\n', '\n').replace('\n', '\\n'))
)PY";

class SheetFileTest : public ::testing::Test {
 protected:
  // Writes the captions, then one row per case, and commits before returning, so callers get the
  // path of a finished file. The caption row is why the openpyxl script starts at row 2.
  std::filesystem::path Write(SheetFormat format, const std::string& name) {
    const std::filesystem::path target = dir_ / name;
    SheetFile sheet(format, target);
    sheet.Captions({"Cas", "Valeur"});
    for (const Case& c : kCases) sheet.Row({SheetCell::Text(c.what), c.cell});
    sheet.Commit();
    return target;
  }
  std::string Script(const char* name, const char* text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python is started on it.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  // A failed run is reported with its error output but does not stop here; the lines printed so
  // far are still returned, and ExpectCells then reports a wrong count.
  std::vector<std::string> Openpyxl(const std::filesystem::path& xlsx) {
    auto run = RunProgram("/usr/bin/python3", {Script("read.py", kOpenpyxl), xlsx.string()}, dir_ / "python.err");
    EXPECT_EQ(run.status, 0) << run.err;
    return testing_support::Lines(run.out);
  }
  // LibreOffice's and Gnumeric's XLSX of `file`, under a name of their own.
  std::filesystem::path ThroughCalc(const std::filesystem::path& file) {
    // The folder carries the source's extension: membres.ods goes to calc_ods/membres.xlsx.
    // Without it, the XLSX and ODS conversions would share one name, and converting membres.xlsx
    // in place would write over its own source.
    const std::filesystem::path out = dir_ / ("calc_" + file.extension().string().substr(1));
    // The timeout ends a hung conversion after 240 seconds, and a profile inside the temporary
    // folder keeps the run apart from the user's own LibreOffice settings.
    auto run = RunProgram("timeout", {"240", "soffice", "--headless",
                                      "-env:UserInstallation=file://" + (dir_ / "profile").string(), "--convert-to",
                                      "xlsx", "--outdir", out.string(), file.string()},
                          dir_ / "soffice.err");
    EXPECT_EQ(run.status, 0) << run.err;
    return out / file.filename().replace_extension(".xlsx");
  }
  std::filesystem::path ThroughGnumeric(const std::filesystem::path& file) {
    // membres.xlsx and membres.ods both give gnumeric_membres.xlsx, so a result has to be read
    // before the next conversion replaces it.
    const std::filesystem::path out = dir_ / ("gnumeric_" + file.filename().replace_extension(".xlsx").string());
    auto run = RunProgram("ssconvert", {file.string(), out.string()}, dir_ / "ssconvert.err");
    EXPECT_EQ(run.status, 0) << run.err;
    return out;
  }
  void ExpectCells(const std::vector<std::string>& read, const char* reader) {
    // The count is asserted first because the loop indexes kCases by line number. The assertion
    // leaves only this function, so a caller goes on to its next reader.
    ASSERT_EQ(read.size(), std::size(kCases)) << reader;
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], kCases[i].read) << reader << ", " << kCases[i].what;
  }

  testing_support::TempDir dir_;
};

TEST_F(SheetFileTest, OpenpyxlReadsEveryXlsxCellAsItsType) {
  if (!PythonHas("openpyxl")) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (python3-openpyxl)";
  ExpectCells(Openpyxl(Write(SheetFormat::kXlsx, "membres.xlsx")), "openpyxl");
}

TEST_F(SheetFileTest, CalcAndGnumericReadEveryXlsxAndOdsCellAsItsType) {
  if (!PythonHas("openpyxl") || !Installed("soffice") || !Installed("ssconvert"))
    GTEST_SKIP() << "openpyxl, LibreOffice and Gnumeric are needed";
  const std::filesystem::path xlsx = Write(SheetFormat::kXlsx, "membres.xlsx");
  const std::filesystem::path ods = Write(SheetFormat::kOds, "membres.ods");
  // Each conversion is read back at once, before the next one runs. The reader's name in the
  // message tells which program and which source format disagreed.
  ExpectCells(Openpyxl(ThroughCalc(xlsx)), "LibreOffice, XLSX");
  ExpectCells(Openpyxl(ThroughGnumeric(xlsx)), "Gnumeric, XLSX");
  ExpectCells(Openpyxl(ThroughCalc(ods)), "LibreOffice, ODS");
  ExpectCells(Openpyxl(ThroughGnumeric(ods)), "Gnumeric, ODS");
}

TEST_F(SheetFileTest, OdsStartsWithItsMimetypeStored) {
  const std::filesystem::path ods = Write(SheetFormat::kOds, "membres.ods");
  std::ifstream in(ods, std::ios::binary);
  // A ZIP local header takes 30 bytes and the name "mimetype" 8, so the content starts at byte 38
  // when there is no extra field; the type itself is 46 bytes long.
  std::string head(38 + 46, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  ASSERT_EQ(head.substr(0, 4), "PK\x03\x04");
  // Bytes 8 and 9 of a local header hold the compression method, low byte first; 0 means stored.
  EXPECT_EQ(head[8], 0) << "compression method of the first entry";
  EXPECT_EQ(head.substr(30, 8), "mimetype");
  EXPECT_EQ(head.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
}

TEST_F(SheetFileTest, CsvIsUtf8WithItsHeaderAndQuotedFields) {
  const std::filesystem::path csv = Write(SheetFormat::kCsvUtf8, "membres.csv");
  std::ifstream in(csv, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The 15 bytes are 3 for the byte order mark, 10 for the captions and 2 for the line end. The
  // literal is split after BF because the C and a of "Cas" would be read as more hex digits.
  EXPECT_EQ(bytes.substr(0, 15), "\xEF\xBB\xBF" "Cas,Valeur\r\n");
  EXPECT_NE(bytes.find("\"Élodie « Zoé » \"\"Œuf\"\", €\""), std::string::npos);
  // The skip comes after the byte checks, which need no Python and so run everywhere.
  if (!PythonHas("csv")) GTEST_SKIP();
  auto run = RunProgram("/usr/bin/python3", {Script("read_csv.py", kCsv), csv.string()}, dir_ / "python.err");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = testing_support::Lines(run.out);
  ASSERT_EQ(lines.size(), std::size(kCases) + 1);
  EXPECT_EQ(lines[0], "Cas|Valeur");
  for (size_t i = 0; i < std::size(kCases); ++i) EXPECT_EQ(lines[i + 1], kCases[i].csv) << kCases[i].what;
}

// A sheet dropped before Commit (a failure, a cancel) leaves the earlier file as it was.
TEST_F(SheetFileTest, AnUnfinishedSheetLeavesTheTargetAsItWas) {
  for (SheetFormat format : {SheetFormat::kXlsx, SheetFormat::kOds, SheetFormat::kCsvUtf8}) {
    const std::filesystem::path target = dir_ / ("old" + std::string(exports::SheetFormatExtension(format)));
    std::ofstream(target) << "earlier";
    {
      // The inner block destroys the sheet without a Commit before the target is read again.
      SheetFile sheet(format, target);
      sheet.Captions({"NOM"});
      sheet.Row({SheetCell::Text("DUPONT")});
    }
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "earlier") << exports::SheetFormatWord(format);
    size_t entries = 0;
    // Adds one for each entry other than the target, so a temporary file left behind by the
    // dropped sheet shows in the count.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) entries += e.path() != target;
    EXPECT_EQ(entries, 0u) << "a file left beside the target";
    // The next format must start from an empty folder, or this target would count as a leftover.
    std::filesystem::remove(target);
  }
}

}  // namespace
}  // namespace export_test
