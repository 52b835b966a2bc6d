// The dataset state machine over one active record buffer.
//
// The storage's cursor may stand anywhere after a fetch; before any relative move the
// framework brings it back to the active record (UpdateCursorPos), so a failed Next at the
// end or a Prior at the start leaves the active record as it was. A fetch goes into a
// scratch buffer that replaces the active one only on success.
#include "data/data_set.h"

#include <algorithm>
#include <cmath>

#include "data/data_source.h"
#include "platform/locale.h"
#include "platform/regional.h"

namespace data {

DataSet::DataSet() = default;

DataSet::~DataSet() {
  // The loop runs over a copy, so a source that takes itself off the list while detaching does not
  // disturb it.
  for (DataSource* source : std::vector<DataSource*>(sources_)) source->DetachDataSet();
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void DataSet::Open() {
  if (Active()) return;
  RecordSetChanged();
  RunNotify(BeforeOpen);
  InternalOpen();
  if (!IsCursorOpen()) return;  // the storage abandoned the open without an error
  fieldDefsValid_ = true;
  // Binding fails on a missing or mismatched field. The storage is then closed again and the
  // generated fields are dropped, while state_ has not yet left Inactive.
  try {
    if (fields_.empty()) CreateDefaultFields();
    BindFields();
    ResetBuffers();
  } catch (...) {
    if (defaultFields_) {
      fields_.clear();
      defaultFields_ = false;
    }
    InternalClose();
    throw;
  }
  // Both ends hold for an empty dataset. A successful first fetch clears only eof_, since the
  // dataset still stands at its beginning.
  bof_ = true;
  eof_ = true;
  hasRecord_ = false;
  modified_ = false;
  SetState(DataSetState::Browse);
  InternalFirst();
  if (FetchActive(GetMode::Next)) eof_ = false;
  NotifyDataEvent(DataEvent::DataSetChange);
  RunNotify(AfterOpen);
}

void DataSet::Close() {
  if (!Active()) return;
  RecordSetChanged();
  RunNotify(BeforeClose);
  // Noted before SetState overwrites the state that tells whether an edit was open.
  bool editing = state_ == DataSetState::Edit || state_ == DataSetState::Insert;
  SetState(DataSetState::Inactive);
  // Errors are held back so that the storage is closed and the fields and buffers are reset in any
  // case. The first error is rethrown at the end, and AfterClose is then skipped.
  std::exception_ptr failure;
  try {
    if (editing) InternalCancel();  // drops the changes and releases a record lock
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    InternalClose();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (defaultFields_) {
    fields_.clear();
    defaultFields_ = false;
    calcCount_ = 0;
  } else {
    // Fields added by the program outlive the close but lose their binding. With fieldNo_ at 0 a
    // data field reads as having no value until BindFields runs again.
    for (auto& field : fields_) field->fieldNo_ = 0;
  }
  active_ = RecordBuffer{};
  scratch_ = RecordBuffer{};
  hasRecord_ = false;
  bof_ = eof_ = true;
  NotifyDataEvent(DataEvent::LayoutChange);
  if (failure) std::rethrow_exception(failure);
  RunNotify(AfterClose);
}

void DataSet::CheckInactive() const {
  if (Active()) RaiseError(Message::DataSetOpen);
}

void DataSet::CheckActive() const {
  if (!Active()) RaiseError(Message::DataSetClosed);
}

void DataSet::SetState(DataSetState state) {
  // Only a real transition clears modified_ and notifies the sources. CalculateFields,
  // FilterRecord and TextsOf assign state_ directly instead, so their temporary states stay
  // invisible and leave modified_ alone.
  if (state_ == state) return;
  state_ = state;
  modified_ = false;
  editClaimed_ = true;
  NotifyDataEvent(DataEvent::UpdateState);
}

// ---------------------------------------------------------------------------------------
// Fields

const FieldDefs& DataSet::GetFieldDefs() {
  // The definitions are read from the storage once while closed; Open marks them valid itself.
  if (!fieldDefsValid_ && !Active()) {
    InternalInitFieldDefs();
    fieldDefsValid_ = true;
  }
  return fieldDefs_;
}

Field& DataSet::AddField(std::string name, FieldType type, int size) {
  CheckInactive();
  if (FindField(name)) RaiseError(Message::DuplicateFieldName, {name});
  fields_.push_back(CreateField(*this, std::move(name), type, size, FieldKind::Data));
  fields_.back()->index_ = static_cast<int>(fields_.size()) - 1;
  return *fields_.back();
}

Field& DataSet::AddCalculatedField(std::string name, FieldType type, int size) {
  CheckInactive();
  if (FindField(name)) RaiseError(Message::DuplicateFieldName, {name});
  fields_.push_back(CreateField(*this, std::move(name), type, size, FieldKind::Calculated));
  Field& field = *fields_.back();
  field.index_ = static_cast<int>(fields_.size()) - 1;
  // calcIndex_ is the slot in the buffer's calc list and is counted apart from index_. After two
  // data fields, the first calculated field has index_ 2 and calcIndex_ 0.
  field.calcIndex_ = calcCount_++;
  return field;
}

Field* DataSet::FindField(std::string_view name) const {
  for (const auto& field : fields_) {
    if (SameFieldName(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

Field& DataSet::FieldByName(std::string_view name) const {
  Field* field = FindField(name);
  if (!field) RaiseError(Message::FieldNotFound, {name});
  return *field;
}

void DataSet::CreateDefaultFields() {
  for (const FieldDef& def : fieldDefs_) {
    // Hidden definitions get no field, so a field's index_ can differ from its definition's place
    // in the list.
    if (def.hidden) continue;
    fields_.push_back(CreateField(*this, def.name, def.type, def.size, FieldKind::Data));
    Field& field = *fields_.back();
    field.index_ = static_cast<int>(fields_.size()) - 1;
    field.required_ = def.required;
  }
  defaultFields_ = true;
}

void DataSet::BindFields() {
  for (auto& field : fields_) {
    if (field->Kind() != FieldKind::Data) continue;
    const FieldDef* def = fieldDefs_.Find(field->FieldName());
    if (!def) RaiseError(Message::FieldNotFound, {field->FieldName()});
    // Any two string types may stand for each other; other types must match exactly.
    bool compatible = def->type == field->DataType() || (IsStringType(def->type) && IsStringType(field->DataType()));
    if (!compatible) {
      RaiseError(Message::FieldTypeMismatch,
                 {field->FieldName(), FieldTypeName(field->DataType()), FieldTypeName(def->type)});
    }
    field->fieldNo_ = def->fieldNo;
    // The definition can only add the read-only flag: a field already marked read-only stays so
    // when its column is writable.
    if (def->readOnly) field->readOnly_ = true;
  }
}

void DataSet::PrepareBuffer(RecordBuffer& buffer) const {
  size_t size = GetRecordSize();
  // A buffer that already has the right size keeps its old contents, so whoever reuses it must
  // overwrite or clear them.
  if (buffer.data.size() != size) buffer.data.assign(size, 0);
  if (buffer.calc.size() != static_cast<size_t>(calcCount_)) buffer.calc.assign(static_cast<size_t>(calcCount_), {});
}

void DataSet::ResetBuffers() {
  active_ = RecordBuffer{};
  scratch_ = RecordBuffer{};
  PrepareBuffer(active_);
  PrepareBuffer(scratch_);
}

bool DataSet::ReadFieldData(const Field& field, Value& out) {
  // False means the field has no value: no current record, an empty calculated slot or an unbound
  // field. The buffer follows state_, so the same Field object reads the active record, the one
  // being calculated or the one being filtered.
  const RecordBuffer* buffer = CurrentBuffer();
  if (!buffer) return false;
  if (field.Kind() == FieldKind::Calculated) {
    auto index = static_cast<size_t>(field.calcIndex_);
    if (index >= buffer->calc.size() || data::IsNull(buffer->calc[index])) return false;
    out = buffer->calc[index];
    return true;
  }
  if (field.fieldNo_ == 0) return false;
  return GetFieldData(field, *buffer, out);
}

void DataSet::WriteFieldData(Field& field, const Value* value) {
  if (field.Kind() == FieldKind::Calculated) {
    RecordBuffer* buffer = nullptr;
    // A calculated value goes into the record being calculated, or into the active one during an
    // edit. It never sets modified_, so it alone does not cause a post.
    if (state_ == DataSetState::CalcFields)
      buffer = const_cast<RecordBuffer*>(calcBuffer_);
    else if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
      buffer = &active_;
    else
      RaiseError(Message::NotEditing);
    buffer->calc.at(static_cast<size_t>(field.calcIndex_)) = value ? *value : Value{};
    if (state_ != DataSetState::CalcFields) NotifyDataEvent(DataEvent::FieldChange, &field);
    return;
  }
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) RaiseError(Message::NotEditing);
  if (field.ReadOnly()) RaiseError(Message::FieldReadOnly, {field.DisplayName()});
  if (field.fieldNo_ == 0) RaiseError(Message::FieldNotFound, {field.FieldName()});
  // An edit begun by PrepareEdit is claimed at the first write. This has to precede SetFieldData,
  // because claiming reloads the record and would overwrite the new value.
  if (!editClaimed_) ClaimEdit();
  SetFieldData(field, active_, value);
  FieldChanged(field);
}

void DataSet::FieldChanged(Field& field) {
  if (state_ == DataSetState::CalcFields || state_ == DataSetState::Filter) return;
  // CheckBrowseMode reads modified_ to choose between posting and cancelling, so only data fields
  // count as a change.
  if (field.Kind() == FieldKind::Data) modified_ = true;
  NotifyDataEvent(DataEvent::FieldChange, &field);
}

const RecordBuffer* DataSet::CurrentBuffer() const {
  switch (state_) {
    case DataSetState::CalcFields:
      return calcBuffer_;
    case DataSetState::Filter:
      return filterBuffer_;
    case DataSetState::Edit:
    case DataSetState::Insert:
      return &active_;
    case DataSetState::Browse:
      return hasRecord_ ? &active_ : nullptr;
    case DataSetState::Inactive:
      return nullptr;
  }
  return nullptr;
}

void DataSet::CalculateFields(RecordBuffer& buffer) {
  // Old results are cleared first, so a slot the handler leaves alone reads as null instead of
  // keeping another record's value.
  std::fill(buffer.calc.begin(), buffer.calc.end(), Value{});
  if (!OnCalcFields) return;
  // The previous state and buffer are restored on both exits. A calculation started while editing
  // therefore returns to Edit, and a handler that throws cannot leave the dataset in CalcFields.
  DataSetState saved = state_;
  const RecordBuffer* savedBuffer = calcBuffer_;
  state_ = DataSetState::CalcFields;
  calcBuffer_ = &buffer;
  try {
    OnCalcFields(*this);
  } catch (...) {
    state_ = saved;
    calcBuffer_ = savedBuffer;
    throw;
  }
  state_ = saved;
  calcBuffer_ = savedBuffer;
}

bool DataSet::FilterRecord(RecordBuffer& buffer) {
  if (!OnFilterRecord) return true;
  DataSetState saved = state_;
  const RecordBuffer* savedBuffer = filterBuffer_;
  state_ = DataSetState::Filter;
  filterBuffer_ = &buffer;
  // Fields read by the handler come from the candidate buffer, not the active record. A handler
  // that does not touch accept keeps the record.
  bool accept = true;
  try {
    OnFilterRecord(*this, accept);
  } catch (...) {
    state_ = saved;
    filterBuffer_ = savedBuffer;
    throw;
  }
  state_ = saved;
  filterBuffer_ = savedBuffer;
  return accept;
}

bool DataSet::TextsOf(const std::function<bool(RecordBuffer&)>& fill, const std::vector<Field*>& fields,
                      std::vector<std::string>& texts) {
  // Only from a settled state: inside a filter test or a calculation the fields already
  // read from another buffer.
  if (state_ != DataSetState::Browse && state_ != DataSetState::Edit && state_ != DataSetState::Insert) return false;
  // The record is loaded into a buffer of its own, so another record's texts can be read while
  // active_ stays as it is. If fill reports failure, texts is left untouched; otherwise it gets
  // one entry for each requested field, empty for a null pointer.
  RecordBuffer buffer;
  PrepareBuffer(buffer);
  if (!fill(buffer)) return false;
  // The calculated slots must be filled before the texts are read, since DisplayText takes
  // calculated values from this buffer too.
  CalculateFields(buffer);
  // The filter state reads fields from its own buffer, and field reads there notify nobody.
  DataSetState saved = state_;
  const RecordBuffer* savedBuffer = filterBuffer_;
  state_ = DataSetState::Filter;
  filterBuffer_ = &buffer;
  try {
    texts.assign(fields.size(), {});
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i]) texts[i] = fields[i]->DisplayText();
  } catch (...) {
    state_ = saved;
    filterBuffer_ = savedBuffer;
    throw;
  }
  state_ = saved;
  filterBuffer_ = savedBuffer;
  return true;
}

// ---------------------------------------------------------------------------------------
// Navigation

bool DataSet::FetchActive(GetMode mode) {
  PrepareBuffer(scratch_);
  // A failure also leaves hasRecord_ as it was. First, Last and the scan in Locate therefore clear
  // it beforehand; otherwise an empty view would go on showing the old record.
  if (GetRecord(scratch_, mode, true) != GetResult::Ok) return false;
  std::swap(active_, scratch_);
  hasRecord_ = true;
  CalculateFields(active_);
  return true;
}

void DataSet::UpdateCursorPos() {
  // An inserted record has no place in the storage yet, so the cursor stays where it is.
  if (hasRecord_ && active_.flag != BookmarkFlag::Inserted) InternalSetToRecord(active_);
}

void DataSet::InternalSetToRecord(const RecordBuffer& buffer) {
  if (buffer.bookmark) InternalGotoBookmark(buffer.bookmark);
}

void DataSet::EndNavigation(DataEvent event) {
  NotifyDataEvent(event);
  RunNotify(AfterScroll);
}

void DataSet::First() {
  CheckBrowseMode();
  RunNotify(BeforeScroll);
  InternalFirst();
  hasRecord_ = false;
  FetchActive(GetMode::Next);
  // bof_ is set even for an empty view, while eof_ is set only when no record was fetched. Last
  // mirrors this.
  bof_ = true;
  eof_ = !hasRecord_;
  EndNavigation(DataEvent::DataSetChange);
}

void DataSet::Last() {
  CheckBrowseMode();
  RunNotify(BeforeScroll);
  InternalLast();
  hasRecord_ = false;
  FetchActive(GetMode::Prior);
  eof_ = true;
  bof_ = !hasRecord_;
  EndNavigation(DataEvent::DataSetChange);
}

void DataSet::Next() {
  MoveBy(1);
}
void DataSet::Prior() {
  MoveBy(-1);
}

int DataSet::MoveBy(int distance) {
  CheckBrowseMode();
  RunNotify(BeforeScroll);
  // Returns the signed number of records passed. From the third of five, MoveBy(4) fetches the
  // fourth and fifth, fails on the next fetch, sets eof_ and returns 2.
  int moved = 0;
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    // Arriving at the last record does not set eof_; only a further fetch that fails does. The
    // same holds for bof_ at the first record.
    bof_ = eof_ = false;
    UpdateCursorPos();
    for (; distance > 0; --distance, ++moved) {
      if (!FetchActive(GetMode::Next)) {
        eof_ = true;
        break;
      }
    }
    for (; distance < 0; ++distance, --moved) {
      if (!FetchActive(GetMode::Prior)) {
        bof_ = true;
        break;
      }
    }
    // Controls hear nothing when no record was passed, although BeforeScroll and AfterScroll run
    // either way.
    if (moved != 0) NotifyDataEvent(DataEvent::DataSetScroll);
  }
  RunNotify(AfterScroll);
  return moved;
}

bool DataSet::IsEmpty() const {
  // A closed dataset counts as empty too.
  return !hasRecord_ && (state_ == DataSetState::Browse || state_ == DataSetState::Inactive);
}

int DataSet::RecordCount() {
  CheckActive();
  return GetRecordCount();
}

int DataSet::RecNo() {
  CheckActive();
  UpdateCursorPos();
  return GetRecNo();
}

void DataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  RunNotify(BeforeScroll);
  // This only places the cursor. ResyncAtCursor loads the record found there or, when none is
  // visible, the next one and failing that the previous one.
  InternalSetRecNo(recNo);
  ResyncAtCursor();
  RunNotify(AfterScroll);
}

void DataSet::Resync() {
  if (hasRecord_) {
    UpdateCursorPos();
    ResyncAtCursor(ResyncFrom::ActiveRecord);
  } else {
    // Nothing was shown: look from the top, so a view that stays empty is walked once.
    InternalFirst();
    ResyncAtCursor(ResyncFrom::Top);
  }
}

void DataSet::ResyncAtCursor(ResyncFrom from) {
  PrepareBuffer(scratch_);
  // The order is current, next, prior: the view moves backwards only when nothing at or after the
  // cursor can be shown. From the top the backward look is skipped, as no record lies before it.
  GetResult result = GetRecord(scratch_, GetMode::Current, false);
  if (result != GetResult::Ok) result = GetRecord(scratch_, GetMode::Next, false);
  if (result != GetResult::Ok && from != ResyncFrom::Top) {
    // Nothing visible follows the active record, so the nearest one before it is also the
    // last one: looking back from the active record spares a second walk over the records
    // the forward search just passed.
    if (from == ResyncFrom::ActiveRecord) UpdateCursorPos();
    result = GetRecord(scratch_, GetMode::Prior, false);
  }
  if (result == GetResult::Ok) {
    std::swap(active_, scratch_);
    hasRecord_ = true;
    CalculateFields(active_);
    // Both flags are cleared even when this is the first or last record; the next move that fails
    // sets the right one again.
    bof_ = eof_ = false;
  } else {
    hasRecord_ = false;
    bof_ = eof_ = true;
  }
  NotifyDataEvent(DataEvent::DataSetChange);
}

// ---------------------------------------------------------------------------------------
// Editing

void DataSet::Edit() {
  // While already editing, all that can remain is to claim an edit that was only prepared.
  if (state_ == DataSetState::Edit) {
    if (!editClaimed_) ClaimEdit();
    return;
  }
  BeginEdit(true);
}

void DataSet::PrepareEdit() {
  // Enters Edit without insisting on a claim; the first write, a later Edit or Post makes up for
  // it.
  if (state_ == DataSetState::Edit) return;
  BeginEdit(false);
}

void DataSet::BeginEdit(bool claim) {
  // Insert state already accepts writes, so there is nothing to begin. With no record to edit, the
  // call turns into an insert.
  if (state_ == DataSetState::Insert) return;
  CheckActive();
  if (!hasRecord_) {
    Insert();
    return;
  }
  if (!GetCanModify()) RaiseError(Message::DataSetReadOnly);
  RunNotify(BeforeEdit);
  // The storage acts on the record under its cursor, which may have moved since the active record
  // was fetched.
  UpdateCursorPos();
  bool claimed = true;
  if (claim)
    InternalEdit();
  else
    claimed = InternalPrepareEdit();
  CalculateFields(active_);
  SetState(DataSetState::Edit);
  // Must follow SetState, which sets the flag to true on entering Edit and would hide a missing
  // claim.
  editClaimed_ = claimed;
  NotifyDataEvent(DataEvent::RecordChange);
  RunNotify(AfterEdit);
}

void DataSet::ClaimEdit() {
  // If the storage refuses, the flag stays false and the caller's write or post does not happen;
  // the next attempt claims again.
  InternalClaimEdit();
  editClaimed_ = true;
  // The storage reloaded the record: the controls show what is stored now, before the
  // change that claimed it is applied.
  CalculateFields(active_);
  NotifyDataEvent(DataEvent::RecordChange);
}

void DataSet::Insert() {
  BeginInsertAppend(false);
}
void DataSet::Append() {
  BeginInsertAppend(true);
}

void DataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  if (!GetCanModify()) RaiseError(Message::DataSetReadOnly);
  RunNotify(BeforeInsert);
  RunNotify(BeforeScroll);
  // Taken before the active buffer is overwritten, because Cancel needs it to return to the record
  // shown now. It is empty when there was none.
  insertOrigin_ = GetBookmark();
  UpdateCursorPos();
  InternalInsert();
  PrepareBuffer(active_);
  InternalInitRecord(active_);
  // A reused buffer still holds the previous record's calculated values.
  std::fill(active_.calc.begin(), active_.calc.end(), Value{});
  active_.bookmark.reset();
  active_.flag = BookmarkFlag::Inserted;
  hasRecord_ = true;
  bof_ = false;
  eof_ = append;
  SetState(DataSetState::Insert);
  // A handler that fails while filling in defaults undoes the insert, so the caller gets the
  // exception with the dataset back in Browse.
  try {
    RunNotify(OnNewRecord);
  } catch (...) {
    Cancel();
    throw;
  }
  // Defaults set by OnNewRecord do not count as changes. CheckBrowseMode therefore cancels a new
  // record nobody typed into instead of posting it.
  modified_ = false;
  NotifyDataEvent(DataEvent::DataSetChange);
  RunNotify(AfterInsert);
  RunNotify(AfterScroll);
}

void DataSet::UpdateRecord() {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) RaiseError(Message::NotEditing);
  // Linked controls answer this event by writing their pending text into their fields.
  NotifyDataEvent(DataEvent::UpdateRecord);
}

