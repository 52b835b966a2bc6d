// The dataset framework: one active record over a storage that a subclass supplies through
// the hooks below (open, fetch, bookmarks, field data, edit/post/cancel/delete). The framework
// owns the state machine, navigation, fields, bookmarks, locate, filters' record test and the
// notifications that keep data-aware controls in step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/blob_stream.h"
#include "data/field.h"
#include "data/messages.h"
#include "data/value.h"

namespace data {

class DataSource;

enum class DataSetState {
  Inactive,
  Browse,
  Edit,
  Insert,
  CalcFields,  // internal: computing calculated fields of a fetched record
  Filter,      // internal: testing a record against the filter
};

// Where a record buffer stands (the framework's bookmark flag).
enum class BookmarkFlag : uint8_t { Current, Bof, Eof, Inserted };

enum class GetMode { Next, Prior, Current };
enum class GetResult { Ok, Bof, Eof, Error };

// What the notifications to data sources and links say.
enum class DataEvent {
  FieldChange,      // one field of the active record changed (field given)
  RecordChange,     // the active record's values were reloaded or reset
  DataSetChange,    // the whole view changed (open, first, last, refresh, resync)
  DataSetScroll,    // the active record moved
  LayoutChange,     // fields were created or removed
  UpdateRecord,     // controls write their pending text into the fields (before post)
  UpdateState,      // the state changed
  CheckBrowseMode,  // the dataset is about to leave edit state
};

// A position in the dataset: the storage's identity of a record; empty for none.
using Bookmark = std::optional<int64_t>;

// One record buffer: the storage's bytes, the calculated values and the position.
struct RecordBuffer {
  std::vector<uint8_t> data;
  std::vector<Value> calc;
  Bookmark bookmark;
  BookmarkFlag flag = BookmarkFlag::Current;
};

struct FilterOptions {
  bool caseInsensitive = false;
  bool noPartialCompare = false;
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;
};

class DataSet {
 public:
  using Notify = std::function<void(DataSet&)>;
  using FilterRecordEvent = std::function<void(DataSet&, bool& accept)>;

  DataSet();
  // A subclass must Close() in its own destructor: closing calls its hooks.
  virtual ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  // --- Opening and state ---
  void Open();
  void Close();
  bool Active() const { return state_ != DataSetState::Inactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  DataSetState State() const { return state_; }

  // --- Fields ---
  // The storage's definitions; read from the storage on demand while closed.
  const FieldDefs& GetFieldDefs();
  // Persistent fields, declared while closed and bound by name at open. Without any, the
  // open creates one field per visible definition.
  Field& AddField(std::string name, FieldType type, int size = 0);
  Field& AddCalculatedField(std::string name, FieldType type, int size = 0);
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  Field& FieldAt(int index) const { return *fields_.at(static_cast<size_t>(index)); }
  Field* FindField(std::string_view name) const;
  Field& FieldByName(std::string_view name) const;  // raises FieldNotFound

  // --- Navigation ---
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);  // returns the distance actually moved
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  // No record shown (browse state without a record, or closed).
  bool IsEmpty() const;
  int RecordCount();
  int RecNo();
  void SetRecNo(int recNo);

  // --- Editing ---
  void Insert();
  void Append();
  // On a dataset that shows no record, inserts instead. In an edit begun by PrepareEdit,
  // claims the record now (raising, and staying unclaimed, when the storage refuses).
  void Edit();
  // Enters edit state without claiming the record: a storage shared with other programs
  // locks and reloads it at the first change instead (Edit, a field write, a blob written,
  // a post), so that merely showing a record keeps it free for the others.
  void PrepareEdit();
  // False only in an edit state whose record is not claimed yet.
  bool EditClaimed() const { return editClaimed_; }
  void Post();
  void Cancel();
  void Delete();  // in insert state, cancels; on an empty dataset raises DataSetEmpty
  void Refresh();
  // Leaves edit or insert state: posts a modified record, cancels an unmodified one.
  void CheckBrowseMode();
  // Asks the controls to write their pending text into the fields.
  void UpdateRecord();
  bool Modified() const { return modified_; }
  bool CanModify() { return GetCanModify(); }
  // Appends a whole record: the values in field order, missing ones null.
  void AppendRecord(const std::vector<Value>& values);

  // --- Bookmarks ---
  Bookmark GetBookmark() const;
  void GotoBookmark(const Bookmark& bookmark);
  virtual bool BookmarkValid(const Bookmark& bookmark);
  // Absent bookmarks sort last: both absent 0, only a 1, only b -1.
  virtual int CompareBookmarks(const Bookmark& a, const Bookmark& b) const;

