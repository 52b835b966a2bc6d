// How each kind of file becomes rows.
//
// CSV: the bytes are UTF-8 when they are valid UTF-8 (a leading byte-order mark dropped),
// else Windows-1252, and are turned into UTF-8 before parsing. The delimiter is the one of
// ; , tab | that splits the first twenty records into the same number of fields most often,
// more fields winning a tie. Fields follow RFC 4180: a quoted field holds delimiters, quotes
// doubled and line breaks; CRLF, LF and CR end records.
// XLSX: xl/workbook.xml names the first sheet and whether dates count from 1904, its
// relationships give the sheet's part, xl/styles.xml the number format of each cell style
// (a built-in date format, or a custom one with d, m or y outside quotes and brackets),
// xl/sharedStrings.xml the texts. A cell's place is its r attribute (else the next column).
// ODS: the first table:table of content.xml; repeated rows and cells are written out only
// before something that is not empty, so the million empty rows a sheet ends with cost nothing.
#include "club/sheet_reading.h"

#include <unzip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>

#include "club/companion_table.h"
#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/regional.h"

namespace club {
namespace {

// Refusals go through here as ClubError. ReadSheetFile puts the path in front of those raised
// while parsing, and GuessDelimiter swallows those of its trial runs. Being noreturn, it can end a
// function that must return a value, as in ResolveSheetPart.
[[noreturn]] void Bad(const std::string& what) { throw ClubError(what); }

// The cells a reading has made and the bytes of their texts: a small file that repeats a row
// a million times, or names a long shared text in every cell, is refused, not written out.
class Budget {
 public:
  // Totals equal to the limits pass; one more throws. Callers charge before they copy, so a huge
  // repeat is refused before its memory is taken.
  void Take(size_t cells, size_t bytes) {
    cells_ += cells;
    bytes_ += bytes;
    if (cells_ > kMaxSheetCells)
      Bad("the sheet holds more than " + std::to_string(kMaxSheetCells) + " cells once its repeats are written out");
    if (bytes_ > kMaxSheetTextBytes)
      Bad("the sheet holds more than " + std::to_string(kMaxSheetTextBytes >> 20) + " MB of text once read");
  }

 private:
  size_t cells_ = 0, bytes_ = 0;
};

// Decides between UTF-8 and Windows-1252 in ReadCsvBytes. "é" as C3 A9 passes; a lone E9 followed
// by a letter fails, because the letter is no continuation byte. Empty input counts as valid.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 could only start overlong forms, bytes above F4 would go past U+10FFFF, and 80 to
    // BF can only continue a character; these get length 0.
    const size_t len = b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    // Tested before the loop, which would otherwise read past the end of a sequence cut short.
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// RFC 4180 records of `text` split at `delimiter`, at most `limit` of them (0: all).
void ParseCsv(std::string_view text, char delimiter, size_t limit, SheetData& out) {
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, wasQuoted = false, any = false;
  int64_t line = 1, rowLine = 1;
  Budget budget;
  auto endField = [&] {
    // Checked before the push and before endRow trims, so trailing empty fields count towards the
    // limit too.
    if (row.size() >= kMaxSheetColumns) Bad("a line of the file has more than " + std::to_string(kMaxSheetColumns) + " fields");
    budget.Take(1, field.size());
    row.push_back(std::move(field));
    // A moved-from string has no guaranteed content, so it is emptied before the next field is
    // gathered.
    field.clear();
    wasQuoted = false;
  };
  auto endRow = [&] {
    // The last field of a record has no delimiter after it and is closed here. Trailing empty
    // fields are then dropped: a;; becomes one cell, and a blank line becomes an empty row that is
    // still stored.
    endField();
    while (!row.empty() && row.back().empty()) row.pop_back();
    if (out.rows.size() >= kMaxSheetRows) Bad("the file has more than " + std::to_string(kMaxSheetRows) + " lines");
    out.rows.push_back(std::move(row));
    out.lines.push_back(rowLine);
    row.clear();
    any = false;
  };
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch == '"') {
        // A doubled quote gives one quote and stays inside the field; the extra step skips its
        // second half, which would otherwise close the field.
        if (i + 1 < n && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        // Counting LF alone makes a CRLF inside quotes one line. The break itself stays in the
        // field's text.
        if (ch == '\n') ++line;
        field += ch;
      }
      continue;
    }
    // A quote opens a quoted field only at the field's start; in 5"x it is plain text. Text after
    // the closing quote is appended, so "ab"c reads as abc.
    if (ch == '"' && field.empty() && !wasQuoted) {
      quoted = wasQuoted = any = true;
      continue;
    }
    if (ch == delimiter) {
      endField();
      any = true;
      continue;
    }
    if (ch == '\r' || ch == '\n') {
      // The LF of a CRLF is skipped, or it would end a second, empty record.
      if (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      endRow();
      ++line;
      rowLine = line;
      // A probe stops here without looking at the rest, so an unclosed quote further down does not
      // count against the delimiter.
      if (limit && out.rows.size() >= limit) return;
      continue;
    }
    field += ch;
    any = true;
  }
  if (quoted) Bad("a quoted field opened on line " + std::to_string(rowLine) + " is never closed");
  // Stores a last record that has no line break after it. When the text ends with a break, the
  // three tests are false and no extra empty row appears. The any flag keeps a last record made of
  // "" alone.
  if (any || !field.empty() || !row.empty()) endRow();
}

// The first 64 KiB cut at a line end, for guessing the delimiter.
std::string_view Head(std::string_view text) {
  if (text.size() <= 65536) return text;
  // The cut is the first LF at or after 64 KiB, so the head may be longer than that, and is the
  // whole text when no LF follows.
  size_t cut = text.find('\n', 65536);
  return text.substr(0, cut == std::string_view::npos ? text.size() : cut);
}

// Scores each delimiter by the share of non-empty records as wide as the first one. For "a;b" then
// "1,5;2", the semicolon scores 1 with two fields, while the comma leaves the first record whole
// and is passed over. A comma is the answer when no delimiter qualifies.
char GuessDelimiter(std::string_view text) {
  char best = ',';
  double bestScore = -1;
  size_t bestFields = 0;
  for (char d : {';', ',', '\t', '|'}) {
    SheetData probe;
    try {
      ParseCsv(Head(text), d, 20, probe);
    } catch (const ClubError&) {
      continue;  // a quote cut by the head: this delimiter may still be right, but others decide
    }
    if (probe.rows.empty()) continue;
    const size_t fields = probe.rows.front().size();
    if (fields < 2) continue;
    size_t same = 0, counted = 0;
    for (const auto& r : probe.rows) {
      // Blank lines say nothing about the delimiter and would lower the score of the right one.
      if (r.empty()) continue;
      ++counted;
      same += r.size() == fields;
    }
    const double score = counted ? static_cast<double>(same) / static_cast<double>(counted) : 0;
    // On a full tie of score and width the earlier candidate stays, so the order of the list above
    // matters, semicolon first.
    if (score > bestScore || (score == bestScore && fields > bestFields)) {
      best = d;
      bestScore = score;
      bestFields = fields;
    }
  }
  return best;
}

// --- Zip parts ---

class Zip {
 public:
  // The object owns the minizip handle and closes it in its destructor; copying is deleted because
  // two owners would close it twice. The handle has one current part at a time, so parts are read
  // whole, one after another.
  explicit Zip(const std::filesystem::path& path) : zip_(unzOpen64(path.c_str())) {
    if (!zip_) Bad(path.string() + " is not a zip file that can be read (damaged or cut short)");
  }
  ~Zip() {
    if (zip_) unzClose(zip_);
  }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;