void DataSet::Post() {
  // Control text has to reach the fields first, so that BeforePost and the required check see the
  // final values.
  UpdateRecord();
  if (!editClaimed_) ClaimEdit();
  NotifyDataEvent(DataEvent::CheckBrowseMode);
  RunNotify(BeforePost);
  // A missing value raises before InternalPost, so the dataset stays in Edit or Insert with what
  // was entered. Calculated fields are exempt.
  for (const auto& field : fields_) {
    if (field->Required() && field->Kind() == FieldKind::Data && field->IsNull())
      RaiseError(Message::FieldRequired, {field->DisplayName()});
  }
  RecordSetChanged();
  InternalPost();
  SetState(DataSetState::Browse);
  // After an insert the active buffer is still flagged inserted: the storage's cursor stands
  // on the new record and the resync reads it from there.
  Resync();
  RunNotify(AfterPost);
}

void DataSet::Cancel() {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  NotifyDataEvent(DataEvent::CheckBrowseMode);
  RunNotify(BeforeCancel);
  RecordSetChanged();
  // Read before SetState replaces the state.
  bool wasInsert = state_ == DataSetState::Insert;
  InternalCancel();
  SetState(DataSetState::Browse);
  if (wasInsert) {
    // Back to the record shown before the insert.
    active_.flag = BookmarkFlag::Current;
    // Only the bookmark is put back here; the buffer still holds the discarded record's data until
    // Resync fetches the original one.
    active_.bookmark = insertOrigin_;
    hasRecord_ = insertOrigin_.has_value();
    if (!hasRecord_) InternalFirst();
    insertOrigin_.reset();
  }
  Resync();
  RunNotify(AfterCancel);
}

