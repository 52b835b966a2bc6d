// The three writers behind SheetFile. Each writes to the aside file by its path (the libraries
// open files by name); the aside file's own descriptor keeps it ours until it is put in place.
//
// XLSX: libxlsxwriter in constant-memory mode (each row goes to a temporary file as it is
// written, strings inline), one format per number of decimals, one for dates (dd/mm/yyyy) and
// one for texts ("@", so a text typed over keeps being text). Dates before 1900 have no serial
// number in the format and are written as their dd/mm/yyyy text.
// ODS: mimetype (stored, first, as readers require), content.xml streamed row by row,
// styles.xml, meta.xml, META-INF/manifest.xml. A text cell is office:value-type="string"
// with its blanks runs as <text:s/>, tabs <text:tab/>, a paragraph per line (LibreOffice drops
// a <text:line-break/> inside a cell). Dates before 1900 are texts, as in the XLSX.
// CSV: UTF-8 with a BOM (the desktop spreadsheets then read it as UTF-8), comma-separated,
// a field quoted when it holds a comma, a quote, a line break or leading/trailing blanks;
// numbers with the decimal comma and dates dd/mm/yyyy, as the program shows them.
#include "exports/sheet_file.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <array>
#include <cstring>
#include <map>

#include "exports/byte_sink.h"
#include "exports/export_messages.h"
#include "platform/file_place.h"
#include "platform/numbers.h"
#include "platform/regional.h"

namespace exports {
namespace {

// Keeps the last two digits of a number that must not be negative: 7 gives 07 and 123 gives 23.
std::string TwoDigits(int n) { return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

// Splits the number into two pairs: 1985 gives 19 and 85, 987 gives 09 and 87. Digits above the
// thousands are lost.
std::string FourDigits(int n) { return TwoDigits(n / 100) + TwoDigits(n % 100); }

std::string DateText(const SheetCell& c) { return TwoDigits(c.day) + "/" + TwoDigits(c.month) + "/" + FourDigits(c.year); }

// The year-first form that office:date-value requires, whatever the cell shows.
std::string IsoDate(const SheetCell& c) { return FourDigits(c.year) + "-" + TwoDigits(c.month) + "-" + TwoDigits(c.day); }

// The number as XML attributes want it: a point, no exponent for the values a club holds.
std::string PointNumber(double value, int decimals) {
  // A negative count of decimals means that none is fixed; the general form then gets 15 as its
  // precision, the number of decimal digits a double is sure to carry.
  return decimals >= 0 ? platform::FormatFixedPoint(value, decimals) : platform::FormatGeneral(value, 15);
}

// For text that people read, such as 12,50; XML attributes take PointNumber's form.
std::string CommaNumber(double value, int decimals) {
  std::string text = PointNumber(value, decimals);
  for (char& ch : text)
    if (ch == '.') ch = ',';
  return text;
}

// The message must hold two %s, the first for the file and the second for the reason. With fewer,
// find returns npos and replace throws std::out_of_range instead of ExportFailure.
[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& why) {
  std::string text = messages::kCannotWrite;
  text.replace(text.find("%s"), 2, file.string());
  text.replace(text.find("%s"), 2, why);
  throw ExportFailure(text);
}

// XLSX cells break lines with a line feed alone: a carriage return would be written as the
// escape _x000D_, which some readers show as it is.
std::string XlsxText(std::string_view utf8) {
  std::string text = XmlSafeText(utf8);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both kinds of break end as one line feed: in a CR LF pair the CR is dropped and the LF
    // copied on the next turn, while a lone CR is turned into an LF.
    if (text[i] != '\r') out += text[i];
    else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
  }
  return out;
}

}  // namespace

std::string_view SheetFormatWord(SheetFormat format) {
  switch (format) {
    case SheetFormat::kXlsx: return "xlsx";
    case SheetFormat::kOds: return "ods";
    case SheetFormat::kCsvUtf8: return "csv-utf8";
  }
  return "";
}

std::string_view SheetFormatExtension(SheetFormat format) {
  switch (format) {
    case SheetFormat::kXlsx: return ".xlsx";
    case SheetFormat::kOds: return ".ods";
    case SheetFormat::kCsvUtf8: return ".csv";
  }
  return "";
}

// Searching through SheetFormatWord keeps the two directions in step, but a new format must also
// be added to this list to be found. The match is exact, including case.
std::optional<SheetFormat> SheetFormatNamed(std::string_view word) {
  for (SheetFormat f : {SheetFormat::kXlsx, SheetFormat::kOds, SheetFormat::kCsvUtf8})
    if (SheetFormatWord(f) == word) return f;
  return std::nullopt;
}

// Bytes that fail the checks are left out, with no replacement character, so the result can be
// shorter than the input or empty.
std::string XmlSafeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      // XML 1.0 allows no control characters below 0x20 but tab, line feed and carriage return.
      if (b >= 0x20 || b == '\t' || b == '\n' || b == '\r') out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // The length test comes first, so a sequence cut off by the end of the text fails before its
    // missing bytes are read.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (ok && len == 3) {
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      ok = !(b == 0xE0 && b1 < 0xA0) && !(b == 0xED && b1 >= 0xA0);  // overlong, surrogates
      // U+FFFE and U+FFFF are not XML characters either.
      if (ok && b == 0xEF && b1 == 0xBF && static_cast<unsigned char>(utf8[i + 2]) >= 0xBE) ok = false;
    }
    if (ok && len == 4) {
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      // After 0xF0 a second byte below 0x90 would be an overlong form; after 0xF4 one from 0x90 up
      // would pass U+10FFFF, the last code point.
      ok = !(b == 0xF0 && b1 < 0x90) && !(b == 0xF4 && b1 >= 0x90);
    }
    if (ok) out.append(utf8.substr(i, len));
    // A failed sequence skips its first byte only, so good text right behind it is kept: in E2 41
    // the E2 goes and the A stays.
    i += ok ? len : 1;
  }
  return out;
}

