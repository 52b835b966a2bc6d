/*
 * Presents a framework dataset to the exporter, translating its field types and holding its place
 * during a run. MarkPosition and ReturnToMark form a pair: the first saves a bookmark and disables
 * the controls, the second goes back and enables them. The dataset is looked up at each step,
 * because it may be destroyed while a run is under way.
 */
#include "export/data_set_source.h"

#include "export/byte_sink.h"
#include "export/export_messages.h"

namespace dataexport {

FieldKind FieldKindOf(data::FieldType type) {
  using data::FieldType;
  // There is no default label, so a compiler that checks enum switches can report a type left out;
  // at run time such a value ends up as ftUnknown.
  switch (type) {
    case FieldType::Unknown: return FieldKind::ftUnknown;
    case FieldType::String: return FieldKind::ftString;
    case FieldType::Smallint: return FieldKind::ftSmallint;
    case FieldType::Integer: return FieldKind::ftInteger;
    case FieldType::Word: return FieldKind::ftWord;
    case FieldType::Boolean: return FieldKind::ftBoolean;
    case FieldType::Float: return FieldKind::ftFloat;
    case FieldType::Currency: return FieldKind::ftCurrency;
    case FieldType::BCD: return FieldKind::ftBCD;
    case FieldType::Date: return FieldKind::ftDate;
    case FieldType::Time: return FieldKind::ftTime;
    case FieldType::DateTime: return FieldKind::ftDateTime;
    case FieldType::Bytes: return FieldKind::ftBytes;
    case FieldType::VarBytes: return FieldKind::ftVarBytes;
    case FieldType::AutoInc: return FieldKind::ftAutoInc;
    case FieldType::Blob: return FieldKind::ftBlob;
    case FieldType::Memo: return FieldKind::ftMemo;
    case FieldType::Graphic: return FieldKind::ftGraphic;
    case FieldType::FmtMemo: return FieldKind::ftFmtMemo;
    case FieldType::ParadoxOle: return FieldKind::ftParadoxOle;
    case FieldType::DBaseOle: return FieldKind::ftDBaseOle;
    case FieldType::TypedBinary: return FieldKind::ftTypedBinary;
    case FieldType::Cursor: return FieldKind::ftCursor;
    case FieldType::FixedChar: return FieldKind::ftFixedChar;
    case FieldType::WideString: return FieldKind::ftWideString;
    case FieldType::Largeint: return FieldKind::ftLargeint;
    case FieldType::ADT: return FieldKind::ftADT;
    case FieldType::Array: return FieldKind::ftArray;
    case FieldType::Reference: return FieldKind::ftReference;
    case FieldType::DataSet: return FieldKind::ftDataSet;
  }
  return FieldKind::ftUnknown;
}

// Turns a dataset that is gone into an ExportFailure, so callers can use the reference without a
// null check.
data::DataSet& DataSetSource::Ds() const {
  data::DataSet* ds = DataSet();
  if (!ds) throw ExportFailure(messages::kNotReady);
  return *ds;
}

SourceField DataSetSource::FieldAt(int index) const {
  const data::Field& f = Ds().FieldAt(index);
  return SourceField{f.FieldName(), f.DisplayLabel(), FieldKindOf(f.DataType()), f.Size(), f.Visible()};
}

void DataSetSource::MarkPosition() {
  data::DataSet& ds = Ds();
  mark_ = ds.GetBookmark();
  ds.DisableControls();
  // Set last: if taking the bookmark or disabling the controls throws, ReturnToMark has nothing to
  // undo.
  marked_ = true;
}

void DataSetSource::ReturnToMark() {
  if (!marked_) return;
  // The flag and the bookmark are given up before anything can throw, so a second call does
  // nothing.
  marked_ = false;
  data::Bookmark mark = std::move(mark_);
  mark_.reset();
  data::DataSet* ds = DataSet();
  if (!ds) return;  // destroyed during the run
  // The controls follow again even when the way back fails.
  struct Enable {
    data::DataSet& ds;
    ~Enable() { ds.EnableControls(); }
  } enable{*ds};
  // A dataset closed during the run, or a bookmark no longer valid, leaves the position where it
  // is. The controls are enabled after the jump, when enable goes out of scope.
  if (mark && ds->Active() && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
}

}  // namespace dataexport
