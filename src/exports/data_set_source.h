// The record source of the dataset exporter over a framework dataset: its fields (name,
// display name, type, size, visibility), its forward walk, the current record's values,
// and a bookmark with the controls held still for the length of a run. A data source
// keeps the link, so a destroyed dataset leaves the source empty (not active).
#pragma once

#include "data/data_set.h"
#include "data/data_source.h"
#include "exports/record_source.h"

namespace exports {

class DataSetSource final : public RecordSource {
 public:
  explicit DataSetSource(data::DataSet& dataset) : link_(&dataset) {}
  DataSetSource(const DataSetSource&) = delete;
  DataSetSource& operator=(const DataSetSource&) = delete;

  // The dataset, null once it was destroyed.
  data::DataSet* DataSet() const { return link_.GetDataSet(); }

  bool Active() const override { return DataSet() && DataSet()->Active(); }
  int FieldCount() const override { return DataSet() ? DataSet()->FieldCount() : 0; }
  // The others need the dataset (they are called only while it is active).
  SourceField FieldAt(int index) const override;
  void First() override { Ds().First(); }
  void Next() override { Ds().Next(); }
  bool Eof() const override { return Ds().Eof(); }
  bool IsNull(int index) const override { return Ds().FieldAt(index).IsNull(); }
  std::string AsString(int index) const override { return Ds().FieldAt(index).AsString(); }
  std::string DisplayText(int index) const override { return Ds().FieldAt(index).DisplayText(); }
  bool AsBoolean(int index) const override { return Ds().FieldAt(index).AsBoolean(); }
  void MarkPosition() override;
  void ReturnToMark() override;

 private:
  data::DataSet& Ds() const;

  data::DataSource link_;
  data::Bookmark mark_;
  bool marked_ = false;
};

}  // namespace exports