// What SheetFile needs from a format. Captions comes once before the rows, Row once per row from
// top to bottom, and Close last. Close is apart from the destructor because it can throw: a writer
// destroyed without it belongs to an export that was given up.
class SheetFile::Writer {
 public:
  virtual ~Writer() = default;
  virtual void Captions(const std::vector<std::string>& captions) = 0;
  virtual void Row(const std::vector<SheetCell>& cells) = 0;
  virtual void Close() = 0;
};

namespace {

// Builds the workbook through libxlsxwriter, which owns the sheet and the formats and frees them
// with the workbook. In constant-memory mode a row already left cannot be written again, so row_
// only moves forward.
class XlsxWriter final : public SheetFile::Writer {
 public:
  // The library writes to path, the aside file; target is kept for error messages, so the user
  // reads the name that was asked for.
  XlsxWriter(const std::filesystem::path& path, const std::filesystem::path& target) : file_(target) {
    // Its temporary files are the system's, unlinked as soon as made: nothing is left beside
    // the target whatever happens.
    platform::CNumbersInThisThread numbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Lets the package and its parts grow past 4 GB.
    options.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(path.c_str(), &options);
    if (!book_) Fail(file_, "the spreadsheet library could not start");
    sheet_ = workbook_add_worksheet(book_, "Adherents");
    if (!sheet_) Fail(file_, "the spreadsheet library could not add a sheet");
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, "dd/mm/yyyy");
    text_ = workbook_add_format(book_);
    format_set_num_format(text_, "@");
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
  }
  ~XlsxWriter() override {
    // A workbook dropped before Close still frees its memory and temporary files; the aside
    // file it may have written is removed by its owner.
    if (book_) workbook_close(book_);
  }

