// tatamix-admin assoc: the association record of Tatamix.db, shown as JSON or changed; and the
// creation of that table for init.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace admin {

// assoc [--data DIR] [FIELD=VALUE...] is kAssocCommand (admin_command.h): without
// assignments it prints the first record of DIR/Tatamix.db as one JSON object; with them it
// changes those fields (text as UTF-8, an empty value blanks the field), stores the record and
// prints it.

// Creates DIR/Tatamix.db holding one blank association record. 0, or 2 with one line on `err`
// when the file exists or cannot be written.
int CreateAssociationTable(const std::filesystem::path& dataDir, std::ostream& err);

}  // namespace admin
