// The import journal (Import.jnl) an interrupted import left: any bytes are read, and what
// reads is completed into a small member folder, or refused naming the journal.
#include <cstdint>

#include "club/companion_table.h"
#include "club/member_import.h"
#include "fuzz_club_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = fuzz::FreshFolder();
  fuzz::WriteFile(club::ImportJournalPath(folder), data, size);
  try {
    if (club::PendingImport(folder)) club::ResumeImport(folder);
  } catch (const club::ClubError& e) {
    fuzz::Refused(e);
  }
  return 0;
}
