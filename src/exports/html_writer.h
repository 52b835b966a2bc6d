// The web page target: a head naming the generator, the body and font, a bordered table
// with a coloured captions row and optionally coloured odd rows. Cell texts are escaped
// (&, <, >, ") so that a member's text can neither break nor inject markup; header and
// footer lines are the caller's own and go out as they are.
#pragma once

#include <string>

#include "exports/byte_sink.h"
#include "exports/export_options.h"
#include "exports/export_writer.h"

namespace exports {

// "#" and the colour's number in capital hexadecimal, at least six digits, as stored.
std::string HtmlColor(Color c);

class HtmlWriter final : public ExportWriter {
 public:
  // `generator` names the component in the comment line and the GENERATOR entry.
  HtmlWriter(ByteSink& sink, const ExportLayout& layout, const HTMLOptions& options, std::string generator);
  void Preamble() override;
  void HeaderLines(const std::vector<std::string>& lines) override;
  void Captions(const ExportRow& cells) override;
  void Row(const ExportRow& cells, uint32_t index) override;
  void TableEnd() override;
  void Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) override;

 private:
  void CellContent(std::string& out, const ExportCell& cell) const;
  static void Attributes(std::string& out, const ExportCell& cell);

  LineOutput out_;
  ExportLayout layout_;
  HTMLOptions options_;
  HTMLColors colors_;
  std::string generator_;
  std::string line_;
};

}  // namespace exports
