// Reading the files members are imported from: a CSV's delimiter and encoding found from its
// bytes, the XML reader's refusals, and a spreadsheet whose repeats would fill the memory.
#include "club/sheet_reading.h"

#include <gtest/gtest.h>

#include <fstream>

#include "club/companion_table.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using club::SheetData;

// Gives the CSV, XML and ODS readers input built in the test and compares what they return, or the
// ClubError they throw, with what is expected. CSV bytes come from a table of cases, XML is pulled
// token by token, and ODS files are made by a Python script in a temporary folder, then read from
// disk. Each test builds its own input, so they can run alone or in a different order.
struct CsvCase {
  const char* what;
  std::string bytes;
  const char* encoding;
  char delimiter;
  // Expected cells are in UTF-8 whatever the encoding of the bytes. A blank line counts as a row
  // of no cells, while the line end after the last row adds none.
  std::vector<std::vector<std::string>> rows;
};

TEST(SheetReading, ACsvsDelimiterAndEncodingAreFoundFromItsBytes) {
  // A hex escape swallows the hex digits after it, so an accented byte before a letter from a to f
  // needs the literal split in two. The byte 9C is œ in Windows-1252 but a control character in
  // ISO 8859-1, so the first case tells the two apart.
  const CsvCase kCases[] = {
      {"semicolons in Windows-1252", "Nom;Pr\xe9nom\r\nL\x9cuf;Z\xf6\r\n", "Windows-1252", ';', {{"Nom", "Prénom"}, {"Lœuf", "Zö"}}},
      {"commas in UTF-8 with a BOM", "\xEF\xBB\xBFNom,Ville\nDUPONT,\"Paris, 11e\"\n", "UTF-8 (BOM)", ',',
       {{"Nom", "Ville"}, {"DUPONT", "Paris, 11e"}}},
      {"tabs, a comma inside", "Nom\tNote\nA\t1,5\nB\t2,5\n", "UTF-8", '\t', {{"Nom", "Note"}, {"A", "1,5"}, {"B", "2,5"}}},
      {"pipes", "Nom|Ville\nA|B\n", "UTF-8", '|', {{"Nom", "Ville"}, {"A", "B"}}},
      {"quotes doubled and a break", "a,b\n\"x \"\"y\"\"\",\"1\r\n2\"\n", "UTF-8", ',', {{"a", "b"}, {"x \"y\"", "1\r\n2"}}},
      {"a last line without its end, an empty line", "a;b\n\n1;2", "UTF-8", ';', {{"a", "b"}, {}, {"1", "2"}}},
      {"semicolons win over the commas of their values", "Nom;Poids\nA;72,5\nB;80,25\n", "UTF-8", ';',
       {{"Nom", "Poids"}, {"A", "72,5"}, {"B", "80,25"}}},
  };
  for (const CsvCase& c : kCases) {
    const SheetData sheet = club::ReadCsvBytes(c.bytes);
    EXPECT_EQ(sheet.encoding, c.encoding) << c.what;
    EXPECT_EQ(sheet.delimiter, c.delimiter) << c.what;
    EXPECT_EQ(sheet.rows, c.rows) << c.what;
  }
  EXPECT_EQ(club::ReadCsvBytes("a,b\n\"1\n2\",3\nz,y\n").lines, (std::vector<int64_t>{1, 2, 4}))
      << "a row's line is where it starts";
}

