// tatamix-admin export xlsx|ods|csv-utf8 --columns: every cell of the sheet, as openpyxl,
// LibreOffice Calc and Gnumeric read it, equal to what dump prints of the same members, typed.
#include <gtest/gtest.h>

#include <fstream>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
using testing_support::Installed;
using testing_support::PythonHas;
using testing_support::RunProgram;

// Read in binary, so the byte order mark and the CRLF line ends are there to compare.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Used both for the export and as an argument of the comparison scripts, so that sheet and script
// agree on the order of the columns. It mixes texts, a date and numbers, which the XLSX script
// checks by type.
constexpr const char* kColumns = "NOM,PRENOM,NAISSANCE,CODE,VILLE,PHONE,MAIL,TAILLE,POIDS,TOTAL,CONTACTS,SAISON";

// Compares an XLSX with dump's lines: same rows in the same order, a text field a string
// (its line breaks LF), a number a number, a date a date, a null an empty cell. Prints the
// rows compared, then each difference.
const char* kCompare = R"PY(
import sys, json, datetime, openpyxl
sheet, dump, columns = sys.argv[1], sys.argv[2], sys.argv[3].split(',')
ws = openpyxl.load_workbook(sheet, read_only=True).worksheets[0]
rows = ws.iter_rows(values_only=True)
header = list(next(rows))[:len(columns)]
bad = 0
def differs(what):
    global bad
    bad += 1
    if bad <= 20: print(what)
if header != columns: differs('header %r' % header)
records = [json.loads(l) for l in open(dump, encoding='utf-8')]
n = 0
for n, row in enumerate(rows, 1):
    if n > len(records): differs('extra row %d' % n); continue
    r = records[n - 1]
    for c, name in enumerate(columns):
        want, got = r[name], row[c] if c < len(row) else None
        if isinstance(want, str) and len(want) == 10 and want[4] == '-' and name == 'NAISSANCE':
            ok = isinstance(got, datetime.datetime) and got.date().isoformat() == want
        elif isinstance(want, str):
            ok = isinstance(got, str) and got == want.replace('\r\n', '\n')
        elif isinstance(want, (int, float)):
            ok = isinstance(got, (int, float)) and not isinstance(got, bool) and abs(got - want) < 1e-9
        else:
            ok = got is None or got == ''
        if not ok: differs('row %d %s: %r, dump %r' % (n, name, got, want))
if n != len(records): differs('%d rows, dump %d' % (n, len(records)))
print('rows', n)
)PY";

