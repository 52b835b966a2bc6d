// The export of the columns a user picks: any member field but the photo, in the order given,
// written as XLSX, ODS or UTF-8 CSV (exports/sheet_file.h). Text fields and memos are texts
// (a telephone number or a postal code keeps its leading zero), numeric fields numbers with
// their stored decimals, dates dates. The captions are the field names, which the import
// recognises, so an exported sheet can be imported back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dataset/dbf_dataset.h"
#include "exports/sheet_file.h"

namespace members {

// The member fields a column can show, in table order: all but the photo.
std::vector<std::string_view> ExportableFields();

// The names of `text` separated by commas ("NOM,PRENOM , PHONE"), upper-cased and checked
// against the member fields and `more` (computed columns' names): throws std::invalid_argument
// naming an unknown or unexportable field, a field twice, or an empty list.
std::vector<std::string> ParseColumnList(std::string_view text, const std::vector<std::string>& more = {});

// A column that is no member field (the club register's grade, seasons, payments): its cell
// for member record `recNo`.
struct ComputedColumn {
  std::string name;
  std::function<exports::SheetCell(int32_t recNo)> cell;
};

// Called every few hundred rows with the rows written so far; returns false to stop (the
// target is then left as it was).
using ColumnExportProgress = std::function<bool(int64_t written)>;

struct ColumnExportResult {
  int64_t rows = 0;
  bool cancelled = false;
};

// Writes the records of `view` (open over the member table) to `target`: with `recNos`, those
// records in that order (deleted ones left out); else the view's records in its order and
// filter, from the first. The view's position is not kept. Throws std::invalid_argument for
// an unknown column, exports::ExportFailure or platform::FileError when the file cannot be
// written (the target is then as it was).
ColumnExportResult ExportColumns(dbf::DbfDataset& view, const std::vector<std::string>& columns,
                                 exports::SheetFormat format, const std::filesystem::path& target,
                                 const std::vector<int32_t>* recNos = nullptr,
                                 const ColumnExportProgress& progress = {},
                                 const std::vector<ComputedColumn>& computed = {});

// A saved set of columns, as the settings keep it: "NAME=FIELD,FIELD,…" (UTF-8 name).
struct ColumnSet {
  std::string name;
  std::vector<std::string> columns;
};
// The settings' text of several sets, one per line, and back (lines that do not read are
// left out, so a hand-edited file loses only its bad lines).
std::string ColumnSetsText(const std::vector<ColumnSet>& sets);
std::vector<ColumnSet> ParseColumnSets(std::string_view text, const std::vector<std::string>& more = {});

}  // namespace members
