// check: verifies a table, its memo file and every index file without changing them. Each
// problem is one line on standard output and the exit status is 1; a sound table gives one
// "OK" line and status 0.
#include <fstream>
#include <ostream>
#include <system_error>

#include "admin/admin_command.h"
#include "dbf/dbf_bytes.h"
#include "dbf/index/index_file.h"
#include "platform/file.h"

namespace admin {
namespace {

std::string Name(const std::filesystem::path& path) { return path.filename().string(); }

std::string Hex(uint8_t byte) {
  const char* digits = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 15]};
}

// A memo reference is blank or decimal digits, possibly blank-padded.
// Problems leave as they are found, one line each, so a damaged table's report streams
// whatever its length.
class ProblemLines {
 public:
  explicit ProblemLines(std::ostream& out) : out_(out) {}
  void push_back(std::string problem) {
    for (char& c : problem)
      if (c == '\r' || c == '\n') c = ' ';
    out_ << problem << '\n' << std::flush;
    ++count_;
  }
  bool empty() const { return count_ == 0; }

 private:
  std::ostream& out_;
  long count_ = 0;
};

bool ParseBlock(std::string_view bytes, int64_t& block) {
  size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    block = 0;
    return true;
  }
  size_t last = bytes.find_last_not_of(' ');
  block = 0;
  for (size_t i = first; i <= last; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
    block = block * 10 + (bytes[i] - '0');
  }
  return true;
}

void CheckRecords(dbf::DbfFile& table, ProblemLines& problems) {
  const std::string name = Name(table.FileName());
  const int32_t count = table.RecordCount();
  const uint32_t stated = dbf::ReadLE32(table.Header() + 4);
  if (stated != static_cast<uint32_t>(count))
    problems.push_back(name + ": header says " + std::to_string(stated) + " records, the file holds " +
                       std::to_string(count));
  dbf::MemoFile* memo = table.GetMemoFile();
  int64_t memoBlocks = 0;
  if (memo) {
    std::error_code ec;
    auto size = std::filesystem::file_size(table.MemoFileName(), ec);
    if (!ec && memo->BlockSize() > 0) memoBlocks = static_cast<int64_t>((size + memo->BlockSize() - 1) / memo->BlockSize());
  }
  const dbf::DbfFieldDefs& defs = table.FieldDefs();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  for (int32_t n = 1; n <= count; ++n) {
    if (!table.ReadRecord(n, record.data())) {
      problems.push_back(name + ": record " + std::to_string(n) + " cannot be read");
      break;
    }
    if (record[0] != ' ' && record[0] != '*')
      problems.push_back(name + ": record " + std::to_string(n) + " has deletion flag 0x" +
                         Hex(record[0]));
    for (int i = 0; i < defs.Count(); ++i) {
      if (!defs[i].IsMemo()) continue;
      int64_t block = 0;
      const std::string where = name + ": record " + std::to_string(n) + " field " + defs[i].FieldName();
      if (!ParseBlock(table.FieldBytes(i, record.data()), block)) {
        problems.push_back(where + ": memo reference is not a block number");
        continue;
      }
      if (block == 0) continue;
      if (!memo) {
        problems.push_back(where + ": memo block " + std::to_string(block) + " but no memo file");
      } else if (block >= memoBlocks) {
        problems.push_back(where + ": memo block " + std::to_string(block) + " beyond the end of " +
                           Name(table.MemoFileName()) + " (" + std::to_string(memoBlocks) + " blocks)");
      } else {
        try {
          memo->ReadMemo(static_cast<int32_t>(block));
        } catch (const std::exception& e) {
          problems.push_back(where + ": memo block " + std::to_string(block) + ": " + e.what());
        }
      }
    }
  }
}

}  // namespace

int RunCheck(const Args& arguments, std::ostream& out) {
  Args args = arguments;
  TableLocation where = TableFromOptions(args);
  RejectUnknownOptions(args);
  if (!args.empty()) throw UsageError("unexpected argument " + args.front());

  ProblemLines problems(out);
  // The flag as stored: opening clears it in memory when the index file is missing.
  bool flagged = false;
  if (std::ifstream in{where.path, std::ios::binary}) {
    char header[29] = {};
    flagged = in.read(header, sizeof header) && header[28] != 0;
  }
  std::unique_ptr<dbf::DbfFile> table;
  try {
    table = OpenIndexedTable(where.path, dbf::pmReadOnly);
  } catch (const dbf::DbfError& e) {
    // The table alone may open: then the damage is in its index.
    table = OpenTable(where.path, false);
    problems.push_back(Name(std::filesystem::path(table->FileName()).replace_extension(".mdx")) + ": " + e.what());
  }
  const std::filesystem::path mdx = std::filesystem::path(table->FileName()).replace_extension(".mdx");
  if (!platform::FileExists(mdx) && (flagged || where.memberTable))
    problems.push_back(Name(table->FileName()) + ": " + (flagged ? "production index flag set but " : "") + Name(mdx) +
                       " is missing");

  CheckRecords(*table, problems);
  int64_t keys = 0;
  int tags = 0;
  for (const auto& index : table->IndexFiles()) {
    auto* file = dynamic_cast<dbf::IndexFile*>(index.get());
    if (file == nullptr) continue;
    dbf::IndexCheckReport report = file->Check();
    for (const std::string& problem : report.problems) problems.push_back(Name(file->FileName()) + ": " + problem);
    keys += report.keysChecked;
    tags += file->TagCount();
  }

  if (!problems.empty()) return 1;
  out << "OK " << Name(table->FileName()) << ": " << table->RecordCount() << " records, "
      << (table->GetMemoFile() ? Name(table->MemoFileName()) : std::string("no memo file")) << ", "
      << table->IndexFiles().size() << " index files, " << tags << " tags, " << keys << " keys" << std::endl;
  return 0;
}

}  // namespace admin