  // --- Controls ---
  // Moves on at every change that may alter which records the dataset shows, their order or
  // what they hold (open, close, post, cancel, delete, refresh, filter, order); moves (First,
  // Locate, a bookmark...) leave it. A view holding rows reads them again only when it moved.
  uint64_t RecordSetVersion() const { return recordSetVersion_; }

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // --- Filters ---
  const std::string& Filter() const { return filterText_; }
  void SetFilter(std::string_view text) { SetFilterText(text); }
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool value) { SetFilteredFlag(value); }
  const FilterOptions& GetFilterOptions() const { return filterOptions_; }
  void SetFilterOptions(FilterOptions options);
  FilterRecordEvent OnFilterRecord;

  // --- Locate ---
  // Finds the first record, from the first one in the dataset's order, whose fields (names
  // separated by ';') equal the values. Found: it becomes the active record; otherwise the
  // active record stays.
  bool Locate(std::string_view keyFields, const Value& keyValue, LocateOptions options);
  bool Locate(std::string_view keyFields, const std::vector<Value>& keyValues, LocateOptions options);

  // --- Blob streams ---
  BlobStreamPtr CreateBlobStream(Field& field, BlobMode mode);

  // --- Rows for a view that reads only what it shows ---
  // The bookmarks of every record the dataset shows, in its order, found without fetching
  // them one by one; false when the storage cannot (the caller walks instead). The active
  // record, the state and the controls stay as they were.
  virtual bool ListBookmarks(std::vector<int64_t>& /*bookmarks*/) { return false; }
  // The display texts of `fields` (nullptr gives an empty text) for the record at
  // `bookmark`, read without moving the active record or notifying anyone; false when the
  // storage cannot read one record apart or the record is no longer there.
  virtual bool ReadTexts(const Bookmark& /*bookmark*/, const std::vector<Field*>& /*fields*/,
                         std::vector<std::string>& /*texts*/) {
    return false;
  }

  // Code-page conversion of text values between the program (ANSI) and the storage;
  // `toOem` converts towards the storage. The default copies.
  virtual void Translate(std::string_view source, std::string& dest, bool toOem);
  // True when a text field stores the program text `ansi` and reads it back unchanged (a
  // storage in another code page may lack some of its characters). The default keeps all.
  virtual bool KeepsText(std::string_view ansi) const;

  // --- Events ---
  Notify BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Notify BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
  Notify BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
  Notify BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh;
  Notify OnNewRecord, OnCalcFields;
  // Receives failures the framework cannot pass on (during notifications and closing);
  // without a handler they are dropped.
  std::function<void(const std::exception&)> OnException;