void DataSet::Delete() {
  CheckActive();
  // A record not yet posted has nothing stored to remove, so cancelling is enough.
  if (state_ == DataSetState::Insert) {
    Cancel();
    return;
  }
  if (!hasRecord_) RaiseError(Message::DataSetEmpty);
  if (!GetCanModify()) RaiseError(Message::DataSetReadOnly);
  if (state_ == DataSetState::Edit) {
    // Deleting the record being edited drops its changes (and the lock) first.
    InternalCancel();
    SetState(DataSetState::Browse);
  }
  NotifyDataEvent(DataEvent::CheckBrowseMode);
  RunNotify(BeforeDelete);
  RunNotify(BeforeScroll);
  // BeforeDelete or BeforeScroll may have moved the storage's cursor, and InternalDelete must hit
  // the active record.
  UpdateCursorPos();
  RecordSetChanged();
  InternalDelete();
  SetState(DataSetState::Browse);
  Resync();
  RunNotify(AfterDelete);
  RunNotify(AfterScroll);
}

void DataSet::Refresh() {
  CheckBrowseMode();
  RunNotify(BeforeRefresh);
  RecordSetChanged();
  UpdateCursorPos();
  InternalRefresh();
  Resync();
  RunNotify(AfterRefresh);
}

void DataSet::CheckBrowseMode() {
  CheckActive();
  NotifyDataEvent(DataEvent::CheckBrowseMode);
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
    // Text still in a control may be the only change, and writing it to its field sets modified_.
    // An edit that remains unmodified is cancelled, not written.
    UpdateRecord();
    if (modified_)
      Post();
    else
      Cancel();
  }
}

