// Gives back numeric fields written under a comma-decimal C locale ("     80,00"): each is
// rewritten in dBase form ("     80.00"), the field's decimals, right-aligned. Blank,
// asterisk and unreadable fields stay as they are.
#pragma once

#include <cstdint>

#include "dbf/dbf_file.h"

namespace dbf {

struct NumericRepairReport {
  int64_t fields = 0;   // fields rewritten
  int32_t records = 0;  // records they lie in
};

// Walks every record (deleted ones too) of an open, writable table; a record holding such a
// field is locked, read again under its lock, rewritten and its keys updated, as an edit is
// (record before keys). Throws DbfError "Record locked." when another holder edits one, and
// DbfWriteError when a write fails: that record is then as before, those already done stay.
NumericRepairReport RepairCommaNumbers(DbfFile& table);

}  // namespace dbf
