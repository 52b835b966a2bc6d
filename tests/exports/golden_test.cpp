// Every target over the three-member fixture with the program's settings, byte for byte
// against files worked out by hand from the formats; and the same over an empty view.
#include <gtest/gtest.h>

#include <algorithm>

#include "exports/data_set_export.h"
#include "member_fixture.h"
#include "support/temp_dir.h"

namespace export_test {
namespace {

using exports::DataSetExport;
using exports::ExportType;

struct Target {
  ExportType type;
  const char* fileName;  // as the command gives it
  const char* written;   // as the run names it
  const char* golden;
};

const Target kTargets[] = {
    {ExportType::xtHTML, "Tatamix.htm", "Tatamix.HTM", "members.htm"},
    {ExportType::xtRTF, "Tatamix.rtf", "Tatamix.RTF", "members.rtf"},
    {ExportType::xtWord, "Tatamix.doc", "Tatamix.DOC", "members.rtf"},
    {ExportType::xtTXT, "Tatamix.txt", "Tatamix.TXT", "members.txt"},
    {ExportType::xtCSV, "Tatamix_dbf.csv", "Tatamix_dbf.CSV", "members.csv"},
    {ExportType::xtTAB, "Tatamix_dbf.tab", "Tatamix_dbf.TXT", "members.tab"},
    {ExportType::xtDIF, "Tatamix.dif", "Tatamix.DIF", "members.dif"},
    {ExportType::xtSYLK, "Tatamix.slk", "Tatamix.SLK", "members.slk"},
    {ExportType::xtExcel, "Tatamix.xls", "Tatamix.XLS", "members.xls.hex"},
};

std::string Golden(const Target& t) {
  return ReadGolden(t.golden);
}

// Runs one export of `source` into `dir` as the program does; returns the file's bytes.
std::string Export(MemorySource& source, const Target& t, const testing_support::TempDir& dir) {
  DataSetExport e;
  Configure(e, source);
  e.ExportType = t.type;
  e.FileName = (dir / t.fileName).string();
  exports::ExportOutcome outcome = e.Execute();
  EXPECT_TRUE(outcome.succeeded) << outcome.message;
  EXPECT_TRUE(outcome.wroteOutput);
  EXPECT_EQ(outcome.output, dir / t.written);
  return ReadFile(dir / t.written);
}

class GoldenExport : public ::testing::TestWithParam<Target> {};

TEST_P(GoldenExport, ThreeMembersMatchTheGoldenFileByteForByte) {
  testing_support::TempDir dir;
  MemorySource source = ThreeMembers();
  std::string bytes = Export(source, GetParam(), dir);
  EXPECT_EQ(bytes, Golden(GetParam()));
  // Nothing but the output is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(AllTargets, GoldenExport, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.golden).substr(8, 3) +
                                                       std::to_string(info.index); });

TEST(GoldenExport, TextLinesAreSevenPaddedCellsOf731Characters) {
  std::vector<std::string> lines = Lines(ReadGolden("members.txt"));
  ASSERT_EQ(lines.size(), 6u);  // captions, rule, three members, rule
  for (const std::string& l : lines) EXPECT_EQ(l.size(), 731u);
  EXPECT_EQ(lines[1], std::string(731, '-'));
  EXPECT_EQ(lines[5], std::string(731, '-'));
  EXPECT_EQ(lines[0].substr(202, 11), "NAISSANCE  ");  // padded to 10, then the joining blank
  EXPECT_EQ(lines[0].substr(470, 16), "ACTUEL          ");  // padded to 15, then the blank
  EXPECT_EQ(lines[2].substr(101, 10), "** NULL **");
}

TEST(GoldenExport, WebPageCarriesTheProgramsColoursLinksAndBlanks) {
  std::string page = ReadGolden("members.htm");
  EXPECT_NE(page.find("  <TABLE WIDTH=\"100%\" CELLPADDING=\"4\" CELLSPACING=\"0\" BORDER=\"1\" BGCOLOR=\"#FFFFCF\">\r\n"),
            std::string::npos);
  // The table's font in every cell: nothing stands between TABLE and its first TR.
  EXPECT_NE(page.find("BGCOLOR=\"#FFFFCF\">\r\n   <TR BGCOLOR=\"#336699\">\r\n    <TD><B><FONT COLOR=\"#FFFFFF\" "
                      "FACE=\"Arial,Helvetica\"><small>NOM</small>"),
            std::string::npos);
  EXPECT_NE(page.find("   <TR BGCOLOR=\"#FFFFFF\">\r\n    <TD><FONT COLOR=\"#000000\" FACE=\"Arial,Helvetica\"><small>LEROY</small>"
                      "</FONT></TD>"),
            std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"mailto:p.martin@club.fr\">mailto:p.martin@club.fr</A>"), std::string::npos);
  EXPECT_EQ(std::count(page.begin(), page.end(), '&'), 2);  // the two blank cells of MARTIN: &nbsp;
}

