// What the commands share: the data folder, the member table's place, records as JSON.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "admin/admin_command.h"
#include "dbf/index/table_indexes.h"
#include "dbf/index/index_file.h"
#include "members/member_schema.h"
#include "members/member_table_check.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/locale.h"
#include "platform/regional.h"

namespace admin {

namespace {

// Why the engine abandoned opening the table at `path` (it does so without an error).
std::string Unusable(const std::filesystem::path& path) {
  // This reason is the fallback. It stands when the file cannot be read again, when it holds fewer
  // than 12 bytes, and when both lengths tested below are nonzero.
  std::string reason = "its production index cannot be opened";
  if (std::ifstream in{path, std::ios::binary}) {
    unsigned char header[12] = {};
    if (in.read(reinterpret_cast<char*>(header), sizeof header)) {
      // In a dBASE header, bytes 8-9 hold the header length and bytes 10-11 the record length, low
      // byte first. The OR of a pair is 0 only when both bytes are, so the test needs no byte
      // order: 00 01 is a length of 256 and passes.
      if ((header[8] | header[9]) == 0) reason = "its header gives a header length of 0";
      else if ((header[10] | header[11]) == 0) reason = "its header gives a record length of 0";
    }
  }
  return "not a usable table: " + path.string() + " (" + reason + ")";
}

}  // namespace

// An empty --data is refused instead of falling back to the default, so a blank shell variable
// cannot silently select another folder. The path is normalised as text only: from /home/x,
// "../a/./b" becomes /home/a/b, and symbolic links are not resolved.
std::filesystem::path DataFolder(const Args& args) {
  if (auto data = args.Value("--data")) {
    if (data->empty()) throw UsageError("--data needs a folder");
    return std::filesystem::absolute(*data).lexically_normal();
  }
  std::optional<std::filesystem::path> folder = platform::DefaultDataFolder();
  if (!folder) throw UsageError(platform::kNoDataFolder);
  return std::filesystem::absolute(*folder).lexically_normal();
}

// memberTable tells how the table was named, not what it is. The member table's own file given
// through --table still gets false, so OpenDataset declares no index for it and IndexIsStale does
// not run the member table's check.
TableLocation TableFromOptions(const Args& args) {
  auto table = args.Value("--table");
  if (table && args.Value("--data")) throw UsageError("--data and --table exclude each other");
  if (table) {
    if (table->empty()) throw UsageError("--table needs a file");
    return {std::filesystem::absolute(*table).lexically_normal(), false};
  }
  return {DataFolder(args) / members::kMemberTableFile, true};
}

void RejectOperands(const Args& args) {
  if (!args.Operands().empty()) throw UsageError("unexpected argument " + args.Operands().front());
}

std::optional<std::string> FilterOption(const Args& args) {
  std::optional<std::string> filter = args.Value("--filter");
  if (!filter) return filter;
  for (size_t i = 0; i < filter->size(); ++i) {
    const char quote = (*filter)[i];
    if (quote != '\'' && quote != '"') continue;
    // Inside a literal the other kind of quote is plain text. In NOM='D"A' the scan opens at index
    // 4 and finds its close at 8, so the double quote at 6 is never looked at.
    const size_t close = filter->find(quote, i + 1);
    if (close == std::string::npos)
      throw UsageError("the filter's quote " + std::string(1, quote) + " at character " + std::to_string(i + 1) +
                       " is not closed: " + *filter);
    // The loop's increment then resumes after the closing quote. Without this jump the closing
    // quote would itself be taken for an opening one.
    i = close;
  }
  // The conversion comes after the scan, which is sound on UTF-8 because no byte of a multibyte
  // character can equal an ASCII quote.
  return platform::FromUtf8(platform::kAnsiCodePage, *filter);
}

// Any standard exception from the parser becomes a UsageError, so the user sees the command's
// usage and exit status 2. The parser's message is taken as ANSI text and converted, since the
// commands' messages are UTF-8.
void SetViewFilter(dbf::DbfDataset& view, const std::string& text) {
  try {
    view.SetFilter(text);
  } catch (const std::exception& e) {
    throw UsageError(std::string("the filter does not parse: ") + platform::AnsiToUtf8(e.what()));
  }
}

std::unique_ptr<dbf::RecordFilter> CompileViewFilter(dbf::DbfDataset& view, const std::string& text) {
  try {
    return view.CompileFilter(text);
  } catch (const std::exception& e) {
    throw UsageError(std::string("the filter does not parse: ") + platform::AnsiToUtf8(e.what()));
  }
}

std::unique_ptr<dbf::DbfDataset> OpenDataset(const TableLocation& where, bool write) {
  if (!platform::FileExists(where.path)) throw AdminError("no table file " + where.path.string());
  std::filesystem::path full = std::filesystem::absolute(where.path);
  auto view = std::make_unique<dbf::DbfDataset>();
  view->SetFilePath(full.parent_path().string());
  view->SetTableName(full.filename().string());
  view->SetReadOnly(!write);
  // The definition has to be in place before Open. It is set only for writing to the member table;
  // a read-only view or another table is opened with no index declared here.
  if (write && where.memberTable)
    view->IndexDefs() = {dbf::DbfIndexDef{members::kMemberIndexTag, members::kMemberIndexTag, dbf::ixExpression, false}};
  view->Open();
  // Open can return without an exception and still leave the view inactive, so this test is what
  // keeps a closed view from reaching the caller.
  if (!view->Active()) throw AdminError(Unusable(where.path));
  return view;
}


std::unique_ptr<dbf::DbfFile> OpenIndexedTable(const std::filesystem::path& path, dbf::PagedFileMode mode,
                                               bool acceptDamage) {
  if (!platform::FileExists(path)) throw AdminError("no table file " + path.string());
  auto table = std::make_unique<dbf::DbfFile>(path);
  table->SetMode(mode);
  table->SetAcceptDamage(acceptDamage);
  // The index files are attached between construction and Open, so the table already has them when
  // it opens. OpenTable is the variant without this step.
  dbf::TableIndexes::Attach(*table);
  table->Open();
  // As with the dataset, Open may give up without throwing; ForceClose is the only trace of it
  // here.
  if (table->ForceClose()) throw AdminError(Unusable(path));
  return table;
}

std::unique_ptr<dbf::DbfFile> OpenTable(const std::filesystem::path& path, bool write, bool acceptDamage) {
  if (!platform::FileExists(path)) throw AdminError("no table file " + path.string());
  auto table = std::make_unique<dbf::DbfFile>(path);
  table->SetMode(write ? dbf::pmReadWriteOpen : dbf::pmReadOnly);
  table->SetAcceptDamage(acceptDamage);
  table->Open();
  if (table->ForceClose()) throw AdminError(Unusable(path));
  return table;
}

namespace {

// Gives null both when no index file answers for the tag and when the file found does not list it,
// so callers can select the tag by name on what they get. The table keeps ownership of the file.
dbf::IndexFile* IndexWithTag(dbf::DbfFile& table, const std::string& tag) {
  dbf::IndexFile* index = dbf::TableIndexes::Attach(table).FileWithTag(tag);
  if (index == nullptr || index->FindTag(tag) < 0) return nullptr;
  return index;
}

}  // namespace

// There are three outcomes: false lets the caller walk the index, true tells it to collect the
// record numbers and call SortByTag, and damage throws. The view must be open, as its file is
// dereferenced at once.
bool IndexIsStale(dbf::DbfDataset& view, const TableLocation& where, const std::string& tag, std::ostream& err,
                  const dbf::IndexFile::RecordVisitor& onRecord) {
  dbf::DbfFile& table = *view.GetDbfFile();
  members::TableVerdict verdict;
  const bool memberTag = where.memberTable && platform::AnsiCompare(tag, members::kMemberIndexTag, true) == 0;
  // Only the member table's own tag gets the wider check, which covers the table as well as the
  // index. Another tag of the same table has just its index file checked.
  if (memberTag) {
    verdict = members::VerifyMemberTable(table, onRecord);
  } else if (dbf::IndexFile* index = IndexWithTag(table, tag)) {
    dbf::IndexCheckReport report = index->Check(onRecord);
    for (const std::string& p : report.problems) verdict.findings.push_back(index->FileName().filename().string() + ": " + p);
    // Damage is tested first, so it wins over everything else. A report that is neither damaged
    // nor Ok is stale: the index is well formed but does not match the records.
    verdict.state = report.Damaged() ? members::TableState::kDamaged
                    : report.Ok()    ? members::TableState::kSound
                                     : members::TableState::kStale;
  }
  if (verdict.state == members::TableState::kSound) return false;
  // The hint about reindex is left out when the table itself is damaged, because rebuilding an
  // index from damaged records would not mend them.
  if (verdict.state == members::TableState::kDamaged)
    throw AdminError(verdict.Summary() + (verdict.tableDamaged ? "" : " (tatamix-admin reindex rebuilds the index)"));
  err << "tatamix-admin: the index does not follow the records (" << verdict.Summary()
      << "): another program changed them without it; the order is taken from the records (tatamix-admin reindex "
         "rebuilds the index)"
      << std::endl;
  return true;
}

// Stricter than IndexIsStale: a stale index also throws here, since the callers walk the index and
// have no sorting of their own to fall back on.
void RequireSoundMemberIndex(dbf::DbfDataset& view) {
  // A table whose header the engine refused leaves the view closed, with no file behind it.
  if (!view.Active() || view.GetDbfFile() == nullptr)
    throw AdminError(Unusable(std::filesystem::path(view.FilePath()) / view.TableName()));
  members::TableVerdict verdict = members::VerifyMemberTable(*view.GetDbfFile());
  if (verdict.state == members::TableState::kStale)
    throw AdminError("the index does not follow the records (" + verdict.Summary() +
                     "): another program changed them without it; tatamix-admin reindex rebuilds it");
  if (verdict.state == members::TableState::kDamaged)
    throw AdminError(verdict.Summary() + (verdict.tableDamaged ? "" : " (tatamix-admin reindex rebuilds the index)"));
}

// Replaces the list by its sorted form, using keys computed from the records and not those stored
// in the index, so the result is right even when the index is stale. If no index has the tag, the
// list keeps its order.
void SortByTag(dbf::DbfDataset& view, const std::string& tag, std::vector<int32_t>& recNos) {
  dbf::DbfFile& table = *view.GetDbfFile();
  dbf::IndexFile* index = IndexWithTag(table, tag);
  if (index == nullptr) return;
  int saved = index->CurrentTag();
  // The calls below that compute and compare keys take no tag and work on the current one, so it
  // must be selected first. The caller's tag is put back at the end.
  index->SelectTagByName(tag);
  std::vector<std::pair<std::string, int32_t>> keyed;
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  // A record that cannot be read drops out, so the list may come back shorter than it was.
  for (int32_t n : recNos)
    if (table.ReadRecord(n, record.data())) keyed.emplace_back(index->KeyOfRecord(record.data()), n);
  // Equal keys keep the order in which they came in, so they end up by record number only if the
  // caller passes ascending numbers. Records 2, 3, 7 with keys A, B, A become 2, 7, 3.
  std::stable_sort(keyed.begin(), keyed.end(), [index](const auto& a, const auto& b) {
    return index->CompareStoredKeys(reinterpret_cast<const uint8_t*>(a.first.data()),
                                    reinterpret_cast<const uint8_t*>(b.first.data())) < 0;
  });
  // A unique tag lists the first record of a key only.
  if (index->UniqueMode() != 0)
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                            [index](const auto& a, const auto& b) {
                              // std::unique removes only neighbours, so it relies on the sort
                              // above. With keys A, A, B for records 2, 7, 3, record 7 goes and 2,
                              // 3 remain.
                              return index->CompareStoredKeys(reinterpret_cast<const uint8_t*>(a.first.data()),
                                                              reinterpret_cast<const uint8_t*>(b.first.data())) == 0;
                            }),
                keyed.end());
  recNos.clear();
  for (const auto& k : keyed) recNos.push_back(k.second);
  index->SelectTag(saved);
}

// Both conversions below take their page from here, so text read from a table and written back
// goes through the same page, even when the table's own is not installed.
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