  // The 1 asks for a case-sensitive match. This moves the handle's current part, which does not
  // disturb Read, since Read locates its own part again.
  bool Has(const std::string& name) { return unzLocateFile(zip_, name.c_str(), 1) == UNZ_OK; }

  // The part inflated whole; its CRC checked. Throws ClubError.
  std::string Read(const std::string& name) {
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) Bad("the file has no part " + name);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      Bad("the part " + name + " cannot be read");
    // The declared size is checked before it is used to reserve memory below.
    if (info.uncompressed_size > kMaxSheetPartBytes)
      Bad("the part " + name + " is larger than " + std::to_string(kMaxSheetPartBytes >> 20) + " MB");
    if (unzOpenCurrentFile(zip_) != UNZ_OK) Bad("the part " + name + " cannot be opened (encrypted or damaged)");
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.uncompressed_size));
    std::array<char, 65536> buffer;
    for (;;) {
      const int got = unzReadCurrentFile(zip_, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (got < 0) {
        unzCloseCurrentFile(zip_);
        Bad("the part " + name + " is damaged");
      }
      if (got == 0) break;
      bytes.append(buffer.data(), static_cast<size_t>(got));
      // The declared size is only a claim, so the inflated bytes are measured against it as they
      // come, and reading stops at the first block that goes over.
      if (bytes.size() > kMaxSheetPartBytes || bytes.size() > info.uncompressed_size) {
        unzCloseCurrentFile(zip_);
        Bad("the part " + name + " is larger than its zip entry says");
      }
    }
    // minizip compares the checksum on closing, and only when the part was read to its end, which
    // is why the loop runs until a read returns 0.
    if (unzCloseCurrentFile(zip_) != UNZ_OK) Bad("the part " + name + " is damaged (its checksum does not match)");
    return bytes;
  }

 private:
  unzFile zip_;
};

// --- Cell texts ---

