// The line-based targets other than the web page: plain text (file and clipboard),
// tab-separated, comma-separated, data interchange and symbolic link. Every output line is
// ended by CR LF. A line break inside a cell (CR LF, CR or LF) stays one row: CSV quotes it,
// SYLK writes its escape ESC blank colon (LibreOffice reads a break, Gnumeric " :"), and
// text, tab and DIF write a blank (Gnumeric cuts a DIF string at a break).
#pragma once

#include <string>
#include <string_view>

#include "exports/byte_sink.h"
#include "exports/export_writer.h"

namespace exports {

// Doubles every double quote; encloses the text in double quotes when `always` is set or
// when it holds a blank, a comma, a double quote or a line break.
std::string QuoteCell(std::string_view text, bool always);

// `text` with each line break (CR LF, CR or LF) replaced by `with`.
std::string ReplaceLineBreaks(std::string_view text, std::string_view with);

// Cells padded with blanks to their column's text width and joined by one blank, with dash
// rules under the captions and above the footer.
class PlainTextWriter final : public ExportWriter {
 public:
  PlainTextWriter(ByteSink& sink, const ExportLayout& layout) : out_(sink), layout_(layout) {}
  void Preamble() override {}
  void HeaderLines(const std::vector<std::string>& lines) override;
  void Captions(const ExportRow& cells) override;
  void Row(const ExportRow& cells, uint32_t index) override;
  void TableEnd() override {}
  void Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) override;

 private:
  void Line(const ExportRow& cells);
  void Rule();

  LineOutput out_;
  ExportLayout layout_;
  std::string line_;
};

// Cells joined by one TAB; a TAB inside a cell becomes a blank so that columns stay put.
class TabWriter final : public ExportWriter {
 public:
  TabWriter(ByteSink& sink, const ExportLayout& layout) : out_(sink), layout_(layout) {}
  void Preamble() override {}
  void HeaderLines(const std::vector<std::string>& lines) override;
  void Captions(const ExportRow& cells) override { Line(cells); }
  void Row(const ExportRow& cells, uint32_t) override { Line(cells); }
  void TableEnd() override {}
  void Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) override;

 private:
  void Line(const ExportRow& cells);

  LineOutput out_;
  ExportLayout layout_;
  std::string line_;
};

// Captions and rows only, each cell through QuoteCell, joined by commas; one row is one
// CR LF-ended line, also when a quoted value holds line breaks of its own.
class CsvWriter final : public ExportWriter {
 public:
  explicit CsvWriter(ByteSink& sink) : sink_(sink) {}
  void Preamble() override {}
  void HeaderLines(const std::vector<std::string>&) override {}
  void Captions(const ExportRow& cells) override { Line(cells); }
  void Row(const ExportRow& cells, uint32_t) override { Line(cells); }
  void TableEnd() override {}
  void Footer(const std::vector<std::string>&, const std::optional<std::string>&) override {}

 private:
  void Line(const ExportRow& cells);

  ByteSink& sink_;
  std::string line_;
};

// A table of string values: header with the column and row counts, one tuple per row.
class DifWriter final : public ExportWriter {
 public:
  DifWriter(ByteSink& sink, const ExportLayout& layout) : out_(sink), layout_(layout) {}
  void Preamble() override;
  void HeaderLines(const std::vector<std::string>&) override {}
  void Captions(const ExportRow& cells) override { Tuple(cells); }
  void Row(const ExportRow& cells, uint32_t) override { Tuple(cells); }
  void TableEnd() override;
  void Footer(const std::vector<std::string>&, const std::optional<std::string>&) override {}

 private:
  void Tuple(const ExportRow& cells);

  LineOutput out_;
  ExportLayout layout_;
};

// One C record per cell with its column and row numbers; a ';' inside a text is doubled,
// as the format reads a single one as the end of the field. A '"' inside stays single:
// readers take the text up to its last quote and would show a doubled one twice.
class SylkWriter final : public ExportWriter {
 public:
  SylkWriter(ByteSink& sink, const ExportLayout& layout) : out_(sink), layout_(layout) {}
  void Preamble() override;
  void HeaderLines(const std::vector<std::string>&) override {}
  void Captions(const ExportRow& cells) override { Cells(cells); }
  void Row(const ExportRow& cells, uint32_t) override { Cells(cells); }
  void TableEnd() override;
  void Footer(const std::vector<std::string>&, const std::optional<std::string>&) override {}

 private:
  void Cells(const ExportRow& cells);

  LineOutput out_;
  ExportLayout layout_;
  int row_ = 0;
  std::string line_;
};

}  // namespace exports
