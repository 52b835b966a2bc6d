// The dataset over a dBase table: opens the table, memo and production index files, walks them
// with a cursor (record order, or index order through the index layer's cursor), hides deleted
// and filtered-out records, converts text between the table's code page and the program's,
// streams memo and blob values, and edits through the table file's record locks.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_set.h"
#include "dbf/dataset/record_marks.h"
#include "dbf/dbf_cursor.h"
#include "dbf/dbf_file.h"
#include "dbf/index/index_file.h"

namespace dbf {

// How text values convert between the table's code page and ANSI.
enum class TextTranslation {
  kImpossible = 0,  // the code page is unknown here: the table is read-only
  kNoneNeeded = 1,  // the table is ANSI
  kOem = 2,         // the OEM code page
  kInstalled = 3,   // another code page the system has
};

// What to do with a table whose code page is neither ANSI, OEM nor installed.
enum class LanguageWarningAction { kReadOnly, kTreatAsOem, kTreatAsAnsi };

class DbfDataset;

enum class DbfOpenMode { omNormal, omAutoCreate, omTemporary };
using enum DbfOpenMode;
enum class DbfStorage { stoMemory, stoAuto, stoFile };
using enum DbfStorage;
enum class DbfDateTimeHandling { dtDateTime, dtTimeStamp };
using enum DbfDateTimeHandling;

// ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression: the index files' own.
using DbfIndexOption = IndexOption;

struct DbfIndexDef {
  std::string IndexFile;   // tag name, or a file name with its extension
  std::string SortField;   // the key expression
  unsigned Options = 0;    // DbfIndexOption bits
  bool generated = false;  // made from a production index tag rather than declared
};

// A compiled filter expression tested on record images.
class RecordFilter {
 public:
  virtual ~RecordFilter() = default;
  virtual bool Accepts(const uint8_t* record) = 0;
};
// Compiles a filter text for the dataset's open table; throws the parser's error. The dataset's
// own compiler is the DBF expression parser with string fields read as trimmed ANSI copies.
using RecordFilterCompiler =
    std::function<std::unique_ptr<RecordFilter>(DbfDataset& dataset, std::string_view text, bool caseInsensitive)>;

// One memo or blob value of the current record. Lives until the dataset closes; holders
// only add and drop references. Write mode starts from an empty value, read/write mode from
// the stored one; a stream written to is stored whole at the next post.
class DbfBlobStream : public data::BlobStream {
 public:
  DbfBlobStream(data::Field& field) : BlobStream(field, data::BlobMode::Read) {}

  bool Dirty() const { return dirty_; }
  int32_t MemoBlock() const { return memoBlock_; }
  int32_t ReadSize() const { return readSize_; }
  int RefCount() const { return refCount_; }

 protected:
  void Release() override { --refCount_; }

 private:
  friend class DbfDataset;

  bool dirty_ = false;
  bool loaded_ = false;
  int32_t memoBlock_ = 0;
  int32_t readSize_ = 0;
  int refCount_ = 0;
};

class DbfDataset : public data::DataSet {
 public:
  DbfDataset();
  ~DbfDataset() override;

  // --- Properties (the path ones only while closed) ---
  const std::string& FilePath() const { return filePath_; }
  void SetFilePath(std::string path);
  // FilePath made absolute against the program's folder, with a trailing separator.
  std::string FilePathFull() const;
  const std::string& TableName() const { return tableName_; }
  void SetTableName(std::string name);  // a folder part becomes FilePath
  std::filesystem::path TableFileName() const { return std::filesystem::path(FilePathFull()) / tableName_; }
  int TableLevel() const { return tableLevel_; }
  void SetTableLevel(int level);  // 3, 4, 7 or 25; others ignored
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool ShowDeleted() const { return showDeleted_; }
  void SetShowDeleted(bool value);
  DbfOpenMode OpenMode() const { return openMode_; }
  void SetOpenMode(DbfOpenMode mode) { openMode_ = mode; }
  DbfStorage Storage() const { return storage_; }
  void SetStorage(DbfStorage storage) { storage_ = storage; }
  bool UseFloatFields() const { return useFloatFields_; }
  void SetUseFloatFields(bool value);
  DbfDateTimeHandling DateTimeHandling() const { return dateTimeHandling_; }
  void SetDateTimeHandling(DbfDateTimeHandling value) { dateTimeHandling_ = value; }
  std::vector<DbfIndexDef>& IndexDefs() { return indexDefs_; }
  // An index name that no index holds gives record order and reads back empty.
  const std::string& IndexName() const { return requestedIndexName_; }
  void SetIndexName(std::string name);
  std::string IndexFieldNames() const;
  void SetIndexFieldNames(std::string_view names);
  static const char* Version() { return "Tatamix DBF 2.0"; }

