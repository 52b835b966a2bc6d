// Data sources and links: how controls follow a dataset. A DataSource connects one dataset
// to any number of links; a FieldDataLink ties one control to one field (it reloads the
// control on record changes, starts editing for it, and writes its text back before a post).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_set.h"

namespace data {

class DataLink;

class DataSource {
 public:
  DataSource() = default;
  explicit DataSource(DataSet* dataset) { SetDataSet(dataset); }
  ~DataSource();
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  DataSet* GetDataSet() const { return dataset_; }
  void SetDataSet(DataSet* dataset);
  // Typing into a bound control in browse state puts the dataset into edit state (default on).
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool value) { autoEdit_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // The dataset's state, Inactive without a dataset or while disabled.
  DataSetState State() const;
  // Puts a browsing dataset into edit state when AutoEdit is set, and claims the record of an
  // edit that only showed it.
  void Edit();

  std::function<void(DataSource&, Field*)> OnDataChange;
  std::function<void(DataSource&)> OnStateChange;
  std::function<void(DataSource&)> OnUpdateData;

 private:
  friend class DataSet;
  friend class DataLink;

  void Notify(DataEvent event, Field* field);
  void DetachDataSet();

  DataSet* dataset_ = nullptr;
  bool autoEdit_ = true;
  bool enabled_ = true;
  std::vector<DataLink*> links_;
};

class DataLink {
 public:
  DataLink() = default;
  virtual ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  DataSource* GetDataSource() const { return source_; }
  void SetDataSource(DataSource* source);
  DataSet* GetDataSet() const { return source_ ? source_->GetDataSet() : nullptr; }
  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // Asks the source to edit (AutoEdit); true when the dataset is then in edit or insert state.
  bool Edit();
  // Writes this link's pending data into the record now.
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void EditingChanged() {}
  virtual void RecordChanged(Field* /*field*/) {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled() { DataSetChanged(); }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void UpdateData() {}
  virtual void CheckBrowseMode() {}

 private:
  friend class DataSource;

  void Notify(DataEvent event, Field* field);
  void UpdateState();

  DataSource* source_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
};

// A link to one field, found by name whenever the dataset opens or its layout changes.
class FieldDataLink : public DataLink {
 public:
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name);
  Field* GetField() const { return field_; }
  // The control may change the value: a field that can be modified, and the link not read-only.
  bool CanModify() const;
  bool IsModified() const { return modified_; }
  // The control's text changed by the user; it is written back by the next UpdateRecord.
  void Modified() { modified_ = true; }
  // Puts back the stored value (Escape).
  void Reset() { RecordChanged(nullptr); }

  std::function<void()> OnDataChange;  // reload the control from the field
  std::function<void()> OnUpdateData;  // write the control's text into the field
  std::function<void()> OnEditingChange;
  std::function<void()> OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void RecordChanged(Field* field) override;
  void LayoutChanged() override;
  void UpdateData() override;

 private:
  void UpdateField();

  std::string fieldName_;
  Field* field_ = nullptr;
  bool modified_ = false;
};

}  // namespace data