TEST(SheetReading, TheXmlReaderRefusesWhatASpreadsheetNeverHolds) {
  // XML itself defines five entities and nbsp is not among them. Character 0 and D800, half of a
  // surrogate pair, are not XML characters even when written as references.
  const std::pair<const char*, const char*> kBad[] = {
      {"<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>", "document type"},
      {"<x>&nbsp;</x>", "does not define"},
      {"<x><y></x>", "closes <x> which is not open"},
      {"<x><y>", "ends with <y> open"},
      {"<x a=1/>", "unquoted attribute"},
      {"<x>&#0;</x>", "bad character reference"},
      {"<x>&#xD800;</x>", "bad character reference"},
      {"<x><!-- open", "inside a comment"},
  };
  for (const auto& [xml, message] : kBad) {
    try {
      club::XmlReader reader(xml);
      // Reads to the end because an element left open is known only once the input runs out.
      while (reader.Next() != club::XmlReader::Token::kEndOfDocument) {
      }
      ADD_FAILURE() << xml;
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << xml << ": " << e.what();
    }
  }
  club::XmlReader ok("<?xml version=\"1.0\"?><t:x t:a='1 &amp; 2'><![CDATA[<b>]]>&#233;&#x20AC;<y/></t:x>");
  // The XML declaration gives no token, so the first one is the element; the names lose their
  // prefixes.
  ASSERT_EQ(ok.Next(), club::XmlReader::Token::kStart);
  EXPECT_EQ(ok.Name(), "x");
  ASSERT_NE(ok.Attribute("a"), nullptr);
  EXPECT_EQ(*ok.Attribute("a"), "1 & 2");
  ASSERT_EQ(ok.Next(), club::XmlReader::Token::kText);
  EXPECT_EQ(ok.Text(), "<b>");
  // The CDATA section and the character references beside it come as separate text tokens, so a
  // caller who wants an element's whole text has to join them.
  ASSERT_EQ(ok.Next(), club::XmlReader::Token::kText);
  EXPECT_EQ(ok.Text(), "é€");
  EXPECT_EQ(ok.Next(), club::XmlReader::Token::kStart);
  EXPECT_EQ(ok.Next(), club::XmlReader::Token::kEnd);
  EXPECT_EQ(ok.Next(), club::XmlReader::Token::kEnd);
  EXPECT_EQ(ok.Next(), club::XmlReader::Token::kEndOfDocument);
}

// An ODS whose rows and cells repeat a million times, as every sheet ends: the empty ones cost
// nothing, a value repeated past the limits is refused.
TEST(SheetReading, RepeatsOfAnOdsAreWrittenOutOnlyBeforeAValue) {
  if (!testing_support::PythonHas("zipfile")) GTEST_SKIP() << "/usr/bin/python3 is needed to make the file";
  testing_support::TempDir dir;
  const char* kMake = R"PY(
import sys, zipfile
def make(path, table):
    z = zipfile.ZipFile(path, 'w')
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
    z.writestr('content.xml', '<office:document-content %s><office:body><office:spreadsheet>'
               '<table:table table:name="A">%s</table:table><table:table table:name="B"><table:table-row>'
               '<table:table-cell office:value-type="string"><text:p>other sheet</text:p></table:table-cell>'
               '</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>' % (ns, table))
    z.close()
cell = lambda t: '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % t
make(sys.argv[1] + '/empty.ods',
     '<table:table-row>' + cell('Nom') + cell('CP') + '<table:table-cell table:number-columns-repeated="16382"/></table:table-row>'
     '<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>'
     '<table:table-row>' + cell('DUPONT') + '<table:table-cell office:value-type="float" office:value="1000"><text:p>01000</text:p></table:table-cell></table:table-row>'
     '<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>')
make(sys.argv[1] + '/wide.ods',
     '<table:table-row><table:table-cell table:number-columns-repeated="16384" office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row>')
)PY";
  // The unnamed stream closes at the end of this statement, so the whole script is on disk before
  // Python opens it.
  std::ofstream(dir / "make.py") << kMake;
  auto run = testing_support::RunProgram("/usr/bin/python3", {(dir / "make.py").string(), dir.path().string()}, dir / "err");
  ASSERT_EQ(run.status, 0) << run.err;
  const SheetData sheet = club::ReadSheetFile(dir / "empty.ods");
  // The two blank rows are kept because DUPONT comes after them; the blank cells and rows past the
  // last value are dropped. The postal code is the cell's displayed text, 01000, not its number
  // 1000, and the second sheet is not read.
  EXPECT_EQ(sheet.rows, (std::vector<std::vector<std::string>>{{"Nom", "CP"}, {}, {}, {"DUPONT", "01000"}}));
  EXPECT_EQ(sheet.lines, (std::vector<int64_t>{1, 2, 3, 4}));
  try {
    club::ReadSheetFile(dir / "wide.ods");
    ADD_FAILURE() << "a value in 16,384 columns was taken";
  } catch (const club::ClubError& e) {
    EXPECT_NE(std::string(e.what()).find("beyond column 1024"), std::string::npos) << e.what();
  }
}

}  // namespace