  void Captions(const std::vector<std::string>& captions) override {
    platform::CNumbersInThisThread numbers;
    for (size_t c = 0; c < captions.size(); ++c)
      Check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(c), XlsxText(captions[c]).c_str(), bold_));
    // Row 0 holds the captions, so the data starts at index 1.
    row_ = 1;
  }

  void Row(const std::vector<SheetCell>& cells) override {
    // Row indexes start at 0, so 1048575 is the last valid one. The captions take one row, which
    // leaves 1,048,575 for data.
    if (row_ >= 1048576) Fail(file_, "an XLSX sheet holds at most 1,048,576 rows");
    const auto r = static_cast<lxw_row_t>(row_);
    platform::CNumbersInThisThread numbers;
    // A cell's place in the vector is its column, so a missing value has to be passed as kEmpty
    // and not left out.
    for (size_t c = 0; c < cells.size(); ++c) {
      const SheetCell& cell = cells[c];
      const auto col = static_cast<lxw_col_t>(c);
      switch (cell.kind) {
        case SheetCell::Kind::kEmpty: break;
        case SheetCell::Kind::kText:
          if (!cell.text.empty()) Check(worksheet_write_string(sheet_, r, col, XlsxText(cell.text).c_str(), text_));
          break;
        case SheetCell::Kind::kNumber: Check(worksheet_write_number(sheet_, r, col, cell.number, NumberFormat(cell.decimals))); break;
        case SheetCell::Kind::kDate:
          if (cell.year >= 1900) {
            // The three zeros are the time: at midnight the serial number stays whole, 1 January
            // 1900 being 1.
            lxw_datetime when{cell.year, cell.month, cell.day, 0, 0, 0};
            Check(worksheet_write_datetime(sheet_, r, col, &when, date_));
          } else {
            Check(worksheet_write_string(sheet_, r, col, DateText(cell).c_str(), text_));
          }
          break;
      }
    }
    ++row_;
  }

  void Close() override {
    platform::CNumbersInThisThread numbers;
    lxw_workbook* book = book_;
    // workbook_close frees the workbook even when it fails. Clearing the member first keeps the
    // destructor from closing it again after Fail throws.
    book_ = nullptr;
    // The library puts the package together in this call, so a full disk may show up only here.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) Fail(file_, lxw_strerror(error));
  }

 private:
  void Check(lxw_error error) {
    if (error != LXW_NO_ERROR) Fail(file_, lxw_strerror(error));
  }
  // Formats live until the workbook closes, so making one per cell would let memory grow with the
  // sheet; the map keeps one per count of decimals. A null format leaves the cell with the default
  // one.
  lxw_format* NumberFormat(int decimals) {
    if (decimals < 0) return nullptr;
    auto [it, added] = numbers_.try_emplace(decimals, nullptr);
    if (added) {
      it->second = workbook_add_format(book_);
      // 0 decimals give the pattern 0, and 2 give 0.00.
      const std::string pattern = decimals == 0 ? "0" : "0." + std::string(static_cast<size_t>(decimals), '0');
      format_set_num_format(it->second, pattern.c_str());
    }
    return it->second;
  }

  std::filesystem::path file_;
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* text_ = nullptr;
  lxw_format* bold_ = nullptr;
  std::map<int, lxw_format*> numbers_;
  uint32_t row_ = 0;
};

// One pass over the input, so the ampersand of an entity just added is not escaped again.
void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
}

// A text cell's paragraphs: blanks after the first of a run, tabs and breaks as elements.
void AppendOdsText(std::string& out, std::string_view utf8) {
  out += "<text:p>";
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const char ch = utf8[i];
    if (ch == ' ') {
      size_t run = i;
      while (run < n && utf8[run] == ' ') ++run;
      // OpenDocument readers collapse a run of blanks into one, so the others are counted in a
      // text:s element. Two blanks between letters give a plain blank and a text:s of 1; a single
      // blank at the start of a paragraph gives just a text:s of 1.
      const size_t count = run - i;
      // The first blank of a run stays a blank unless it starts the paragraph.
      const bool keepFirst = i > 0 && utf8[i - 1] != '\n' && utf8[i - 1] != '\r';
      if (keepFirst) out += ' ';
      const size_t rest = keepFirst ? count - 1 : count;
      if (rest > 0) out += "<text:s text:c=\"" + std::to_string(rest) + "\"/>";
      i = run;
      continue;
    }
    // The CR of a CR LF pair writes nothing and leaves the break to the LF, so the pair starts one
    // new paragraph and not two. Going byte by byte is fine for UTF-8, as the bytes of its longer
    // sequences are never equal to the characters tested here.
    if (ch == '\t') out += "<text:tab/>";
    else if (ch == '\r' && i + 1 < n && utf8[i + 1] == '\n') {
    } else if (ch == '\n' || ch == '\r') out += "</text:p><text:p>";
    else AppendXmlEscaped(out, std::string_view(&utf8[i], 1));
    ++i;
  }
  out += "</text:p>";
}

