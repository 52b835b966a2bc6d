// export: the member table's export view (seven columns, name order) through the export
// component, as the program's export commands run it; or, for xlsx, ods and csv-utf8, the
// columns --columns names, in that order, typed (members/column_export.h).
#include "admin/export_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/admin_command.h"
#include "admin/json_text.h"
#include "admin/progress.h"
#include "dbf/dataset/dbf_dataset.h"
#include "exports/data_set_source.h"
#include "exports/data_set_export.h"
#include "exports/export_formats.h"
#include "exports/program_settings.h"
#include "club/register_columns.h"
#include "members/column_export.h"
#include "members/data_folder.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "platform/host.h"

namespace admin {
namespace {

// The formats' words in the order of the types, as the help and the manual list them: "html,
// xls, ... or sylk".
std::string FormatWords() {
  // Collected first, since the joining below must know which word is last. Types without a cliWord
  // are skipped, and the loop ends at xtClipboard, so a type numbered after it would not be
  // listed.
  std::vector<std::string> words;
  for (int t = 0; t <= static_cast<int>(exports::ExportType::xtClipboard); ++t)
    if (const char* word = exports::FormatOf(static_cast<exports::ExportType>(t)).cliWord) words.push_back(word);
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    // Three words come out as "html, xls or doc".
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text + ", or xlsx, ods, csv-utf8 with --columns";
}

// The typed sheets of the columns the user picks.
int RunColumnExport(const Args& args, exports::SheetFormat format, const std::optional<std::string>& file,
                    const std::optional<std::string>& filter, std::ostream& out) {
  // Unlike the other formats, these have no default columns or file name, so both options are
  // required, and they are checked before the member table is opened.
  const std::optional<std::string> list = args.Value("--columns");
  if (!list) throw UsageError(std::string(exports::SheetFormatWord(format)) + " needs --columns FIELD,...");
  if (!file) throw UsageError(std::string(exports::SheetFormatWord(format)) + " needs --out FILE");
  std::vector<std::string> columns;
  try {
    // The register's computed columns are passed as extra names, so the list may mix them with
    // member fields.
    columns = members::ParseColumnList(*list, club::RegisterColumnNames());
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--columns: ") + e.what());
  }
  std::filesystem::path target = *file;
  std::error_code ec;
  // With ec, a path that does not exist answers false instead of throwing and is then taken as the
  // file to create. file->back() needs a non-empty name, which RunExport has made sure of.
  if (std::filesystem::is_directory(target, ec))
    target /= std::string("Adherents") + std::string(exports::SheetFormatExtension(format));
  else if (file->back() == '/')
    throw UsageError("--out " + *file + " is no folder and names no file: give the file's name");

  const std::filesystem::path folder = DataFolder(args);
  members::ProtectTableFiles(folder);
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, folder);
  view.SetReadOnly(true);
  view.Open();
  // Comes before the export, so an index it refuses stops the command with the target untouched.
  RequireSoundMemberIndex(view);
  if (filter) {
    // The expression is installed first and SetFiltered then switches it on; both calls are
    // needed.
    SetViewFilter(view, *filter);
    view.SetFiltered(true);
  }
  // The total is the whole table's record count, also when a filter selects fewer.
  TerminalProgress progress("tatamix-admin export", view.GetDbfFile()->RecordCount());
  members::ColumnExportResult result;
  try {
    // Computed inside the try so that its errors are translated along with the export's.
    const std::vector<members::ComputedColumn> computed = club::RegisterColumns(folder, columns);
    result = members::ExportColumns(view, columns, format, target, nullptr, [&](int64_t rows) {
      progress.Set(rows);
      return true;
    }, computed);
  } catch (const std::invalid_argument& e) {
    // std::invalid_argument derives from std::exception, so it must be caught first to come out as
    // a usage error.
    throw UsageError(e.what());
  } catch (const std::exception& e) {
    throw AdminError(e.what());
  }
  view.Close();
  std::string names;
  for (const std::string& c : columns) names += (names.empty() ? "" : ",") + JsonString(c);
  out << "{\"table\":" << JsonString((folder / members::kMemberTableFile).string())
      << ",\"file\":" << JsonString(std::filesystem::absolute(target).lexically_normal().string())
      << ",\"format\":" << JsonString(std::string(exports::SheetFormatWord(format))) << ",\"columns\":[" << names
      << "],\"records\":" << result.rows << "}" << std::endl;
  return 0;
}

const exports::ExportFormat& FindFormat(const std::string& name) {
  if (const exports::ExportFormat* format = exports::FormatNamed(name)) return *format;
  throw UsageError("unknown format \"" + name + "\" (" + FormatWords() + ")");
}

int RunExport(const Args& args, std::ostream& out) {
  std::optional<std::string> type = args.Value("--type");
  const std::optional<std::string> file = args.Value("--out");
  const std::optional<std::string> filter = FilterOption(args);
  std::vector<std::string> words = args.Operands();
  // Without --type the format is the first operand, which is then removed from the list, so
  // whatever remains is an error: "export xls" passes, "export --type xls csv" does not.
  if (!type) {
    if (words.empty()) throw UsageError("which format?");
    type = words.front();
    words.erase(words.begin());
  }
  if (!words.empty()) throw UsageError("unexpected argument " + words.front());
  if (file && file->empty()) throw UsageError("--out needs a file name");
  // The typed sheets branch off here with their own required options; past this point --columns
  // has no meaning and is refused.
  if (std::optional<exports::SheetFormat> sheet = exports::SheetFormatNamed(*type))
    return RunColumnExport(args, *sheet, file, filter, out);
  if (args.Value("--columns")) throw UsageError("--columns goes with xlsx, ods or csv-utf8");
  const exports::ExportFormat& format = FindFormat(*type);
  // A folder gets the format's own file name in it, as `cp FILE DIR` would; a name that ends in
  // a slash but is no folder names no file at all.
  std::optional<std::string> target = file;
  std::error_code ec;
  if (file && std::filesystem::is_directory(*file, ec))
    target = (std::filesystem::path(*file) / format.fileName).string();
  else if (file && (file->back() == '/' || std::filesystem::path(*file).filename() == "." ||
                    std::filesystem::path(*file).filename() == ".."))
    throw UsageError("--out " + *file + " is no folder and names no file: give the file's name");

  const std::filesystem::path folder = DataFolder(args);
  members::ProtectTableFiles(folder);
  dbf::DbfDataset view;
  // The view is set up with the seven export fields, in kExportFields order; RunColumnExport
  // passes no such list, as its columns go to ExportColumns instead.
  members::ConfigureMemberView(view, folder,
                               {members::kExportFields[0], members::kExportFields[1], members::kExportFields[2],
                                members::kExportFields[3], members::kExportFields[4], members::kExportFields[5],
                                members::kExportFields[6]});
  view.SetReadOnly(true);  // an export only reads
  view.Open();
  RequireSoundMemberIndex(view);
  if (filter) {
    SetViewFilter(view, *filter);
    view.SetFiltered(true);
  }

  exports::DataSetSource source(view);
  exports::DataSetExport exporter;
  // The program's settings come first, so the type, file name and progress option set below have
  // the last word.
  exports::ApplyProgramSettings(exporter);
  exporter.DataSet = &source;
  TerminalProgress progress("tatamix-admin export");
  exporter.progress = &progress;
  exporter.Options.Include(exports::ExportOption::xoShowProgress);
  exporter.ExportType = format.type;
  exporter.FileName = target ? *target : format.fileName;
  exports::ExportOutcome outcome = exporter.Execute();
  // The exporter lets go of source before the view under it is closed.
  exporter.DataSet = nullptr;
  view.Close();
  // Execute reports failure in its result, so the view is closed in both cases before the error is
  // thrown.
  if (!outcome.succeeded) throw AdminError(outcome.message);

  // The path comes from the outcome, not from target, and is made absolute: run in /tmp,
  // x/../a.xls prints as /tmp/a.xls.
  out << "{\"table\":" << JsonString((folder / members::kMemberTableFile).string())
      << ",\"file\":" << JsonString(std::filesystem::absolute(outcome.output).lexically_normal().string())
      << ",\"format\":" << JsonString(format.cliWord) << ",\"records\":" << outcome.exportedRows << "}" << std::endl;
  return 0;
}

const platform::Option kOptions[] = {
    {"--type", "FORMAT", "html, xls, doc, txt, csv, tab, rtf, dif, sylk, xlsx, ods or csv-utf8 (or the first word)"},
    kDataOption,
    {"--out", "FILE", "the file written (default the program's name for the format, here)"},
    {"--filter", "EXPR", "exports the members EXPR selects, as the program's filters do"},
    {"--columns", "FIELD,...", "xlsx, ods and csv-utf8: the member fields (or GRADE, GRADE_LE, SAISONS, DU, REGLE, RESTE) written, in that order"},
};

}  // namespace

const Command kExportCommand = {"export", "export [--type] FORMAT [--data DIR] [--out FILE] [--filter EXPR] [--columns FIELD,...]",
                                "Writes the member list in one of the program's export formats.",
                                "export xls --out /tmp/membres.xls --filter \"CATEGORIE='Pupilles'\"", kOptions,
                                RunExport};

}  // namespace admin
