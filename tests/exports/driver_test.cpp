// The export run: naming the output, error codes, events, the source's position, the
// clipboard and view styles, and the dataset exporter's values, widths and captions.
#include <gtest/gtest.h>

#include "exports/data_set_export.h"
#include "exports/date_time_format.h"
#include "exports/export_messages.h"
#include "member_fixture.h"
#include "platform/regional.h"
#include "support/temp_dir.h"

namespace export_test {
namespace {

using namespace exports;
using Errors = std::vector<ExportError>;

// One object plays all four desktop services and records the calls, so a test can compare whole
// sequences. Attach hands out pointers to this object, which must therefore outlive every run that
// uses them.
struct FakeDesktop : Clipboard, DesktopShell, Notifier, ProgressWindow {
  std::vector<std::string> clipboardTexts, infos, errors, progress;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> opened;
  void SetText(const std::string& text) override { clipboardTexts.push_back(text); }
  void Open(const std::filesystem::path& f, const std::filesystem::path& d) override { opened.emplace_back(f, d); }
  void Information(const std::string& t) override { infos.push_back(t); }
  void Error(const std::string& t) override { errors.push_back(t); }
  void Show(const std::string& c, const std::string& t, int w, int h, uint32_t total) override {
    // The parts are joined into one string, for example "show Exporting
    // DataSet|Processing...|300x80|3", where the last number is the total of rows.
    progress.push_back("show " + c + "|" + t + "|" + std::to_string(w) + "x" + std::to_string(h) + "|" +
                       std::to_string(total));
  }
  void SetPosition(uint32_t p) override { progress.push_back("at " + std::to_string(p)); }
  void Hide() override { progress.push_back("hide"); }

  void Attach(CustomExport& e) {
    e.clipboard = this;
    e.shell = this;
    e.notifier = this;
    e.progress = this;
  }
};

// Error codes are collected through OnError in the order they are raised. `raised` is not emptied
// between runs, so a test with several checked runs clears it itself.
struct Fixture : ::testing::Test {
  testing_support::TempDir dir;
  MemorySource source = ThreeMembers();
  DataSetExport e;
  Errors raised;

  void SetUp() override {
    Configure(e, source);
    e.OnError = [this](CustomExport&, ExportError err) { raised.push_back(err); };
  }
  // The given extension is replaced by the type's own, so after Run(xtCSV, "a.csv") the file to
  // look for is "a.CSV".
  ExportOutcome Run(ExportType type, const std::string& name) {
    e.ExportType = type;
    e.FileName = (dir / name).string();
    return e.Execute();
  }
  // Counts every entry of the folder, so a temporary file left behind by a run shows up as one too
  // many.
  size_t FilesInDir() const { return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {})); }
};

using ExportRun = Fixture;

// Readiness is checked before the source is touched: `marks` stays 0, unlike in the run without a
// file name below, which has already marked the position.
TEST_F(ExportRun, WithoutAnOpenSourceNothingHappensAndCodeTwoIsRaised) {
  source.active = false;
  ExportOutcome o = Run(ExportType::xtCSV, "a.csv");
  EXPECT_FALSE(o.succeeded);
  EXPECT_EQ(raised, Errors{ExportError::NotReady});
  EXPECT_EQ(o.errors, raised);
  EXPECT_EQ(source.marks, 0);
  e.DataSet = nullptr;
  EXPECT_EQ(e.Execute().errors, Errors{ExportError::NotReady});
  EXPECT_EQ(FilesInDir(), 0u);
}

// The missing name is found after the position was marked, so the run owes the source one return.
// Starting at row 2 shows that the position really comes back.
TEST_F(ExportRun, AnEmptyFileNameInFileStyleWritesNothingButRestoresTheSource) {
  source.position = 2;
  e.ExportType = ExportType::xtTXT;
  e.FileName.clear();
  ExportOutcome o = e.Execute();
  EXPECT_FALSE(o.succeeded);
  EXPECT_EQ(raised, Errors{ExportError::NoFileName});
  EXPECT_EQ(source.marks, 1);
  EXPECT_EQ(source.returns, 1);
  EXPECT_EQ(source.position, 2);
}

// Only the last extension is replaced, so "a.b.c" becomes "a.b.XLS", and a name without one gets
// it appended. The case of the extension matters where file names are case-sensitive.
TEST_F(ExportRun, TheOutputNameTakesTheTypesExtension) {
  const struct {
    ExportType type;
    const char* given;
    const char* written;
  } cases[] = {
      {ExportType::xtTAB, "Tatamix_dbf.tab", "Tatamix_dbf.TXT"}, {ExportType::xtCSV, "Tatamix_dbf.csv", "Tatamix_dbf.CSV"},
      {ExportType::xtHTML, "Tatamix.htm", "Tatamix.HTM"},       {ExportType::xtSYLK, "liste", "liste.SLK"},
      {ExportType::xtExcel, "a.b.c", "a.b.XLS"},                 {ExportType::xtWord, "Tatamix.doc", "Tatamix.DOC"},
  };
  for (const auto& c : cases) {
    ExportOutcome o = Run(c.type, c.given);
    EXPECT_TRUE(o.succeeded) << o.message;
    EXPECT_EQ(o.output, dir / c.written);
    EXPECT_TRUE(std::filesystem::exists(dir / c.written)) << c.written;
  }
  e.HTML.Extension = HTMLExtension::exHTML;
  EXPECT_EQ(Run(ExportType::xtHTML, "page.htm").output, dir / "page.HTML");
  // A dot in a folder name is no extension: the search must stop at the last separator, or
  // "dir.v2/name" would become "dir.TXT".
  EXPECT_EQ(CustomExport::ReplaceExtension("dir.v2/name", "TXT"), "dir.v2/name.TXT");
  // The handler has the last word on the extension, and its text is used as given, here in lower
  // case.
  e.OnGetExtension = [](CustomExport&, std::string& ext) { ext = "dat"; };
  EXPECT_EQ(Run(ExportType::xtCSV, "Tatamix.csv").output, dir / "Tatamix.dat");
}

