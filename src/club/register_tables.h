// The one list of the club register's tables. The backup, the reindex, emptying the register
// with the member file, and erasing a member go through it, so a table added to the register
// is added here once.
#pragma once

#include <filesystem>
#include <vector>

#include "club/companion_table.h"

namespace club {

// Every companion table's schema, in the order the register was built.
const std::vector<const CompanionSchema*>& RegisterSchemas();

// The schemas of the tables `folder` holds.
std::vector<const CompanionSchema*> ExistingRegisterTables(const std::filesystem::path& folder);

}  // namespace club
