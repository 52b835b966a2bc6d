/*
 * Passes a dataset's notifications on to the controls linked to it. A source enters itself in the
 * dataset's list and links enter themselves in the source's list; events run from
 * DataSource::Notify to the hooks of the links, while edit requests run the other way. Links cache
 * whether they are active and editing, and UpdateState refreshes both flags when the source, its
 * dataset or the state changes. A FieldDataLink looks its field up again at those moments and
 * remembers whether the control has text waiting for the next UpdateRecord.
 */
#include "data/data_source.h"

#include <algorithm>

namespace data {

// ---------------------------------------------------------------------------------------
// DataSource

DataSource::~DataSource() {
  // Loops over a copy, because SetDataSource(nullptr) erases the link from links_.
  for (DataLink* link : std::vector<DataLink*>(links_)) link->SetDataSource(nullptr);
  DetachDataSet();
}

void DataSource::DetachDataSet() {
  if (!dataset_) return;
  auto& sources = dataset_->sources_;
  sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
  // Cleared before the links update, so that State() already answers Inactive and they let go of
  // their fields.
  dataset_ = nullptr;
  for (DataLink* link : std::vector<DataLink*>(links_)) link->UpdateState();
}

void DataSource::SetDataSet(DataSet* dataset) {
  if (dataset == dataset_) return;
  // Detaching first takes the links through the inactive state. Going straight from one open
  // dataset to another would leave their active flag unchanged, and FieldDataLinks would keep
  // fields of the old one.
  DetachDataSet();
  dataset_ = dataset;
  if (dataset_) dataset_->sources_.push_back(this);
  for (DataLink* link : std::vector<DataLink*>(links_)) link->UpdateState();
}

void DataSource::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  for (DataLink* link : std::vector<DataLink*>(links_)) link->UpdateState();
}

DataSetState DataSource::State() const {
  if (!dataset_ || !enabled_) return DataSetState::Inactive;
  return dataset_->State();
}

void DataSource::Edit() {
  // Typing into an edit that only shows the record claims it (a shared table locks it).
  if (autoEdit_ && (State() == DataSetState::Browse || !dataset_->EditClaimed())) dataset_->Edit();
}

void DataSource::Notify(DataEvent event, Field* field) {
  // Handled ahead of the Inactive test below, since links must also hear that the dataset has
  // closed.
  if (event == DataEvent::UpdateState) {
    for (DataLink* link : std::vector<DataLink*>(links_)) link->UpdateState();
    if (OnStateChange) OnStateChange(*this);
    return;
  }
  if (State() == DataSetState::Inactive) return;
  for (DataLink* link : std::vector<DataLink*>(links_)) link->Notify(event, field);
  switch (event) {
    case DataEvent::FieldChange:
    case DataEvent::RecordChange:
    case DataEvent::DataSetChange:
    case DataEvent::DataSetScroll:
    case DataEvent::LayoutChange:
      if (OnDataChange) OnDataChange(*this, event == DataEvent::FieldChange ? field : nullptr);
      break;
    case DataEvent::UpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// DataLink

DataLink::~DataLink() {
  // Leaves the list by hand: SetDataSource would call UpdateState, whose virtual hooks no longer
  // reach a derived class during destruction.
  if (source_) {
    auto& links = source_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
}

void DataLink::SetDataSource(DataSource* source) {
  if (source == source_) return;
  if (source_) {
    auto& links = source_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  source_ = source;
  if (source_) source_->links_.push_back(this);
  UpdateState();
}

void DataLink::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  UpdateState();
}

void DataLink::UpdateState() {
  DataSetState state = source_ ? source_->State() : DataSetState::Inactive;
  bool active = state != DataSetState::Inactive;
  bool editing = !readOnly_ && (state == DataSetState::Edit || state == DataSetState::Insert);
  // Hooks run on transitions only, with the flag already set. Going from Browse to Edit calls just
  // EditingChanged; closing during an edit calls ActiveChanged, then EditingChanged.
  if (active != active_) {
    active_ = active;
    ActiveChanged();
  }
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

bool DataLink::Edit() {
  if (!readOnly_ && source_) source_->Edit();
  return editing_;
}

void DataLink::UpdateRecord() {
  // While set, Notify holds back RecordChanged, so the link's own write does not reload its
  // control halfway. It is reset on an exception too, or later changes would be ignored.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void DataLink::Notify(DataEvent event, Field* field) {
  switch (event) {
    case DataEvent::FieldChange:
    case DataEvent::RecordChange:
      if (!updating_) RecordChanged(field);
      break;
    case DataEvent::DataSetChange:
      DataSetChanged();
      break;
    case DataEvent::DataSetScroll:
      DataSetScrolled();
      break;
    case DataEvent::LayoutChange:
      LayoutChanged();
      break;
    case DataEvent::UpdateRecord:
      UpdateRecord();
      break;
    case DataEvent::CheckBrowseMode:
      CheckBrowseMode();
      break;
    case DataEvent::UpdateState:
      UpdateState();
      break;
  }
}

// ---------------------------------------------------------------------------------------
// FieldDataLink

void FieldDataLink::SetFieldName(std::string name) {
  if (name == fieldName_) return;
  fieldName_ = std::move(name);
  UpdateField();
}

bool FieldDataLink::CanModify() const {
  return !ReadOnly() && field_ && field_->CanModify();
}

void FieldDataLink::UpdateField() {
  Field* field = nullptr;
  if (Active() && !fieldName_.empty()) field = GetDataSet()->FindField(fieldName_);
  if (field != field_) field_ = field;
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void FieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void FieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
}

void FieldDataLink::LayoutChanged() {
  UpdateField();
}

void FieldDataLink::RecordChanged(Field* field) {
  if (field && field != field_) return;
  // Runs before the flag is cleared, so a control that calls Modified() while being reloaded does
  // not count as changed by the user.
  if (OnDataChange) OnDataChange();
  modified_ = false;
}

void FieldDataLink::UpdateData() {
  // An untouched control writes nothing. If OnUpdateData throws, the flag stays set and the text
  // remains pending.
  if (!modified_) return;
  if (field_ && OnUpdateData) OnUpdateData();
  modified_ = false;
}

}  // namespace data