TEST_F(ExportRun, AnExistingFileIsReplacedWithoutAQuestion) {
  WriteFile(dir / "Tatamix.TXT", "old");
  EXPECT_TRUE(Run(ExportType::xtTXT, "Tatamix.txt").succeeded);
  EXPECT_EQ(ReadFile(dir / "Tatamix.TXT"), ReadGolden("members.txt"));
}

// The refusal raises its own code first and the general NotExported after it. The handler is asked
// about the final name, with the extension already replaced, and OnEndExport still runs.
TEST_F(ExportRun, ARefusedOverwriteRaisesOneThenThreeAndKeepsTheFile) {
  WriteFile(dir / "Tatamix.CSV", "old");
  std::filesystem::path asked;
  e.OnFileExist = [&](CustomExport&, const std::filesystem::path& p, bool& can) {
    asked = p;
    can = false;
  };
  bool ended = false;
  e.OnEndExport = [&](CustomExport&) { ended = true; };
  ExportOutcome o = Run(ExportType::xtCSV, "Tatamix.csv");
  EXPECT_FALSE(o.succeeded);
  EXPECT_EQ(raised, (Errors{ExportError::OverwriteRefused, ExportError::NotExported}));
  EXPECT_EQ(asked, dir / "Tatamix.CSV");
  EXPECT_EQ(ReadFile(dir / "Tatamix.CSV"), "old");
  EXPECT_TRUE(ended);
}

TEST_F(ExportRun, AFailureHalfwayKeepsTheEarlierFileAndRestoresThePosition) {
  for (ExportType type : {ExportType::xtTXT, ExportType::xtExcel, ExportType::xtRTF}) {
    raised.clear();
    // The earlier file gets exactly the name the run will write to, so a run that wrote straight
    // into its target would destroy it.
    std::string name = "Tatamix." + e.ExtensionFor(type);
    WriteFile(dir / name, "saved earlier");
    source.position = 1;
    source.failAtRow = 2;
    bool ended = false;
    e.OnEndExport = [&](CustomExport&) { ended = true; };
    ExportOutcome o = Run(type, name);
    EXPECT_FALSE(o.succeeded);
    EXPECT_FALSE(o.wroteOutput);
    EXPECT_EQ(raised, Errors{ExportError::NotExported});
    EXPECT_NE(o.message.find("read error in the table"), std::string::npos) << o.message;
    EXPECT_EQ(ReadFile(dir / name), "saved earlier");
    EXPECT_EQ(source.position, 1);
    EXPECT_TRUE(ended);
    source.failAtRow.reset();
  }
  // Three is one earlier file for each of the three types; a temporary file left by a failed run
  // would raise the count.
  EXPECT_EQ(FilesInDir(), 3u);  // no half-written file is left behind
}

TEST_F(ExportRun, AnUnwritableFolderIsReportedNotSilent) {
  ExportOutcome o = Run(ExportType::xtCSV, "missing/Tatamix.csv");
  EXPECT_FALSE(o.succeeded);
  EXPECT_EQ(raised, Errors{ExportError::NotExported});
  EXPECT_NE(o.message.find("Cannot create"), std::string::npos) << o.message;
}

// An int is not a std::exception, so only a catch-all can turn it into NotExported. The second run
// throws from OnBeginExport, before the first row.
TEST_F(ExportRun, AnythingAHandlerThrowsIsReported) {
  e.OnExport = [](CustomExport&, uint32_t, uint32_t, const ExportValues&, bool&) { throw 42; };
  ExportOutcome o = Run(ExportType::xtTXT, "x.txt");
  EXPECT_EQ(o.errors, Errors{ExportError::NotExported});
  EXPECT_EQ(FilesInDir(), 0u);
  // Without this the old handler would stay attached, and the second run would not show that the
  // begin event alone is covered.
  e.OnExport = nullptr;
  e.OnBeginExport = [](CustomExport&) { throw std::runtime_error("no"); };
  EXPECT_EQ(Run(ExportType::xtTXT, "x.txt").errors, Errors{ExportError::NotExported});
}