// Shared by the root elements of content.xml, styles.xml and meta.xml. It ends with the
// office:version attribute, so each user has only to close the tag.
constexpr const char* kOdsNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\"";

class OdsWriter final : public SheetFile::Writer {
 public:
  OdsWriter(const std::filesystem::path& path, const std::filesystem::path& target) : file_(target) {
    zip_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip_) Fail(file_, "the zip library could not create it");
    // A local header takes 30 bytes and this name 8, which puts the data at offset 38 as long as
    // the entry is first and has no extra field.
    Entry("mimetype", false, false);
    Write("application/vnd.oasis.opendocument.spreadsheet");
    EndEntry();
    // The final size is unknown when the entry starts, and it may pass 4 GB, so the zip64 form has
    // to be chosen now.
    Entry("content.xml", true, true);
    std::string head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content ") +
                       kOdsNamespaces + "><office:automatic-styles>";
    // Captions and Row refer to these styles by name: ce1 shows dates, ce2 is the bold of the
    // captions.
    head +=
        "<number:date-style style:name=\"D1\"><number:day number:style=\"long\"/><number:text>/</number:text>"
        "<number:month number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
        "</number:date-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
        "style:data-style-name=\"D1\"/>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
        "<style:text-properties fo:font-weight=\"bold\"/></style:style>";
    // Styles stand before the table and the rows are streamed, so none can be added later. Each
    // count from 0 to 4 is declared in advance: 2 decimals make the number style N2 and the cell
    // style cn2.
    for (int d = 0; d <= kMaxDecimals; ++d) {
      head += "<number:number-style style:name=\"N" + std::to_string(d) + "\"><number:number number:decimal-places=\"" +
              std::to_string(d) + "\" number:min-decimal-places=\"" + std::to_string(d) +
              "\" number:min-integer-digits=\"1\"/></number:number-style>";
      head += "<style:style style:name=\"cn" + std::to_string(d) +
              "\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\"N" +
              std::to_string(d) + "\"/>";
    }
    head += "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Adherents\">";
    Write(head);
  }
  ~OdsWriter() override {
    // Reached with an open archive when Close was not called or failed early. The handle is freed,
    // and the unfinished archive is not put in place, since only Commit does that.
    if (zip_) zipClose(zip_, nullptr);
  }

  void Captions(const std::vector<std::string>& captions) override {
    columns_ = captions.size();
    // The column element must stand before the rows, so Captions has to run before Row. A repeat
    // count of 0 is not valid, hence the 1.
    Write("<table:table-column table:number-columns-repeated=\"" + std::to_string(columns_ == 0 ? 1 : columns_) + "\"/>");
    std::string row = "<table:table-row>";
    for (const std::string& c : captions) {
      row += "<table:table-cell table:style-name=\"ce2\" office:value-type=\"string\">";
      AppendOdsText(row, XmlSafeText(c));
      row += "</table:table-cell>";
    }
    row += "</table:table-row>";
    Write(row);
  }

  void Row(const std::vector<SheetCell>& cells) override {
    // The buffer is a member so that its memory can serve the next row.
    row_.clear();
    row_ += "<table:table-row>";
    for (const SheetCell& cell : cells) {
      switch (cell.kind) {
        case SheetCell::Kind::kEmpty: row_ += "<table:table-cell/>"; break;
        case SheetCell::Kind::kText:
          if (cell.text.empty()) {
            row_ += "<table:table-cell/>";
            break;
          }
          row_ += "<table:table-cell office:value-type=\"string\">";
          AppendOdsText(row_, XmlSafeText(cell.text));
          row_ += "</table:table-cell>";
          break;
        case SheetCell::Kind::kNumber: {
          // The number is written twice: the attribute with a point is what programs read, the
          // paragraph with a comma is the shown text. 1234.5 with 2 decimals gives 1234.50 and
          // 1234,50.
          const std::string value = PointNumber(cell.number, cell.decimals);
          row_ += "<table:table-cell";
          // Outside 0 to 4 no cn style was declared, so the cell goes without one and still
          // carries its value.
          if (cell.decimals >= 0 && cell.decimals <= kMaxDecimals)
            row_ += " table:style-name=\"cn" + std::to_string(cell.decimals) + "\"";
          row_ += " office:value-type=\"float\" office:value=\"" + value + "\"><text:p>" +
                  CommaNumber(cell.number, cell.decimals) + "</text:p></table:table-cell>";
          break;
        }
        case SheetCell::Kind::kDate:
          if (cell.year < 1900) {
            row_ += "<table:table-cell office:value-type=\"string\"><text:p>" + DateText(cell) + "</text:p></table:table-cell>";
            break;
          }
          row_ += "<table:table-cell table:style-name=\"ce1\" office:value-type=\"date\" office:date-value=\"" +
                  IsoDate(cell) + "\"><text:p>" + DateText(cell) + "</text:p></table:table-cell>";
          break;
      }
    }
    row_ += "</table:table-row>";
    Write(row_);
  }

  void Close() override {
    Write("</table:table></office:spreadsheet></office:body></office:document-content>");
    // content.xml must be ended before Part can open the next entry.
    EndEntry();
    Part("styles.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles ") + kOdsNamespaces +
                           "><office:styles><style:style style:name=\"Default\" style:family=\"table-cell\"/>"
                           "</office:styles></office:document-styles>");
    Part("meta.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta ") + kOdsNamespaces +
                         "><office:meta><meta:generator>Tatamix</meta:generator></office:meta></office:document-meta>");
    Part("META-INF/manifest.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
         "manifest:version=\"1.2\">"
         "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
         "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
         "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
         "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
         "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>"
         "</manifest:manifest>");
    zipFile zip = zip_;
    // zipClose frees the handle even on failure, so the member is cleared first and the destructor
    // does not close it twice.
    zip_ = nullptr;
    // This call writes the central directory, the index without which readers cannot open the
    // archive.
    if (zipClose(zip, nullptr) != ZIP_OK) Fail(file_, "the zip directory could not be written");
  }

 private:
  static constexpr int kMaxDecimals = 4;

  // Readers find the mimetype at offset 38: no zip64 extra field on it.
  void Entry(const char* name, bool compress, bool large = false) {
    zip_fileinfo info{};
    // 1 January 2000: the members' data says nothing about when the file was made.
    info.dosDate = (20u << 25) | (1u << 21) | (1u << 16);
    const int rc = zipOpenNewFileInZip64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, compress ? Z_DEFLATED : 0,
                                         compress ? Z_DEFAULT_COMPRESSION : 0, large ? 1 : 0);
    if (rc != ZIP_OK) Fail(file_, std::string("the zip entry ") + name + " could not be started");
  }
  void Write(const std::string& bytes) {
    // The library takes a 32-bit length, so one call must stay below 4 GB; callers pass a single
    // row or a small part.
    if (zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK)
      Fail(file_, "the zip library could not write (is the disk full?)");
  }
  void EndEntry() {
    if (zipCloseFileInZip(zip_) != ZIP_OK) Fail(file_, "the zip library could not write (is the disk full?)");
  }
  void Part(const char* name, const std::string& bytes) {
    Entry(name, true);
    Write(bytes);
    EndEntry();
  }

  std::filesystem::path file_;
  zipFile zip_ = nullptr;
  size_t columns_ = 0;
  std::string row_;
};