std::string TwoDigits(int n) { return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

// TwoDigits keeps the last two digits of its number, so the year is written in two halves: 2012
// gives 2012 / 100 = 20 and 2012 % 100 = 12.
std::string DateText(const platform::Date& d) {
  return TwoDigits(d.day) + "/" + TwoDigits(d.month) + "/" + TwoDigits(d.year / 100) + TwoDigits(d.year % 100);
}

// Whole numbers below 1e15 are written without decimals, so a code such as 75001 stays 75001.
// Others get a decimal comma: 12.5 becomes 12,5. Infinity and NaN give "", which PutCell takes as
// no cell.
std::string NumberText(double v) {
  if (!std::isfinite(v)) return "";
  if (std::trunc(v) == v && std::fabs(v) < 1e15) return platform::FormatFixedPoint(v, 0);
  std::string text = platform::FormatGeneral(v, 15);
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// "2012-03-14" or "2012-03-14T08:30:00" as dd/mm/yyyy; other text as it is.
std::string IsoDateText(const std::string& iso) {
  // The length is tested first so that the indexes below exist. Only the first ten characters are
  // looked at, and a time after them is dropped.
  if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return iso;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!platform::IsAsciiDigit(iso[i])) return iso;
  return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

// Empty texts leave the row alone, so a row built here never ends in an empty cell, and
// row.empty() means the row has no value; ReadXlsx and ReadOds rely on that. A value in column 3
// of an empty row makes it four cells long, the first three empty.
void PutCell(std::vector<std::string>& row, size_t column, std::string text) {
  if (text.empty()) return;
  // Tested before the resize, so a far-off column cannot make the row grow. An empty cell beyond
  // the limit has already been let through.
  if (column >= kMaxSheetColumns) Bad("a row has a value beyond column " + std::to_string(kMaxSheetColumns));
  if (row.size() <= column) row.resize(column + 1);
  row[column] = std::move(text);
}

void PutRow(SheetData& out, size_t index, std::vector<std::string> row) {
  if (index >= kMaxSheetRows) Bad("the sheet has a value beyond row " + std::to_string(kMaxSheetRows));
  while (out.rows.size() < index) {
    out.rows.emplace_back();
    out.lines.push_back(static_cast<int64_t>(out.rows.size()));
  }
  if (out.rows.size() == index) {
    out.rows.push_back(std::move(row));
    out.lines.push_back(static_cast<int64_t>(index + 1));
  } else {
    // The row number was already used: the two rows are merged, and a later non-empty cell
    // replaces the earlier one.
    for (size_t c = 0; c < row.size(); ++c)
      if (!row[c].empty()) PutCell(out.rows[index], c, std::move(row[c]));
  }
}

// --- XLSX ---

// "B12" → column 1 (0-based); npos when it is no reference.
size_t ColumnOf(const std::string& ref) {
  // Letters are digits in base 26 with A as 1: for "AB", 1 * 26 + 2 = 28, returned as 27. The
  // digits after the letters are not looked at.
  size_t col = 0, i = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
    col = col * 26 + static_cast<size_t>(ref[i] - 'A' + 1);
    // 16384 is XFD, the last column of an XLSX sheet. Stopping here also keeps a long run of
    // letters from overflowing.
    if (col > 16384) return std::string::npos;
    ++i;
  }
  if (i == 0) return std::string::npos;
  return col - 1;
}

// Takes a pointer so that an absent attribute can be passed straight in. Null, empty, a non-digit,
// more than nine digits or a value above the limit gives npos; the limit itself is accepted. Nine
// digits fit in 32 bits, so the sum cannot overflow.
size_t SmallNumber(const std::string* text, size_t limit) {
  if (!text || text->empty() || text->size() > 9) return std::string::npos;
  size_t n = 0;
  for (char ch : *text) {
    if (!platform::IsAsciiDigit(ch)) return std::string::npos;
    n = n * 10 + static_cast<size_t>(ch - '0');
  }
  return n <= limit ? n : std::string::npos;
}

// Looks for a day, month or year letter that is really a code. The d in [Red]0.00 is inside
// brackets, quoted text is skipped, and a backslash hides the character after it. A pure time such
// as hh:mm counts too, because of its m.
bool IsDateFormatCode(const std::string& code) {
  bool quoted = false;
  int bracket = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const char ch = code[i];
    if (ch == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (ch == '\\') ++i;
    else if (ch == '[') ++bracket;
    else if (ch == ']') bracket = std::max(0, bracket - 1);
    else if (bracket == 0 && (ch == 'd' || ch == 'D' || ch == 'y' || ch == 'Y' || ch == 'm' || ch == 'M')) return true;
  }
  return false;
}

// Built-in formats are referred to by id without a numFmt element in styles.xml, so they have to
// be known by number.
bool IsBuiltInDateFormat(size_t id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

// The text of the <t> elements under the element just started, phonetic runs left out.
std::string InlineText(XmlReader& xml) {
  std::string text;
  // The reader stands on the start tag and its depth counts that element. Depth after an end tag
  // no longer does, so with <si> at depth 2, closing a <t> leaves 2 and goes on, while closing
  // <si> leaves 1 and returns. The texts of several rich-text runs are joined.
  const int depth = xml.Depth();
  bool inT = false, phonetic = false;
  for (;;) {
    const XmlReader::Token token = xml.Next();
    if (token == XmlReader::Token::kEndOfDocument) Bad("a text of the sheet is cut short");
    if (token == XmlReader::Token::kStart) {
      if (xml.Name() == "t") inT = true;
      if (xml.Name() == "rPh") phonetic = true;
    } else if (token == XmlReader::Token::kEnd) {
      if (xml.Depth() < depth) return text;
      if (xml.Name() == "t") inT = false;
      if (xml.Name() == "rPh") phonetic = false;
    } else if (inT && !phonetic) {
      text += xml.Text();
      if (text.size() > 1u << 20) Bad("a text of the sheet is longer than a million characters");
    }
  }
}

// Finds the part in two steps: the first sheet's relationship id from the workbook, then that id's
// target. date1904 keeps the caller's value when the workbook has no workbookPr element.
std::string ResolveSheetPart(Zip& zip, bool& date1904) {
  std::string firstId;
  {
    XmlReader xml(zip.Read("xl/workbook.xml"));
    for (XmlReader::Token t; (t = xml.Next()) != XmlReader::Token::kEndOfDocument;) {
      if (t != XmlReader::Token::kStart) continue;
      if (xml.Name() == "workbookPr") {
        const std::string* v = xml.Attribute("date1904");
        date1904 = v && (*v == "1" || *v == "true");
      } else if (xml.Name() == "sheet" && firstId.empty()) {
        // Attribute compares names without their prefix, so "id" finds r:id and not sheetId.
        if (const std::string* id = xml.Attribute("id")) firstId = *id;
      }
    }
  }
  if (!firstId.empty() && zip.Has("xl/_rels/workbook.xml.rels")) {
    XmlReader xml(zip.Read("xl/_rels/workbook.xml.rels"));
    for (XmlReader::Token t; (t = xml.Next()) != XmlReader::Token::kEndOfDocument;) {
      if (t != XmlReader::Token::kStart || xml.Name() != "Relationship") continue;
      const std::string* id = xml.Attribute("Id");
      const std::string* target = xml.Attribute("Target");
      if (!id || !target || *id != firstId) continue;
      // A target with a leading slash counts from the root of the zip, any other from xl/:
      // /xl/worksheets/sheet2.xml and worksheets/sheet2.xml both give xl/worksheets/sheet2.xml.
      std::string part = target->rfind('/', 0) == 0 ? target->substr(1) : "xl/" + *target;
      if (part.find("..") != std::string::npos) Bad("the workbook names its sheet outside the file");
      return part;
    }
  }
  // Reached when the relationships are absent or do not name the sheet; the usual part name is
  // tried.
  if (zip.Has("xl/worksheets/sheet1.xml")) return "xl/worksheets/sheet1.xml";
  Bad("the workbook has no sheet");
}

SheetData ReadXlsx(const std::filesystem::path& path) {
  Zip zip(path);
  SheetData out;
  out.kind = SheetData::Kind::kXlsx;
  out.encoding = "UTF-8";
  bool date1904 = false;
  const std::string sheetPart = ResolveSheetPart(zip, date1904);

  std::vector<std::string> shared;
  if (zip.Has("xl/sharedStrings.xml")) {
    XmlReader xml(zip.Read("xl/sharedStrings.xml"));
    for (XmlReader::Token t; (t = xml.Next()) != XmlReader::Token::kEndOfDocument;) {
      if (t == XmlReader::Token::kStart && xml.Name() == "si") {
        if (shared.size() >= kMaxSheetRows * 4) Bad("the workbook has too many texts");
        // Cells name these texts by position, so an empty text is stored too. InlineText reads
        // through the closing </si>, and the loop carries on after it.
        shared.push_back(InlineText(xml));
      }
    }
  }
  std::vector<bool> dateStyle;  // by cell style index
  if (zip.Has("xl/styles.xml")) {
    XmlReader xml(zip.Read("xl/styles.xml"));
    std::map<size_t, bool> custom;
    // Only the xf elements under cellXfs count: a cell's s attribute is an index into them, and
    // cellStyleXfs has xf elements of its own that would shift the positions.
    bool inCellXfs = false;
    for (XmlReader::Token t; (t = xml.Next()) != XmlReader::Token::kEndOfDocument;) {
      if (t == XmlReader::Token::kEnd && xml.Name() == "cellXfs") inCellXfs = false;
      if (t != XmlReader::Token::kStart) continue;
      if (xml.Name() == "numFmt") {
        const size_t id = SmallNumber(xml.Attribute("numFmtId"), 100000);
        const std::string* code = xml.Attribute("formatCode");
        if (id != std::string::npos && code) custom[id] = IsDateFormatCode(*code);
      } else if (xml.Name() == "cellXfs") {
        inCellXfs = true;
      } else if (inCellXfs && xml.Name() == "xf") {
        const size_t id = SmallNumber(xml.Attribute("numFmtId"), 100000);
        auto it = custom.find(id);
        // A format the workbook defines wins over the built-in ranges. Each xf adds an entry, date
        // or not, so positions match the cells' style numbers.
        dateStyle.push_back(it != custom.end() ? it->second : id != std::string::npos && IsBuiltInDateFormat(id));
        if (dateStyle.size() > 65536) Bad("the workbook has too many cell styles");
      }
    }
  }

  XmlReader xml(zip.Read(sheetPart));
  Budget budget;
  std::vector<std::string> row;
  // The r attributes of rows and cells may be left out, so the next free places are tracked. After
  // a row with r="5", a row without one gets index 5, which is sheet row 6.
  size_t rowIndex = 0, nextRow = 0, nextColumn = 0;
  bool inRow = false;
  for (XmlReader::Token t; (t = xml.Next()) != XmlReader::Token::kEndOfDocument;) {
    if (t == XmlReader::Token::kEnd && xml.Name() == "row" && inRow) {
      PutRow(out, rowIndex, std::move(row));
      row.clear();
      inRow = false;
      continue;
    }
    if (t != XmlReader::Token::kStart) continue;
    if (xml.Name() == "row") {
      const size_t r = SmallNumber(xml.Attribute("r"), kMaxSheetRows);
      // r counts from 1 and the index from 0; a missing, zero or unreadable r takes the next row.
      rowIndex = r != std::string::npos && r > 0 ? r - 1 : nextRow;
      if (rowIndex >= kMaxSheetRows) Bad("the sheet has a row beyond " + std::to_string(kMaxSheetRows));
      nextRow = rowIndex + 1;
      nextColumn = 0;
      inRow = true;
      continue;
    }
    if (xml.Name() != "c" || !inRow) continue;
    const std::string* ref = xml.Attribute("r");
    size_t column = ref ? ColumnOf(*ref) : nextColumn;
    // npos can only have come from ColumnOf here, so ref is not null when the message uses it.
    if (column == std::string::npos) Bad("the sheet has a cell with the bad reference \"" + ref->substr(0, 20) + "\"");
    nextColumn = column + 1;
    // Copied, like the style, before the loop below moves the reader and the attributes of this
    // tag are replaced. A cell without a type is a number.
    const std::string type = xml.Attribute("t") ? *xml.Attribute("t") : "n";
    const size_t style = SmallNumber(xml.Attribute("s"), 65536);
    // The cell's <v> or <is>.
    std::string value, inlineText;
    bool hasInline = false;
    const int depth = xml.Depth();
    // Text counts only inside <v>, so a formula in <f> is passed over and its stored result is
    // what gets read.
    bool inV = false;
    for (;;) {
      const XmlReader::Token u = xml.Next();
      if (u == XmlReader::Token::kEndOfDocument) Bad("the sheet is cut short inside a cell");
      if (u == XmlReader::Token::kEnd && xml.Depth() < depth) break;
      if (u == XmlReader::Token::kStart && xml.Name() == "v") inV = true;
      else if (u == XmlReader::Token::kEnd && xml.Name() == "v") inV = false;
      else if (u == XmlReader::Token::kStart && xml.Name() == "is") {
        inlineText = InlineText(xml);
        hasInline = true;
      } else if (u == XmlReader::Token::kText && inV) {
        // Appended, not assigned: a comment or a CDATA section can split one value into several
        // text tokens.
        value += xml.Text();
        if (value.size() > 1u << 20) Bad("a value of the sheet is longer than a million characters");
      }
    }
    std::string text;
    if (type == "s") {
      const size_t index = SmallNumber(&value, shared.size());
      // SmallNumber accepts its limit, so an index equal to the number of texts gets through it
      // and needs the second test.
      if (index == std::string::npos || index >= shared.size()) Bad("a cell names a text the workbook does not have");
      text = shared[index];
    } else if (type == "inlineStr") {
      text = hasInline ? inlineText : value;
    } else if (type == "str" || type == "e") {
      text = value;
    } else if (type == "b") {
      text = value == "1" ? "VRAI" : value.empty() ? "" : "FAUX";
    } else if (type == "d") {
      text = IsoDateText(value);
    } else if (!value.empty()) {
      const std::optional<double> number = platform::ParseDotDecimal(value);
      if (!number) Bad("a number cell holds \"" + value.substr(0, 30) + "\"");
      const bool isDate = style != std::string::npos && style < dateStyle.size() && dateStyle[style];
      // The 1904 calendar starts 1462 days after the other. 39520 in a 1904 workbook and 40982 in
      // another are the same day, 14 March 2012.
      const double serial = *number + (date1904 ? 1462 : 0);
      // 2958465 is 31 December 9999, the last day a sheet can show. The floor drops the time of
      // day. Without the 1904 shift, a bare time such as 0.5 is below 1 and is written as 0,5. The
      // number branch uses the unshifted value.
      if (isDate && serial >= 1 && serial < 2958466) text = DateText(platform::DecodeDate(std::floor(serial)));
      else text = NumberText(*number);
    }
    if (!text.empty()) budget.Take(1, text.size());
    PutCell(row, column, std::move(text));
  }
  // Rows that hold only formatting were stored as empty and are dropped from the end. Both vectors
  // shrink together, since lines gives each row's number.
  while (!out.rows.empty() && out.rows.back().empty()) {
    out.rows.pop_back();
    out.lines.pop_back();
  }
  return out;
}

// --- ODS ---

// The text of a cell's paragraphs: <text:s/> blanks, tabs, line breaks; notes left out.
std::string OdsCellText(XmlReader& xml) {
  std::string text;
  // Works like InlineText: the cell's own end tag is the first one to leave a depth below this.
  const int depth = xml.Depth();
  int paragraphs = 0, note = 0;
  for (;;) {
    const XmlReader::Token t = xml.Next();
    if (t == XmlReader::Token::kEndOfDocument) Bad("the sheet is cut short inside a cell");
    if (t == XmlReader::Token::kEnd) {
      if (xml.Depth() < depth) return text;
      if (xml.Name() == "annotation") --note;
      continue;
    }
    if (t == XmlReader::Token::kStart) {
      if (xml.Name() == "annotation") ++note;
      // A comment attached to the cell has paragraphs of its own; they must neither add line
      // breaks nor be counted.
      if (note) continue;
      if (xml.Name() == "p" || xml.Name() == "h") {
        // The break goes between paragraphs, not after them: "a" and "b" give a, line break, b.
        if (paragraphs++ > 0) text += '\n';
      } else if (xml.Name() == "s") {
        // OpenDocument folds runs of blanks, so extra ones are written as an element with a count:
        // c="3" adds three blanks, and no count adds one.
        const size_t count = SmallNumber(xml.Attribute("c"), 1000);
        text.append(count == std::string::npos ? 1 : count, ' ');
      } else if (xml.Name() == "tab") {
        text += '\t';
      } else if (xml.Name() == "line-break") {
        text += '\n';
      }
      continue;
    }
    if (!note) text += xml.Text();
    if (text.size() > 1u << 20) Bad("a text of the sheet is longer than a million characters");
  }
}

SheetData ReadOds(const std::filesystem::path& path) {
  Zip zip(path);
  SheetData out;
  out.kind = SheetData::Kind::kOds;
  out.encoding = "UTF-8";
  XmlReader xml(zip.Read("content.xml"));
  Budget budget;
  int tableDepth = -1;
  size_t rowIndex = 0;
  std::vector<std::string> row;
  size_t column = 0, rowRepeat = 1;
  bool inRow = false;
  for (XmlReader::Token t; (t = xml.Next()) != XmlReader::Token::kEndOfDocument;) {
    if (t == XmlReader::Token::kEnd) {
      // Next has already closed the element when it returns kEnd, so the end of a table opened at
      // depth 4 is seen at depth 3. A table nested deeper does not match.
      if (xml.Name() == "table" && tableDepth >= 0 && xml.Depth() == tableDepth - 1) break;  // the first table only
      if (xml.Name() == "table-row" && inRow) {
        inRow = false;
        if (row.empty()) {
          rowIndex += rowRepeat;  // empty rows are only counted
          continue;
        }
        size_t rowBytes = 0;
        for (const std::string& cell : row) rowBytes += cell.size();
        // A row of 3 cells repeated 1000 times adds 3 * 999 = 2997 cells. This comes before the
        // copies are made, so an excessive repeat fails first.
        budget.Take(row.size() * (rowRepeat - 1), rowBytes * (rowRepeat - 1));  // the first copy is counted
        for (size_t k = 0; k < rowRepeat; ++k) PutRow(out, rowIndex++, row);
        row.clear();
      }
      continue;
    }
    if (t != XmlReader::Token::kStart) continue;
    if (xml.Name() == "table" && tableDepth < 0) {
      tableDepth = xml.Depth();
      continue;
    }
    if (tableDepth < 0) continue;
    if (xml.Name() == "table-row") {
      const size_t repeat = SmallNumber(xml.Attribute("number-rows-repeated"), kMaxSheetRows * 2);
      // An absent, zero or unreadable count means the row stands once.
      rowRepeat = repeat == std::string::npos || repeat == 0 ? 1 : repeat;
      column = 0;
      inRow = true;
      continue;
    }
    // Cells hidden under a merged one still take up columns; skipping them would shift the values
    // to their right.
    if (!inRow || (xml.Name() != "table-cell" && xml.Name() != "covered-table-cell")) continue;
    const size_t repeat0 = SmallNumber(xml.Attribute("number-columns-repeated"), 1u << 20);
    const size_t repeat = repeat0 == std::string::npos || repeat0 == 0 ? 1 : repeat0;
    // Copied: the attributes go with the next tag, which reading the cell's text reaches.
    const std::optional<std::string> type =
        xml.Attribute("value-type") ? std::optional<std::string>(*xml.Attribute("value-type")) : std::nullopt;
    // The typed attributes are preferred to the shown text, which depends on the cell's format: a
    // percentage shown as 25% has the value 0.25 and becomes 0,25.
    std::string value;
    if (type && (*type == "float" || *type == "percentage" || *type == "currency")) {
      const std::string* v = xml.Attribute("value");
      const std::optional<double> number = v ? platform::ParseDotDecimal(*v) : std::nullopt;
      value = number ? NumberText(*number) : "";
    } else if (type && *type == "date") {
      const std::string* v = xml.Attribute("date-value");
      value = v ? IsoDateText(*v) : "";
    } else if (type && *type == "boolean") {
      const std::string* v = xml.Attribute("boolean-value");
      value = v && *v == "true" ? "VRAI" : "FAUX";
    }
    // Called for each cell, even when the text goes unused, because it also moves the reader past
    // the cell's end tag. The attributes must have been read by now.
    const std::string shown = OdsCellText(xml);
    // A number shown with leading zeros (a postal code typed as a number, formatted "00000")
    // keeps what the sheet shows.
    if (type && *type == "float" && !shown.empty() && shown[0] == '0' &&
        std::all_of(shown.begin(), shown.end(), platform::IsAsciiDigit))
      value = shown;
    if (!type || *type == "string") value = shown;
    if (!value.empty()) {
      // Only cells with a value are held to the limit, so a long run of empty cells filling the
      // row to its right edge is accepted and just moves the column on.
      if (column + repeat > kMaxSheetColumns) Bad("a row has a value beyond column " + std::to_string(kMaxSheetColumns));
      budget.Take(repeat, repeat * value.size());
      for (size_t k = 0; k < repeat; ++k) PutCell(row, column + k, value);
    }
    column += repeat;
  }
  if (tableDepth < 0) Bad("the spreadsheet has no table");
  return out;
}

}  // namespace

// --- XmlReader ---

XmlReader::XmlReader(std::string document) : owned_(std::move(document)), doc_(owned_) {}

// Names are compared without their prefix, and the first match in tag order wins. Null means
// absent. The pointer goes stale at the next start tag, which clears the attributes, so callers
// copy what they need later.
const std::string* XmlReader::Attribute(std::string_view localName) const {
  for (const auto& [name, value] : attributes_) {
    const size_t colon = name.find(':');
    if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == localName) return &value;
  }
  return nullptr;
}

