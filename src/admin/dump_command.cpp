// dump: the records as JSON Lines, walked through the dataset as the program walks them:
// the member table in surname order (tag NOM), another table in record order, or the tag
// --order names; --filter applies an expression as the program's filter commands do;
// deleted records only with --deleted.
#include <iostream>
#include <ostream>

#include "admin/admin_command.h"
#include "members/member_schema.h"
#include "platform/codepage.h"

namespace admin {

int RunDump(const Args& arguments, std::ostream& out) {
  Args args = arguments;
  TableLocation where = TableFromOptions(args);
  bool deleted = TakeFlag(args, "--deleted");
  auto filter = TakeOption(args, "--filter");
  auto order = TakeOption(args, "--order");
  bool recordOrder = TakeFlag(args, "--record-order");
  RejectUnknownOptions(args);
  if (!args.empty()) throw UsageError("unexpected argument " + args.front());
  if (order && recordOrder) throw UsageError("--order and --record-order exclude each other");
  if (order && order->empty()) throw UsageError("--order needs a tag name");

  auto view = OpenDataset(where, false);
  view->SetShowDeleted(deleted);
  std::string tag = order ? *order : !recordOrder && where.memberTable ? members::kMemberIndexTag : "";
  // An index left behind by another program: record order here, sorted below.
  const bool sortHere = !tag.empty() && IndexIsStale(*view, where, tag, std::cerr);
  if (sortHere) {
  } else if (order) {
    view->SetIndexName(*order);
    if (view->IndexName().empty()) throw AdminError("no index tag " + *order + " for " + where.path.string());
  } else if (!recordOrder && where.memberTable) {
    view->SetIndexName(members::kMemberIndexTag);  // record order when the table has no such tag
  }
  if (filter) {
    // Filter texts are in the program's code page, as typed in its windows.
    view->SetFilter(platform::FromUtf8(platform::kAnsiCodePage, *filter));
    view->SetFiltered(true);
  }
  dbf::DbfFile& table = *view->GetDbfFile();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  std::vector<int32_t> walk;
  for (view->First(); !view->Eof(); view->Next()) walk.push_back(view->PhysicalRecNo());
  if (sortHere) SortByTag(*view, tag, walk);
  std::string lines;
  for (int32_t n : walk) {
    if (!table.ReadRecord(n, record.data())) break;
    lines += RecordJson(table, n, record.data());
    lines += '\n';
  }
  out << lines << std::flush;
  return 0;
}

}  // namespace admin