// Collects lines in buffer_ and writes them through the aside file's own stream, unlike the other
// two, which open the path. The file belongs to SheetFile's Place, so this writer must be
// destroyed before it.
class CsvUtf8Writer final : public SheetFile::Writer {
 public:
  CsvUtf8Writer(platform::File& file, const std::filesystem::path& name) : file_(file), name_(name) {
    // The byte order mark goes into the buffer first, so it starts the file even when no row
    // follows.
    buffer_ = "\xEF\xBB\xBF";
  }

  void Captions(const std::vector<std::string>& captions) override {
    for (size_t c = 0; c < captions.size(); ++c) {
      if (c > 0) buffer_ += ',';
      Field(captions[c]);
    }
    buffer_ += "\r\n";
  }

  void Row(const std::vector<SheetCell>& cells) override {
    for (size_t c = 0; c < cells.size(); ++c) {
      // The comma is written before the kind is looked at, so an empty cell still keeps its
      // column.
      if (c > 0) buffer_ += ',';
      const SheetCell& cell = cells[c];
      switch (cell.kind) {
        case SheetCell::Kind::kEmpty: break;
        case SheetCell::Kind::kText: Field(cell.text); break;
        // The decimal comma is also the separator, so Field puts quotes around 12,5 while a whole
        // number stays bare.
        case SheetCell::Kind::kNumber: Field(CommaNumber(cell.number, cell.decimals)); break;
        case SheetCell::Kind::kDate: Field(DateText(cell)); break;
      }
    }
    buffer_ += "\r\n";
    // Tested only after a full line, so the buffer can pass 256 KiB by up to one row.
    if (buffer_.size() >= 256 * 1024) Flush();
  }