namespace {

// U+00E9 takes the second branch: E9 >> 6 is 3, giving C3, and its low six bits, 29, give A9.
// Decode has already refused zero, surrogates and values above U+10FFFF.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `raw` with its entity and character references decoded.
void Decode(std::string_view raw, std::string& out) {
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const size_t end = raw.find(';', i);
    // A reference is short, so a semicolon far away, or none, means the & was not the start of
    // one.
    if (end == std::string_view::npos || end - i > 12) Bad("the XML has a stray &");
    const std::string_view ref = raw.substr(i + 1, end - i - 1);
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() > 1 && ref[0] == '#') {
      uint32_t c = 0;
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      for (size_t k = hex ? 2 : 1; k < ref.size(); ++k) {
        const char ch = ref[k];
        uint32_t digit;
        if (platform::IsAsciiDigit(ch)) digit = static_cast<uint32_t>(ch - '0');
        else if (hex && ch >= 'a' && ch <= 'f') digit = static_cast<uint32_t>(ch - 'a' + 10);
        else if (hex && ch >= 'A' && ch <= 'F') digit = static_cast<uint32_t>(ch - 'A' + 10);
        else Bad("the XML has a bad character reference");
        c = c * (hex ? 16 : 10) + digit;
        // Tested after each digit, so the value stays small enough that the next multiplication
        // cannot overflow 32 bits.
        if (c > 0x10FFFF) Bad("the XML has a bad character reference");
      }
      // Zero and surrogates are not XML characters. A reference without digits, such as &#x;, also
      // ends here with 0.
      if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) Bad("the XML has a bad character reference");
      AppendUtf8(out, c);
    } else {
      // Other entities would need a document type to define them, and Next refuses those, so the
      // five names above are the whole set.
      Bad("the XML uses the entity &" + std::string(ref.substr(0, 12)) + "; which it does not define");
    }
    // Lands on the semicolon; the loop's own step then moves past it.
    i = end;
  }
}