// Header and footer handlers receive the number of rows, 3, while rows are numbered from 0, so the
// last one is 2/3. DIF needs the count beforehand, which is why the total is already known when
// the header is asked for.
TEST_F(ExportRun, EventsComeInOrderWithTheTotal) {
  std::vector<std::string> log;
  e.OnBeginExport = [&](CustomExport&) { log.push_back("begin"); };
  e.OnGetHeader = [&](CustomExport&, uint32_t n, std::string&) { log.push_back("header " + std::to_string(n)); };
  e.OnExport = [&](CustomExport&, uint32_t cur, uint32_t total, const ExportValues& v, bool&) {
    log.push_back("row " + std::to_string(cur) + "/" + std::to_string(total) + " " + v.at(0).value_or("?"));
  };
  e.OnGetFooter = [&](CustomExport&, uint32_t n, std::string&) { log.push_back("footer " + std::to_string(n)); };
  e.OnEndExport = [&](CustomExport&) { log.push_back("end"); };
  FakeDesktop desk;
  desk.Attach(e);
  e.Options.Include(ExportOption::xoShowProgress);
  EXPECT_TRUE(Run(ExportType::xtDIF, "t.dif").succeeded);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "header 3", "row 0/3 DUPONT", "row 1/3 LEROY", "row 2/3 MARTIN",
                                           "footer 3", "end"}));
  // The window is shown with the total, moved once for each row from 0, and hidden at the end.
  EXPECT_EQ(desk.progress, (std::vector<std::string>{"show Exporting DataSet|Processing...|300x80|3", "at 0", "at 1",
                                                     "at 2", "hide"}));
}

// Row colours alternate over the rows written, not over those read. With DUPONT refused, LEROY
// becomes the first row and has no background, and MARTIN the second with one; counting source
// rows would swap the two.
TEST_F(ExportRun, RowsRefusedByTheHandlerAreSkippedAndDoNotShiftOddRows) {
  e.OnExport = [](CustomExport&, uint32_t, uint32_t, const ExportValues& v, bool& can) { can = v[0] != "DUPONT"; };
  ExportOutcome o = Run(ExportType::xtHTML, "t.htm");
  EXPECT_EQ(o.exportedRows, 2u);
  EXPECT_EQ(o.skippedRows, 1u);
  std::string page = ReadFile(dir / "t.HTM");
  EXPECT_EQ(page.find("DUPONT"), std::string::npos);
  EXPECT_NE(page.find("   <TR>\r\n    <TD><FONT COLOR=\"#000000\" FACE=\"Arial,Helvetica\"><small>LEROY"),
            std::string::npos);
  EXPECT_NE(page.find("   <TR BGCOLOR=\"#FFFFFF\">\r\n    <TD><FONT COLOR=\"#000000\" FACE=\"Arial,Helvetica\"><small>MARTIN"),
            std::string::npos);
}

// Refuses row index 1. The base class accepts every row it is asked about in these tests, so a
// selection has to come from an override like this one.
struct SelectingExport : DataSetExport {
  bool RowSelected(uint32_t row) const override { return row != 1; }
};

TEST(ExportSelection, SelectedRowsOnlyAsksTheSourceForEachRow) {
  testing_support::TempDir dir;
  MemorySource source = ThreeMembers();
  SelectingExport e;
  Configure(e, source);
  e.Options.Include(ExportOption::xoSelectedRowsOnly);
  e.ExportType = ExportType::xtCSV;
  e.FileName = (dir / "s.csv").string();
  ExportOutcome o = e.Execute();
  // Row index 1 is asked twice: LEROY is refused, and MARTIN also comes at index 1.
  EXPECT_EQ(o.exportedRows, 1u);
  // The two lines are the captions and DUPONT.
  EXPECT_EQ(Lines(ReadFile(dir / "s.CSV")).size(), 2u);
}

// Targets treat a hidden column differently. CSV closes the gap, while SYLK keeps the source's
// column numbers, so X2 is missing and the birth date stays at X3, and DIF still announces 7
// vectors.
TEST_F(ExportRun, InvisibleColumnsAreLeftOutUnlessAsked) {
  source.fields[1].visible = false;
  Run(ExportType::xtCSV, "v.csv");
  EXPECT_EQ(Lines(ReadFile(dir / "v.CSV"))[1], "DUPONT,14/03/2010,2024,\"Poussins 1\",12,Blanches");
  Run(ExportType::xtSYLK, "v.slk");
  std::string slk = ReadFile(dir / "v.SLK");
  EXPECT_EQ(slk.find("C;X2;"), std::string::npos);
  EXPECT_NE(slk.find("C;X3;Y2;K\"14/03/2010\""), std::string::npos);
  Run(ExportType::xtDIF, "v.dif");
  EXPECT_NE(ReadFile(dir / "v.DIF").find("VECTORS\r\n0,7\r\n"), std::string::npos);
  Run(ExportType::xtTXT, "v.txt");
  // The six visible widths add up to 625, and the 6 separators of the full table are still
  // counted: 625 + 6 = 631, against 731 with all columns.
  EXPECT_EQ(Lines(ReadFile(dir / "v.TXT"))[1], std::string(631, '-'));
  e.Options.Include(ExportOption::xoExportInvisibles);
  Run(ExportType::xtCSV, "v.csv");
  EXPECT_EQ(ReadFile(dir / "v.CSV"), ReadGolden("members.csv"));
}