void DataSet::AppendRecord(const std::vector<Value>& values) {
  Append();
  try {
    // Values are matched to fields by position, and a skipped field still uses up its value. With
    // a data, a calculated and a second data field, the values 1, 2, 3 put 1 in the first and 3 in
    // the last. Surplus values are ignored.
    for (size_t i = 0; i < values.size() && i < fields_.size(); ++i) {
      Field& field = *fields_[i];
      if (field.Kind() == FieldKind::Data && !field.ReadOnly() && !data::IsNull(values[i])) field.SetValue(values[i]);
    }
  } catch (...) {
    Cancel();
    throw;
  }
  // Outside the try block: a refused post leaves the insert open, for the caller to correct or
  // cancel.
  Post();
}

// ---------------------------------------------------------------------------------------
// Bookmarks

Bookmark DataSet::GetBookmark() const {
  // An unposted insert has no bookmark, since the storage does not know the record yet.
  if (!hasRecord_ || active_.flag == BookmarkFlag::Inserted) return std::nullopt;
  return active_.bookmark;
}

void DataSet::GotoBookmark(const Bookmark& bookmark) {
  // An empty bookmark does nothing at all, not even settle a pending edit.
  if (!bookmark) return;
  CheckBrowseMode();
  RunNotify(BeforeScroll);
  InternalGotoBookmark(bookmark);
  ResyncAtCursor();
  RunNotify(AfterScroll);
}

