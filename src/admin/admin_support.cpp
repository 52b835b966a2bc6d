// What the commands share: options, the member table's place, records as JSON.
#include "admin/admin_command.h"
#include "dbf/index/index_dbf_owner.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/host.h"

namespace admin {

std::optional<std::string> TakeOption(Args& args, const std::string& name) {
  std::optional<std::string> value;
  for (size_t i = 0; i < args.size();) {
    if (args[i] != name) {
      ++i;
      continue;
    }
    if (value) throw UsageError(name + " given twice");
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) throw UsageError(name + " needs a value");
    value = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
  }
  return value;
}

bool TakeFlag(Args& args, const std::string& name) {
  bool found = false;
  for (size_t i = 0; i < args.size();) {
    if (args[i] == name) {
      found = true;
      args.erase(args.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  return found;
}

void RejectUnknownOptions(const Args& args) {
  for (const std::string& a : args)
    if (a.rfind("--", 0) == 0) throw UsageError("unknown option " + a);
}

std::filesystem::path TablePathFromOptions(Args& args) { return TableFromOptions(args).path; }

TableLocation TableFromOptions(Args& args) {
  auto data = TakeOption(args, "--data");
  auto table = TakeOption(args, "--table");
  if (data && table) throw UsageError("--data and --table exclude each other");
  if (table) return {*table, false};
  std::filesystem::path folder = data ? std::filesystem::path(*data) : platform::DefaultDataFolder();
  return {folder / members::kMemberTableFile, true};
}

std::unique_ptr<dbf::DbfDataset> OpenDataset(const TableLocation& where, bool write) {
  if (!platform::FileExists(where.path)) throw AdminError("no table file " + where.path.string());
  std::filesystem::path full = std::filesystem::absolute(where.path);
  auto view = std::make_unique<dbf::DbfDataset>();
  view->SetFilePath(full.parent_path().string());
  view->SetTableName(full.filename().string());
  view->SetReadOnly(!write);
  if (write && where.memberTable)
    view->IndexDefs() = {dbf::DbfIndexDef{members::kMemberIndexTag, members::kMemberIndexTag, dbf::ixExpression, false}};
  view->Open();
  if (!view->Active()) throw AdminError("not a usable table: " + where.path.string());
  return view;
}

std::unique_ptr<dbf::DbfFile> OpenIndexedTable(const std::filesystem::path& path, dbf::PagedFileMode mode) {
  if (!platform::FileExists(path)) throw AdminError("no table file " + path.string());
  auto table = std::make_unique<dbf::DbfFile>(path);
  table->SetMode(mode);
  table->SetIndexFileFactory(dbf::MakeDbfIndexFileFactory(*table));
  table->Open();
  if (table->ForceClose()) throw AdminError("not a usable table: " + path.string());
  return table;
}

std::unique_ptr<dbf::DbfFile> OpenTable(const std::filesystem::path& path, bool write) {
  if (!platform::FileExists(path)) throw AdminError("no table file " + path.string());
  auto table = std::make_unique<dbf::DbfFile>(path);
  table->SetMode(write ? dbf::pmReadWriteOpen : dbf::pmReadOnly);
  table->Open();
  if (table->ForceClose()) throw AdminError("not a usable table: " + path.string());
  return table;
}

int TableTextCodePage(const dbf::DbfFile& table) {
  int cp = table.UseCodePage();
  return platform::IsCodePageInstalled(cp) ? cp : platform::kAnsiCodePage;
}

std::string TableTextToUtf8(const dbf::DbfFile& table, const std::string& bytes) {
  return platform::ToUtf8(TableTextCodePage(table), bytes);
}

std::string Utf8ToTableText(const dbf::DbfFile& table, const std::string& utf8) {
  return platform::FromUtf8(TableTextCodePage(table), utf8);
}

}  // namespace admin