// Bytes from 0x80 up are accepted, so names with UTF-8 letters pass whole without being decoded.
bool NameChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || platform::IsAsciiDigit(ch) || ch == ':' || ch == '_' ||
         ch == '-' || ch == '.' || static_cast<unsigned char>(ch) >= 0x80;
}

// Drops the prefix, so table:table-cell is compared as table-cell and the prefix a writer chose
// does not matter.
std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

void XmlReader::StartTag() {
  // at_ is just past '<'.
  const size_t from = at_;
  while (at_ < doc_.size() && NameChar(doc_[at_])) ++at_;
  if (at_ == from) Bad("the XML has a bad tag at byte " + std::to_string(from));
  const std::string_view qualified = doc_.substr(from, at_ - from);
  name_ = LocalName(qualified);
  attributes_.clear();
  for (;;) {
    while (at_ < doc_.size() && platform::IsAsciiSpace(doc_[at_])) ++at_;
    if (at_ >= doc_.size()) Bad("the XML ends inside a tag");
    if (doc_[at_] == '>') {
      ++at_;
      if (open_.size() >= 256) Bad("the XML nests too deeply");
      // The name is stored with its prefix, because the closing tag must repeat it exactly; name_
      // has the short form for callers.
      open_.push_back(qualified);
      depth_ = static_cast<int>(open_.size());
      return;
    }
    if (doc_[at_] == '/' && at_ + 1 < doc_.size() && doc_[at_ + 1] == '>') {
      at_ += 2;
      // An element closed in its own tag is opened like any other, and pendingEnd_ makes the next
      // call to Next return its end. Callers therefore see the same two tokens for <c/> and
      // <c></c>, and loops that wait for the end by depth still stop.
      open_.push_back(qualified);
      depth_ = static_cast<int>(open_.size());
      pendingEnd_ = true;
      return;
    }
    const size_t nameFrom = at_;
    while (at_ < doc_.size() && NameChar(doc_[at_])) ++at_;
    if (at_ == nameFrom) Bad("the XML has a bad attribute at byte " + std::to_string(nameFrom));
    const std::string_view attribute = doc_.substr(nameFrom, at_ - nameFrom);
    while (at_ < doc_.size() && platform::IsAsciiSpace(doc_[at_])) ++at_;
    if (at_ >= doc_.size() || doc_[at_] != '=') Bad("the XML has an attribute without a value");
    ++at_;
    while (at_ < doc_.size() && platform::IsAsciiSpace(doc_[at_])) ++at_;
    if (at_ >= doc_.size() || (doc_[at_] != '"' && doc_[at_] != '\'')) Bad("the XML has an unquoted attribute");
    const char quote = doc_[at_++];
    // The search is for the quote that opened the value, so the other kind of quote and a > may
    // stand inside.
    const size_t end = doc_.find(quote, at_);
    if (end == std::string_view::npos) Bad("the XML ends inside an attribute");
    if (attributes_.size() >= 64) Bad("the XML has a tag with too many attributes");
    std::string value;
    // Decoded only after the value is cut out, so an &quot; inside does not end it.
    Decode(doc_.substr(at_, end - at_), value);
    attributes_.emplace_back(attribute, std::move(value));
    at_ = end + 1;
  }
}

