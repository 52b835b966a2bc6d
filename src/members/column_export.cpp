// Reads each record's bytes once and turns the chosen fields into typed cells: the walk is
// the view's (its order and filter) or the caller's record numbers (a selection).
#include "members/column_export.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "dbf/dbf_bytes.h"
#include "dbf/dbf_file.h"
#include "dbf/memo_file.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace members {
namespace {

// One requested column, resolved once so that no name is looked up again per record. For a
// computed column only `computed` counts and `index` stays at -1; for a member field `computed` is
// null.
struct Column {
  int index;
  dbf::FieldType type;
  char letter;
  int offset;
  int size;
  int decimals;
  const ComputedColumn* computed;  // a column that is no field of the record
};

std::string Trim(std::string_view text) {
  size_t from = 0, to = text.size();
  while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
  return std::string(text.substr(from, to - from));
}

// Resolves the column names once, then turns record after record into cells. It keeps a reference
// to the table and pointers into `computed`, so both must outlive it, and its scratch members
// serve one Read at a time.
class RowReader {
 public:
  RowReader(dbf::DbfFile& table, const std::vector<std::string>& names, const std::vector<ComputedColumn>& computed)
      : table_(table) {
    // Texts are decoded with the table's own code page, or with the ANSI one when the system lacks
    // it.
    codePage_ = platform::IsCodePageInstalled(table.UseCodePage()) ? table.UseCodePage() : platform::kAnsiCodePage;
    for (const std::string& name : names) {
      // Computed columns are looked up before the table's fields, so one that bears a field's name
      // hides that field.
      const ComputedColumn* other = nullptr;
      for (const ComputedColumn& c : computed)
        if (c.name == name) other = &c;
      if (other) {
        columns_.push_back({-1, dbf::ftUnknown, 0, 0, 0, 0, other});
        continue;
      }
      const int index = table.FieldIndex(name);
      // ParseColumnList checks names against the schema, but the table opened here may lack a
      // field. ExportColumns builds the reader before the sheet, so this throw comes before any
      // output is begun.
      if (index < 0) throw std::invalid_argument("no field " + name + " in the member table");
      const dbf::DbfFieldDef& def = table.FieldDefs()[index];
      columns_.push_back({index, def.GetFieldType(), def.NativeFieldType(), def.Offset(), def.Size(), def.Precision(), nullptr});
    }
  }

  void Read(int32_t recNo, const uint8_t* record, std::vector<exports::SheetCell>& cells) {
    cells.clear();
    // Each column gives a cell, an empty one included, which keeps the cells lined up with the
    // captions.
    for (const Column& c : columns_) cells.push_back(c.computed ? c.computed->cell(recNo) : Cell(c, record));
  }

 private:
  exports::SheetCell Cell(const Column& c, const uint8_t* record) {
    // Character fields are taken straight from the record's bytes and stay text, even when they
    // hold only digits.
    if (c.letter == 'C') {
      const uint8_t* p = record + c.offset;
      std::string_view bytes(reinterpret_cast<const char*>(p), dbf::TrimmedLength(p, static_cast<size_t>(c.size)));
      if (bytes.empty()) return exports::SheetCell::Empty();
      return exports::SheetCell::Text(platform::ToUtf8(codePage_, bytes));
    }
    if (!table_.GetFieldValue(c.index, c.type, &value_, record)) return exports::SheetCell::Empty();
    // Each case must ask for the alternative that GetFieldValue stores for that type: std::get
    // throws std::bad_variant_access on any other.
    switch (c.type) {
      case dbf::ftString: return exports::SheetCell::Text(platform::ToUtf8(codePage_, std::get<std::string>(value_)));
      case dbf::ftSmallint:
      case dbf::ftInteger:
      case dbf::ftWord:
      case dbf::ftAutoInc: return exports::SheetCell::Number(std::get<int32_t>(value_), 0);
      case dbf::ftLargeint: return exports::SheetCell::Number(static_cast<double>(std::get<int64_t>(value_)), 0);
      case dbf::ftFloat:
      case dbf::ftCurrency: return exports::SheetCell::Number(std::get<double>(value_), c.decimals);
      case dbf::ftBoolean: return exports::SheetCell::Text(std::get<bool>(value_) ? "Oui" : "Non");
      case dbf::ftDate: {
        const double when = dbf::DaysToDateTime(std::get<int32_t>(value_));
        // A day count that makes no valid date gives an empty cell instead of stopping the export.
        if (!platform::IsValidDateTime(when)) return exports::SheetCell::Empty();
        const platform::Date d = platform::DecodeDate(when);
        return exports::SheetCell::Date(d.year, d.month, d.day);
      }
      case dbf::ftMemo: {
        dbf::MemoFile* memo = table_.GetMemoFile();
        // The buffer is shared by all memo cells: without this, a table with no memo file would
        // repeat what it last held.
        memo_.clear();
        if (memo) memo->ReadMemo(std::get<int32_t>(value_), memo_);
        if (memo_.empty()) return exports::SheetCell::Empty();
        return exports::SheetCell::Text(platform::ToUtf8(codePage_, memo_));
      }
      default: return exports::SheetCell::Empty();
    }
  }

