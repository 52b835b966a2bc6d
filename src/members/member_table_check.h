// What the member table must be for the program to trust it: the fields of the member
// schema with their kinds, fields that fill the record, and a production index whose tag NOM
// has its known definition and one key per record. Checked whenever the table is opened to
// be shown or listed; the index is rebuilt from the known definition when it is not sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/index/index_file.h"

namespace members {

enum class TableState {
  kSound,
  // Records without their key or keys of another value, in a sound tree: another program
  // changed the records without maintaining the index.
  kStale,
  // Anything else: the files are damaged, the index cannot be trusted to list every member.
  kDamaged,
};

struct TableVerdict {
  TableState state = TableState::kSound;
  // One line per finding, each starting with the name of the file it concerns.
  std::vector<std::string> findings;
  // The fields themselves do not match the schema: rebuilding the index cannot help.
  bool tableDamaged = false;
  int64_t keys = 0;  // keys of tag NOM checked
  // The first findings on one line (for a message box or standard error).
  std::string Summary() const;
};

// Checks an open member table and its production index (not changed; the index's position
// is reset). Fields that do not match the schema are damage, as is an index file that is
// missing, lacks tag NOM, or whose tag NOM is not the key of field NOM. `onRecord` sees the
// records the index check reads (none when the check stops before them).
TableVerdict VerifyMemberTable(dbf::DbfFile& table, const dbf::IndexFile::RecordVisitor& onRecord = {});

// Fields that repeat a name (the dataset renames them), and fields that do not fill the
// records exactly (a descriptor terminator that cuts fields, a changed size).
std::vector<std::string> FieldLayoutFindings(const dbf::DbfFile& table);

// Findings on the table's fields against the member schema and its records' layout (empty
// when they match).
std::vector<std::string> MemberFieldFindings(const dbf::DbfFile& table);

// Findings on tag NOM's definition in `index` (empty when it is the known one).
std::vector<std::string> MemberTagFindings(dbf::DbfFile& table);

// Opens the member table `tablePath` alone (exclusive), with its production index made usable
// again: an index file that cannot be opened is replaced by an empty one, and tag NOM is
// recreated from its known definition when missing or different. Its keys are not rebuilt.
std::unique_ptr<dbf::DbfFile> OpenMemberTableForRebuild(const std::filesystem::path& tablePath);

// Gives tag NOM of an open member table, shared or not, a new tree from every record; the
// old pages stay unused. For a tag of the known definition only. Throws DbfError when the
// tag is then still not sound.
void RebuildMemberTag(dbf::DbfFile& table);

// Rebuilds the production index of the member table `tablePath` from its known definition
// and every record; returns the number of keys. Throws the engine's error when the table
// cannot be had alone or a write fails, and DbfError when the index is still not sound.
int64_t RebuildMemberIndex(const std::filesystem::path& tablePath);

}  // namespace members