  // --- Other holders ---
  // True when the table's files changed since this view last looked (open, refresh, its own
  // posts and deletes, or the previous call): another program added, changed or deleted
  // records. One header read and two status queries, cheap enough to ask every second.
  bool ChangedElsewhere();
  // Another process (another workstation, tatamix-admin) has the table open for writing.
  bool OpenElsewhere() const;
  // Closes without the date and end-of-file byte every other close writes: for a table found
  // unfit before anything was done with it, which must stay as it was until the user decides.
  void CloseUntouched();

  // --- Events (none is needed by the program) ---
  std::function<void(DbfDataset&, bool& doCreate)> BeforeAutoCreate;
  // Replaces the conversion of a text value: fills `dest` from `source`.
  std::function<void(DbfDataset&, std::string_view source, std::string& dest, bool toOem)> OnTranslate;
  // Code page neither ANSI, OEM nor installed: the handler says how to read it (read-only
  // when there is none).
  std::function<void(DbfDataset&, LanguageWarningAction& action)> OnLanguageWarning;
  std::function<void(bool& deleteLink)> OnIndexMissing;

  // --- Seam for the expressions layer ---
  // Per dataset, for tests. Without it filters compile through the DBF expression parser.
  void SetFilterCompiler(RecordFilterCompiler compiler) { filterCompiler_ = std::move(compiler); }
  // The filter for `text` on the open table, as the view's filter would test it (case as its
  // filter options say); throws when it does not parse.
  std::unique_ptr<RecordFilter> CompileFilter(std::string_view text);

  // --- State for the upper layers ---
  DbfFile* GetDbfFile() const { return dbfFile_.get(); }
  VirtualCursor* Cursor() const { return cursor_.get(); }
  TextTranslation TranslationMode() const { return translationMode_; }
  // The physical number of the active record (-1 when none).
  int32_t PhysicalRecNo();
  // The active record's image as the last fetch read it; nullptr when none is shown.
  const uint8_t* ActiveRecord() { return Active() && !IsEmpty() ? ActiveBuffer().data.data() : nullptr; }

  // Takes back the deletion of record `recNo` (physical number): its mark is cleared and its
  // keys are those of a live record again; the view then shows it (or, when a filter hides
  // it, the next record shown). False when the record is not deleted; raises "Record locked."
  // when another holder has it, and the engine's error when `recNo` is no record.
  bool Undelete(int32_t recNo);

  // Removes every record (deleted ones too) and empties the indexes; the memo file keeps
  // its size. The buffers are not refreshed: call Refresh afterwards.
  void EmptyTable();

  void Translate(std::string_view source, std::string& dest, bool toOem) override;

  // While a filter text is on, a filtered walk reads only the records one pass in file order
  // found passing (RecordMarks); the pass is made again when the files changed since. Records
  // the view shows as it walks are read the same way and tested again. For tests.
  const RecordMarks* Marks() const { return marksReady_ ? &marks_ : nullptr; }

  // The rows a grid shows: one pass over the table in file order (large reads) finds the
  // records shown (not deleted, kept by the filter text; the filter's marks spare the records
  // it refused), then the cursor's keys are stepped without reading a record. Without a filter
  // the pass is spared while the files are as the previous pass found them. False under an
  // OnFilterRecord handler, or where the filter fails on a record: the walk meets it then.
  bool ListBookmarks(std::vector<int64_t>& bookmarks) override;
  // One record read apart, by its number.
  bool ReadTexts(const data::Bookmark& bookmark, const std::vector<data::Field*>& fields,
                 std::vector<std::string>& texts) override;

  // SetFiltered(value) then Refresh(), walking the view once: the re-read the switch would
  // make is left to the refresh. A filter nobody passes is otherwise walked twice.
  void SetFilteredAndRefresh(bool value);

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return dbfFile_ != nullptr && cursor_ != nullptr; }
  void InternalInitFieldDefs() override;
  size_t GetRecordSize() const override;
  void InternalInitRecord(data::RecordBuffer& buffer) override;
  data::GetResult GetRecord(data::RecordBuffer& buffer, data::GetMode mode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const data::Bookmark& bookmark) override;
  int GetRecordCount() override;
  int GetRecNo() override;
  void InternalSetRecNo(int recNo) override;
  bool GetFieldData(const data::Field& field, const data::RecordBuffer& buffer, data::Value& out) override;
  void SetFieldData(data::Field& field, data::RecordBuffer& buffer, const data::Value* value) override;
  data::BlobStream* InternalCreateBlobStream(data::Field& field, data::BlobMode mode) override;
  void InternalEdit() override;
  bool InternalPrepareEdit() override;
  void InternalClaimEdit() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  bool GetCanModify() override;
  void SetFilterText(std::string_view text) override;
  void SetFilteredFlag(bool value) override;
  std::optional<bool> LocateByIndex(std::string_view keyFields, const std::vector<data::Value>& keyValues,
                                    data::LocateOptions options) override;