// Both lists may be shorter than the columns; the rest keep the source's caption and width. In
// text output a width that is no number is ignored, but HTML copies it into the WIDTH attribute as
// it stands.
TEST_F(ExportRun, CaptionsAndColumnWidthsOverrideTheSources) {
  e.Captions = {"Nom", "Pr\xE9nom"};
  e.ColumnWidths = {"20", "abc"};
  Run(ExportType::xtTXT, "c.txt");
  std::vector<std::string> lines = Lines(ReadFile(dir / "c.TXT"));
  EXPECT_EQ(lines[0].substr(0, 30), "Nom                  Pr\xE9nom   ");
  // Column 0 shrinks from 100 to 20 characters and "abc" leaves column 1 at 100, so the line loses
  // 80: 731 - 80 = 651.
  EXPECT_EQ(lines[0].size(), 651u);
  Run(ExportType::xtHTML, "c.htm");
  std::string page = ReadFile(dir / "c.HTM");
  EXPECT_NE(page.find("<TD WIDTH=\"20\"><B><FONT COLOR=\"#FFFFFF\" FACE=\"Arial,Helvetica\"><small>Nom<"), std::string::npos);
  EXPECT_NE(page.find("<TD WIDTH=\"abc\"><FONT COLOR=\"#000000\" FACE=\"Arial,Helvetica\"><small>** NULL **<"),
            std::string::npos);
  EXPECT_NE(page.find("<TD><FONT COLOR=\"#000000\" FACE=\"Arial,Helvetica\"><small>14/03/2010<"), std::string::npos);
}

// Captions are cut like values. With width 4 DUPONT keeps one character before the dots, and with
// width 2 nothing is kept but the three dots, which are then wider than the column.
TEST_F(ExportRun, TruncationCutsCellsToTheirTextWidth) {
  e.Options.Include(ExportOption::xoTruncate);
  e.ColumnWidths = {"4", "2"};
  Run(ExportType::xtCSV, "t.csv");
  std::vector<std::string> lines = Lines(ReadFile(dir / "t.CSV"));
  EXPECT_EQ(lines[0].substr(0, 12), "NOM,...,NAIS");  // "NOM" fits in 4
  EXPECT_EQ(lines[1].substr(0, 9), "D...,...,");
}

// A cut text keeps the width less three characters, then the dots: "abcdef" at 4 gives "a...". A
// text exactly as long as the width is left whole, and width 0 means no limit. The null
// placeholder is cut by the same rule, so at 5 it becomes "**...".
TEST(CellText, NullPlaceholderAndTruncation) {
  DataSetExport e;
  EXPECT_EQ(e.CellText(std::nullopt, 0), "** NULL **");
  EXPECT_EQ(e.CellText(std::string("abcdef"), 4), "abcdef");
  e.Options.Include(ExportOption::xoTruncate);
  EXPECT_EQ(e.CellText(std::string("abcdef"), 4), "a...");
  EXPECT_EQ(e.CellText(std::string("abcdef"), 6), "abcdef");
  EXPECT_EQ(e.CellText(std::string("abcdef"), 2), "...");
  EXPECT_EQ(e.CellText(std::string("abcdef"), 0), "abcdef");
  EXPECT_EQ(e.CellText(std::nullopt, 5), "**...");
}

TEST_F(ExportRun, HeaderFooterAndDateLinesGoWhereEachTargetPutsThem) {
  e.OnGetHeader = [](CustomExport&, uint32_t, std::string& h) { h = "Club\r\nSaison 2024"; };
  e.OnGetFooter = [](CustomExport&, uint32_t, std::string& f) { f = "Fin"; };
  e.Options.Include(ExportOption::xoShowExportDate);
  // A fixed clock makes the date line predictable. Date and time are one number, the day plus a
  // fraction of it, hence the addition.
  e.Clock = [] { return platform::EncodeDate(2024, 9, 1) + platform::EncodeTime(10, 30, 0); };
  const std::string created = "Created: 01/09/2024 10:30:00";

  Run(ExportType::xtTXT, "h.txt");
  std::vector<std::string> txt = Lines(ReadFile(dir / "h.TXT"));
  // Ten lines: two header lines, the captions, a rule, three members, a second rule at index 7,
  // the footer and the date.
  ASSERT_EQ(txt.size(), 10u);
  EXPECT_EQ(txt[0], "Club");
  EXPECT_EQ(txt[1], "Saison 2024");
  EXPECT_EQ(txt[2].substr(0, 3), "NOM");
  EXPECT_EQ(txt[7], std::string(731, '-'));
  EXPECT_EQ(txt[8], "Fin");
  EXPECT_EQ(txt[9], created);

  Run(ExportType::xtTAB, "h.tab");
  // Tab-separated output has no rules, so the expected text is the golden file with two lines put
  // before it and two after it.
  std::vector<std::string> tab = Lines(ReadGolden("members.tab"));
  tab.insert(tab.begin(), {"Club", "Saison 2024"});
  tab.insert(tab.end(), {"Fin", created});
  EXPECT_EQ(Lines(ReadFile(dir / "h.TXT")), tab);

  // For these three formats header, footer and date must change nothing: the files stay equal to
  // the golden ones, because an extra line would be read as data.
  for (auto [type, name, golden] : {std::tuple{ExportType::xtCSV, "h.csv", "members.csv"},
                                    std::tuple{ExportType::xtDIF, "h.dif", "members.dif"},
                                    std::tuple{ExportType::xtSYLK, "h.slk", "members.slk"}}) {
    ExportOutcome o = Run(type, name);
    EXPECT_EQ(ReadFile(o.output), ReadGolden(golden)) << name;
  }

  Run(ExportType::xtHTML, "h.htm");
  std::string page = ReadFile(dir / "h.HTM");
  EXPECT_NE(page.find(" <FONT COLOR=\"#000000\" FACE=\"Arial,Helvetica\">\r\nClub\r\nSaison 2024\r\n  <HR>\r\n  <TABLE"),
            std::string::npos);
  EXPECT_NE(page.find("  </TABLE>\r\n  <HR>\r\nFin\r\n" + created + "\r\n </FONT>"), std::string::npos);

  Run(ExportType::xtRTF, "h.rtf");
  std::string rtf = ReadFile(dir / "h.RTF");
  EXPECT_NE(rtf.find("\\margb101\\par \\pard\\plain\\f0\\fs16\\cf0 Club\r\n\\par \\pard\\plain\\f0\\fs16\\cf0 Saison 2024\r\n"
                     "\\par \\pard\\plain\\cgrid\r\n"),
            std::string::npos);
  EXPECT_TRUE(rtf.ends_with("{\r\n\\par \\pard\\plain\\f0\\fs16\\cf0 Fin\r\n\\par \\pard\\plain\\f0\\fs16\\cf0 " + created +
                            "\r\n}}"));
}

