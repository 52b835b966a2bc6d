// The erasure journal (Effacement.jnl) a crash left: any bytes are completed against a small
// member folder or refused naming the journal. Reading or zeroing outside the member's
// record and memo blocks is a finding.
#include <cstdint>

#include "club/companion_table.h"
#include "club/erasure.h"
#include "fuzz_club_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = fuzz::FreshFolder();
  fuzz::WriteFile(club::ErasureJournalPath(folder), data, size);
  try {
    club::CompletePendingErasure(folder);
  } catch (const club::ClubError& e) {
    fuzz::Refused(e);
  }
  return 0;
}
