// The index files' view of a DbfFile: its records, language driver and level, and key
// expressions compiled by the DBF expression parser (both switches at their defaults).
#pragma once

#include <memory>
#include <string>

#include "dbf/dbf_file.h"
#include "dbf/index/index_file.h"

namespace dbf {

class DbfIndexOwner final : public IndexOwner {
 public:
  // `table` must outlive the owner and the index files using it.
  explicit DbfIndexOwner(DbfFile& table) : table_(table) {}

  int32_t RecordSize() const override { return table_.RecordSize(); }
  int32_t RecordCount() override { return table_.RecordCount(); }
  bool ReadRecord(int32_t recNo, uint8_t* record) override { return table_.ReadRecord(recNo, record); }
  int32_t ReadRecords(int32_t first, int32_t count, uint8_t* records) override {
    return table_.ReadRecords(first, count, records);
  }
  uint8_t LanguageDriverId() const override;
  DbfVersion TableVersion() const override { return table_.Version(); }
  int UseCodePage() const override { return table_.UseCodePage(); }
  void RequireExclusive() const override { table_.RequireExclusive(); }
  std::unique_ptr<KeyExpression> PrepareKey(const std::string& expression) override;
  bool RecordInUse(int32_t recNo) override { return table_.RecordLockedElsewhere(recNo); }
  void HoldAppends(bool hold) override {
    if (hold) table_.HoldAppends();
    else table_.ReleaseAppends();
  }

 private:
  DbfFile& table_;
};

}  // namespace dbf
