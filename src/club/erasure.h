// Erasing a member for good, as a data-protection request asks: the member record's bytes are
// blanked (every field, the deletion flag set) under its record lock, the memo blocks it used
// (contacts, results, photo) are zeroed, its rows in every register table are blanked and
// marked deleted the same way, files a register row names (scanned papers) are removed, and
// the index files are cleared of the keys it left (IndexFile::ZeroUnusedBytes). Record numbers
// stay: every other link holds.
//
// A table whose schema dates its rows for the accounts (keptForAccountsDate: the payments)
// keeps the member's rows dated within the club's keeping time (Conservation.txt, paiements N
// years, 6 by default) with MEMBRE 0, NOM ANONYME and a random PRENOM of the erasure: the
// amounts stay in the accounts, the person is gone.
//
// Crash order: a journal (Effacement.jnl: the member, its fingerprint and its memo blocks) is
// put in place and flushed before the first overwrite, and removed only when every step is
// done. Every step can be redone: a record already blank is skipped, zeroing again changes
// nothing, a deleted row is not met again. Any of our programs that finds the journal (the
// program's start, `tatamix-admin erase`, `check`) completes it, so a process ended at any
// write leaves the member whole (no journal yet) or, once completed, erased.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "club/companion_table.h"
#include "club/member_link.h"

namespace club {

std::filesystem::path ErasureJournalPath(const std::filesystem::path& folder);

struct ErasureReport {
  int32_t member = 0;
  Fingerprint fingerprint;        // as it was (table bytes)
  int codePage = 0;               // the member table's, for Fingerprint::Describe
  int64_t memoBytes = 0;          // bytes of memo blocks zeroed
  struct Table {
    std::string file;
    int rows = 0;
  };
  std::vector<Table> tables;      // register rows erased, per table that had some
  std::vector<std::filesystem::path> filesRemoved;
  int pseudonymised = 0;          // rows kept for the accounts under a pseudonym
  bool resumed = false;           // an interrupted erasure completed
};

// What erasing member `recNo` would touch, writing nothing: its fingerprint and its rows.
// Throws ClubError for a record number outside the table or a record already erased.
ErasureReport PlanErasure(const std::filesystem::path& folder, int32_t recNo);

// Erases member `recNo` of `folder` (completing first an erasure a crash interrupted).
// `schemas` are the register tables to go through (default: those the folder holds). Throws
// ClubError: a record outside the table, one already erased, a record another workstation
// keeps locked, a write that failed (the journal stays: running it again completes it).
ErasureReport EraseMember(const std::filesystem::path& folder, int32_t recNo,
                          const std::vector<const CompanionSchema*>* schemas = nullptr);

// Completes the erasure a journal in `folder` names; nothing when there is none. Throws
// ClubError for a journal that cannot be read or a step that fails.
std::optional<ErasureReport> CompletePendingErasure(const std::filesystem::path& folder,
                                                    const std::vector<const CompanionSchema*>* schemas = nullptr);

}  // namespace club