bool DataSet::BookmarkValid(const Bookmark& bookmark) {
  // Tests only that a bookmark is present, not that its record still exists.
  return bookmark.has_value();
}

int DataSet::CompareBookmarks(const Bookmark& a, const Bookmark& b) const {
  // Empty bookmarks sort after real ones, and two empty ones are equal.
  if (!a && !b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// ---------------------------------------------------------------------------------------
// Notifications

void DataSet::DisableControls() {
  // Calls nest, and only the outermost one notes the state for EnableControls to compare with.
  if (disableCount_++ == 0) disableState_ = state_;
}

void DataSet::EnableControls() {
  // A surplus call is ignored. Events raised while disabled are dropped, not queued, so the last
  // call makes up for them with a state event if the state differs, and a full change event if the
  // dataset was open then and still is.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  if (disableState_ != state_) NotifyDataEvent(DataEvent::UpdateState);
  if (disableState_ != DataSetState::Inactive && state_ != DataSetState::Inactive)
    NotifyDataEvent(DataEvent::DataSetChange);
}

void DataSet::NotifyDataEvent(DataEvent event, Field* field) {
  if (disableCount_ > 0) return;
  // Iterates over a copy, because a source's reaction may attach or detach sources.
  for (DataSource* source : std::vector<DataSource*>(sources_)) source->Notify(event, field);
}

void DataSet::InternalHandleException(const std::exception& error) {
  if (OnException) OnException(error);
}

// ---------------------------------------------------------------------------------------
// Filters

void DataSet::SetFilterText(std::string_view text) {
  RecordSetChanged();
  filterText_ = std::string(text);
}
void DataSet::SetFilteredFlag(bool value) {
  RecordSetChanged();
  filtered_ = value;
}
void DataSet::SetFilterOptions(FilterOptions options) {
  RecordSetChanged();
  filterOptions_ = options;
}

// ---------------------------------------------------------------------------------------
// Locate

std::optional<bool> DataSet::LocateByIndex(std::string_view, const std::vector<Value>&, LocateOptions) {
  // No value means that no index could answer and Locate must scan; true or false would be taken
  // as the final result.
  return std::nullopt;
}

bool DataSet::Locate(std::string_view keyFields, const Value& keyValue, LocateOptions options) {
  return Locate(keyFields, std::vector<Value>{keyValue}, options);
}

namespace {

std::vector<std::string_view> SplitFieldNames(std::string_view names) {
  std::vector<std::string_view> out;
  // "Name; City;" gives Name and City: surrounding spaces and empty parts are dropped. The results
  // are views into the caller's text, which must outlive them.
  while (!names.empty()) {
    size_t end = names.find(';');
    std::string_view part = names.substr(0, end);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) out.push_back(part);
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return out;
}

// The key as a number or date-time on the scale the field reads; nullopt when it is none.
std::optional<double> KeyNumber(const Value& key, FieldType type) {
  if (auto* d = std::get_if<double>(&key)) return *d;
  if (auto* i = std::get_if<int64_t>(&key)) return static_cast<double>(*i);
  if (auto* t = std::get_if<DateTime>(&key)) return t->value;
  if (auto* b = std::get_if<bool>(&key)) return *b ? 1.0 : 0.0;
  if (auto* s = std::get_if<std::string>(&key)) {
    if (IsDateTimeType(type)) return type == FieldType::Date ? platform::ParseDate(*s) : platform::ParseDateTime(*s);
    if (IsIntegerType(type)) {
      auto i = platform::ParseInteger(*s);
      return i ? std::optional<double>(static_cast<double>(*i)) : std::nullopt;
    }
    // The remaining types, Boolean among them, read key text as a number; text that does not parse
    // matches no record.
    return platform::ParseFloat(*s);
  }
  return std::nullopt;
}

}  // namespace

bool DataSet::RecordMatches(const std::vector<Field*>& fields, const std::vector<Value>& values,
                            LocateOptions options) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& field = *fields[i];
    const Value& key = values[i];
    bool last = i + 1 == fields.size();
    if (IsStringType(field.DataType()) || field.DataType() == FieldType::Memo) {
      std::string text = field.AsString();
      std::string wanted = ValueText(key);
      // Only the last field may match by its beginning: for the key "Mar" the text "Martin" is cut
      // to "Mar" and compared. A text shorter than the key cannot match.
      if (options.partialKey && last) {
        if (wanted.size() > text.size()) return false;
        text.resize(wanted.size());
      }
      if (text != wanted && (!options.caseInsensitive || platform::AnsiCompare(text, wanted, true) != 0)) return false;
      continue;
    }
    bool fieldNull = field.IsNull();
    // Outside text fields, null matches only null, so a null key finds the records where the field
    // is empty.
    if (data::IsNull(key) || fieldNull) {
      if (data::IsNull(key) != fieldNull) return false;
      continue;
    }
    if (field.DataType() == FieldType::Boolean) {
      auto wanted = KeyNumber(key, field.DataType());
      if (!wanted || (*wanted != 0) != field.AsBoolean()) return false;
      continue;
    }
    auto wanted = KeyNumber(key, field.DataType());
    if (!wanted) return false;
    double actual = IsDateTimeType(field.DataType()) ? field.AsDateTime().value : field.AsFloat();
    // The numbers are compared exactly, without a tolerance.
    if (actual != *wanted) return false;
  }
  return true;
}

