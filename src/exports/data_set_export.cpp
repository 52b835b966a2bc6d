/*
 * Feeds the export run from a RecordSource, turning each field into a text, a placeholder or a
 * null according to its type. BeforeExport marks the current record and AfterExport returns to it,
 * because counting and exporting both move the source. In between, GotoFirstRow rewinds and
 * FetchRow reads one record and steps on until AtEnd. The field types are cached in kinds_ for the
 * length of a walk.
 */
#include "exports/data_set_export.h"

#include <algorithm>
#include <cstring>

#include "exports/date_time_format.h"
#include "exports/export_messages.h"
#include "platform/regional.h"

namespace exports {
namespace {

// These types are exported as a fixed placeholder; their content is not read.
bool IsBinary(FieldType k) {
  switch (k) {
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
    case FieldType::ADT:
    case FieldType::Array:
      return true;
    default:
      return false;
  }
}

// In FetchRow only these types can produce a null value, and in ColumnDisplayWidth only they take
// their width from the field's size.
bool IsStringValue(FieldType k) {
  return k == FieldType::String || k == FieldType::VarBytes || k == FieldType::Memo ||
         k == FieldType::FmtMemo;
}

// The date-time the date and time formats are measured on: 12/12/1999 12:12:12.012.
double SampleDateTime() { return platform::EncodeDate(1999, 12, 12) + platform::EncodeTime(12, 12, 12, 12); }

}  // namespace

DataSetExport::DataSetExport() { Messages.Caption = "Exporting DataSet"; }

// Guards the column queries, so a missing source or an index out of range gives a neutral answer
// instead of reaching FieldAt.
bool DataSetExport::HasColumn(int column) const {
  return DataSet && column >= 0 && column < DataSet->FieldCount();
}

void DataSetExport::BeforeExport() {
  if (DataSet) DataSet->MarkPosition();
}

void DataSetExport::AfterExport() {
  if (DataSet) DataSet->ReturnToMark();
}

void DataSetExport::GotoFirstRow() {
  // Makes the next FetchRow read the types afresh, since the fields may have changed since the
  // last walk.
  kinds_.clear();
  if (DataSet) DataSet->First();
}

bool DataSetExport::IsReady() const { return DataSet && DataSet->Active(); }

bool DataSetExport::AtEnd() const { return !DataSet || DataSet->Eof(); }

bool DataSetExport::ColumnVisible(int column) const { return HasColumn(column) && DataSet->FieldAt(column).visible; }

// This width applies when ColumnWidths has no usable entry, and with xoTruncate it is also where
// CellText cuts.
int DataSetExport::ColumnDisplayWidth(int column) const {
  if (!HasColumn(column)) return 0;
  SourceField f = DataSet->FieldAt(column);
  switch (f.kind) {
    case FieldType::Unknown:
      return static_cast<int>(std::strlen(messages::kUnknownCell));
    case FieldType::Date:
      // Measured by formatting a sample date. Its day and month are both 12, so even a one-letter
      // "d" counts as two characters.
      return static_cast<int>(FormatDateTimePattern(DateFormat, SampleDateTime()).size());
    case FieldType::Time:
      return static_cast<int>(FormatDateTimePattern(TimeFormat, SampleDateTime()).size());
    case FieldType::DateTime:
      return static_cast<int>(FormatDateTimePattern(DateTimeFormat, SampleDateTime()).size());
    case FieldType::Boolean:
      return static_cast<int>(std::max(Messages.TrueText.size(), Messages.FalseText.size()));
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::Bytes:
    case FieldType::AutoInc:
    case FieldType::Cursor:
    case FieldType::Reference:
    case FieldType::DataSet:
      return 15;
    default:
      break;
  }
  if (IsBinary(f.kind)) return static_cast<int>(std::strlen(messages::kBinaryCell));
  if (IsStringValue(f.kind)) return std::max(f.size, 0);
  // Types in neither group get 0, which CellText treats as no limit.
  return 0;
}

std::string DataSetExport::ColumnCaption(int column) const {
  if (!HasColumn(column)) return {};
  SourceField f = DataSet->FieldAt(column);
  return f.displayName.empty() ? f.fieldName : f.displayName;
}

int DataSetExport::ColumnCount() const { return DataSet ? DataSet->FieldCount() : 0; }

// Needs a source that is present and not at its end; Run ensures both by testing AtEnd first.
void DataSetExport::FetchRow(ExportValues& values) {
  const int count = ColumnCount();
  // True on the first record after a rewind, when the cache is empty, and again if the number of
  // fields changes.
  if (kinds_.size() != static_cast<size_t>(count)) {
    kinds_.clear();
    for (int i = 0; i < count; ++i) kinds_.push_back(DataSet->FieldAt(i).kind);
  }
  values.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    ExportValue& v = values[static_cast<size_t>(i)];
    const FieldType kind = kinds_[static_cast<size_t>(i)];
    if (kind == FieldType::Unknown)
      v = messages::kUnknownCell;
    else if (IsBinary(kind))
      v = messages::kBinaryCell;
    else if (kind == FieldType::Boolean)
      v = DataSet->AsBoolean(i) ? Messages.TrueText : Messages.FalseText;
    else if (IsStringValue(kind))
      v = DataSet->IsNull(i) ? ExportValue() : ExportValue(DataSet->AsString(i));
    else
      v = DataSet->DisplayText(i);
  }
  // Run's loop has no step of its own, so without this move it would not end. It comes last
  // because the values above belong to the current record.
  DataSet->Next();
}

// Counts by walking all records and leaves the source at its end; the caller must rewind before
// reading.
uint32_t DataSetExport::CountRows() {
  if (!DataSet) return 0;
  DataSet->First();
  uint32_t n = 0;
  while (!DataSet->Eof()) {
    ++n;
    DataSet->Next();
  }
  return n;
}

}  // namespace exports