// Returns the next start, end or text; comments and processing instructions are passed over. On
// kStart the depth includes the element, on kEnd it no longer does, and the loops that read a cell
// or a text depend on this. At the end of the document an element still open is an error.
XmlReader::Token XmlReader::Next() {
  // The end owed for a self-closed element comes before more bytes are read.
  if (pendingEnd_) {
    pendingEnd_ = false;
    name_ = LocalName(open_.back());
    open_.pop_back();
    depth_ = static_cast<int>(open_.size());
    return Token::kEnd;
  }
  for (;;) {
    if (at_ >= doc_.size()) {
      if (!open_.empty()) Bad("the XML ends with <" + std::string(open_.back()) + "> open");
      return Token::kEndOfDocument;
    }
    if (doc_[at_] != '<') {
      size_t end = doc_.find('<', at_);
      if (end == std::string_view::npos) end = doc_.size();
      Decode(doc_.substr(at_, end - at_), text_);
      at_ = end;
      if (open_.empty()) continue;  // blanks around the root
      return Token::kText;
    }
    if (doc_.compare(at_, 4, "<!--") == 0) {
      const size_t end = doc_.find("-->", at_ + 4);
      if (end == std::string_view::npos) Bad("the XML ends inside a comment");
      at_ = end + 3;
      continue;
    }
    if (doc_.compare(at_, 9, "<![CDATA[") == 0) {
      const size_t end = doc_.find("]]>", at_ + 9);
      if (end == std::string_view::npos) Bad("the XML ends inside a CDATA section");
      // CDATA is taken as it stands: an &amp; in it stays five characters.
      text_.assign(doc_.substr(at_ + 9, end - at_ - 9));
      at_ = end + 3;
      return Token::kText;
    }
    if (doc_.compare(at_, 2, "<?") == 0) {
      const size_t end = doc_.find("?>", at_ + 2);
      if (end == std::string_view::npos) Bad("the XML ends inside a processing instruction");
      at_ = end + 2;
      continue;
    }
    // Must come after the comment and CDATA tests, since those also begin with <!.
    if (doc_.compare(at_, 2, "<!") == 0) Bad("the XML declares a document type, which a spreadsheet has no need of");
    if (doc_.compare(at_, 2, "</") == 0) {
      const size_t end = doc_.find('>', at_ + 2);
      if (end == std::string_view::npos) Bad("the XML ends inside a tag");
      std::string_view name = doc_.substr(at_ + 2, end - at_ - 2);
      while (!name.empty() && platform::IsAsciiSpace(name.back())) name.remove_suffix(1);
      // Only the innermost open element may be closed, with the same prefix; this keeps open_ and
      // the depth in step with the document.
      if (open_.empty() || open_.back() != name) Bad("the XML closes <" + std::string(name.substr(0, 40)) + "> which is not open");
      open_.pop_back();
      depth_ = static_cast<int>(open_.size());
      name_ = LocalName(name);
      at_ = end + 1;
      return Token::kEnd;
    }
    // StartTag expects to stand just after the <.
    ++at_;
    StartTag();
    return Token::kStart;
  }
}

