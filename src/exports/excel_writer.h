// The spreadsheet target: drives NativeExcel through the export sequence. Header lines go
// down column 1 from row 1 with a blank cell under them, captions and rows go right, one
// row each, footer lines two rows under the last row. A cell text that reads as a number
// becomes a NUMBER (or an INTEGER for hexadecimal), anything else a LABEL. A sheet that
// would need more rows than the format holds is refused (ExportFailure), never overwritten.
#pragma once

#include "exports/byte_sink.h"
#include "exports/export_options.h"
#include "exports/export_writer.h"
#include "exports/native_excel.h"

namespace exports {

class ExcelWriter final : public ExportWriter {
 public:
  ExcelWriter(ByteSink& sink, const ExcelOptions& options);
  void Preamble() override;
  void HeaderLines(const std::vector<std::string>& lines) override;
  void Captions(const ExportRow& cells) override;
  void Row(const ExportRow& cells, uint32_t index) override;
  void TableEnd() override {}
  void Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) override;

 private:
  void Cell(const ExportCell& cell);
  // Throws ExportFailure when row `last` (1-based) is past the sheet's last row.
  void Fits(uint64_t last) const;

  NativeExcel excel_;
  ExcelOptions options_;
};

}  // namespace exports
