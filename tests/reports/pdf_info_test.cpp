// The author added to a finished PDF: every object behind the insertions must still be found
// where the cross-reference table says, and a file of another shape is refused whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "pages/render/pdf_info.h"

namespace {

// A three-object PDF laid out as Qt's writer lays its files out: the information dictionary
// and the XMP metadata first, one classic cross-reference table at the end.
std::string SmallPdf() {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  const std::string xmp =
      "<x:xmpmeta><rdf:RDF><rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">"
      "<dc:title/></rdf:Description></rdf:RDF></x:xmpmeta>";
  object("<<\n/Title (T)\n>>");
  object("<<\n/Type /Metadata /Subtype /XML\n/Length " + std::to_string(xmp.size()) + "\n>>\nstream\n" + xmp +
         "\nendstream");
  object("<<\n/Type /Catalog /Metadata 2 0 R\n>>");
  const size_t table = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (size_t at : offsets) {
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    pdf += entry;
  }
  pdf += "trailer\n<<\n/Size 4\n/Info 1 0 R\n/Root 3 0 R\n>>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  return pdf;
}

// Where the table and its entries say each object starts.
size_t StartOf(const std::string& pdf, int object) {
  const size_t table = std::stoul(pdf.substr(pdf.rfind("startxref") + 10));
  EXPECT_EQ(pdf.compare(table, 4, "xref"), 0);
  return std::stoul(pdf.substr(table + 9 + 20 * static_cast<size_t>(object), 10));  // after "xref\n0 4\n"
}

TEST(PdfAuthor, GoesInTheDictionaryAndTheMetadataAndEveryObjectIsStillWhereTheTableSays) {
  const std::string pdf = pages::WithPdfAuthor(SmallPdf(), "Club « A & B »");
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(pdf.compare(StartOf(pdf, n), 7, std::to_string(n) + " 0 obj"), 0) << n;
  // « and » are U+00AB and U+00BB in the dictionary's UTF-16 text.
  EXPECT_NE(pdf.find("<<\n/Author <FEFF0043006C00750062002000AB002000410020002600200042002000BB>\n/Title"),
            std::string::npos)
      << pdf;
  const size_t stream = pdf.find("stream\n") + 7;
  const size_t length = std::stoul(pdf.substr(pdf.find("/Length ") + 8));
  EXPECT_EQ(pdf.compare(stream + length, 10, "\nendstream"), 0);  // the metadata's length follows it
  EXPECT_NE(pdf.find("<dc:creator>\n        <rdf:Seq>\n          <rdf:li>Club « A &amp; B »</rdf:li>"),
            std::string::npos);
}

TEST(PdfAuthor, AFileOfAnotherShapeIsRefused) {
  std::string noTable = SmallPdf();
  noTable.replace(noTable.rfind("xref\n0 4"), 4, "XREF");
  std::string noInfo = SmallPdf();
  noInfo.replace(noInfo.find("/Info 1 0 R"), 11, "/Info 9 0 R");
  for (const std::string& bad : {std::string("not a PDF"), noTable, noInfo})
    EXPECT_THROW(pages::WithPdfAuthor(bad, "Club"), std::runtime_error);
}

}  // namespace