SheetData ReadCsvBytes(std::string_view bytes) {
  SheetData out;
  out.kind = SheetData::Kind::kCsv;
  std::string text;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
    // The mark promises UTF-8, so there is no falling back to Windows-1252 here.
    if (!ValidUtf8(bytes)) Bad("the file starts as UTF-8 but holds bytes that are not UTF-8");
    out.encoding = "UTF-8 (BOM)";
    text.assign(bytes);
  } else if (ValidUtf8(bytes)) {
    out.encoding = "UTF-8";
    text.assign(bytes);
  } else {
    out.encoding = "Windows-1252";
    text = platform::ToUtf8(1252, bytes);
  }
  // Latin text in UTF-16 has a zero byte beside each letter, "a" being 61 00. The test follows the
  // encoding choice, so it covers the three cases above.
  if (text.find('\0') != std::string::npos) Bad("the file holds NUL bytes: it is no text file (UTF-16 is not read: save it as UTF-8)");
  // The delimiter is guessed on the converted text, then the whole text is parsed again with no
  // record limit, since the probes were thrown away.
  out.delimiter = GuessDelimiter(text);
  ParseCsv(text, out.delimiter, 0, out);
  return out;
}

SheetData ReadSheetFile(const std::filesystem::path& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) Bad("cannot read " + path.string() + " (" + ec.message() + ")");
  // Checked before the buffer of that size is allocated.
  if (size > kMaxSheetFileBytes)
    Bad(path.string() + " is larger than " + std::to_string(kMaxSheetFileBytes >> 20) + " MB; split it");
  std::ifstream in(path, std::ios::binary);
  if (!in) Bad("cannot open " + path.string());
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<uintmax_t>(in.gcount()) != size) Bad("cannot read " + path.string() + " whole");
  try {
    // The kind is told by the first bytes, not by the file name, so a spreadsheet with the wrong
    // extension is still read as what it is.
    if (bytes.rfind("PK\x03\x04", 0) == 0) {
      // The zip readers open the path themselves, so the content read so far is no longer needed.
      bytes.clear();
      bool xlsx = false, ods = false;
      {
        // The block closes this handle before ReadXlsx or ReadOds opens the file again.
        Zip zip(path);
        xlsx = zip.Has("xl/workbook.xml");
        // The type is compared as a prefix, so a spreadsheet template, whose type adds -template,
        // is read as well.
        ods = zip.Has("content.xml") && zip.Has("mimetype") &&
              zip.Read("mimetype").rfind("application/vnd.oasis.opendocument.spreadsheet", 0) == 0;
      }
      if (xlsx) return ReadXlsx(path);
      if (ods) return ReadOds(path);
      Bad("it is a zip file but neither an XLSX nor an ODS spreadsheet");
    }
    // These four bytes begin the container format of old Office files; without the test the file
    // would be tried as CSV.
    if (bytes.rfind("\xD0\xCF\x11\xE0", 0) == 0) Bad("it is an old Excel file (.xls): save it as .xlsx or .csv first");
    return ReadCsvBytes(bytes);
  } catch (const ClubError& e) {
    // The parsers do not know the file's name, so it is added here. The size and opening errors
    // above are raised outside the try because they already give it.
    throw ClubError(path.string() + ": " + e.what());
  }
}

}  // namespace club
