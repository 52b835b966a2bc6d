// dump: every record in record order as JSON Lines; deleted ones only with --deleted.
#include <ostream>

#include "admin/admin_command.h"

namespace admin {

int RunDump(const Args& arguments, std::ostream& out) {
  Args args = arguments;
  std::filesystem::path path = TablePathFromOptions(args);
  bool deleted = TakeFlag(args, "--deleted");
  RejectUnknownOptions(args);
  if (!args.empty()) throw UsageError("unexpected argument " + args.front());
  auto table = OpenTable(path, false);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  std::string lines;
  const int32_t count = table->RecordCount();
  for (int32_t n = 1; n <= count; ++n) {
    if (!table->ReadRecord(n, record.data())) break;
    if (dbf::DbfFile::IsDeleted(record.data()) && !deleted) continue;
    lines += RecordJson(*table, n, record.data());
    lines += '\n';
  }
  out << lines << std::flush;
  return 0;
}

}  // namespace admin
