/*
 * Runs one export from a row source to a file, a temporary file to be opened, or the clipboard.
 * Execute checks readiness, settles the output name and calls Run between BeforeExport and
 * AfterExport. Run counts the rows when something needs the total, rewinds, then passes each
 * accepted row through BuildRow to the format's writer, which fills a byte sink. Report collects
 * failures in outcome_, which Execute resets at its start and returns at its end. The source, its
 * columns and its rows are reached through virtual methods that a derived exporter overrides.
 */
#include "exports/custom_export.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "exports/byte_sink.h"
#include "exports/export_formats.h"
#include "exports/export_messages.h"
#include "exports/export_writer.h"
#include "platform/file.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "platform/version.h"

namespace exports {
namespace {

constexpr const char* kTempPrefix = "TMX";
// Keeps the number within four hexadecimal digits, which with the terminator fit the eight-byte
// buffer in ViewName.
constexpr unsigned kMaxTempNumber = 0xFFFF;
constexpr int kMaxColumnWidth = 65535;  // wider lines of ColumnWidths are not taken

// The error_code overload reports a failed lookup through ec instead of throwing, and /tmp then
// stands in. The closing slash is required because ViewName joins the directory and the file name
// by plain concatenation.
std::string DefaultTempDir() {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  if (ec || dir.empty()) dir = "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t brk = text.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, brk - start));
    // CR LF counts as one break, so it is stepped over whole; otherwise it would yield an extra
    // empty line. For "a\r\nb\n" start goes 0, 3, 5 and the loop ends at the text's size with "a"
    // and "b".
    start = brk + ((text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// DateTimeFormat is built from TimeFormat and DateFormat, so the header must go on declaring it
// after both: members are initialized in declaration order. It is computed once here, and changing
// either part later does not change it.
CustomExport::CustomExport()
    : ExportTypes{exports::ExportType::xtHTML, exports::ExportType::xtExcel, exports::ExportType::xtWord,
                  exports::ExportType::xtTXT,  exports::ExportType::xtCSV,   exports::ExportType::xtTAB,
                  exports::ExportType::xtRTF,  exports::ExportType::xtDIF,   exports::ExportType::xtSYLK,
                  exports::ExportType::xtClipboard},
      TempDir(DefaultTempDir()),
      DateFormat(platform::kShortDateFormat),
      TimeFormat(platform::kLongTimeFormat),
      DateTimeFormat(TimeFormat + " " + DateFormat),
      Clock([] { return platform::Now(); }) {
  Messages.Caption = "Exporting";
}

bool CustomExport::SetRowNumberFormat(const std::string& format) {
  if (format.find("%d") == std::string::npos) {
    if (notifier) notifier->Error(messages::kRowNumberFormat);
    return false;
  }
  rowNumberFormat_ = format;
  return true;
}

// Expands the format by hand rather than giving a caller's string to printf, so a stray conversion
// such as "%s" comes out as text. Only the first "%d" takes the number: with "%d of %d", row 5
// reads "5 of %d".
std::string CustomExport::RowNumberText(uint32_t number) const {
  // Only "%d" (the number) and "%%" are conversions; everything else is literal.
  std::string out;
  bool done = false;
  for (size_t i = 0; i < rowNumberFormat_.size(); ++i) {
    char c = rowNumberFormat_[i];
    if (c == '%' && i + 1 < rowNumberFormat_.size()) {
      char n = rowNumberFormat_[i + 1];
      if (n == 'd' && !done) {
        out += std::to_string(number);
        done = true;
        ++i;
        continue;
      }
      if (n == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string CustomExport::ExtensionFor(exports::ExportType type) const {
  if (type == exports::ExportType::xtHTML && HTML.Extension != HTMLExtension::exHTM) return "HTML";
  return FormatOf(type).extension;
}

// A dot counts only after the last slash, so a dot in a directory name is left alone:
// "/data.v1/report" with "TXT" becomes "/data.v1/report.TXT", and "a.b.csv" becomes "a.b.TXT".
std::string CustomExport::ReplaceExtension(const std::string& name, const std::string& extension) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  size_t stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? dot : name.size();
  return name.substr(0, stem) + "." + extension;
}

std::string CustomExport::CellText(const ExportValue& value, int width) const {
  std::string text = value ? *value : std::string(messages::kNullCell);
  // A width below 1 means no limit. Otherwise the symbol takes its room out of the width: with
  // width 10 and "...", a text of 13 bytes keeps its first 7 and ends at exactly 10.
  if (Options.Has(ExportOption::xoTruncate) && width >= 1 && text.size() > static_cast<size_t>(width)) {
    if (static_cast<size_t>(width) < TruncateSymbol.size()) return TruncateSymbol;
    text.resize(static_cast<size_t>(width) - TruncateSymbol.size());
    text += TruncateSymbol;
  }
  return text;
}

// A line of ColumnWidths wins when it parses as an integer from 0 to 65535; a missing, unreadable
// or out-of-range line falls back to the source's display width. "0" is a valid entry and turns
// off the cutting in CellText for that column.
int CustomExport::ColumnTextWidth(int column) const {
  if (column >= 0 && static_cast<size_t>(column) < ColumnWidths.size()) {
    std::optional<int64_t> w = platform::ParseInteger(ColumnWidths[static_cast<size_t>(column)]);
    if (w && *w >= 0 && *w <= kMaxColumnWidth) return static_cast<int>(*w);
  }
  return ColumnDisplayWidth(column);
}

bool CustomExport::ColumnExported(int column) const {
  return Options.Has(ExportOption::xoExportInvisibles) || ColumnVisible(column);
}

int CustomExport::LineWidth() const {
  int count = ColumnCount();
  long long sum = 0;
  for (int i = 0; i < count; ++i)
    if (ColumnExported(i)) sum += ColumnTextWidth(i);
  sum += count - 1;
  // The sum is kept in a wider type and clamped before narrowing, so many wide columns cannot
  // overflow the int. With no columns the sum is -1 and becomes 0.
  return static_cast<int>(std::clamp<long long>(sum, 0, 1 << 24));
}

// Every code is kept in order, but the message stays that of the first failure, so later
// consequences do not hide the cause.
void CustomExport::Report(ExportError error, const std::string& message) {
  outcome_.errors.push_back(error);
  if (outcome_.message.empty()) outcome_.message = message;
  if (OnError) OnError(*this, error);
}

// Tries the numbers in order and returns the first name not yet on disk, for example
// "/tmp/TMX0001.HTML", then "/tmp/TMX0002.HTML". The existence test is made on the name with its
// final extension. An empty result means every number is taken, which Execute reports.
std::optional<std::filesystem::path> CustomExport::ViewName(const std::string& extension) {
  for (unsigned n = 1; n <= kMaxTempNumber; ++n) {
    char unique[8];
    std::snprintf(unique, sizeof unique, "%.4X", n);
    std::string name = ReplaceExtension(TempDir + kTempPrefix + unique + ".TMP", extension);
    if (!platform::FileExists(name)) return std::filesystem::path(name);
  }
  return std::nullopt;
}

ExportOutcome CustomExport::Execute() {
  outcome_ = {};
  // This check comes before BeforeExport, so a source that is not ready is neither prepared nor
  // restored.
  if (!IsReady()) {
    Report(ExportError::NotReady, messages::kNotReady);
    return outcome_;
  }
  try {
    BeforeExport();
    if (FileName.empty() && ExportStyle == exports::ExportStyle::xsFile) {
      Report(ExportError::NoFileName, messages::kNoFileName);
    } else {
      std::string extension = ExtensionFor(ExportType);
      // The handler may change the extension before any name is formed, so its choice also decides
      // which temporary names count as taken.
      if (OnGetExtension) OnGetExtension(*this, extension);
      std::optional<std::filesystem::path> name;
      if (ExportStyle == exports::ExportStyle::xsFile)
        name = ReplaceExtension(FileName, extension);
      else
        name = ViewName(extension);
      if (!name) {
        Report(ExportError::NotExported, platform::FillPlaceholders(messages::kNoFreeTempName, {TempDir}));
      } else {
        Run(*name);
        // A failed run leaves nothing worth showing.
        if (ExportStyle == exports::ExportStyle::xsView && shell && outcome_.errors.empty())
          shell->Open(*name, name->parent_path());
      }
    }
  } catch (const std::exception& e) {
    Report(ExportError::NotExported, e.what());
  } catch (...) {
    Report(ExportError::NotExported, messages::kUnknownFailure);
  }
  // A separate try block, so the source is restored even when BeforeExport or the run failed, and
  // a failure here is added to the earlier ones.
  try {
    AfterExport();
  } catch (const std::exception& e) {
    Report(ExportError::NotExported, e.what());
  } catch (...) {
    Report(ExportError::NotExported, messages::kUnknownFailure);
  }
  // Decided only after AfterExport: a failure while restoring the source makes the export
  // unsuccessful even if wroteOutput is already true.
  outcome_.succeeded = outcome_.errors.empty();
  return outcome_;
}

std::string CustomExport::GeneratorName() const {
  return std::string("Tatamix ") + platform::kVersion;
}

std::unique_ptr<ExportWriter> CustomExport::MakeWriter(ByteSink& sink, const ExportLayout& layout) const {
  return FormatOf(ExportType).writer(*this, sink, layout);
}

// `columns` holds source indexes of the exported columns, and captions and widths are looked up by
// those indexes, not by position in the row. A column past the end of Captions takes the source's
// own caption. With row numbers on, a blank cell comes first.
ExportRow CustomExport::BuildCaptions(const std::vector<int>& columns, bool rowNumbers, int numberWidth) const {
  ExportRow row;
  row.reserve(columns.size() + 1);
  const bool aligned = Options.Has(ExportOption::xoUseAlignments);
  if (rowNumbers) row.push_back(ExportCell{"", std::string(), Alignment::None, 1, numberWidth, std::nullopt});
  for (int i : columns) {
    ExportCell cell;
    std::string caption = static_cast<size_t>(i) < Captions.size() ? Captions[static_cast<size_t>(i)] : ColumnCaption(i);
    cell.textWidth = ColumnTextWidth(i);
    cell.text = CellText(caption, cell.textWidth);
    // Moves the caption away, so the possibly shortened text has to be made from it beforehand.
    // The value keeps the full caption.
    cell.value = std::move(caption);
    cell.alignment = aligned ? ColumnAlignment(i) : Alignment::None;
    // Numbered from 1 by source index, so hidden columns leave gaps. Index 2 gives 3, or 4 when
    // the row number column comes first.
    cell.columnNumber = i + 1 + (rowNumbers ? 1 : 0);
    if (static_cast<size_t>(i) < ColumnWidths.size()) cell.widthText = ColumnWidths[static_cast<size_t>(i)];
    row.push_back(std::move(cell));
  }
  return row;
}

// Run passes the same row object for every record, so each field is assigned again and an absent
// width is reset explicitly; otherwise a cell could keep data from the record before.
void CustomExport::BuildRow(ExportRow& row, const ExportValues& values, const std::vector<int>& columns,
                            bool rowNumbers, int numberWidth, uint32_t rowNumber) const {
  const bool aligned = Options.Has(ExportOption::xoUseAlignments);
  row.resize(columns.size() + (rowNumbers ? 1 : 0));
  size_t k = 0;
  if (rowNumbers) {
    ExportCell& cell = row[k++];
    cell.text = RowNumberText(rowNumber);
    cell.value = cell.text;
    cell.alignment = Alignment::None;
    cell.columnNumber = 1;
    cell.textWidth = numberWidth;
    cell.widthText.reset();
  }
  // A lasting object lets the conditional below yield a reference instead of copying each value.
  // It stands in for columns the fetched values do not reach, which then show the null text.
  static const ExportValue kNull;
  for (int i : columns) {
    ExportCell& cell = row[k++];
    const ExportValue& value = static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : kNull;
    cell.textWidth = ColumnTextWidth(i);
    cell.text = CellText(value, cell.textWidth);
    cell.value = value;
    cell.alignment = aligned ? ColumnAlignment(i) : Alignment::None;
    cell.columnNumber = i + 1 + (rowNumbers ? 1 : 0);
    if (static_cast<size_t>(i) < ColumnWidths.size())
      cell.widthText = ColumnWidths[static_cast<size_t>(i)];
    else
      cell.widthText.reset();
  }
}

void CustomExport::Run(const std::filesystem::path& name) {
  outcome_.output = name;
  const bool showProgress = Options.Has(ExportOption::xoShowProgress) && progress;
  bool progressShown = false;
  try {
    if (OnBeginExport) OnBeginExport(*this);
    // Counting walks the whole source once more: only what must know the count before the
    // first row asks for it (the progress, the interchange format's header, row numbers,
    // the events that are told the total).
    const bool counted = showProgress || ExportType == exports::ExportType::xtDIF ||
                         Options.Has(ExportOption::xoRowNumbers) || OnGetHeader || OnGetFooter || OnExport;
    // Counting may leave the source at its end, as the dataset exporter does, so GotoFirstRow has
    // to come after it. When nobody needs the total it stays 0.
    const uint32_t total = counted ? CountRows() : 0;
    if (showProgress) {
      progress->Show(Messages.Caption, Messages.Text, Messages.Width, Messages.Height, total);
      progressShown = true;
    }

    const bool toClipboard = ExportType == exports::ExportType::xtClipboard;
    if (!toClipboard && platform::FileExists(name)) {
      bool canOverWrite = true;
      if (OnFileExist) OnFileExist(*this, name, canOverWrite);
      if (!canOverWrite) {
        Report(ExportError::OverwriteRefused, platform::FillPlaceholders(messages::kOverwriteRefused, {name.string()}));
        // Leaves through the common failure path, which adds NotExported after OverwriteRefused;
        // the outcome's message remains the refusal.
        throw ExportFailure(platform::FillPlaceholders(messages::kOverwriteRefused, {name.string()}));
      }
    }

    uint32_t exported = 0, rowNumbers = 0, skipped = 0;
    GotoFirstRow();
    const int count = ColumnCount();
    if (count == 0) {
      // Nothing to write: the run stops quietly, without its end event.
      if (progressShown) progress->Hide();
      return;
    }
    if (toClipboard && !clipboard) throw ExportFailure(messages::kNoClipboard);

    std::vector<int> columns;
    for (int i = 0; i < count; ++i)
      if (ColumnExported(i)) columns.push_back(i);
    const bool numbered = Options.Has(ExportOption::xoRowNumbers);
    // Takes the wider of the texts for the total and for 1. With "%d" and 250 rows the column is 3
    // wide.
    const int numberWidth = numbered ? static_cast<int>(std::max(RowNumberText(total).size(), RowNumberText(1).size())) : 0;

    ExportLayout layout;
    layout.columnCount = count + (numbered ? 1 : 0);
    // The extra 1 is the gap between the row number and the first column.
    layout.lineWidth = LineWidth() + (numbered ? numberWidth + 1 : 0);
    layout.totalRows = total;
    // Goes by the virtual class name, so a dataset export is titled "TDATASETEXPORT".
    layout.title = platform::AsciiUpper(ClassName());
    layout.options = Options;
    layout.pixelsPerInch = PixelsPerInch;

    // The clipboard's data is gathered in memory and a file goes through its own sink; the writer
    // sees only the common interface. Both sinks are declared before the writer, which refers to
    // one of them, so they outlive it.
    MemorySink memory;
    std::unique_ptr<FileSink> file;
    ByteSink* sink = &memory;
    if (!toClipboard) {
      file = std::make_unique<FileSink>(name);
      sink = file.get();
    }
    std::unique_ptr<ExportWriter> writer = MakeWriter(*sink, layout);

    writer->Preamble();
    std::string header;
    if (OnGetHeader) OnGetHeader(*this, total, header);
    writer->HeaderLines(SplitLines(header));
    if (Options.Has(ExportOption::xoShowHeader)) writer->Captions(BuildCaptions(columns, numbered, numberWidth));

    ExportValues values;
    ExportRow row;
    const bool selectedOnly = Options.Has(ExportOption::xoSelectedRowsOnly);
    while (!AtEnd()) {
      values.clear();
      FetchRow(values);
      bool canExport = selectedOnly ? RowSelected(exported) : true;
      // The handler sees the fetched values before the row is built and has the last word: it can
      // drop a row or bring back one the selection left out.
      if (OnExport) OnExport(*this, exported, total, values, canExport);
      if (progressShown) progress->SetPosition(exported);
      if (canExport) {
        // Numbers start at 1 and a refused row uses none up: if the second of three rows is
        // refused, the others are numbered 1 and 2.
        BuildRow(row, values, columns, numbered, numberWidth, rowNumbers + 1);
        writer->Row(row, exported);
        ++exported;
        ++rowNumbers;
      } else {
        ++skipped;
      }
    }
    writer->TableEnd();

    std::string footer;
    if (OnGetFooter) OnGetFooter(*this, total, footer);
    std::optional<std::string> exportDate;
    if (Options.Has(ExportOption::xoShowExportDate))
      exportDate = Messages.CreatedText + " " + platform::FormatDateTime(Clock ? Clock() : platform::Now());
    writer->Footer(SplitLines(footer), exportDate);

    if (toClipboard) {
      clipboard->SetText(memory.Data());
      if (Options.Has(ExportOption::xoClipboardMessage) && notifier) notifier->Information(Messages.CopiedToClipboard);
    } else {
      // Reached only after the footer is written; any earlier exception leaves the file
      // uncommitted.
      file->Commit();
    }
    // Set after the commit or the clipboard call, so on a failed run wroteOutput stays false and
    // both counts stay 0.
    outcome_.wroteOutput = true;
    outcome_.exportedRows = exported;
    outcome_.skippedRows = skipped;
  } catch (const std::exception& e) {
    Report(ExportError::NotExported, platform::FillPlaceholders(messages::kNotSaved, {e.what()}));
  } catch (...) {
    Report(ExportError::NotExported, platform::FillPlaceholders(messages::kNotSaved, {messages::kUnknownFailure}));
  }
  // Placed after the handlers so that the window closes and the end event fires on failure as well
  // as success. What OnEndExport throws is caught in Execute.
  if (progressShown) progress->Hide();
  if (OnEndExport) OnEndExport(*this);
}

}  // namespace exports
