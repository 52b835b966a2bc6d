// ALPTable: a table file opened by the association engine, presented as a dataset so that
// data-aware controls and reports can show and change its records. Each record buffer holds
// the record data exactly as stored (values still encoded) and, as its bookmark, the engine
// position of the record; values are decoded when a field is read, encoded when written.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "association/alp_file.h"
#include "data/data_set.h"

namespace association {

class ALPTable : public data::DataSet {
 public:
  ALPTable();
  ~ALPTable() override;

  // File name of the table. Only while closed (else "Impossible d'effectuer cette opération
  // sur un ensemble de données ouvert"); marks the field definitions out of date.
  const std::string& TableName() const { return tableName_; }
  void SetTableName(std::string name);
  // Folder of the table; only while closed. See FilePath for how it is used.
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(std::string name);
  // Open the file for reading only (applies at the next open).
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  // Open the file without sharing; only while closed.
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value);

  // The path the next open uses: TableName alone when DatabaseName is empty; DatabaseName, a
  // separator unless it ends in one (or a colon) and TableName when DatabaseName holds a
  // colon or a path separator; otherwise the path of the previous open (empty at first).
  std::filesystem::path FilePath();

  // The engine handle while open, else nullptr.
  AlpFile* Handle() { return handle_.get(); }
  // What the open table's text fields keep (AlpFile::KeepsText); all while closed.
  bool KeepsText(std::string_view ansi) const override;

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override;
  void InternalInitFieldDefs() override;
  size_t GetRecordSize() const override;
  void InternalInitRecord(data::RecordBuffer& buffer) override;
  data::GetResult GetRecord(data::RecordBuffer& buffer, data::GetMode mode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const data::Bookmark& bookmark) override;
  void InternalSetToRecord(const data::RecordBuffer& buffer) override;
  int GetRecordCount() override;
  int GetRecNo() override;
  bool GetFieldData(const data::Field& field, const data::RecordBuffer& buffer, data::Value& out) override;
  void SetFieldData(data::Field& field, data::RecordBuffer& buffer, const data::Value* value) override;
  data::BlobStream* InternalCreateBlobStream(data::Field& field, data::BlobMode mode) override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalCancel() override;
  // Writes only the fields changed since the edit began over the record as the file now
  // holds it, under the table's change lock.
  void InternalPost() override;
  void InternalDelete() override;
  bool GetCanModify() override { return !readOnly_; }

 private:
  class Stream;
  void BuildFieldDefs(const AlpFile& file);
  void ReleaseStream(Stream* stream);
  void MarkChanged(int fieldNo);

  std::string tableName_;
  std::string databaseName_;
  bool readOnly_ = false;
  bool exclusive_ = false;
  std::filesystem::path path_;
  std::unique_ptr<AlpFile> handle_;
  std::vector<std::unique_ptr<Stream>> streams_;
  // Set by a delete: the engine already stands on the record that takes the deleted one's
  // place, whose position may no longer name a record.
  bool afterDelete_ = false;
  // Fields (by number, from 1) assigned since the edit or insert began.
  std::vector<bool> changed_;
};

}  // namespace association