  dbf::DbfFile& table_;
  int codePage_;
  std::vector<Column> columns_;
  dbf::FieldValue value_;
  std::string memo_;
};

// Rows between two progress calls. An export of 1234 rows reports 500, 1000 and, once committed,
// 1234.
constexpr int kProgressEvery = 500;

}  // namespace

std::vector<std::string_view> ExportableFields() {
  std::vector<std::string_view> names;
  for (const MemberField& f : MemberFields())
    if (f.kind != FieldKind::kBlob) names.push_back(f.name);
  return names;
}

std::vector<std::string> ParseColumnList(std::string_view text, const std::vector<std::string>& more) {
  std::vector<std::string> columns;
  std::set<std::string> seen;
  size_t from = 0;
  // With <=, an empty text and the end after a trailing comma both give one last empty name.
  // "NOM," thus reads as NOM, while "" and "NOM,,PRENOM" throw below.
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    // Upper-casing comes before the lookups, so "nom,NOM" counts as a column given twice. Names in
    // `more` are compared as they stand and must already be in upper case.
    const std::string name = platform::AsciiUpper(Trim(text.substr(from, comma - from)));
    from = comma + 1;
    if (name.empty()) {
      if (comma == text.size() && !columns.empty()) break;  // a trailing comma
      throw std::invalid_argument("an empty column name in \"" + std::string(text) + "\"");
    }
    const MemberField* field = FindMemberField(name);
    const bool computed = std::find(more.begin(), more.end(), name) != more.end();
    if (!field && !computed) throw std::invalid_argument("no member field " + name);
    if (field && field->kind == FieldKind::kBlob) throw std::invalid_argument(name + " (the photo) cannot be a column");
    if (!seen.insert(name).second) throw std::invalid_argument("column " + name + " given twice");
    columns.push_back(name);
  }
  if (columns.empty()) throw std::invalid_argument("no column given");
  return columns;
}

ColumnExportResult ExportColumns(dbf::DbfDataset& view, const std::vector<std::string>& columns,
                                 exports::SheetFormat format, const std::filesystem::path& target,
                                 const std::vector<int32_t>* recNos, const ColumnExportProgress& progress,
                                 const std::vector<ComputedColumn>& computed) {
  dbf::DbfFile& table = *view.GetDbfFile();
  RowReader reader(table, columns, computed);
  exports::SheetFile sheet(format, target);
  sheet.Captions(columns);
  ColumnExportResult result;
  std::vector<exports::SheetCell> cells;
  // Both walks write through this; false tells them to stop. The callback is asked only at
  // multiples of kProgressEvery, after the row has been written and counted.
  auto write = [&](int32_t recNo, const uint8_t* record) {
    reader.Read(recNo, record, cells);
    sheet.Row(cells);
    ++result.rows;
    if (progress && result.rows % kProgressEvery == 0 && !progress(result.rows)) result.cancelled = true;
    return !result.cancelled;
  };
  // A selection is read from the table itself, so the view's filter and order play no part. A
  // number listed twice is written twice, and one that cannot be read is skipped like a deleted
  // record.
  if (recNos) {
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    for (int32_t n : *recNos) {
      if (!table.ReadRecord(n, record.data()) || dbf::DbfFile::IsDeleted(record.data())) continue;
      if (!write(n, record.data())) break;
    }
  } else {
    for (view.First(); !view.Eof(); view.Next()) {
      const uint8_t* record = view.ActiveRecord();
      if (!record) break;
      // Computed columns get the physical record number, the same key as in a selection, not the
      // row's place in the view.
      if (!write(view.PhysicalRecNo(), record)) break;
    }
  }
  if (result.cancelled) return result;  // the sheet goes, the target stays as it was
  sheet.Commit();
  // The file is already in place, so the answer to this last call is ignored.
  if (progress) progress(result.rows);
  return result;
}

std::string ColumnSetsText(const std::vector<ColumnSet>& sets) {
  std::string text;
  for (const ColumnSet& set : sets) {
    // ParseColumnSets would drop a line without a name or columns, so none is written.
    if (set.name.empty() || set.columns.empty()) continue;
    std::string name = set.name;
    // These characters would break the line format: a set named "A=B" is saved, and read back, as
    // "A B".
    for (char& ch : name)
      if (ch == '=' || ch == '\n' || ch == '\r') ch = ' ';
    text += name + "=";
    for (size_t i = 0; i < set.columns.size(); ++i) text += (i ? "," : "") + set.columns[i];
    text += "\n";
  }
  return text;
}

std::vector<ColumnSet> ParseColumnSets(std::string_view text, const std::vector<std::string>& more) {
  std::vector<ColumnSet> sets;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(from, end - from);
    from = end + 1;
    // The last equals sign splits the line, since field names hold none: a hand-edited "A=B=NOM"
    // gives the set "A=B" with column NOM.
    const size_t eq = line.rfind('=');
    if (eq == std::string_view::npos) continue;
    ColumnSet set{Trim(line.substr(0, eq)), {}};
    if (set.name.empty()) continue;
    try {
      set.columns = ParseColumnList(line.substr(eq + 1), more);
    } catch (const std::invalid_argument&) {
      continue;
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

}  // namespace members
