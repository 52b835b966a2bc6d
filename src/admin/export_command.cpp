// export: the member table's export view (seven columns, name order) through the export
// component, as the program's export commands run it.
#include "admin/export_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "admin/admin_command.h"
#include "admin/json_text.h"
#include "dbf/dataset/dbf_dataset.h"
#include "export/data_set_source.h"
#include "export/data_set_export.h"
#include "export/program_settings.h"
#include "members/data_folder.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "platform/host.h"

namespace admin {
namespace {

class ExportUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Format {
  const char* name;
  const char* alias;
  dataexport::ExportType type;
  const char* fileName;  // what the program's command names the file
};

const Format kFormats[] = {
    {"html", "htm", dataexport::ExportType::xtHTML, "Tatamix.htm"},
    {"xls", nullptr, dataexport::ExportType::xtExcel, "Tatamix.xls"},
    {"doc", nullptr, dataexport::ExportType::xtWord, "Tatamix.doc"},
    {"txt", nullptr, dataexport::ExportType::xtTXT, "Tatamix.txt"},
    {"csv", nullptr, dataexport::ExportType::xtCSV, "Tatamix_dbf.csv"},
    {"tab", nullptr, dataexport::ExportType::xtTAB, "Tatamix_dbf.tab"},
    {"rtf", nullptr, dataexport::ExportType::xtRTF, "Tatamix.rtf"},
    {"dif", nullptr, dataexport::ExportType::xtDIF, "Tatamix.dif"},
    {"sylk", "slk", dataexport::ExportType::xtSYLK, "Tatamix.slk"},
};


std::optional<std::string> TakeValue(std::vector<std::string>& args, const std::string& name) {
  std::optional<std::string> value;
  for (size_t i = 0; i < args.size();) {
    if (args[i] != name) {
      ++i;
      continue;
    }
    if (value) throw ExportUsageError(name + " given twice");
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) throw ExportUsageError(name + " needs a value");
    value = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
  }
  return value;
}

const Format& FindFormat(const std::string& name) {
  for (const Format& f : kFormats)
    if (name == f.name || (f.alias && name == f.alias)) return f;
  throw ExportUsageError("unknown format \"" + name + "\"");
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  try {
    std::vector<std::string> args = arguments;
    std::optional<std::string> type = TakeValue(args, "--type");
    std::optional<std::string> data = TakeValue(args, "--data");
    std::optional<std::string> file = TakeValue(args, "--out");
    std::optional<std::string> filter = TakeValue(args, "--filter");
    for (const std::string& a : args)
      if (a.rfind("--", 0) == 0) throw ExportUsageError("unknown option " + a);
    if (!type) {
      if (args.empty()) throw ExportUsageError("which format?");
      type = args.front();
      args.erase(args.begin());
    }
    if (!args.empty()) throw ExportUsageError("unexpected argument " + args.front());
    const Format& format = FindFormat(*type);

    const std::filesystem::path folder = data ? std::filesystem::absolute(*data) : platform::DefaultDataFolder();
    members::ProtectTableFiles(folder);
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, folder,
                                 {members::kExportFields[0], members::kExportFields[1], members::kExportFields[2],
                                  members::kExportFields[3], members::kExportFields[4], members::kExportFields[5],
                                  members::kExportFields[6]});
    view.SetReadOnly(true);  // an export only reads
    view.Open();
    RequireSoundMemberIndex(view);
    if (filter) {
      view.SetFilter(platform::Utf8ToAnsi(*filter));  // the parser's error for a bad text
      view.SetFiltered(true);
    }

    dataexport::DataSetSource source(view);
    dataexport::DataSetExport exporter;
    dataexport::ApplyProgramSettings(exporter);
    exporter.DataSet = &source;
    exporter.ExportType = format.type;
    exporter.FileName = file ? *file : format.fileName;
    dataexport::ExportOutcome outcome = exporter.Execute();
    exporter.DataSet = nullptr;
    view.Close();
    if (!outcome.succeeded) throw std::runtime_error(outcome.message);

    out << "{\"file\":" << JsonString(std::filesystem::absolute(outcome.output).string()) << ",\"format\":" << JsonString(format.name)
        << ",\"rows\":" << outcome.exportedRows << "}" << std::endl;
    return 0;
  } catch (const ExportUsageError& e) {
    err << "tatamix-admin: " << e.what() << " (usage: tatamix-admin " << kExportUsage << ")" << std::endl;
  } catch (const std::exception& e) {
    std::string message = e.what();
    for (char& c : message)
      if (c == '\r' || c == '\n') c = ' ';
    err << "tatamix-admin: " << message << std::endl;
  }
  return 2;
}

}  // namespace admin