bool DataSet::Locate(std::string_view keyFields, const std::vector<Value>& keyValues, LocateOptions options) {
  CheckBrowseMode();
  RunNotify(BeforeScroll);
  // The scan passes each tested record through active_, so the controls are kept quiet until the
  // search is settled.
  ControlsDisabler disabled(*this);
  Bookmark saved = GetBookmark();

  std::optional<bool> found = LocateByIndex(keyFields, keyValues, options);
  if (!found) {
    found = false;
    std::vector<Field*> fields;
    for (std::string_view name : SplitFieldNames(keyFields)) fields.push_back(&FieldByName(name));
    // A different number of fields and values finds nothing and raises no error, whereas an
    // unknown field name raises in FieldByName.
    if (!fields.empty() && fields.size() == keyValues.size()) {
      InternalFirst();
      hasRecord_ = false;
      while (FetchActive(GetMode::Next)) {
        if (RecordMatches(fields, keyValues, options)) {
          found = true;
          break;
        }
      }
    }
  }

  if (*found) {
    // The matching record is already in active_, so no resync is needed. AfterScroll runs only on
    // this path, though BeforeScroll has run in each case.
    bof_ = eof_ = false;
    RunNotify(AfterScroll);
  } else if (saved) {
    // The scan replaced the active record, so the one shown before the search has to be fetched
    // again.
    InternalGotoBookmark(saved);
    ResyncAtCursor();
  } else {
    InternalFirst();
    hasRecord_ = false;
    bof_ = eof_ = true;
  }
  return *found;
}