// Walks the binary records to find where each cell landed. Footer lines start two rows below the
// last member, and the export date, although asked for, is not written.
TEST_F(ExportRun, SpreadsheetHeaderLinesPushTheCaptionsDownAndFooterLinesFollowTwoRowsLater) {
  e.OnGetHeader = [](CustomExport&, uint32_t, std::string& h) { h = "Club\nSaison 2024"; };
  e.OnGetFooter = [](CustomExport&, uint32_t, std::string& f) { f = "Fin"; };
  e.Options.Include(ExportOption::xoShowExportDate);
  std::string x = ReadFile(Run(ExportType::xtExcel, "h.xls").output);
  // Cells (BLANK to BOOLERR records) as (type, row, column, font byte).
  std::vector<std::tuple<int, int, int, int>> cells;
  size_t p = 0;
  while (p + 4 <= x.size()) {
    // A record starts with its type and the length of its body, two bytes each, low byte first.
    // The casts to uint8_t keep bytes from 0x80 up from being sign-extended.
    int type = static_cast<uint8_t>(x[p]) | static_cast<uint8_t>(x[p + 1]) << 8;
    int len = static_cast<uint8_t>(x[p + 2]) | static_cast<uint8_t>(x[p + 3]) << 8;
    // In the body come the row, the column and three attribute bytes. The low bytes of row and
    // column are enough for a sheet this small; the font number sits in the top two bits of the
    // second attribute byte, so 0x40 is font 1 and 0x80 font 2.
    if (type >= 0x01 && type <= 0x05)
      cells.emplace_back(type, static_cast<uint8_t>(x[p + 4]), static_cast<uint8_t>(x[p + 6]),
                         static_cast<uint8_t>(x[p + 9]));
    // The length does not count the four bytes of type and length themselves, so both are needed
    // to reach the next record.
    p += 4 + static_cast<size_t>(len);
  }
  // Two header lines, one blank, seven columns in four rows (captions and three members) and one
  // footer make 32 cells, so the footer is cells[31].
  ASSERT_EQ(cells.size(), 2u + 1u + 7u * 4u + 1u);
  EXPECT_EQ(cells[0], std::make_tuple(0x04, 0, 0, 0x00));  // "Club", font 0
  EXPECT_EQ(cells[1], std::make_tuple(0x04, 1, 0, 0x00));
  EXPECT_EQ(cells[2], std::make_tuple(0x01, 2, 0, 0x00));  // the blank under them
  EXPECT_EQ(cells[3], std::make_tuple(0x04, 3, 0, 0x40));  // captions in row 4, font 1
  EXPECT_EQ(cells[10], std::make_tuple(0x04, 4, 0, 0x80));  // DUPONT in row 5, font 2
  EXPECT_EQ(cells[30], std::make_tuple(0x04, 6, 6, 0x80));  // MARTIN's belt in row 7
  EXPECT_EQ(cells[31], std::make_tuple(0x04, 8, 0, 0x00));  // "Fin" two rows below; no date line
  // Counted from the end: 4 bytes of EOF record, 3 of "Fin" and 1 of length come after the
  // attribute byte, which puts it 9 bytes before the end.
  EXPECT_EQ(static_cast<uint8_t>(x[x.size() - 9]), 0x00);  // and without borders (EOF, "Fin", length, attribute 3)
}