 private:
  void ReadFieldDefs(const DbfFile& file);
  void CreateTable();
  void ChooseTranslationMode();
  std::string ResolveIndexName(const std::string& name) const;
  void OpenIndexes();
  void SelectCursor();
  bool Accepts(data::RecordBuffer& buffer);
  // Writes the changed blob values into the memo file and their blocks into `record`; the
  // streams learn their new blocks (pendingBlobs_) only once the post has succeeded.
  void WriteBlobStreams(uint8_t* record);
  void InvalidateBlobStreams();
  // Locks and reloads record `recNo` for an edit.
  void ClaimRecord(int32_t recNo);
  void TranslateMemo(std::string& text, bool toOem);
  bool ConvertsText(const data::Field& field) const;
  void CheckFits(const data::Field& field, int index, const data::Value& value) const;

  std::string filePath_;
  std::string tableName_;
  int tableLevel_ = 4;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool stampOnClose_ = true;
  bool showDeleted_ = false;
  DbfOpenMode openMode_ = omNormal;
  DbfStorage storage_ = stoFile;
  bool useFloatFields_ = true;
  DbfDateTimeHandling dateTimeHandling_ = dtTimeStamp;
  std::vector<DbfIndexDef> indexDefs_;
  std::string requestedIndexName_;

  std::unique_ptr<DbfFile> dbfFile_;
  std::unique_ptr<VirtualCursor> cursor_;
  std::unique_ptr<RecordFilter> filter_;
  std::vector<std::unique_ptr<DbfBlobStream>> blobStreams_;  // one slot per table field
  int32_t editingRecNo_ = -1;
  std::vector<uint8_t> editImage_;  // the record as locked, for the cursor's key update
  struct PendingBlob {
    DbfBlobStream* stream;
    int32_t block;
    int32_t size;
  };
  std::vector<PendingBlob> pendingBlobs_;  // values written by the post under way
  int32_t postedRecNo_ = 0;
  // What ChangedElsewhere compares: the header's date and record count, the file times.
  struct StorageMark {
    std::array<uint8_t, 7> header{};
    std::filesystem::file_time_type table{};
    std::filesystem::file_time_type index{};
    bool operator==(const StorageMark&) const = default;
  };
  StorageMark ReadStorageMark();
  void RememberStorage() { storageMark_ = ReadStorageMark(); }
  StorageMark storageMark_;
  // The filtered walk's marks (Marks()): made at the first step of a filtered walk, checked
  // against the files at each walk's start. A pass over files written in the last moments
  // is trusted for one walk only: a write in the same tick of the file clock leaves no trace
  // in the modification time.
  // A small table is walked as it is: its pass would cost what the walk saves.
  static constexpr int32_t kMarksFrom = 256;
  bool UsesMarks() const { return filter_ && Filtered() && !Filter().empty() && dbfFile_; }
  void DropMarks() { marksReady_ = false; }
  void MakeMarks();
  void CheckMarks();
  RecordMarks marks_;
  bool marksReady_ = false;
  // The deleted records as ListBookmarks' last pass found them, one flag per record: while the
  // files are as they were then, a listing without a filter steps the keys and reads nothing.
  // Files written in the last moments are not trusted, as for the marks.
  std::vector<bool> deleted_;
  bool deletedReady_ = false;
  StorageMark deletedStorage_;
  bool marksForOneWalk_ = false;
  StorageMark marksStorage_;
  bool recordLocked_ = false;       // editingRecNo_ is locked (an edit that only shows it is not)
  TextTranslation translationMode_ = TextTranslation::kNoneNeeded;
  // Single-byte code pages convert through two byte tables built at open.
  bool byteTables_ = false;
  std::array<char, 256> toOem_{};
  std::array<char, 256> fromOem_{};

  RecordFilterCompiler filterCompiler_;
};

}  // namespace dbf
