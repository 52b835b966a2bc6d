/*
 * Adapts a framework dataset to the record source interface, holding its position and its controls
 * for the length of a run.
 */
#include "exports/data_set_source.h"

#include "exports/byte_sink.h"
#include "exports/export_messages.h"

namespace exports {

data::DataSet& DataSetSource::Ds() const {
  data::DataSet* ds = DataSet();
  if (!ds) throw ExportFailure(messages::kNotReady);
  return *ds;
}

SourceField DataSetSource::FieldAt(int index) const {
  const data::Field& f = Ds().FieldAt(index);
  return SourceField{f.FieldName(), f.DisplayLabel(), f.DataType(), f.Size(), f.Visible()};
}

void DataSetSource::MarkPosition() {
  data::DataSet& ds = Ds();
  mark_ = ds.GetBookmark();
  ds.DisableControls();
  // Set last, so if taking the bookmark throws, ReturnToMark does nothing.
  marked_ = true;
}

void DataSetSource::ReturnToMark() {
  if (!marked_) return;
  // Cleared first, so a second call cannot enable the controls twice.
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
  if (mark && ds->Active() && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
}

}  // namespace exports
