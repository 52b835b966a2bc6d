// reindex: rebuilds every tag of every index file of a table from its records; the member
// table also gets its production index or tag NOM back when missing. Then rewrites in dBase
// form the numeric fields a comma-decimal writer left ("80,00"). Needs the table alone.
#include <ostream>

#include "admin/admin_command.h"
#include "admin/progress.h"
#include "club/companion_table.h"
#include "club/register_tables.h"
#include "dbf/index/index_file.h"
#include "dbf/index/table_indexes.h"
#include "dbf/numeric_repair.h"
#include "members/member_table_check.h"

namespace admin {

namespace {

int RunReindex(const Args& args, std::ostream& out) {
  TableLocation where = TableFromOptions(args);
  RejectOperands(args);

  // The member table's tag NOM comes from its known definition, whatever the file says.
  auto table = where.memberTable ? members::OpenMemberTableForRebuild(where.path)
                                 : OpenIndexedTable(where.path, dbf::pmExclusiveOpen);
  const dbf::TableIndexes& owner = dbf::TableIndexes::Attach(*table);
  std::string indexes;
  TerminalProgress progress("tatamix-admin reindex", static_cast<int64_t>(table->IndexFiles().size()));
  for (const auto& index : table->IndexFiles()) {
    table->RebuildIndex(index.get(), "");
    dbf::IndexFile* file = owner.FileOf(index.get());
    if (file == nullptr) continue;
    file->Flush();
    if (file->WriteError()) throw AdminError("cannot write " + file->FileName().string());
    dbf::IndexCheckReport report = file->Check();
    if (!report.Ok()) throw AdminError(file->FileName().string() + " still damaged: " + report.problems.front());
    std::string tags;
    for (const std::string& tag : file->TagNames()) tags += (tags.empty() ? "" : ",") + JsonString(tag);
    if (!indexes.empty()) indexes += ",";
    progress.Set(static_cast<int64_t>(&index - table->IndexFiles().data()) + 1);
    indexes += "{\"file\":" + JsonString(std::filesystem::absolute(file->FileName()).string()) + ",\"tags\":[" + tags +
               "],\"keys\":" + std::to_string(report.keysChecked) + "}";
  }
  // After the rebuild, so the edits go through sound indexes; a comma number reads as the
  // number it was meant to be, so no key changes.
  const dbf::NumericRepairReport numbers = dbf::RepairCommaNumbers(*table);
  // The club register's tables beside the member table: one line each, after the table's.
  std::string registerLine;
  if (where.memberTable) {
    const std::filesystem::path folder = where.path.parent_path();
    for (const club::CompanionSchema* schema : club::ExistingRegisterTables(folder)) {
      int64_t keys = club::CompanionTable::Reindex(folder, *schema);
      std::string tags;
      for (const club::CompanionTag& tag : schema->tags) tags += (tags.empty() ? "" : ",") + JsonString(tag.name);
      const std::filesystem::path path = std::filesystem::absolute(folder / schema->file);
      registerLine += "{\"table\":" + JsonString(path.string()) + ",\"indexes\":[{\"file\":" +
                      JsonString(std::filesystem::path(path).replace_extension(".mdx").string()) + ",\"tags\":[" +
                      tags + "],\"keys\":" + std::to_string(keys) + "}]}\n";
    }
  }
  out << "{\"table\":" << JsonString(where.path.string()) << ",\"records\":" << table->RecordCount()
      << ",\"numbers_rewritten\":" << numbers.fields
      << ",\"indexes\":[" << indexes << "]}" << std::endl;
  out << registerLine << std::flush;
  return 0;
}

const platform::Option kOptions[] = {kDataOption, kTableOption};

}  // namespace

const Command kReindexCommand = {"reindex", "reindex [--data DIR | --table FILE.dbf]",
                                 "Rebuilds every index tag of a table, opened alone, and rewrites comma numbers.", "reindex --data ~/Tatamix",
                                 kOptions, RunReindex};

}  // namespace admin