// A sheet holds a fixed number of rows; more must fail, not overwrite its last row. The
// limit is lowered to 6 here: captions, header lines with their blank, rows and footer
// lines (two rows under the last one) all count.
TEST_F(ExportRun, ASpreadsheetThatWouldPassItsLastRowFailsAndKeepsTheEarlierFile) {
  // With 6 rows, two header lines, a blank, captions and two members just fit (2 + 1 + 1 + 2).
  // Captions and three members end at row 4, so one footer line lands on row 6 and fits, while a
  // second would need row 7.
  e.EXCEL.RowLimit = 6;
  const struct {
    const char* what;
    int members;
    const char* header;
    const char* footer;
    bool fits;
  } cases[] = {
      {"captions and five members", 5, "", "", true},
      {"captions and six members", 6, "", "", false},
      {"two header lines, a blank, captions, two members", 2, "Club\nSaison", "", true},
      {"two header lines, a blank, captions, three members", 3, "Club\nSaison", "", false},
      {"captions, three members and a footer line", 3, "", "Fin", true},
      {"captions, three members and two footer lines", 3, "", "Fin\nBis", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    raised.clear();
    source.rows.clear();
    for (int i = 0; i < c.members; ++i) source.Add({"NOM" + std::to_string(i), "A", "", "2024", "", "", ""});
    // The handlers are set anew for each case, since they refer to `c`. An empty text gives no
    // lines at all, so it takes neither a row nor the blank under the header.
    e.OnGetHeader = [&](CustomExport&, uint32_t, std::string& h) { h = c.header; };
    e.OnGetFooter = [&](CustomExport&, uint32_t, std::string& f) { f = c.footer; };
    // Written again for each case, because a run that fits replaces it.
    WriteFile(dir / "Tatamix.XLS", "saved earlier");
    ExportOutcome o = Run(ExportType::xtExcel, "Tatamix.xls");
    EXPECT_EQ(FilesInDir(), 1u);  // no temporary file left either way
    if (c.fits) {
      EXPECT_TRUE(o.succeeded) << o.message;
      EXPECT_EQ(o.exportedRows, static_cast<uint32_t>(c.members));
      EXPECT_NE(ReadFile(dir / "Tatamix.XLS"), "saved earlier");
      continue;
    }
    EXPECT_FALSE(o.succeeded);
    EXPECT_FALSE(o.wroteOutput);
    EXPECT_EQ(raised, Errors{ExportError::NotExported});
    // The number in the message is the limit in force, here the lowered one.
    EXPECT_EQ(o.message,
              "The export was not saved: A spreadsheet holds at most 6 rows and this export needs more. Export "
              "fewer members (with a filter) or use the XLSX export (Club menu, Exporter une sélection…, or "
            "tatamix-admin export xlsx), which takes a million rows");
    EXPECT_EQ(ReadFile(dir / "Tatamix.XLS"), "saved earlier");
  }
}

// In view style the run picks its own name in TempDir, the first free number after TMX, and
// FileName is not needed. TMX0001 is taken, so it writes TMX0002 and passes that file and its
// folder to the shell.
TEST_F(ExportRun, ViewStyleWritesAFreshTemporaryNameAndOpensIt) {
  FakeDesktop desk;
  desk.Attach(e);
  e.ExportStyle = ExportStyle::xsView;
  e.TempDir = dir.path().string() + "/";
  WriteFile(dir / "TMX0001.TXT", "taken");
  e.ExportType = ExportType::xtTXT;
  ExportOutcome o = e.Execute();
  EXPECT_TRUE(o.succeeded) << o.message;
  EXPECT_EQ(o.output, dir / "TMX0002.TXT");
  ASSERT_EQ(desk.opened.size(), 1u);
  EXPECT_EQ(desk.opened[0].first, dir / "TMX0002.TXT");
  EXPECT_EQ(desk.opened[0].second, dir.path());
  EXPECT_EQ(ReadFile(dir / "TMX0002.TXT"), ReadGolden("members.txt"));

  // The next free name would be TMX0003, which must not exist after the failure.
  source.failAtRow = 1;  // a failed run opens nothing
  EXPECT_FALSE(e.Execute().succeeded);
  EXPECT_EQ(desk.opened.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "TMX0003.TXT"));
}

struct FailingSource : MemorySource {
  void MarkPosition() override { throw std::runtime_error("cannot take a bookmark"); }
};

// The exception is thrown before any row is read, and its text becomes the outcome's message
// unchanged. The return to the old position is still attempted once, so a source must accept that
// call even when marking failed.
TEST(ExportFailures, AFailingBookmarkIsReportedNotThrown) {
  testing_support::TempDir dir;
  FailingSource source;
  source.fields = ExportViewFields();
  DataSetExport e;
  Configure(e, source);
  e.ExportType = ExportType::xtCSV;
  e.FileName = (dir / "a.csv").string();
  ExportOutcome o = e.Execute();
  EXPECT_EQ(o.errors, Errors{ExportError::NotExported});
  EXPECT_EQ(o.message, "cannot take a bookmark");
  EXPECT_EQ(source.returns, 1);
}

// The clipboard text equals the plain text file, captions and rules included. The output name with
// extension .TMP is only a name: the folder stays empty.
TEST_F(ExportRun, TheClipboardGetsThePlainTextLinesAndNoFileIsWritten) {
  FakeDesktop desk;
  desk.Attach(e);
  e.ExportStyle = ExportStyle::xsView;  // as the copy command sets it
  e.TempDir = dir.path().string() + "/";
  e.ExportType = ExportType::xtClipboard;
  e.Options.Include(ExportOption::xoClipboardMessage);
  ExportOutcome o = e.Execute();
  EXPECT_TRUE(o.succeeded) << o.message;
  ASSERT_EQ(desk.clipboardTexts.size(), 1u);
  EXPECT_EQ(desk.clipboardTexts[0], ReadGolden("members.txt"));
  EXPECT_EQ(desk.infos, std::vector<std::string>{"Data was copied to clipboard!"});
  EXPECT_EQ(FilesInDir(), 0u);
  EXPECT_EQ(desk.opened.size(), 1u);  // the shell is asked to open a name that does not exist
  EXPECT_EQ(o.output.extension(), ".TMP");

  // Without a clipboard the text has nowhere to go, and the run must say so instead of reporting
  // success.
  e.clipboard = nullptr;
  o = e.Execute();
  EXPECT_FALSE(o.succeeded);
  EXPECT_EQ(o.errors, Errors{ExportError::NotExported});
}

