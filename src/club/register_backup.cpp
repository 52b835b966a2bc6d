#include "club/register_backup.h"

#include "club/erasure.h"
#include "club/document_register.h"
#include "club/member_import.h"
#include "club/register_tables.h"
#include "club/retention.h"
#include "club/rollover.h"

namespace club {

void AddRegisterToBackup(const std::filesystem::path& dataFolder, members::BackupOptions& options) {
  for (const CompanionSchema* schema : ExistingRegisterTables(dataFolder)) options.tables.push_back(schema->file);
  // Copied when there, under the tables' hold: no step of the re-registration moves meanwhile.
  options.files.push_back(RolloverJournalPath(dataFolder).filename().string());
  // An erasure under way goes with the set, so a restored set completes it.
  options.files.push_back(ErasureJournalPath(dataFolder).filename().string());
  // The club's keeping times.
  options.files.push_back(kRetentionFile);
  // The documents' scans and the club's document rules go with the rows that name them.
  options.files.push_back(kDocumentRulesFile);
  for (std::string& scan : DocumentFiles(dataFolder)) options.files.push_back(std::move(scan));
  // An import of members stopped midway goes with the rows it had written.
  options.files.push_back(ImportJournalPath(dataFolder).filename().string());
}

}  // namespace club
