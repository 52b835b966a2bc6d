// The club register's columns for the export of chosen columns, beside the member fields:
// GRADE (the member's highest grade) and GRADE_LE (when obtained), SAISONS (the seasons the
// member was new or renewed in, the record's own counted when it has a season), and for the
// season under way DU, REGLE and RESTE (due, paid and still owed, in euros). Each reads the
// register once when the columns are made, and only the tables its columns need.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "members/column_export.h"

namespace club {

// The names, in the order the export window offers them.
const std::vector<std::string>& RegisterColumnNames();

// The columns of `names` that are the register's, over the register of `folder` (missing tables
// read as empty). Throws ClubError for a table that cannot be read.
std::vector<members::ComputedColumn> RegisterColumns(const std::filesystem::path& folder,
                                                     const std::vector<std::string>& names);

}  // namespace club