// Nothing to export counts as success, so a caller who needs to know whether a file exists must
// look at `wroteOutput` and not at `succeeded`. OnEndExport must not be relied on for clean-up
// here.
TEST_F(ExportRun, ASourceWithoutColumnsWritesNothingAndSkipsTheEndEvent) {
  source.fields.clear();
  bool ended = false;
  e.OnEndExport = [&](CustomExport&) { ended = true; };
  ExportOutcome o = Run(ExportType::xtCSV, "n.csv");
  EXPECT_TRUE(o.succeeded);
  EXPECT_FALSE(o.wroteOutput);
  EXPECT_FALSE(ended);
  EXPECT_EQ(FilesInDir(), 0u);
}

// Numbers count from 1, so MARTIN, the third member, gets "n3", and the caption of the number
// column is empty. The fields move one column to the right: the belt, seventh field, is at X8 in
// SYLK.
TEST_F(ExportRun, RowNumbersAddAFirstColumn) {
  e.Options.Include(ExportOption::xoRowNumbers);
  ASSERT_TRUE(e.SetRowNumberFormat("n%d"));
  Run(ExportType::xtCSV, "r.csv");
  std::vector<std::string> csv = Lines(ReadFile(dir / "r.CSV"));
  EXPECT_EQ(csv[0].substr(0, 5), ",NOM,");
  EXPECT_EQ(csv[3].substr(0, 10), "n3,MARTIN,");
  Run(ExportType::xtSYLK, "r.slk");
  EXPECT_NE(ReadFile(dir / "r.SLK").find("C;X8;Y4;K\"Blanches jaunes\""), std::string::npos);
  Run(ExportType::xtTXT, "r.txt");
  // The number column takes 3 characters: the two of "n3" and a separator.
  EXPECT_EQ(Lines(ReadFile(dir / "r.TXT"))[1].size(), 731u + 3u);
}

