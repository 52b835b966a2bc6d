// The commands of tatamix-admin and what they share: the command table's row, the error
// types and exit statuses, the member table's location, and records written as JSON.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/json_text.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "dbf/index/index_file.h"
#include "platform/command_line.h"

namespace admin {

// A runtime failure (a missing or unusable file, a lock, a full disk): one line, exit status 3.
class AdminError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Input the command cannot use (a damaged archive, a wrong passphrase): one line without the
// usage, exit status 2.
class BadInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments the command does not take: the message is followed by the command's usage, exit
// status 2. The one parser's error type, so the parser and the commands throw the same.
using UsageError = platform::UsageError;

// The exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFinding = 1;  // check found damage
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailure = 3;

using Args = platform::ParsedArguments;

// One row of the command table: what the help prints and what runs. A new command is its
// file (which defines its row) and one line in the table of main.cpp.
struct Command {
  const char* name;
  const char* synopsis;  // the words after "tatamix-admin"
  const char* purpose;   // one line
  const char* example;   // one command line, without "tatamix-admin "
  std::span<const platform::Option> options;
  int (*run)(const Args& args, std::ostream& out);
};

extern const Command kInitCommand;
extern const Command kDumpCommand;
extern const Command kAddCommand;
extern const Command kInfoCommand;
extern const Command kCheckCommand;
extern const Command kReindexCommand;
extern const Command kAssocCommand;
extern const Command kExportCommand;
extern const Command kBackupCommand;
extern const Command kSeasonCommand;
extern const Command kGradeCommand;
extern const Command kEraseCommand;
extern const Command kRestoreCommand;
extern const Command kRetentionCommand;
// print's row without its run: the run lies in the print helper (Qt), or execs it.
Command PrintCommand(int (*run)(const Args& args, std::ostream& out));
// subject-access's row without its run: it draws a PDF, so it runs in the print helper too.
Command SubjectAccessCommand(int (*run)(const Args& args, std::ostream& out));
extern const Command kDocumentsCommand;
extern const Command kPaymentCommand;
extern const Command kStatsCommand;
extern const Command kClassCommand;
extern const Command kAttendanceCommand;
extern const Command kCheckInCommand;
extern const Command kImportCommand;
// print's row without its run: the run lies in the print helper (Qt), or execs it.
Command PrintCommand(int (*run)(const Args& args, std::ostream& out));
// attestation's row, likewise run by the print helper.
Command AttestationCommand(int (*run)(const Args& args, std::ostream& out));

// The options most commands share.
inline constexpr platform::Option kDataOption{"--data", "DIR", "the data folder (default $TATAMIX_DATA, else ~/Tatamix)"};
inline constexpr platform::Option kTableOption{"--table", "FILE.dbf", "another table than the member table"};

// The folder of "--data DIR", else DefaultDataFolder(); UsageError when neither HOME nor
// TATAMIX_DATA names one.
std::filesystem::path DataFolder(const Args& args);

// The member table named by "--data DIR" (DIR/Tatamix.dbf, default ~/Tatamix) or
// "--table FILE.dbf" (not both), as an absolute path.
struct TableLocation {
  std::filesystem::path path;
  bool memberTable = false;
};
TableLocation TableFromOptions(const Args& args);
// Refuses operands when the command takes none.
void RejectOperands(const Args& args);

// The text of "--filter EXPR" in the program's code page, as its windows give filters.
// UsageError for a quote left open: the expression language would take the rest of the text
// as the literal and select nothing, which reads as "no such member".
std::optional<std::string> FilterOption(const Args& args);
// Sets `text` as `view`'s filter; a text that does not parse is a UsageError with the
// parser's message. The filter is not yet applied.
void SetViewFilter(dbf::DbfDataset& view, const std::string& text);
// The same check for a filter compiled apart from the view.
std::unique_ptr<dbf::RecordFilter> CompileViewFilter(dbf::DbfDataset& view, const std::string& text);

// A dataset over the table, open, with every field; read-only unless `write`. Writing to
// the member table declares its index NOM, so a missing one is made as the program does.
std::unique_ptr<dbf::DbfDataset> OpenDataset(const TableLocation& where, bool write);
// Opens a table in `mode` with its index files; AdminError for a missing or unusable file,
// DbfStructureError for a damaged header, descriptors or memo header unless `acceptDamage`
// (a report: the table's StructureDamage lists them).
std::unique_ptr<dbf::DbfFile> OpenIndexedTable(const std::filesystem::path& path, dbf::PagedFileMode mode,
                                               bool acceptDamage = false);

// Opens a table for reading or shared writing; AdminError for a missing or unusable file,
// DbfStructureError as OpenIndexedTable.
std::unique_ptr<dbf::DbfFile> OpenTable(const std::filesystem::path& path, bool write, bool acceptDamage = false);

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
