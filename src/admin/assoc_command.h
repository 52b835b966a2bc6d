// tatamix-admin assoc: the association record of Tatamix.db, shown as JSON or changed; and the
// creation of that table for init.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace admin {

// assoc [--data DIR] [FIELD=VALUE...]: without assignments prints the first record of
// DIR/Tatamix.db (default ~/Tatamix) as one JSON object; with them changes those fields (text
// as UTF-8, an empty value blanks the field), stores the record and prints it. Exit status 0,
// or 2 with one line on `err` (bad arguments, unusable file; nothing is written then).
int RunAssocCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Creates DIR/Tatamix.db holding one blank association record. 0, or 2 with one line on `err`
// when the file exists or cannot be written.
int CreateAssociationTable(const std::filesystem::path& dataDir, std::ostream& err);

}  // namespace admin
