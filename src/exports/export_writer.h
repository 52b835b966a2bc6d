// What the export run hands each target. The run decides which columns are exported and the
// text of every cell; a writer only says what its format puts around and between those
// texts. Calls come in this order: Preamble, HeaderLines, Captions (when shown), Row per
// exported row, TableEnd, Footer. Writers throw ExportFailure (or what their sink throws).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exports/export_types.h"

namespace exports {

struct ExportCell {
  std::string text;   // the cell text (placeholders and truncation applied)
  ExportValue value;  // the whole value behind it; nullopt for a null value
  Alignment alignment = Alignment::None;
  int columnNumber = 1;  // 1-based position among all the source's columns
  int textWidth = 0;     // the column's text width in characters
  std::optional<std::string> widthText;  // the column's line of ColumnWidths, when it has one
};
using ExportRow = std::vector<ExportCell>;

struct ExportLayout {
  int columnCount = 0;     // columns of the source, exported or not
  int lineWidth = 0;       // width of the dash rules of the plain text targets
  uint32_t totalRows = 0;  // the source's rows, counted only for the data interchange format (else 0)
  std::string title;       // the exporter's class name in capitals
  ExportOptionSet options;
  int pixelsPerInch = 96;  // of the screen the fonts and cell widths are measured on
};

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;
  virtual void Preamble() = 0;
  // The header lines the caller supplied (possibly none), and what follows them.
  virtual void HeaderLines(const std::vector<std::string>& lines) = 0;
  virtual void Captions(const ExportRow& cells) = 0;
  // `index` counts the rows written before this one, from 0.
  virtual void Row(const ExportRow& cells, uint32_t index) = 0;
  virtual void TableEnd() = 0;
  // Footer lines, the export date line when there is one, and the format's close.
  virtual void Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) = 0;
};

}  // namespace exports