TEST(GoldenExport, RichTextRowsHaveSevenEdgesAndOddRowsTakeColourFive) {
  std::vector<std::string> lines = Lines(ReadGolden("members.rtf"));
  int rows = 0;
  for (const std::string& l : lines) {
    if (l.rfind("\\trowd", 0) != 0) continue;
    ++rows;
    for (const char* edge : {"\\cellx1458", "\\cellx2917", "\\cellx4375", "\\cellx5833", "\\cellx7292",
                             "\\cellx8750", "\\cellx10208\\pard"})
      EXPECT_NE(l.find(edge), std::string::npos) << edge;
  }
  EXPECT_EQ(rows, 4);
  std::string rtf = ReadGolden("members.rtf");
  EXPECT_NE(rtf.find("\\clcbpat5\\cltxlrtb\\cellx1458\\clvertalc \\clcbpat5"), std::string::npos);
  EXPECT_NE(rtf.find("{\\f1\\fs16\\b\\cf1\\cgrid0 NOM\\cell PRENOM\\cell"), std::string::npos);
  EXPECT_NE(rtf.find("\\'c9lodie\\cell "), std::string::npos);
}

// ---- Empty view ----

class EmptyExport : public ::testing::TestWithParam<Target> {};

TEST_P(EmptyExport, WritesPreambleCaptionsAndTableEndWithoutRows) {
  testing_support::TempDir dir;
  MemorySource source;
  source.fields = ExportViewFields();
  std::string bytes = Export(source, GetParam(), dir);
  std::string full = Golden(GetParam());
  switch (GetParam().type) {
    case ExportType::xtHTML:
      EXPECT_EQ(bytes, ReadGolden("empty.htm"));
      break;
    case ExportType::xtTXT:
      EXPECT_EQ(bytes, ReadGolden("empty.txt"));
      break;
    case ExportType::xtCSV:
    case ExportType::xtTAB:
      EXPECT_EQ(bytes, full.substr(0, full.find("\r\n") + 2));  // the captions line alone
      break;
    case ExportType::xtDIF: {
      std::string expected = full.substr(0, full.find("-1,0\r\nBOT", full.find("BOT") + 3)) + "-1,0\r\nEOD\r\n";
      expected.replace(expected.find("TUPLES\r\n0,3"), 11, "TUPLES\r\n0,0");
      EXPECT_EQ(bytes, expected);
      break;
    }
    case ExportType::xtSYLK:
      EXPECT_EQ(bytes, full.substr(0, full.find("C;X1;Y2")) + "E\r\n");
      break;
    case ExportType::xtRTF:
    case ExportType::xtWord: {
      // Everything up to the captions row, then the table end and the close.
      size_t firstRow = full.find("\\trowd", full.find("\\trowd") + 1);
      EXPECT_EQ(bytes, full.substr(0, firstRow) + "\\pard\\nowidctlpar\\widctlpar\\adjustright {\r\n}}");
      break;
    }
    case ExportType::xtExcel: {
      // Preamble and captions (up to the first data cell, row 1), then EOF.
      std::string captionsEnd = full.substr(0, full.find(std::string("\x01\x00\x00\x00\x40\x80", 6)) - 4);
      EXPECT_EQ(bytes, captionsEnd + std::string("\x0A\x00\x00\x00", 4));
      break;
    }
    default:
      FAIL();
  }
}

INSTANTIATE_TEST_SUITE_P(AllTargets, EmptyExport, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.golden).substr(8, 3) +
                                                       std::to_string(info.index); });

}  // namespace
}  // namespace export_test
