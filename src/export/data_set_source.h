// The record source of the dataset exporter over a framework dataset: its fields (name,
// display name, type, size, visibility), its forward walk, the current record's values,
// and a bookmark with the controls held still for the length of a run. The dataset must
// outlive the source.
#pragma once

#include "data/data_set.h"
#include "export/record_source.h"

namespace dataexport {

FieldKind FieldKindOf(data::FieldType type);

class DataSetSource final : public RecordSource {
 public:
  explicit DataSetSource(data::DataSet& dataset) : dataset_(dataset) {}
  DataSetSource(const DataSetSource&) = delete;
  DataSetSource& operator=(const DataSetSource&) = delete;

  bool Active() const override { return dataset_.Active(); }
  int FieldCount() const override { return dataset_.FieldCount(); }
  SourceField FieldAt(int index) const override;
  void First() override { dataset_.First(); }
  void Next() override { dataset_.Next(); }
  bool Eof() const override { return dataset_.Eof(); }
  bool IsNull(int index) const override { return dataset_.FieldAt(index).IsNull(); }
  std::string AsString(int index) const override { return dataset_.FieldAt(index).AsString(); }
  std::string DisplayText(int index) const override { return dataset_.FieldAt(index).DisplayText(); }
  bool AsBoolean(int index) const override { return dataset_.FieldAt(index).AsBoolean(); }
  void MarkPosition() override;
  void ReturnToMark() override;

 private:
  data::DataSet& dataset_;
  data::Bookmark mark_;
  bool marked_ = false;
};

}  // namespace dataexport
