/*
 * Binds each export type to its extension, writer, command word and menu texts in one constant
 * table, and looks rows up by type or by word. The small functions before the table give writers
 * with different constructors one common signature, so that a row can hold a plain function
 * pointer. Lookups scan in table order and hand out references or pointers into the table, which
 * stay valid for the whole program.
 */
#include "exports/export_formats.h"

#include <stdexcept>

#include "exports/custom_export.h"
#include "exports/excel_writer.h"
#include "exports/html_writer.h"
#include "exports/rtf_writer.h"
#include "exports/text_writers.h"

namespace exports {
namespace {

using Writer = std::unique_ptr<ExportWriter>;

Writer Html(const CustomExport& run, ByteSink& sink, const ExportLayout& layout) {
  return std::make_unique<HtmlWriter>(sink, layout, run.HTML, run.GeneratorName());
}
Writer Excel(const CustomExport& run, ByteSink& sink, const ExportLayout&) {
  return std::make_unique<ExcelWriter>(sink, run.EXCEL);
}
// Serves both the RTF and the DOC row: the Word export is the same rich text under another
// extension.
Writer Rtf(const CustomExport& run, ByteSink& sink, const ExportLayout& layout) {
  return std::make_unique<RtfWriter>(sink, layout, run.DOC_RTF);
}
// Serves the clipboard row as well as the TXT row, so both get the same text.
Writer Text(const CustomExport&, ByteSink& sink, const ExportLayout& layout) {
  return std::make_unique<PlainTextWriter>(sink, layout);
}
Writer Csv(const CustomExport&, ByteSink& sink, const ExportLayout&) { return std::make_unique<CsvWriter>(sink); }
Writer Tab(const CustomExport&, ByteSink& sink, const ExportLayout& layout) {
  return std::make_unique<TabWriter>(sink, layout);
}
Writer Dif(const CustomExport&, ByteSink& sink, const ExportLayout& layout) {
  return std::make_unique<DifWriter>(sink, layout);
}
Writer Sylk(const CustomExport&, ByteSink& sink, const ExportLayout& layout) {
  return std::make_unique<SylkWriter>(sink, layout);
}

using enum ExportType;
using enum ExportMenu;

// Extensions are not unique (xtTXT and xtTAB both have TXT), so a row cannot be identified by its
// extension. Rows without a menu entry leave the menu texts null, and the clipboard row has no
// command word or file name either; readers must test these pointers before use.
const ExportFormat kFormats[] = {
    // type     ext    writer cli    alias    file name          menu      objectName     caption                key name  all    file
    {xtTXT,     "TXT", Text,  "txt", nullptr, "Tatamix.txt",     kConvert, "FormatTXT1",  " Format TXT       ", "", "TXT", false, false},
    {xtRTF,     "RTF", Rtf,   "rtf", nullptr, "Tatamix.rtf",     kConvert, "FormatRTF1",  " Format RTF",        "", "RTF", false, false},
    {xtWord,    "DOC", Rtf,   "doc", nullptr, "Tatamix.doc",     kConvert, "FormatDOC1",  " Format DOC",        "", "DOC", false, false},
    {xtHTML,    "HTM", Html,  "html", "htm",  "Tatamix.htm",     kConvert, "FormatHTM1",  " Format HTM",        "", "HTM", true,  false},
    {xtCSV,     "CSV", Csv,   "csv", nullptr, "Tatamix_dbf.csv", kExport,  "FichierCSV1", " Fichier CSV       ", "", "CSV", true,  true},
    {xtDIF,     "DIF", Dif,   "dif", nullptr, "Tatamix.dif",     kExport,  "FormatDIF1",  " Format DIF",        "", "DIF", true,  false},
    {xtTAB,     "TXT", Tab,   "tab", nullptr, "Tatamix_dbf.tab", kExport,  "FichierTAB1", " Fichier TAB",       "", "TAB", true,  false},
    {xtExcel,   "XLS", Excel, "xls", nullptr, "Tatamix.xls",     kExport,  "FichierXLS1", " Fichier XLS",       "", "XLS", false, false},
    {xtSYLK,    "SLK", Sylk,  "sylk", "slk",  "Tatamix.slk",     kNone,    nullptr,       nullptr,              "", "SLK", false, false},
    {xtClipboard, "TMP", Text, nullptr, nullptr, nullptr,        kNone,    nullptr,       nullptr,              "", "",    false, false},
};

}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

// A new ExportType needs a row in kFormats, or this throws at run time; the compiler does not
// notice the gap.
const ExportFormat& FormatOf(ExportType type) {
  for (const ExportFormat& f : kFormats)
    if (f.type == type) return f;
  throw std::logic_error("export type without a format row");
}

// Matches whole words, case included: "htm" and "html" both give the xtHTML row, "HTML" gives
// nullptr. The pointers are tested first because a string view cannot be compared with a null one.
const ExportFormat* FormatNamed(std::string_view word) {
  for (const ExportFormat& f : kFormats)
    if ((f.cliWord && word == f.cliWord) || (f.cliAlias && word == f.cliAlias)) return &f;
  return nullptr;
}

}  // namespace exports
