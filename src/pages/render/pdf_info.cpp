/*
 * Adds an author to a finished PDF held in memory by editing its bytes. WithPdfAuthor finds the
 * places to change and hands each edit to Splice, which brings the cross-reference data into step,
 * so the next edit starts from matching offsets. An edit shifts the bytes behind it, so positions
 * found together are used from the back of the file to the front. A file without the expected
 * structure ends in an exception.
 */
#include "pages/render/pdf_info.h"

#include <QString>
#include <cstdio>
#include <stdexcept>

namespace pages {
namespace {

[[noreturn]] void Unexpected(const char* what) {
  throw std::runtime_error(std::string("the PDF cannot take its author: ") + what);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips blanks and line ends, reads the decimal digits and leaves `at` just behind them, which
// callers use to measure how wide the number is.
size_t ParseNumber(const std::string& pdf, size_t& at) {
  while (at < pdf.size() && (pdf[at] == ' ' || pdf[at] == '\r' || pdf[at] == '\n')) ++at;
  if (at >= pdf.size() || !IsDigit(pdf[at])) Unexpected("a number is missing");
  size_t value = 0;
  for (; at < pdf.size() && IsDigit(pdf[at]); ++at) value = value * 10 + static_cast<size_t>(pdf[at] - '0');
  return value;
}

// Replaces `removed` bytes at `at` by `bytes`; every object behind `at` moves, so the
// cross-reference entries behind it and the table's own start follow.
void Splice(std::string& pdf, size_t at, size_t removed, std::string_view bytes) {
  const size_t mark = pdf.rfind("startxref");
  if (mark == std::string::npos) Unexpected("no startxref");
  size_t numberEnd = mark + 9;
  const size_t table = ParseNumber(pdf, numberEnd);
  const size_t numberStart = pdf.find_first_of("0123456789", mark + 9);
  if (table >= mark || at + removed > table || pdf.compare(table, 4, "xref") != 0)
    Unexpected("no cross-reference table");
  const long long delta = static_cast<long long>(bytes.size()) - static_cast<long long>(removed);

  size_t p = table + 4;
  for (;;) {
    while (p < pdf.size() && (pdf[p] == ' ' || pdf[p] == '\r' || pdf[p] == '\n')) ++p;
    if (pdf.compare(p, 7, "trailer") == 0) break;
    ParseNumber(pdf, p);  // the first object of the subsection
    const size_t count = ParseNumber(pdf, p);
    while (p < pdf.size() && (pdf[p] == ' ' || pdf[p] == '\r' || pdf[p] == '\n')) ++p;
    if (p + count * 20 > mark) Unexpected("a cross-reference subsection runs past the table");
    // An entry is 20 bytes: ten offset digits, a space, five generation digits, a space, the
    // letter n or f, and a two-byte line end. The letter is therefore at 17.
    for (size_t i = 0; i < count; ++i, p += 20) {
      size_t digits = p;
      const size_t offset = ParseNumber(pdf, digits);
      if (digits != p + 10 || pdf[p + 17] != 'n') continue;  // free entries keep their link
      if (offset < at) continue;
      char moved[11];
      // With 30 bytes inserted at 500, offset 900 becomes 0000000930 and 480 stays. The width
      // remains ten digits, so `p` and the later entries keep their places.
      std::snprintf(moved, sizeof moved, "%010lld", static_cast<long long>(offset) + delta);
      pdf.replace(p, 10, moved, 10);
    }
  }
  // This number lies behind `at`, so it is rewritten first; the other order would leave
  // numberStart pointing into shifted bytes.
  pdf.replace(numberStart, numberEnd - numberStart, std::to_string(static_cast<long long>(table) + delta));
  pdf.replace(at, removed, bytes);
}

// Writes UTF-16 units in hex after the byte order mark FEFF, so parentheses and backslashes need
// no escaping: "Al" becomes <FEFF0041006C>.
std::string PdfTextString(std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::string out = "<FEFF";
  char unit[5];
  for (QChar c : text) {
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c.unicode()));
    out += unit;
  }
  return out + ">";
}

std::string XmlText(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string WithPdfAuthor(std::string pdf, std::string_view authorUtf8) {
  // The information dictionary the trailer names.
  const size_t trailer = pdf.rfind("trailer");
  const size_t infoKey = trailer == std::string::npos ? std::string::npos : pdf.find("/Info", trailer);
  if (infoKey == std::string::npos) Unexpected("no /Info in the trailer");
  size_t at = infoKey + 5;
  const size_t info = ParseNumber(pdf, at);
  const std::string header = std::to_string(info) + " 0 obj";
  // The leading line feed keeps object 12 from matching inside "112 0 obj". A header at the very
  // start of the file has none, hence the separate test.
  size_t object = pdf.find("\n" + header);
  if (pdf.compare(0, header.size(), header) == 0) object = 0;
  const size_t open = object == std::string::npos ? std::string::npos : pdf.find("<<", object);
  if (open == std::string::npos || open > trailer) Unexpected("no information dictionary");
  Splice(pdf, open + 2, 0, "\n/Author " + PdfTextString(authorUtf8));

  // The XMP metadata, when the file has some: dc:creator beside dc:title.
  const std::string dc = "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">";
  const size_t description = pdf.find(dc);
  if (description == std::string::npos) return pdf;
  const std::string creator = "\n      <dc:creator>\n        <rdf:Seq>\n          <rdf:li>" + XmlText(authorUtf8) +
                              "</rdf:li>\n        </rdf:Seq>\n      </dc:creator>";
  const size_t length = pdf.rfind("/Length", description);
  const size_t stream = pdf.rfind("stream", description);
  if (length == std::string::npos || stream == std::string::npos || length > stream) Unexpected("no metadata length");
  size_t lengthEnd = length + 7;
  const size_t stored = ParseNumber(pdf, lengthEnd);
  const size_t lengthStart = pdf.find_first_of("0123456789", length + 7);
  // The length stands ahead of the metadata, so inserting the creator first leaves lengthStart and
  // lengthEnd valid.
  Splice(pdf, description + dc.size(), 0, creator);
  Splice(pdf, lengthStart, lengthEnd - lengthStart, std::to_string(stored + creator.size()));
  return pdf;
}

}  // namespace pages
