// The commands of tatamix-admin and what they share: argument errors, the member table's
// location, and records written as JSON.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/json_text.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "dbf/index/index_file.h"

namespace admin {

// Bad arguments or an unusable file: reported on one line, exit status 2.
class AdminError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments the command does not take: the message is followed by the command's usage.
class UsageError : public AdminError {
 public:
  using AdminError::AdminError;
};

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const Args& args, std::ostream& out);
};

int RunInit(const Args& args, std::ostream& out);
int RunDump(const Args& args, std::ostream& out);
int RunAdd(const Args& args, std::ostream& out);
int RunInfo(const Args& args, std::ostream& out);
int RunCheck(const Args& args, std::ostream& out);
int RunReindex(const Args& args, std::ostream& out);
int RunBackup(const Args& args, std::ostream& out);
int RunSeason(const Args& args, std::ostream& out);

// Takes "--name VALUE" out of `args`; nullopt when absent. AdminError when VALUE is missing
// or the option is given twice.
std::optional<std::string> TakeOption(Args& args, const std::string& name);
// Takes a flag "--name" out of `args`.
bool TakeFlag(Args& args, const std::string& name);
// Refuses anything left that starts with "--".
void RejectUnknownOptions(const Args& args);

// The member table named by "--data DIR" (DIR/Tatamix.dbf, default ~/Tatamix) or
// "--table FILE.dbf" (not both).
std::filesystem::path TablePathFromOptions(Args& args);
// The same, telling whether it is the member table of a data folder (--data or the default).
struct TableLocation {
  std::filesystem::path path;
  bool memberTable = false;
};
TableLocation TableFromOptions(Args& args);

// A dataset over the table, open, with every field; read-only unless `write`. Writing to
// the member table declares its index NOM, so a missing one is made as the program does.
std::unique_ptr<dbf::DbfDataset> OpenDataset(const TableLocation& where, bool write);
// Opens a table in `mode` with its index files; AdminError for a missing or unusable file.
std::unique_ptr<dbf::DbfFile> OpenIndexedTable(const std::filesystem::path& path, dbf::PagedFileMode mode);

// Opens a table for reading or shared writing; AdminError for a missing or unusable file.
std::unique_ptr<dbf::DbfFile> OpenTable(const std::filesystem::path& path, bool write);

// Before a walk of `view` in the order of tag `tag`: the tag's index is checked against the
// records. Damage (and, for the member table, fields or a tag NOM that are not the schema's)
// throws AdminError naming the file and the damage. An index that another program left
// behind the records is reported on `err` and gives true: the caller orders the records
// itself (SortByTag) instead of walking the index. `onRecord` sees the records the check
// reads, when it reads them.
bool IndexIsStale(dbf::DbfDataset& view, const TableLocation& where, const std::string& tag, std::ostream& err,
                  const dbf::IndexFile::RecordVisitor& onRecord = {});
// Before a list of the member table in the order of tag NOM (export, print): an index that is
// damaged or left behind its records throws AdminError saying so and that reindex rebuilds it,
// since a list that leaves members out is worse than none.
void RequireSoundMemberIndex(dbf::DbfDataset& view);
// Sorts record numbers in the order tag `tag` gives their records, equal keys by record number.
void SortByTag(dbf::DbfDataset& view, const std::string& tag, std::vector<int32_t>& recNos);
// One record as a JSON object: "_recno", "_deleted", then every field but the lock field.
std::string RecordJson(dbf::DbfFile& table, int32_t recNo, const uint8_t* record);

// The same for record after record of one table: appends each object to a buffer the caller
// keeps, reusing its own buffers, so a walk allocates nothing per record.
class RecordJsonWriter {
 public:
  explicit RecordJsonWriter(dbf::DbfFile& table);
  RecordJsonWriter(const RecordJsonWriter&) = delete;
  RecordJsonWriter& operator=(const RecordJsonWriter&) = delete;
  void Append(int32_t recNo, const uint8_t* record, std::string& out);

 private:
  struct Field {
    int index;
    dbf::FieldType type;
    bool plainText;  // a C field
    int offset;
    int size;
    std::string key;  // ,"NAME":
  };
  // Table text as a JSON string literal in UTF-8.
  void AppendText(std::string& out, std::string_view bytes);

  dbf::DbfFile& table_;
  int codePage_;
  bool byteTables_ = false;
  std::array<std::string, 256> escaped_;  // each byte as escaped UTF-8, single-byte pages only
  std::array<bool, 256> same_{};          // the byte is its own escaped UTF-8
  std::vector<Field> fields_;
  dbf::FieldValue value_;
  std::string memoBytes_;
};

// The code page a table's text is read in: its own when installed, else the ANSI one.
int TableTextCodePage(const dbf::DbfFile& table);
// A table's text (in its code page) as UTF-8, and back ('?' for what the page lacks).
std::string TableTextToUtf8(const dbf::DbfFile& table, const std::string& bytes);
std::string Utf8ToTableText(const dbf::DbfFile& table, const std::string& utf8);

}  // namespace admin