// A test makes a table with Init, takes the truth from Dump and the sheet from Export, then has
// Compare set one against the other in Python. The Through helpers first pass the sheet through
// another program, whose result openpyxl can read.
class ColumnExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, and it holds for each test of the class,
    // including those that do not use openpyxl themselves.
    if (!PythonHas("openpyxl")) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl (python3-openpyxl)";
  }
  void Init(int members) {
    auto run = Admin({"init", "--data", Data(), "--demo", std::to_string(members)}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::string Data() const { return (dir_ / "data").string(); }
  std::filesystem::path Export(const char* format, const std::string& name, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"export", format, "--data", Data(), "--columns", kColumns, "--out", (dir_ / name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto run = Admin(args, dir_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return dir_ / name;
  }
  // Each call overwrites the same dump.jsonl, one JSON object per member, so a dump has to be
  // compared before the next one is taken.
  std::filesystem::path Dump(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"dump", "--data", Data()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto run = Admin(args, dir_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::ofstream(dir_ / "dump.jsonl") << run.out;
    return dir_ / "dump.jsonl";
  }
  // The script prints up to twenty differences as it meets them and the row count last. An output
  // of just "rows 300" therefore says both that all the rows were there and that no cell differed,
  // which is why callers compare the whole text.
  std::string Compare(const std::filesystem::path& xlsx, const std::filesystem::path& dump) {
    std::ofstream(dir_ / "compare.py") << kCompare;
    auto run = RunProgram("/usr/bin/python3", {(dir_ / "compare.py").string(), xlsx.string(), dump.string(), kColumns},
                          dir_ / "python.err");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  std::filesystem::path ThroughCalc(const std::filesystem::path& file) {
    // The folder is named after the source's extension, since both sheets convert to membres.xlsx:
    // one lands in calc_xlsx, the other in calc_ods.
    const std::filesystem::path out = dir_ / ("calc_" + file.extension().string().substr(1));
    // A profile of its own keeps the conversion apart from the user's settings and from a
    // LibreOffice already open. timeout ends it after 240 seconds, so a hung program cannot hold
    // up the tests.
    auto run = RunProgram("timeout", {"240", "soffice", "--headless",
                                      "-env:UserInstallation=file://" + (dir_ / "profile").string(), "--convert-to",
                                      "xlsx", "--outdir", out.string(), file.string()},
                          dir_ / "soffice.err");
    EXPECT_EQ(run.status, 0) << run.err;
    return out / file.filename().replace_extension(".xlsx");
  }
  std::filesystem::path ThroughGnumeric(const std::filesystem::path& file) {
    // The XLSX and the ODS both give gnumeric_membres.xlsx, so the first result must be compared
    // before the second conversion replaces it, as the test below does.
    const std::filesystem::path out = dir_ / ("gnumeric_" + file.filename().replace_extension(".xlsx").string());
    auto run = RunProgram("ssconvert", {file.string(), out.string()}, dir_ / "ssconvert.err");
    EXPECT_EQ(run.status, 0) << run.err;
    return out;
  }
  testing_support::TempDir dir_;
};

TEST_F(ColumnExport, EveryCellOfTheXlsxAndOdsEqualsDumpInEveryReader) {
  Init(300);
  const std::filesystem::path dump = Dump();
  const std::filesystem::path xlsx = Export("xlsx", "membres.xlsx");
  const std::filesystem::path ods = Export("ods", "membres.ods");
  EXPECT_EQ(Compare(xlsx, dump), "rows 300\n");
  // By now the XLSX has been checked with openpyxl alone; what is skipped is the reading by the
  // other two programs, and with it the ODS.
  if (!Installed("soffice") || !Installed("ssconvert")) GTEST_SKIP() << "LibreOffice and Gnumeric are needed";
  EXPECT_EQ(Compare(ThroughCalc(xlsx), dump), "rows 300\n") << "LibreOffice, XLSX";
  EXPECT_EQ(Compare(ThroughCalc(ods), dump), "rows 300\n") << "LibreOffice, ODS";
  EXPECT_EQ(Compare(ThroughGnumeric(xlsx), dump), "rows 300\n") << "Gnumeric, XLSX";
  EXPECT_EQ(Compare(ThroughGnumeric(ods), dump), "rows 300\n") << "Gnumeric, ODS";
}

// The CSV, read by Python's csv module, holds dump's values as the program shows them: dates
// dd/mm/yyyy, a decimal comma, texts as they are.
const char* kCsvCompare = R"PY(
import sys, csv, json
sheet, dump, columns = sys.argv[1], sys.argv[2], sys.argv[3].split(',')
rows = list(csv.reader(open(sheet, newline='', encoding='utf-8-sig')))
records = [json.loads(l) for l in open(dump, encoding='utf-8')]
def shown(name, v):
    if v is None: return ''
    if name == 'NAISSANCE': return '%s/%s/%s' % (v[8:10], v[5:7], v[0:4])
    if isinstance(v, float) or name in ('POIDS', 'TOTAL'): return ('%.2f' % v).replace('.', ',')
    return str(v)
bad = [n for n, (row, r) in enumerate(zip(rows[1:], records), 1)
       if row != [shown(c, r[c]) for c in columns]]
print(rows[0] == columns, len(rows) - 1, bad[:5])
)PY";

TEST_F(ColumnExport, TheUtf8CsvHoldsDumpsValuesAsTheProgramShowsThem) {
  Init(60);
  // Dump and export get the same filter, because the script pairs their rows by position.
  const std::filesystem::path dump = Dump({"--filter", "SEXE='Féminin'"});
  const std::filesystem::path csv = Export("csv-utf8", "membres.csv", {"--filter", "SEXE='Féminin'"});
  std::ofstream(dir_ / "compare_csv.py") << kCsvCompare;
  auto run = RunProgram("/usr/bin/python3", {(dir_ / "compare_csv.py").string(), csv.string(), dump.string(), kColumns},
                        dir_ / "python.err");
  ASSERT_EQ(run.status, 0) << run.err;
  // The script pairs rows only as far as the shorter list goes, so a missing row would not show
  // among its differences. The count is therefore checked against the dump's lines.
  const size_t members = Lines(ReadAll(dump)).size();
  EXPECT_GT(members, 0u);
  // The script prints whether the header matches, the number of rows, and the first five that
  // differ: for 30 members, "True 30 []".
  EXPECT_EQ(run.out, "True " + std::to_string(members) + " []\n");
}

// What the export writes, the import reads back: each format's sheet imported into an empty
// table gives the same members, field for field.
TEST_F(ColumnExport, AnExportedSheetImportsBackAsTheSameMembers) {
  Init(80);
  const std::string columns = "NOM,PRENOM,NAISSANCE,ADRESSE,CODE,VILLE,PHONE,MAIL,TAILLE,POIDS,CONTACTS,SEXE";
  // Cuts the chosen fields out of a dump line as text. The key is searched with its quotes and
  // colon, so NOM does not match inside PRENOM, and a value ends at the next comma followed by a
  // quote. JSON escapes quotes within a value, so text cannot fake that end. A field that is
  // missing gives a question mark.
  auto pick = [&](const std::string& line) {
    std::string kept;
    size_t from = 0;
    while (from <= columns.size()) {
      size_t comma = columns.find(',', from);
      if (comma == std::string::npos) comma = columns.size();
      const std::string key = "\"" + columns.substr(from, comma - from) + "\":";
      const size_t at = line.find(key);
      kept += at == std::string::npos ? "?" : line.substr(at, line.find(",\"", at + key.size()) - at);
      kept += ';';
      from = comma + 1;
    }
    return kept;
  };
  // The rows keep the order of the dump, so the comparison also requires the import to keep the
  // members in order.
  auto members = [&](const std::string& data) {
    auto dump = Admin({"dump", "--data", data}, dir_.path());
    EXPECT_EQ(dump.status, 0) << dump.err;
    std::vector<std::string> rows;
    for (const std::string& line : Lines(dump.out)) rows.push_back(pick(line));
    return rows;
  };
  const std::vector<std::string> expected = members(Data());
  for (const char* format : {"xlsx", "ods", "csv-utf8"}) {
    // The format serves as the extension, so the CSV is called back.csv-utf8 and the import has to
    // recognise it without a .csv name.
    const std::string sheet = (dir_ / (std::string("back.") + format)).string();
    auto out = Admin({"export", format, "--data", Data(), "--columns", columns, "--out", sheet}, dir_.path());
    ASSERT_EQ(out.status, 0) << out.err;
    const std::string back = (dir_ / (std::string("back_") + format)).string();
    ASSERT_EQ(Admin({"init", "--data", back}, dir_.path()).status, 0);
    // Rows taken for duplicates are to be added all the same, as the comparison needs one row for
    // each member exported.
    auto in = Admin({"import", "--data", back, sheet, "--duplicates", "add"}, dir_.path());
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(members(back), expected) << format;
  }
}

// Beside the member fields, the club register's: the highest grade and its date, the seasons,
// and the season's due, paid and owed amounts.
TEST_F(ColumnExport, TheRegistersColumnsGoBesideTheMemberFields) {
  // No demo members here: the first two commands below create records 1 and 2, and the grades and
  // the payment then refer to member 1 by number, so their order matters.
  ASSERT_EQ(Admin({"init", "--data", Data()}, dir_.path()).status, 0);
  for (std::vector<std::string> args : {
           std::vector<std::string>{"add", "--data", Data(), "NOM=AAA", "PRENOM=A", "NAISSANCE=01/01/2000", "SAISON=2026", "TOTAL=150"},
           std::vector<std::string>{"add", "--data", Data(), "NOM=BBB", "PRENOM=B", "SAISON=2026", "TOTAL=80"},
           std::vector<std::string>{"grade", "add", "--data", Data(), "--member", "1", "--grade", "Jaunes", "--date", "2026-10-01"},
           std::vector<std::string>{"grade", "add", "--data", Data(), "--member", "1", "--grade", "Oranges", "--date", "2027-02-01"},
           std::vector<std::string>{"payment", "add", "--data", Data(), "--member", "1", "--amount", "100", "--method", "cash",
                                    "--season", "2026"},
       }) {
    auto run = Admin(args, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const std::string csv = (dir_ / "club.csv").string();
  auto run = Admin({"export", "csv-utf8", "--data", Data(), "--columns", "NOM,GRADE,GRADE_LE,SAISONS,DU,REGLE,RESTE", "--out", csv},
                   dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Member 1 has two grades and shows the later and higher, Oranges; 150 due less 100 paid leaves
  // 50. Member 2 has no grade, so both grade columns are empty, and owes the whole 80. The amounts
  // are quoted because their decimal comma would otherwise split the column. The text opens with
  // the UTF-8 byte order mark.
  EXPECT_EQ(ReadAll(csv),
            "\xEF\xBB\xBFNOM,GRADE,GRADE_LE,SAISONS,DU,REGLE,RESTE\r\n"
            "AAA,Oranges,01/02/2027,1,\"150,00\",\"100,00\",\"50,00\"\r\n"
            "BBB,,,1,\"80,00\",\"0,00\",\"80,00\"\r\n");
}

// The BIFF2 sheet stops at 16,384 rows; the XLSX holds 100,000 members whole.
TEST_F(ColumnExport, AHundredThousandMembersAreWrittenWhole) {
  Init(100000);
  const std::filesystem::path xlsx = Export("xlsx", "membres.xlsx");
  EXPECT_EQ(Compare(xlsx, Dump()), "rows 100000\n");
  // The older format is refused with 3 and not cut short, and the message names the command that
  // can hold so many members.
  auto xls = Admin({"export", "xls", "--data", Data(), "--out", (dir_ / "membres.xls").string()}, dir_.path());
  EXPECT_EQ(xls.status, 3);
  EXPECT_NE(xls.err.find("tatamix-admin export xlsx"), std::string::npos) << xls.err;
}

// The arguments that follow "export --data DIR", and a part of the message they must bring.
struct Refusal {
  std::vector<std::string> args;
  const char* message;
};

TEST_F(ColumnExport, BadColumnListsAreRefusedAsUsage) {
  Init(3);
  // NOM and nom count as the same column, so names are compared without regard to case. A lone
  // comma is two empty names, not an empty list.
  const Refusal kRefusals[] = {
      {{"xlsx", "--out", "x.xlsx"}, "xlsx needs --columns"},
      {{"ods", "--columns", "NOM"}, "ods needs --out"},
      {{"xlsx", "--columns", "NOM,NOPE", "--out", "x.xlsx"}, "no member field NOPE"},
      {{"xlsx", "--columns", "NOM,nom", "--out", "x.xlsx"}, "column NOM given twice"},
      {{"xlsx", "--columns", "NOM,IMAGEKAR", "--out", "x.xlsx"}, "IMAGEKAR (the photo) cannot be a column"},
      {{"csv-utf8", "--columns", ",", "--out", "x.csv"}, "an empty column name"},
      {{"xls", "--columns", "NOM", "--out", "x.xls"}, "--columns goes with xlsx, ods or csv-utf8"},
  };
  for (const Refusal& r : kRefusals) {
    std::vector<std::string> args = {"export", "--data", Data()};
    args.insert(args.end(), r.args.begin(), r.args.end());
    auto run = Admin(args, dir_.path());
    // Bad column lists are usage errors, hence 2, where the table too large for its format above
    // gives 3.
    EXPECT_EQ(run.status, 2) << r.message;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
  }
  // A refused column list must leave no sheet behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.xlsx"));
}

}  // namespace