// The source is walked once, unless something must know the count before the first row.
TEST_F(ExportRun, OnlyWhatMustKnowTheCountBeforehandWalksTheSourceTwice) {
  // Each walk over the rows begins with First, so counting these calls counts the walks.
  struct CountingSource : MemorySource {
    int walks = 0;
    void First() override {
      ++walks;
      MemorySource::First();
    }
  };
  struct Case {
    const char* what;
    ExportType type;
    bool progress, numbered;
    int walks;
  };
  const Case cases[] = {
      {"CSV", ExportType::xtCSV, false, false, 1},        {"text", ExportType::xtTXT, false, false, 1},
      {"spreadsheet", ExportType::xtExcel, false, false, 1}, {"web page", ExportType::xtHTML, false, false, 1},
      {"DIF", ExportType::xtDIF, false, false, 2},        {"CSV with progress", ExportType::xtCSV, true, false, 2},
      {"numbered CSV", ExportType::xtCSV, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new source for each case starts the count at 0 again.
    CountingSource counting;
    counting.fields = source.fields;
    counting.rows = source.rows;
    DataSetExport run;
    Configure(run, counting);
    FakeDesktop desktop;
    desktop.Attach(run);
    if (c.progress) run.Options.Include(ExportOption::xoShowProgress);
    if (c.numbered) run.Options.Include(ExportOption::xoRowNumbers);
    run.ExportType = c.type;
    run.FileName = (dir / "once").string();
    EXPECT_TRUE(run.Execute().wroteOutput);
    EXPECT_EQ(counting.walks, c.walks);
  }
  // The interchange format's header still counts every row.
  Run(ExportType::xtDIF, "n.dif");
  // The count stands in the DIF header, ahead of the data, which is why this format cannot do with
  // one walk.
  EXPECT_NE(ReadFile(dir / "n.DIF").find("TUPLES\r\n0,3\r\n"), std::string::npos);
}

// A refused format leaves the one in use unchanged, so the number always has a place in the text.
TEST(RowNumberFormat, AFormatWithoutPercentDIsRefusedWithAnErrorBox) {
  DataSetExport e;
  FakeDesktop desk;
  desk.Attach(e);
  EXPECT_FALSE(e.SetRowNumberFormat("No"));
  EXPECT_EQ(e.RowNumberFormat(), "%d");
  EXPECT_EQ(desk.errors, std::vector<std::string>{"The format has to contain %d string."});
  EXPECT_TRUE(e.SetRowNumberFormat("#%d"));
  EXPECT_EQ(e.RowNumberFormat(), "#%d");
}

// ---- The dataset exporter's rules ----

TEST(DataSetExportRules, RowValuesAndWidthsFollowTheFieldTypes) {
  struct Case {
    FieldType kind;
    int size;
    ExportValue stored;  // what the source holds (text or display text)
    bool boolean;
    ExportValue value;
    int width;
  };
  // Placeholders are as wide as their text: 13 for "** UNKNOWN **", 12 for "** BINARY **", 5 for
  // "False". A blob's bytes are not shown. A missing string stays null and later prints as "**
  // NULL **", whereas a missing date becomes an empty text. Date and time widths are those of the
  // formatted value, such as 10 for 14/03/2010.
  const Case cases[] = {
      {FieldType::Unknown, 0, "x", false, "** UNKNOWN **", 13},
      {FieldType::Blob, 0, "\xFF\xD8", false, "** BINARY **", 12},
      {FieldType::Graphic, 0, std::nullopt, false, "** BINARY **", 12},
      {FieldType::Boolean, 0, std::nullopt, true, "True", 5},
      {FieldType::Boolean, 0, std::nullopt, false, "False", 5},
      {FieldType::String, 30, std::nullopt, false, std::nullopt, 30},
      {FieldType::String, 30, "Paul", false, "Paul", 30},
      {FieldType::Memo, 10, "long text", false, "long text", 10},
      {FieldType::Date, 0, "14/03/2010", false, "14/03/2010", 10},
      {FieldType::Date, 0, std::nullopt, false, "", 10},
      {FieldType::Time, 0, "10:30", false, "10:30", 5},
      {FieldType::DateTime, 0, "", false, "", 16},
      {FieldType::Float, 0, "72,5", false, "72,5", 15},
      {FieldType::Smallint, 0, "172", false, "172", 15},
      {FieldType::Largeint, 0, "5", false, "5", 0},
  };
  MemorySource source;
  std::vector<MemorySource::Cell> row;
  for (const Case& c : cases) {
    source.fields.push_back({"F", "", c.kind, c.size, true});
    row.push_back({c.stored, c.boolean});
  }
  source.rows.push_back(row);
  DataSetExport e;
  exports::ApplyProgramSettings(e);
  e.DataSet = &source;
  e.GotoFirstRow();
  ExportValues values;
  e.FetchRow(values);
  ASSERT_EQ(values.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(values[i], cases[i].value) << i;
    EXPECT_EQ(e.ColumnDisplayWidth(static_cast<int>(i)), cases[i].width) << i;
  }
  // FetchRow also moves to the next row, so after the only row the source is at its end; a loop
  // that moved on itself would skip rows.
  EXPECT_TRUE(e.AtEnd());
  EXPECT_EQ(e.ColumnDisplayWidth(99), 0);
}

// The widths add up to 725, and six separators between seven columns make 731. The number field
// takes the fixed width of 15 for floats, not its size in the table.
TEST(DataSetExportRules, TheExportViewIs731CharactersWide) {
  MemorySource source = ThreeMembers();
  DataSetExport e;
  Configure(e, source);
  std::vector<int> widths;
  for (int i = 0; i < 7; ++i) widths.push_back(e.ColumnTextWidth(i));
  EXPECT_EQ(widths, (std::vector<int>{100, 100, 10, 10, 245, 15, 245}));
  EXPECT_EQ(e.LineWidth(), 731);
  EXPECT_EQ(e.CountRows(), 3u);
}

// An index past the last column is answered, not refused: the caption is empty and the column
// counts as invisible.
TEST(DataSetExportRules, CaptionIsTheDisplayNameElseTheFieldName) {
  MemorySource source;
  source.fields = {{"NOM", "Nom de famille", FieldType::String, 10, true}, {"PRENOM", "", FieldType::String, 10, false}};
  DataSetExport e;
  e.DataSet = &source;
  EXPECT_EQ(e.ColumnCaption(0), "Nom de famille");
  EXPECT_EQ(e.ColumnCaption(1), "PRENOM");
  EXPECT_EQ(e.ColumnCaption(2), "");
  EXPECT_TRUE(e.ColumnVisible(0));
  EXPECT_FALSE(e.ColumnVisible(1));
  EXPECT_FALSE(e.ColumnVisible(2));
  EXPECT_EQ(e.ColumnCount(), 2);
  EXPECT_TRUE(e.RowSelected(7));
}

// An "m" after hours means minutes and elsewhere the month, whatever its case, while "n" is always
// minutes. Quoted text is copied without its quotes, and names of days and months come out in
// French.
TEST(DateTimePattern, FormatsAndTheirWidths) {
  const double t = platform::EncodeDate(1999, 12, 12) + platform::EncodeTime(12, 12, 12, 12);
  // Day, month, hour, minute and second are all 12 here, so these cases check widths and forms but
  // cannot tell one part from another.
  const std::pair<const char*, const char*> cases[] = {
      {"dd/MM/yyyy", "12/12/1999"},
      {"hh:mm", "12:12"},
      {"hh:mm dd/MM/yyyy", "12:12 12/12/1999"},
      {"HH:mm:ss", "12:12:12"},
      {"d/m/yy h:n:s.zzz", "12/12/99 12:12:12.012"},
      {"dddd d mmmm", "dimanche 12 d\xE9" "cembre"},
      {"ddd mmm 'le' \"x\"", "dim. d\xE9" "c. le x"},
      {"ddddd t", "12/12/1999 12:12"},
      {"c", "12/12/1999 12:12:12"},
      {"am/pm a/p", "pm p"},
  };
  for (auto [pattern, text] : cases) EXPECT_EQ(FormatDateTimePattern(pattern, t), text) << pattern;
  // 4 March has a different day and month, so swapping them would show, and single letters give no
  // leading zero.
  EXPECT_EQ(FormatDateTimePattern("d/M", platform::EncodeDate(2024, 3, 4)), "4/3");
}

// "\r\n" is one line end, not two, and a line end that closes the text adds no empty line after
// it. Leading line ends do count, so "\n\nx" has two empty lines first.
TEST(SplitLines, BreaksAtEveryKindOfLineEnd) {
  EXPECT_TRUE(SplitLines("").empty());
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("\n\nx"), (std::vector<std::string>{"", "", "x"}));
}

}  // namespace
}  // namespace export_test
