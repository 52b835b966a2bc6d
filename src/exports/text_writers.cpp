/*
 * Turns captions, rows, header lines and footers into plain text, tab-separated, CSV, DIF and SYLK
 * output. Each writer reduces its captions and rows to one private method, so both get the same
 * escaping and joining. Most build a line in a reused buffer and hand it to a line output, while
 * CSV writes whole records straight to the sink. SYLK also counts rows as they arrive, so rows
 * must come in their final order.
 */
#include "exports/text_writers.h"

#include <algorithm>
#include <charconv>

namespace exports {
namespace {

// Holds no ';', so the doubling in SylkWriter::Cells leaves the escape whole.
constexpr std::string_view kSylkLineBreak = "\x1B :";

// The longest long long takes 20 characters with its sign, so the buffer always suffices and the
// error code needs no check. to_chars writes no terminating null, hence the append by range.
void AppendInt(std::string& out, long long value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

// Quotes are doubled whether or not `always` is set; a text holding one is also enclosed, so a
// doubled quote never stands bare. With `always` false, a"b becomes "a""b", 12 stays 12 and an
// empty text adds nothing.
void AppendQuoted(std::string& out, std::string_view text, bool always) {
  // A quote or a line break left bare would end the value, or the row, early for readers.
  bool quote = always || text.find_first_of(" ,\"\r\n") != std::string_view::npos;
  if (quote) out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  if (quote) out += '"';
}

}  // namespace

std::string ReplaceLineBreaks(std::string_view text, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += with;
      // CR LF counts as one break, so the LF is skipped: "a\r\nb" with " " gives "a b", while
      // "a\n\nb" gets two blanks.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string QuoteCell(std::string_view text, bool always) {
  std::string out;
  AppendQuoted(out, text, always);
  return out;
}

// ---- Plain text -------------------------------------------------------------------------

void PlainTextWriter::HeaderLines(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) out_.Add(l);
  // Without captions the rule closes the header lines.
  if (!layout_.options.Has(ExportOption::xoShowHeader) && layout_.options.Has(ExportOption::xoHeaderLine)) Rule();
}

void PlainTextWriter::Captions(const ExportRow& cells) {
  Line(cells);
  // HeaderLines draws this rule only when xoShowHeader is off, so captions sent with that option
  // on are followed by a single rule.
  if (layout_.options.Has(ExportOption::xoHeaderLine)) Rule();
}

void PlainTextWriter::Row(const ExportRow& cells, uint32_t) { Line(cells); }

void PlainTextWriter::Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) {
  if (layout_.options.Has(ExportOption::xoFooterLine)) Rule();
  for (const std::string& l : lines) out_.Add(l);
  if (exportDate) out_.Add(*exportDate);
}

void PlainTextWriter::Line(const ExportRow& cells) {
  line_.clear();
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line_ += ' ';
    const std::string text = ReplaceLineBreaks(cells[i].text, " ");
    line_ += text;
    // Pads but never cuts: at width 5, "ab" gets three blanks and a longer text pushes later cells
    // right. The test for a positive width comes first because a negative one would turn huge in
    // the cast.
    if (cells[i].textWidth > 0 && text.size() < static_cast<size_t>(cells[i].textWidth))
      line_.append(static_cast<size_t>(cells[i].textWidth) - text.size(), ' ');
  }
  out_.Add(line_);
}

// A negative width would become an enormous length in the cast; clamped to 0 it gives an empty
// line.
void PlainTextWriter::Rule() { out_.Add(std::string(static_cast<size_t>(std::max(layout_.lineWidth, 0)), '-')); }

// ---- Tab-separated ----------------------------------------------------------------------

void TabWriter::HeaderLines(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) out_.Add(l);
}

void TabWriter::Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) {
  for (const std::string& l : lines) out_.Add(l);
  if (exportDate) out_.Add(*exportDate);
}

void TabWriter::Line(const ExportRow& cells) {
  line_.clear();
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line_ += '\t';
    // Breaks are replaced before tabs, so neither can add a row or a column.
    for (char c : ReplaceLineBreaks(cells[i].text, " ")) line_ += c == '\t' ? ' ' : c;
  }
  out_.Add(line_);
}

// ---- Comma-separated --------------------------------------------------------------------

void CsvWriter::Line(const ExportRow& cells) {
  line_.clear();
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line_ += ',';
    AppendQuoted(line_, cells[i].text, false);
  }
  // Not split at line breaks: a quoted value keeps its own, and the row stays one record.
  line_ += "\r\n";
  sink_.Write(line_);
}

// ---- Data interchange -------------------------------------------------------------------

void DifWriter::Preamble() {
  std::string count;
  out_.Add("TABLE");
  out_.Add("0,1");
  out_.Add("\"" + layout_.title + "\"");
  out_.Add("VECTORS");
  count = "0,";
  AppendInt(count, layout_.columnCount);
  out_.Add(count);
  out_.Add("\"\"");
  out_.Add("TUPLES");
  count = "0,";
  AppendInt(count, layout_.totalRows);
  out_.Add(count);
  out_.Add("\"\"");
  out_.Add("DATA");
  out_.Add("0,0");
  out_.Add("\"\"");
}

// A tuple has no end mark of its own: the next BOT or the EOD from TableEnd closes it.
void DifWriter::Tuple(const ExportRow& cells) {
  out_.Add("-1,0");
  out_.Add("BOT");
  for (const ExportCell& c : cells) {
    out_.Add("1,0");
    out_.Add(QuoteCell(ReplaceLineBreaks(c.text, " "), true));  // a string value is read only in quotes
  }
}

void DifWriter::TableEnd() {
  out_.Add("-1,0");
  out_.Add("EOD");
}

// ---- Symbolic link ----------------------------------------------------------------------

void SylkWriter::Preamble() { out_.Add("ID;P" + layout_.title); }

void SylkWriter::Cells(const ExportRow& cells) {
  // Captions pass through here too, so they take row 1 and the first data row becomes Y2; without
  // captions data starts at Y1. A row without cells still uses up its number.
  ++row_;
  for (const ExportCell& c : cells) {
    line_ = "C;X";
    AppendInt(line_, c.columnNumber);
    line_ += ";Y";
    AppendInt(line_, row_);
    line_ += ";K";
    line_ += '"';
    for (char ch : ReplaceLineBreaks(c.text, kSylkLineBreak)) {
      if (ch == ';') line_ += ';';
      line_ += ch;
    }
    line_ += '"';
    out_.Add(line_);
  }
}

void SylkWriter::TableEnd() { out_.Add("E"); }

}  // namespace exports
