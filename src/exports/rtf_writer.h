// The rich text target (also the word-processor document): font and colour tables, page
// margins, header paragraphs, one table row per row with shaded cells, footer paragraphs.
// Texts are escaped (\, {, } and bytes above 127 as \'hh) so that any member's text stays
// text; the control words around them are fixed.
#pragma once

#include <string>

#include "exports/byte_sink.h"
#include "exports/export_options.h"
#include "exports/export_writer.h"

namespace exports {

// "\fs" with twice the point size, then \b, \i, \ul, \strike as the style says.
std::string RtfFontSpec(const Font& font);
std::string RtfEscape(std::string_view text);
// The right edge of 1-based cell `k`: round(k × 100 ÷ ppi × cellWidth), half to even.
int RtfCellEdge(int k, int pixelsPerInch, int cellWidth);

class RtfWriter final : public ExportWriter {
 public:
  RtfWriter(ByteSink& sink, const ExportLayout& layout, const RTFOptions& options);
  void Preamble() override;
  void HeaderLines(const std::vector<std::string>& lines) override;
  void Captions(const ExportRow& cells) override;
  void Row(const ExportRow& cells, uint32_t index) override;
  void TableEnd() override;
  void Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) override;

 private:
  void TableRow(const ExportRow& cells, const std::string& fontOpen);
  void Paragraph(const std::string& text);

  ByteSink& sink_;
  ExportLayout layout_;
  RTFOptions options_;
  std::string captionsFont_;
  std::string tableFont_;
  std::string cellDefs_[3];  // the row's cell definitions for shadings 3, 4 and 5
  std::string line_;
};

}  // namespace exports
