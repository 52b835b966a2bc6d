// The club register's part of a backup: its tables go into the member table's backup set,
// held still with it so the two are one state, and a re-registration under way goes with its
// journal, so a restored set either has not begun it, has done it, or resumes it.
#pragma once

#include <filesystem>

#include "members/member_backup.h"

namespace club {

// Adds the register of `dataFolder` (its tables that exist, and the journal of a
// re-registration under way) to what `options` backs up.
void AddRegisterToBackup(const std::filesystem::path& dataFolder, members::BackupOptions& options);

}  // namespace club
