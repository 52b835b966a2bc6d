// Importing members from a sheet (club/sheet_reading.h): each column mapped to a member field
// (guessed from its header, the user corrects), each row checked into what it will do —
// created, a duplicate of a member (same surname, first name and birth date) skipped, updated
// or added, refused and why — and then written, all or nothing.
//
// The writing goes through the member view, as a member typed in the main window (keys,
// memos, code page). Before the first write the whole plan is put in the data folder as
// Import.jnl (written aside, flushed, then given its name): what each row sets, and the
// table's record count. It is removed when every row is written. A run killed midway leaves
// it behind; the next import (or its dry run) reads it, says which of its rows are in the
// table (a new record after that count with the row's surname, first name and birth date,
// matched in order) and writes the others with the journal's own values, so an import is
// in the end either wholly there or, until then, reported row by row. A byte of the journal
// is locked while it runs, so another workstation sees it under way, not interrupted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "club/sheet_reading.h"

namespace club {

// The member field a header names ("Nom", "Prénom", "Date de naissance", "Code postal",
// "Ville", "Téléphone", "E-mail", a field's own name…), "" when none.
std::string GuessField(std::string_view header);

enum class DuplicateChoice { kSkip, kUpdate, kAdd };

enum class RowOutcome { kCreated, kUpdated, kDuplicateSkipped, kDuplicateAdded, kRefused, kEmpty };

// "created", "updated", "duplicate-skipped", "duplicate-added", "refused", "empty".
const char* OutcomeWord(RowOutcome outcome);
// As the window shows it (French).
const char* OutcomeText(RowOutcome outcome);

struct ImportRow {
  int index = 0;      // among the data rows, from 1 (the header is row 0)
  int64_t line = 0;   // where it starts in the file
  RowOutcome outcome = RowOutcome::kEmpty;
  std::string why;                 // refused, or the duplicate's member (French, UTF-8)
  std::vector<std::string> notes;  // what was changed to fit (French, UTF-8)
  int32_t member = 0;              // the existing member (duplicates), the new record once written
  // What the row sets: field and its value in the program's form (ANSI text, dates
  // dd/MM/yyyy, numbers with a comma).
  std::vector<std::pair<std::string, std::string>> values;
  bool stored = false;  // written by this run or found written by an interrupted one
  bool resumed = false;  // stored by an interrupted run, found in the table
};

struct ImportPlan {
  std::vector<std::string> fields;  // per column: the member field, "" for none
  DuplicateChoice duplicates = DuplicateChoice::kSkip;
  std::vector<ImportRow> rows;
  int Count(RowOutcome outcome) const;
  // Rows that write something (created, updated, duplicates added).
  int Writes() const;
};

// The columns' fields checked: a field that is no member field, the photo, or a field given
// to two columns throws ClubError.
void CheckMapping(const std::vector<std::string>& fields);

// What each data row of `sheet` (rows after the first) would do in the member table of
// `folder`. Reads the table; writes nothing. Throws ClubError.
ImportPlan PlanImport(const std::filesystem::path& folder, const SheetData& sheet, const std::vector<std::string>& fields,
                      DuplicateChoice duplicates);

// An import left unfinished in `folder` (Import.jnl), its rows marked `stored` when the table
// has them; nullopt when there is none. Throws ClubError for a journal that does not read.
std::optional<ImportPlan> PendingImport(const std::filesystem::path& folder);

// Writes the rows of `plan` that write, marking each `stored` and its `member`; first the
// journal. `progress(done, total)` is called as rows are written. Throws ClubError, saying
// how many rows were stored and that running the import again completes it.
void RunImport(const std::filesystem::path& folder, ImportPlan& plan,
               const std::function<void(int, int)>& progress = {});

// Completes an interrupted import (PendingImport), writing the rows it had not stored;
// returns its plan, rows stored before marked `resumed`. nullopt when there is none.
std::optional<ImportPlan> ResumeImport(const std::filesystem::path& folder,
                                       const std::function<void(int, int)>& progress = {});

std::filesystem::path ImportJournalPath(const std::filesystem::path& folder);

}  // namespace club
