#include "club/register_backup.h"

#include "club/grade_register.h"
#include "club/rollover.h"
#include "club/season_register.h"

namespace club {

void AddRegisterToBackup(const std::filesystem::path& dataFolder, members::BackupOptions& options) {
  if (SeasonRegister::Exists(dataFolder)) options.tables.push_back(SeasonSchema().file);
  if (GradeRegister::Exists(dataFolder)) options.tables.push_back(GradeSchema().file);
  // Copied when there, under the tables' hold: no step of the re-registration moves meanwhile.
  options.files.push_back(RolloverJournalPath(dataFolder).filename().string());
}

}  // namespace club
