// The exporter of a dataset: the source operations over a RecordSource. Row values follow
// the field types (placeholders for binary and unknown fields, the boolean texts, string
// values with their nulls, display texts for the rest); column widths too.
#pragma once

#include "exports/custom_export.h"
#include "exports/record_source.h"

namespace exports {

class DataSetExport : public CustomExport {
 public:
  DataSetExport();

  // The source, not owned; null for none. Its owner clears it before destroying it.
  RecordSource* DataSet = nullptr;

  void BeforeExport() override;
  void AfterExport() override;
  void GotoFirstRow() override;
  bool IsReady() const override;
  bool AtEnd() const override;
  bool ColumnVisible(int column) const override;
  bool RowSelected(uint32_t) const override { return true; }
  int ColumnDisplayWidth(int column) const override;
  std::string ColumnCaption(int column) const override;
  int ColumnCount() const override;
  void FetchRow(ExportValues& values) override;
  uint32_t CountRows() override;

  std::string ClassName() const override { return "TDataSetExport"; }

 private:
  bool HasColumn(int column) const;

  std::vector<FieldType> kinds_;  // of the fields, read once per walk
};

}  // namespace exports
