// The targets' writers on their own: escaping of special characters, quoting, line breaks
// inside cells, and the options the program does not use.
#include <gtest/gtest.h>

#include "exports/byte_sink.h"
#include "exports/html_writer.h"
#include "exports/rtf_writer.h"
#include "exports/text_writers.h"
#include "member_fixture.h"

namespace export_test {
namespace {

using namespace exports;

// Builds a row from plain values, numbering the columns from 1. A null value gets the text "**
// NULL **" while its `value` stays null, so a test can tell a null from a cell that merely holds
// that text.
ExportRow Cells(std::vector<ExportValue> values, int width = 0) {
  ExportRow row;
  int n = 1;
  for (ExportValue& v : values) {
    ExportCell c;
    // The text is copied before the value is moved into the cell on the next line; the other way
    // round it would read a moved-from string.
    c.text = v ? *v : "** NULL **";
    c.value = std::move(v);
    c.columnNumber = n++;
    c.textWidth = width;
    row.push_back(std::move(c));
  }
  return row;
}

// A small layout with only the caption option on by default. Tests change the fields they care
// about on the returned copy.
ExportLayout Layout(int columns, ExportOptionSet options = {ExportOption::xoShowHeader}) {
  ExportLayout l;
  l.columnCount = columns;
  l.lineWidth = 9;
  l.totalRows = 1;
  l.title = "TDATASETEXPORT";
  l.options = options;
  return l;
}

// Drives any writer through its calls in the order a whole export needs, with one row at index 0
// and no header lines, footer lines or creation line. Captions is not called, so the output holds
// none even when xoShowHeader is set; tests about captions make the calls themselves.
template <typename W, typename... Args>
std::string Write(const ExportRow& row, Args&&... args) {
  MemorySink sink;
  W w(sink, std::forward<Args>(args)...);
  w.Preamble();
  w.HeaderLines({});
  w.Row(row, 0);
  w.TableEnd();
  w.Footer({}, std::nullopt);
  return sink.Data();
}

TEST(QuoteCell, DoublesQuotesAndEnclosesTextsWithBlanksCommasQuotesOrLineBreaks) {
  const struct {
    const char* text;
    bool always;
    const char* quoted;
  } cases[] = {
      {"DUPONT", false, "DUPONT"},       {"** NULL **", false, "\"** NULL **\""}, {"72,5", false, "\"72,5\""},
      {"dit \"Jo\"", false, "\"dit \"\"Jo\"\"\""}, {"a\"b", false, "\"a\"\"b\""}, {"", false, ""},
      {"un\ndeux", false, "\"un\ndeux\""}, {"un\r\ndeux", false, "\"un\r\ndeux\""}, {"un\rdeux", false, "\"un\rdeux\""},
      {"", true, "\"\""},                {"x", true, "\"x\""},
  };
  // With `always` false, an empty text stays empty; with it true, the same text becomes a pair of
  // quotes.
  for (const auto& c : cases) EXPECT_EQ(QuoteCell(c.text, c.always), c.quoted) << c.text;
}

TEST(LineOutput, SplitsPiecesAtEveryKindOfLineBreak) {
  MemorySink sink;
  LineOutput out(sink);
  // The first piece mixes all three kinds of break and gives four lines. An empty piece still
  // gives one blank line, while the break that ends "end\n" closes its line without adding
  // another.
  out.Add("a\r\nb\nc\rd");
  out.Add("");
  out.Add("end\n");
  EXPECT_EQ(sink.Data(), "a\r\nb\r\nc\r\nd\r\n\r\nend\r\n");
}

TEST(HtmlWriter, EscapesMarkupInCellsAndKeepsLinksWorking) {
  HTMLOptions o;
  // The three cells cover plain markup, a link whose ampersand must be escaped both in the address
  // and in the shown text, and an empty cell, which is filled with a non-breaking space.
  std::string page = Write<HtmlWriter>(Cells({"O'Brien & <Fils> \"Jr\"", "http://club.fr/?a=1&b=2", ""}), Layout(3), o,
                                       "gen");
  EXPECT_NE(page.find("<small>O'Brien &amp; &lt;Fils&gt; &quot;Jr&quot;</small>"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"http://club.fr/?a=1&amp;b=2\">http://club.fr/?a=1&amp;b=2</A>"), std::string::npos);
  EXPECT_NE(page.find("<small>&nbsp;</small>"), std::string::npos);
  EXPECT_EQ(page.find("<Fils>"), std::string::npos);
}

TEST(HtmlWriter, LinksNeedTheSchemeAsWrittenAndANonNullValue) {
  HTMLOptions o;
  ExportRow row = Cells({"MAILTO:x@y.fr", std::nullopt, "news:fr.sport"});
  row[1].text = "http:";  // a null value is never a link, whatever its text
  std::string page = Write<HtmlWriter>(row, Layout(3), o, "gen");
  EXPECT_EQ(page.find("HREF=\"MAILTO"), std::string::npos);
  EXPECT_EQ(page.find("HREF=\"http:"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"news:fr.sport\">"), std::string::npos);
  // The same row is written again with links switched off, so the news: cell that was an anchor a
  // moment ago must now be plain text.
  o.Options.Exclude(HTMLOption::hoAutoLink);
  EXPECT_EQ(Write<HtmlWriter>(row, Layout(3), o, "gen").find("<A "), std::string::npos);
}

TEST(HtmlWriter, OptionsShapeTableCaptionsWidthsAndAlignment) {
  HTMLOptions o;
  // An empty option set turns every optional part off, which is why the title and rule lines are
  // expected to be absent below.
  o.Options = {};
  ExportRow caps = Cells({"NOM"});
  caps[0].widthText = "30%";
  caps[0].alignment = Alignment::Right;
  MemorySink sink;
  HtmlWriter w(sink, Layout(1), o, "gen");
  w.Preamble();
  w.HeaderLines({"<H1>Club</H1>"});
  w.Captions(caps);
  w.Row(Cells({"a"}), 1);  // odd, but odd-row colouring is off
  w.TableEnd();
  w.Footer({"Fin"}, std::string("Created: 01/01/2024"));
  std::vector<std::string> lines = Lines(sink.Data());
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("<H1>Club</H1>"));  // the caller's header lines are its own markup
  EXPECT_FALSE(has("  <TITLE></TITLE>"));
  EXPECT_FALSE(has("  <HR>"));
  EXPECT_TRUE(has("  <TABLE WIDTH=\"100%\" CELLPADDING=\"4\" CELLSPACING=\"0\" BGCOLOR=\"#FFFFFF\">"));
  EXPECT_TRUE(has("    <TD WIDTH=\"30%\" ALIGN=\"RIGHT\"><FONT COLOR=\"#FFFFFF\" FACE=\"Arial,Helvetica\"><small>NOM</small>"
                  "</FONT></TD>"));
  EXPECT_TRUE(has("   <TR>"));
  ASSERT_GE(lines.size(), 5u);
  // The footer line and the creation line come before the closing tags, and nothing may follow the
  // end of the page.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
            (std::vector<std::string>{"Fin", "Created: 01/01/2024", " </FONT>", " </BODY>", "</HTML>"}));
}

