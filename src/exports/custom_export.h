// The export component: its settings and the run that reads a source's rows and hands
// them to one target's writer. The source is reached only through the thirteen source
// operations, whose neutral defaults a derived exporter overrides. A run names its output,
// counts the rows, writes preamble, header lines, captions, rows, table end and footer, and
// puts the result in place (or on the clipboard) only when everything was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exports/desktop.h"
#include "exports/export_options.h"
#include "exports/export_types.h"
#include "exports/export_writer.h"

namespace exports {

class ByteSink;

// What one Execute did, for the caller to tell success from failure.
struct ExportOutcome {
  bool succeeded = false;           // the output is in place (or there were no columns to write)
  bool wroteOutput = false;         // a file was saved or the clipboard filled
  std::vector<ExportError> errors;  // the codes raised through OnError, in order
  std::string message;              // what the first failure was
  std::filesystem::path output;     // the output name the run used
  uint32_t exportedRows = 0;
  uint32_t skippedRows = 0;
};

class CustomExport {
 public:
  CustomExport();
  virtual ~CustomExport() = default;
  CustomExport(const CustomExport&) = delete;
  CustomExport& operator=(const CustomExport&) = delete;

  // ---- Settings ----
  exports::ExportType ExportType = exports::ExportType::xtExcel;
  ExportTypeSet ExportTypes;  // the types offered for choice; the run writes ExportType
  exports::ExportStyle ExportStyle = exports::ExportStyle::xsView;
  std::string FileName;
  std::string TempDir;  // with its trailing separator
  std::string DateFormat;
  std::string TimeFormat;
  std::string DateTimeFormat;
  std::string TruncateSymbol = "...";
  std::vector<std::string> Captions;
  std::vector<std::string> ColumnWidths;
  ExportOptionSet Options{ExportOption::xoClipboardMessage, ExportOption::xoFooterLine, ExportOption::xoHeaderLine,
                          ExportOption::xoShowExportDate, ExportOption::xoShowHeader, ExportOption::xoShowProgress,
                          ExportOption::xoUseAlignments};
  HTMLOptions HTML;
  RTFOptions DOC_RTF;
  ExcelOptions EXCEL;
  MessagesOptions Messages;
  int PixelsPerInch = 96;  // of the screen fonts and cell widths are measured on

  const std::string& RowNumberFormat() const { return rowNumberFormat_; }
  // A format without "%d" is refused with an error box; the old one stays. Returns whether
  // the format was taken.
  bool SetRowNumberFormat(const std::string& format);

  // ---- The desktop (all optional) ----
  Clipboard* clipboard = nullptr;
  DesktopShell* shell = nullptr;
  Notifier* notifier = nullptr;
  ProgressWindow* progress = nullptr;
  std::function<double()> Clock;  // the export date's "now"; the platform's clock by default

  // ---- Events ----
  std::function<void(CustomExport&)> OnBeginExport;
  std::function<void(CustomExport&)> OnEndExport;
  std::function<void(CustomExport&, std::string& extension)> OnGetExtension;
  std::function<void(CustomExport&, const std::filesystem::path& outputFileName, bool& canOverWrite)> OnFileExist;
  std::function<void(CustomExport&, uint32_t recordCount, std::string& header)> OnGetHeader;
  std::function<void(CustomExport&, uint32_t recordCount, std::string& footer)> OnGetFooter;
  std::function<void(CustomExport&, uint32_t current, uint32_t total, const ExportValues& values, bool& canExport)>
      OnExport;
  std::function<void(CustomExport&, ExportError error)> OnError;

  // Runs one export with the current settings. Failures are raised through OnError and
  // returned; nothing is thrown.
  ExportOutcome Execute();

  // ---- Source operations (neutral defaults) ----
  virtual void BeforeExport() {}
  virtual void AfterExport() {}
  virtual void GotoFirstRow() {}
  virtual Alignment ColumnAlignment(int /*column*/) const { return Alignment::None; }
  virtual bool IsReady() const { return false; }
  virtual bool AtEnd() const { return true; }
  virtual bool ColumnVisible(int /*column*/) const { return false; }
  virtual bool RowSelected(uint32_t /*row*/) const { return false; }
  virtual int ColumnDisplayWidth(int /*column*/) const { return 0; }
  virtual std::string ColumnCaption(int /*column*/) const { return {}; }
  virtual int ColumnCount() const { return 0; }
  virtual void FetchRow(ExportValues& /*values*/) {}
  virtual uint32_t CountRows() { return 0; }

  // The class name the data interchange and symbolic-link files carry, in capitals.
  virtual std::string ClassName() const { return "TCustomExport"; }
  // What the web page names as its generator: the program and its version ("Tatamix 2.0").
  std::string GeneratorName() const;

  // ---- Pieces of the run, public for the application and the tests ----
  // The extension the type calls for (before OnGetExtension).
  std::string ExtensionFor(exports::ExportType type) const;
  // `name` with the extension of its last path element replaced by `extension`.
  static std::string ReplaceExtension(const std::string& name, const std::string& extension);
  // "** NULL **" for a null value, else its text; cut to `width` with xoTruncate.
  std::string CellText(const ExportValue& value, int width) const;
  int ColumnTextWidth(int column) const;
  int LineWidth() const;
  bool ColumnExported(int column) const;

 private:
  void Report(ExportError error, const std::string& message);
  void Run(const std::filesystem::path& name);
  std::optional<std::filesystem::path> ViewName(const std::string& extension);
  std::unique_ptr<ExportWriter> MakeWriter(ByteSink& sink, const ExportLayout& layout) const;
  ExportRow BuildCaptions(const std::vector<int>& columns, bool rowNumbers, int numberWidth) const;
  void BuildRow(ExportRow& row, const ExportValues& values, const std::vector<int>& columns, bool rowNumbers,
                int numberWidth, uint32_t rowNumber) const;
  std::string RowNumberText(uint32_t number) const;

  std::string rowNumberFormat_ = "%d";
  ExportOutcome outcome_;
};

// The text split at CR LF, CR or LF into lines; an empty text has none, and a closing line
// break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace exports