  // Rows since the last flush exist only in memory until this call.
  void Close() override { Flush(); }

 private:
  void Field(const std::string& text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
      buffer_ += text;
      return;
    }
    buffer_ += '"';
    for (char ch : text) {
      // A quote inside a quoted field is doubled: a"b becomes "a""b".
      if (ch == '"') buffer_ += '"';
      buffer_ += ch;
    }
    buffer_ += '"';
  }
  void Flush() {
    try {
      // written_ is the file offset of the buffer's first byte. It moves only after the write
      // succeeds, and a failure is thrown again as an ExportFailure that names the target.
      file_.WriteAt(buffer_.data(), buffer_.size(), written_);
      written_ += buffer_.size();
    } catch (const std::exception& e) {
      Fail(name_, e.what());
    }
    buffer_.clear();
  }

  platform::File& file_;
  std::filesystem::path name_;
  std::string buffer_;
  uint64_t written_ = 0;
};

}  // namespace

// Holds the aside file behind a pointer, so the header needs no platform type.
struct SheetFile::Place {
  explicit Place(const std::filesystem::path& target) : aside(target) {}
  platform::AsideFile aside;
};

// The aside file is made in the initializer list, before a writer needs its path or stream. The
// writers get the target only to name it in errors.
SheetFile::SheetFile(SheetFormat format, const std::filesystem::path& target)
    : place_(std::make_unique<Place>(target)) {
  const std::filesystem::path path = place_->aside.Path();
  switch (format) {
    case SheetFormat::kXlsx: writer_ = std::make_unique<XlsxWriter>(path, target); break;
    case SheetFormat::kOds: writer_ = std::make_unique<OdsWriter>(path, target); break;
    case SheetFormat::kCsvUtf8: writer_ = std::make_unique<CsvUtf8Writer>(place_->aside.Stream(), target); break;
  }
}

SheetFile::~SheetFile() {
  writer_.reset();  // before the aside file goes
}

void SheetFile::Captions(const std::vector<std::string>& captions) { writer_->Captions(captions); }

void SheetFile::Row(const std::vector<SheetCell>& cells) { writer_->Row(cells); }

// The order matters: if Close throws, Replace is not reached and the unfinished file does not take
// the target's place. The writer goes before Replace, so no library still holds the file.
// Afterwards writer_ is null: Captions, Row and a second Commit must not follow.
void SheetFile::Commit() {
  writer_->Close();
  writer_.reset();
  place_->aside.Replace();
}

}  // namespace exports