// ---------------------------------------------------------------------------------------
// Blob streams and text conversion

BlobStream* DataSet::InternalCreateBlobStream(Field& field, BlobMode) {
  RaiseError(Message::NotBlobField, {field.DisplayName()});
}

BlobStreamPtr DataSet::CreateBlobStream(Field& field, BlobMode mode) {
  if (!field.IsBlob()) RaiseError(Message::NotBlobField, {field.DisplayName()});
  // Writing needs what WriteFieldData needs: an edit, a writable field and a claim. The claim
  // comes before the stream is made, because it reloads the record.
  if (mode != BlobMode::Read) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) RaiseError(Message::NotEditing);
    if (field.ReadOnly()) RaiseError(Message::FieldReadOnly, {field.DisplayName()});
    if (!editClaimed_) ClaimEdit();
  }
  BlobStream* stream = InternalCreateBlobStream(field, mode);
  // The deleter remembers the mode this holder asked for, which decides whether letting go reports
  // a change.
  return BlobStreamPtr(stream, BlobStreamRelease{mode});
}

void BlobStreamRelease::operator()(BlobStream* stream) const {
  if (!stream) return;
  // Both references are taken before Release, after which the stream may no longer exist.
  Field& field = stream->OwnerField();
  DataSet& dataset = field.OwnerDataSet();
  stream->Release();
  if (mode == BlobMode::Read) return;
  // A unique_ptr runs this from its destructor, where an escaping exception would end the program,
  // so standard exceptions go to OnException. The change is reported even if nothing was written,
  // but only while the dataset is still editing.
  try {
    if (dataset.State() == DataSetState::Edit || dataset.State() == DataSetState::Insert) dataset.FieldChanged(field);
  } catch (const std::exception& error) {
    dataset.InternalHandleException(error);
  }
}

void DataSet::Translate(std::string_view source, std::string& dest, bool) {
  // Copies the text unconverted, in line with KeepsText, which accepts any text.
  dest.assign(source);
}

bool DataSet::KeepsText(std::string_view) const { return true; }

size_t BlobStream::Read(void* dest, size_t length) {
  // Seek sets no bound, so the position may lie past the end; returning here also stops the
  // subtraction from wrapping. With 10 bytes and the position at 8, asking for 5 copies 2.
  if (position_ >= bytes_.size()) return 0;
  size_t n = std::min(length, bytes_.size() - position_);
  std::copy_n(bytes_.data() + position_, n, static_cast<char*>(dest));
  position_ += n;
  return n;
}

void BlobStream::Write(const void* source, size_t length) {
  // Without this, an empty write after a Seek past the end would still grow the value.
  if (length == 0) return;
  // A gap left by Seek is filled with zero bytes: with 4 bytes held and the position at 6, writing
  // 2 gives 8 bytes, the fifth and sixth being zero.
  if (position_ + length > bytes_.size()) bytes_.resize(position_ + length);
  std::copy_n(static_cast<const char*>(source), length, bytes_.data() + position_);
  position_ += length;
}

}  // namespace data