TEST(HtmlWriter, ColoursAreWrittenAsStoredInSixOrMoreHexDigits) {
  EXPECT_EQ(HtmlColor(0x0000FF), "#0000FF");
  // 16777167 is FFFFCF in hex, and the digits come out in that order with no swap of red and blue.
  EXPECT_EQ(HtmlColor(16777167), "#FFFFCF");
  EXPECT_EQ(HtmlColor(0), "#000000");
  // A value wider than six digits is neither cut nor masked: all eight digits are written.
  EXPECT_EQ(HtmlColor(clWindowText), "#80000008");
}

TEST(RtfWriter, EscapesControlCharactersAndWritesHighBytesAsHex) {
  // Backslash and braces get a backslash before them, and bytes above the ASCII range become a
  // quote escape with two lower-case hex digits, E9 giving 'e9.
  EXPECT_EQ(RtfEscape("a\\b{c}d \xE9\x80"), "a\\\\b\\{c\\}d \\'e9\\'80");
  RTFOptions o;
  std::string doc = Write<RtfWriter>(Cells({"{\\b gras}"}), Layout(1), o);
  EXPECT_NE(doc.find(" \\{\\\\b gras\\}\\cell }"), std::string::npos);
}

// Groups of a rich text document nest properly: escaped braces do not count.
bool GroupsBalance(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      // Skips the character after a backslash. In "{\}}" the first closing brace is passed over
      // and the second closes the group, which gives depth 0.
      ++i;
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

TEST(RtfWriter, DocumentsStayWellFormedWhateverTheirTexts) {
  EXPECT_TRUE(GroupsBalance(ReadGolden("members.rtf")));
  RTFOptions o;
  MemorySink sink;
  RtfWriter w(sink, Layout(3), o);
  w.Preamble();
  // Unbalanced braces and lone backslashes go through each place a text can enter: header lines,
  // captions, cells, footer and creation line. One unescaped backslash would swallow the brace
  // that closes its group.
  w.HeaderLines({"}}{", "\\"});
  w.Captions(Cells({"{", "}", "\\"}));
  w.Row(Cells({"a}b", "{\\rtf1", "\\"}), 0);
  w.TableEnd();
  w.Footer({"}"}, std::string("{"));
  EXPECT_TRUE(GroupsBalance(sink.Data()));
}

TEST(RtfWriter, GridLinesFontsAndCellEdges) {
  RTFOptions o;  // defaults: grid lines and odd-row colouring
  o.CustomSettings.HeaderFont.italic = o.CustomSettings.HeaderFont.underline = true;
  o.CustomSettings.HeaderFont.strikeOut = true;
  // RTF counts font sizes in half points, so size 10 is expected as \fs20 in the caption row.
  o.CustomSettings.HeaderFont.size = 10;
  o.CustomSettings.TableFont.family = FontFamily::Roman;
  o.CustomSettings.TableFont.charset = FontCharset::Oem;
  o.CustomSettings.TableFont.name = "Courier";
  MemorySink sink;
  ExportLayout l = Layout(2);
  l.pixelsPerInch = 120;
  RtfWriter w(sink, l, o);
  w.Preamble();
  w.HeaderLines({"Liste {A}"});
  w.Captions(Cells({"X", "Y"}));
  // Row index 1 is odd, so the default odd-row colouring applies to it.
  w.Row(Cells({"1", "2"}), 1);
  w.TableEnd();
  w.Footer({"F"}, std::nullopt);
  const std::string& d = sink.Data();
  // The changed table font is entry 2 of the font table, with its family, character set and name
  // all taken from the settings; the second closing brace ends the table.
  EXPECT_NE(d.find("{\\f2\\froman\\fcharset255 Courier;}}"), std::string::npos);
  EXPECT_NE(d.find("\\par \\pard\\plain\\f0\\fs16\\cf0 Liste \\{A\\}\r\n"), std::string::npos);
  EXPECT_NE(d.find(" {\\f1\\fs20\\b\\i\\ul\\strike\\cf1\\cgrid0 X\\cell Y\\cell }"), std::string::npos);
  // 1400 twips per cell at 120 pixels per inch: 1 × 100 ÷ 120 × 1400 = 1166.67, then 2333.33.
  EXPECT_NE(d.find("\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                   "\\clbrdrr\\brdrs\\brdrw10 \\clcbpat5\\cltxlrtb\\cellx1167"),
            std::string::npos);
  EXPECT_NE(d.find("\\cellx2333\\pard"), std::string::npos);
  // The footer paragraph is the last text, and the two braces after it close the open groups, so
  // nothing is left hanging at the end of the document.
  EXPECT_TRUE(d.ends_with("{\\row}\r\n\\pard\\nowidctlpar\\widctlpar\\adjustright {\r\n"
                         "\\par \\pard\\plain\\f0\\fs16\\cf0 F\r\n}}"));
}

TEST(RtfWriter, CellEdgesRoundHalfToEven) {
  // The edge is column × 100 ÷ pixels per inch × twips: 1 × 100 ÷ 96 × 1400 = 1458.33, which
  // rounds to 1458. Exact halves go to the even neighbour, as the last two cases show.
  EXPECT_EQ(RtfCellEdge(1, 96, 1400), 1458);
  EXPECT_EQ(RtfCellEdge(7, 96, 1400), 10208);
  EXPECT_EQ(RtfCellEdge(1, 100, 50), 50);
  EXPECT_EQ(RtfCellEdge(1, 200, 5), 2);  // 2.5
  EXPECT_EQ(RtfCellEdge(3, 200, 5), 8);  // 7.5
}

TEST(TabWriter, ATabInsideACellBecomesABlank) {
  ExportLayout l = Layout(2);
  // A tab separates columns here, so one left inside a value would shift the cells after it into
  // the wrong column.
  EXPECT_EQ(Write<TabWriter>(Cells({"a\tb", "c"}), l), "a b\tc\r\n");
}

// Spreadsheet programs read K"say "hi"" as say "hi"; a doubled quote would show twice.
TEST(SylkWriter, SemicolonsInsideTextsAreDoubledAndQuotesKeptSingle) {
  // A semicolon separates the fields of a SYLK record, so one inside a text must be doubled. X is
  // the column and Y the row, and the third cell has a quote right before its semicolon, where the
  // two rules meet.
  std::string s = Write<SylkWriter>(Cells({"a;b", "say \"hi\"", "a\";b"}), Layout(3));
  EXPECT_EQ(s,
            "ID;PTDATASETEXPORT\r\nC;X1;Y1;K\"a;;b\"\r\nC;X2;Y1;K\"say \"hi\"\"\r\nC;X3;Y1;K\"a\";;b\"\r\nE\r\n");
}

// A line break inside a value stays as it is, inside quotes: the row is still one record.
TEST(CsvWriter, AValueWithALineBreakOrAQuoteKeepsItsRowWhole) {
  // Only cells that need quotes get them: z stays bare, and the line end inside the second value
  // is kept before its closing quote.
  EXPECT_EQ(Write<CsvWriter>(Cells({"un\ndeux", "trois\r\n", "x\"y", "z"})),
            "\"un\ndeux\",\"trois\r\n\",\"x\"\"y\",z\r\n");
}

TEST(PlainTextWriter, RulePlacementFollowsCaptionsAndLines) {
  MemorySink sink;
  // With both line options set and captions off, one rule stands after the header lines and one
  // before the footer lines, each as long as lineWidth, here 5 dashes.
  ExportLayout l = Layout(2, {ExportOption::xoHeaderLine, ExportOption::xoFooterLine});  // no captions
  l.lineWidth = 5;
  PlainTextWriter w(sink, l);
  w.Preamble();
  w.HeaderLines({"Club"});
  w.Row(Cells({"abc", "d"}, 2), 0);  // a text longer than its width is kept whole
  w.TableEnd();
  w.Footer({"Fin"}, std::string("Created: x"));
  EXPECT_EQ(sink.Data(), "Club\r\n-----\r\nabc d \r\n-----\r\nFin\r\nCreated: x\r\n");
}

}  // namespace
}  // namespace export_test