 protected:
  // --- Storage hooks ---
  virtual void InternalOpen() = 0;  // open the storage, fill the definitions, cursor first
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;  // fill FieldDefsRef() (open or not)
  virtual size_t GetRecordSize() const = 0;
  virtual void InternalInitRecord(RecordBuffer& buffer) = 0;  // an empty record
  // Fetches the next, prior or current record into `buffer`. Sets the buffer's bookmark;
  // `doCheck` asks for an exception instead of Error.
  virtual GetResult GetRecord(RecordBuffer& buffer, GetMode mode, bool doCheck) = 0;
  virtual void InternalFirst() = 0;  // before the first record
  virtual void InternalLast() = 0;   // after the last record
  virtual void InternalGotoBookmark(const Bookmark& bookmark) = 0;
  // Brings the storage's cursor to the buffer's record (not for an inserted record).
  virtual void InternalSetToRecord(const RecordBuffer& buffer);
  virtual int GetRecordCount() { return -1; }
  virtual int GetRecNo() { return -1; }
  virtual void InternalSetRecNo(int /*recNo*/) {}
  // The stored value of `field` in `buffer`; false (and `out` untouched) for null.
  virtual bool GetFieldData(const Field& field, const RecordBuffer& buffer, Value& out) = 0;
  // Stores a value (nullptr = null) into `buffer`.
  virtual void SetFieldData(Field& field, RecordBuffer& buffer, const Value* value) = 0;
  // The stream for a blob field of the current buffer (the subclass keeps ownership).
  virtual BlobStream* InternalCreateBlobStream(Field& field, BlobMode mode);
  virtual void InternalInsert() {}
  virtual void InternalEdit() {}
  // Enters edit state without claiming the record; returns whether it was claimed anyway.
  virtual bool InternalPrepareEdit() {
    InternalEdit();
    return true;
  }
  // Claims the record of an edit begun by InternalPrepareEdit, reloading it into the active
  // buffer; raises when it cannot, leaving the edit unclaimed.
  virtual void InternalClaimEdit() {}
  virtual void InternalPost() = 0;
  virtual void InternalCancel() {}
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}
  virtual bool GetCanModify() { return true; }
  // Filter properties: a subclass stores them through the base versions.
  virtual void SetFilterText(std::string_view text);
  virtual void SetFilteredFlag(bool value);
  // Index search for Locate: nullopt when the storage has no index for `keyFields`, else
  // whether it found the record (then already made active by the subclass with Resync).
  virtual std::optional<bool> LocateByIndex(std::string_view keyFields, const std::vector<Value>& keyValues,
                                            LocateOptions options);
  virtual void InternalHandleException(const std::exception& error);

  // --- Services for subclasses ---
  FieldDefs& FieldDefsRef() { return fieldDefs_; }
  void MarkFieldDefsStale() { fieldDefsValid_ = false; }
  void RecordSetChanged() { ++recordSetVersion_; }
  // Properties that may change only while closed call this first (raises DataSetOpen).
  void CheckInactive() const;
  void CheckActive() const;  // raises DataSetClosed
  RecordBuffer& ActiveBuffer() { return active_; }
  // The buffer field reads address: the calculation buffer, the filter buffer, or the active
  // one; nullptr when the dataset shows no record.
  const RecordBuffer* CurrentBuffer() const;
  // Tests `buffer` against OnFilterRecord in the filter state.
  bool FilterRecord(RecordBuffer& buffer);
  // For ReadTexts: `fill` puts a record into a buffer sized for it (false: none), then the
  // fields' display texts are read from that buffer, its calculated fields computed first.
  bool TextsOf(const std::function<bool(RecordBuffer&)>& fill, const std::vector<Field*>& fields,
               std::vector<std::string>& texts);
  // Computes the calculated fields of a freshly fetched buffer.
  void CalculateFields(RecordBuffer& buffer);
  // Re-reads the active record from the storage (a neighbour when it vanished), and the
  // same from wherever the storage's cursor now stands.
  void Resync();
  // Where the search for a record to show starts: the storage's cursor as it stands, the
  // active record (after the forward search, the backward one starts there again), or the
  // top (then a failed forward search means nothing is visible).
  enum class ResyncFrom { Cursor, ActiveRecord, Top };
  void ResyncAtCursor(ResyncFrom from = ResyncFrom::Cursor);
  // Brings the storage's cursor to the active record.
  void UpdateCursorPos();
  void NotifyDataEvent(DataEvent event, Field* field = nullptr);
  void FieldChanged(Field& field);

 private:
  friend class Field;
  friend class DataSource;
  friend struct BlobStreamRelease;

  void SetState(DataSetState state);
  void BindFields();
  void CreateDefaultFields();
  void ResetBuffers();
  void PrepareBuffer(RecordBuffer& buffer) const;
  bool FetchActive(GetMode mode);
  void BeginInsertAppend(bool append);
  void BeginEdit(bool claim);
  void ClaimEdit();
  void EndNavigation(DataEvent event);
  bool ReadFieldData(const Field& field, Value& out);
  void WriteFieldData(Field& field, const Value* value);
  void RunNotify(const Notify& handler) {
    if (handler) handler(*this);
  }
  bool RecordMatches(const std::vector<Field*>& fields, const std::vector<Value>& values, LocateOptions options);

  DataSetState state_ = DataSetState::Inactive;
  FieldDefs fieldDefs_;
  bool fieldDefsValid_ = false;
  std::vector<std::unique_ptr<Field>> fields_;
  bool defaultFields_ = false;
  int calcCount_ = 0;

  RecordBuffer active_;
  RecordBuffer scratch_;
  bool hasRecord_ = false;  // the active buffer holds a fetched record
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool editClaimed_ = true;
  Bookmark insertOrigin_;  // the record shown before an insert, to return to on cancel

  const RecordBuffer* calcBuffer_ = nullptr;
  const RecordBuffer* filterBuffer_ = nullptr;

  std::string filterText_;
  bool filtered_ = false;
  FilterOptions filterOptions_;

  int disableCount_ = 0;

  uint64_t recordSetVersion_ = 0;
  DataSetState disableState_ = DataSetState::Inactive;
  std::vector<DataSource*> sources_;
};

// Leaves the dataset's controls disabled for a scope.
class ControlsDisabler {
 public:
  explicit ControlsDisabler(DataSet& dataset) : dataset_(dataset) { dataset_.DisableControls(); }
  ~ControlsDisabler() { dataset_.EnableControls(); }
  ControlsDisabler(const ControlsDisabler&) = delete;
  ControlsDisabler& operator=(const ControlsDisabler&) = delete;

 private:
  DataSet& dataset_;
};

}  // namespace data
