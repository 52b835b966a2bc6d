// The dBase table file: header and field descriptors of the four table levels, the record
// layout and the encoding of every field type, creation, opening with its checks and
// repairs, record append/edit/delete with record and header locks, the lock field,
// autoincrement counters, emptying, and the index files that follow every change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dbf_common.h"
#include "dbf/dbf_fields.h"
#include "dbf/memo_file.h"
#include "dbf/paged_file.h"
#include "dbf/table_index.h"

namespace dbf {

class DbfFile : public PagedFile {
 public:
  static constexpr const char* kLockFieldName = "_DBASELOCK";
  static constexpr int kMaxFieldCount = 4095;
  static constexpr uint8_t kEndOfFile = 0x1A;
  static constexpr uint8_t kHeaderTerminator = 0x0D;

  explicit DbfFile(const std::filesystem::path& fileName = {});
  ~DbfFile() override;

  // Level for a table about to be created (opening finds it from the file).
  void SetDbfVersion(DbfVersion version);
  DbfVersion Version() const { return version_; }
  void SetUseFloatFields(bool use) { fieldDefs_.SetUseFloatFields(use); }
  // Called at open when the production index flag is set but the ".mdx" file is missing.
  // `deleteLink` comes preset to true: keep it to clear the flag, clear it to abandon the
  // open (ForceClose).
  void SetOnIndexMissing(std::function<void(bool& deleteLink)> handler) { onIndexMissing_ = std::move(handler); }
  // How index files are opened; without one, a table with a production index opens for
  // reading only in effect: writes raise DbfError rather than leave the index stale.
  void SetIndexFileFactory(IndexFileFactory factory) { indexFactory_ = std::move(factory); }
  const IndexFileFactory& IndexFactory() const { return indexFactory_; }

  // Opens the table per Mode (see PagedFile). In a create mode, call CreateStructure next.
  // Throws DbfError "Open: file not found", "Invalid DBF file.", "Invalid field count";
  // a table with a header or record size of 0 opens with ForceClose set.
  // A table whose header, field descriptors or memo header are damaged (see
  // StructureDamage) throws DbfStructureError naming the file and the reasons, having
  // written nothing, unless SetAcceptDamage(true) was called: then it opens for a report
  // and repairs nothing.
  void Open();
  void Close();
  void SetAcceptDamage(bool accept) { acceptDamage_ = accept; }
  // What the last Open found wrong with the table's structure, one finding a line, each
  // starting with the name of the file it concerns: a header length that is not where the
  // field descriptors end, a dBase IV table without its language driver, a memo header
  // without a usable block length or with a next free block past the end of the file, and
  // memo references of the first records that miss their values.
  const std::vector<std::string>& StructureDamage() const { return damage_; }
  bool Opened() const { return opened_; }
  bool ForceClose() const { return forceClose_; }

  // Writes header and descriptors for `defs` (names upper-cased, offsets assigned) on a
  // table opened in a create mode, and creates the memo file when a field needs one.
  void CreateStructure(const DbfFieldDefs& defs, int32_t memoBlockSize = 512);

  const DbfFieldDefs& FieldDefs() const { return fieldDefs_; }
  // Case-insensitive; nullptr / -1 when absent.
  const DbfFieldDef* FieldByName(std::string_view name) const;
  int FieldIndex(std::string_view name) const { return fieldDefs_.IndexOf(name); }
  int32_t FileCodePage() const { return fileCodePage_; }
  int32_t UseCodePage() const { return useCodePage_; }
  uint8_t LanguageDriverId() const;
  MemoFile* GetMemoFile() { return memoFile_.get(); }
  std::string MemoFileExtension() const;
  std::filesystem::path MemoFileName() const;
  bool HasLockField() const { return hasLockField_; }
  bool HasAutoInc() const { return hasAutoInc_; }
  int32_t LockFieldOffset() const { return lockFieldOffset_; }
  int32_t LockFieldSize() const { return lockFieldSize_; }
  bool HasProductionIndexFlag() const;

  // Records, numbered from 1; a record buffer is RecordSize bytes, deletion flag first.
  int32_t RecordCount() { return PageCount(); }
  // Reads record `recNo`; false when it lies past the end of the file.
  bool ReadRecord(int32_t recNo, uint8_t* record);
  // Up to `count` records from `first` in one read; returns the whole records read.
  int32_t ReadRecords(int32_t first, int32_t count, uint8_t* records);
  static bool IsDeleted(const uint8_t* record) { return record[0] == '*'; }

  // Field `fieldIndex` (0-based) of `record` as `requested` type; false for null. `dest`
  // may be nullptr to test for null only.
  bool GetFieldValue(int fieldIndex, FieldType requested, FieldValue* dest, const uint8_t* record) const;
  // Writes a value (nullptr = null) of `requested` type into `record`, never beyond the
  // field; a value of a kind the field cannot take is stored as null.
  void SetFieldValue(int fieldIndex, FieldType requested, uint8_t* record, const FieldValue* source) const;
  // The raw bytes of a field, without decoding.
  std::string_view FieldBytes(int fieldIndex, const uint8_t* record) const;

  // An empty record: blanks, zeros over binary fields, defaults (dBase VII).
  void InitRecord(uint8_t* record) const;
  // Adds `record` after the last one (autoincrement values and the lock stamp are stored
  // into it). Skips numbers other holders are appending at. Throws the index's key-violation
  // error before writing anything, DbfWriteError when a write failed: the record, its keys,
  // the count and the counters are then as before. Returns the record number.
  int32_t AppendRecord(uint8_t* record);
  // Locks record `recNo` without waiting (DbfError "Record locked." when held elsewhere),
  // loads its disk image into `record` and keeps a copy; stamps the lock field.
  void LockRecordForEdit(int32_t recNo, uint8_t* record);
  // Writes `record` over the locked image, updates the index keys from the image to it and
  // unlocks. DbfWriteError when a write failed: record and keys are put back, the record
  // stays locked (UnlockRecord).
  void PostEditedRecord(int32_t recNo, const uint8_t* record);
  // Releases the lock of an edit that is abandoned.
  void UnlockRecord(int32_t recNo) { UnlockPage(recNo); }
  // Tells every index file that `record` (flag already '*') is being deleted.
  void NotifyRecordDeleted(int32_t recNo, const uint8_t* record);
  // Empties the table: the file is cut back to its header and every index is emptied.
  // Memo blocks stay, unreferenced.
  void Zap();

  // A post in progress: from its first memo write to its last key, a writer holds a shared
  // lock on kPostGateByte, far above any data or record lock; a hold takes it exclusively.
  // An edit claimed but not being posted holds only its record lock, so it never delays a
  // hold. BeginPost waits (10 ms steps) while a hold has the gate; both nest, and do nothing
  // on a table that takes no locks.
  static constexpr uint64_t kPostGateByte = 0xFFFFFFE0u;
  void BeginPost();
  void EndPost();

  // Holds the table still while its files are copied: the header lock (no append, no
  // emptying), the post gate (no post; one in progress is waited for by the caller), every
  // index's tree locks and, where no other holder has one, the locks of every record but
  // `ownRecord` (other dBase programs, which know no gate, do not edit meanwhile; 0 for
  // none). A record claimed for an edit elsewhere is copied as stored: its post waits for
  // the gate. Returns false, holding nothing, while a post is in progress. A read-only
  // handle cannot take the gate: it needs every record lock, as before the gate existed.
  // Release with ReleaseHold.
  bool TryHoldStill(int32_t ownRecord = 0);
  void ReleaseHold();
  // The header lock alone, waited for: an append holds it from its record to its keys, so
  // none is half done while it is held. Nests with the table's own use of it.
  void HoldAppends() { LockHeader(); }
  // True while another holder has record `recNo` locked (an edit, or its post, elsewhere).
  bool RecordLockedElsewhere(int32_t recNo);
  void ReleaseAppends() { UnlockHeader(); }

  // Stamps today's date, writes the header and the end-of-file byte after the last record,
  // under the header lock.
  void WriteHeader() override;
  // Under the header lock: re-reads a shared header, applies `change` to it and writes it.
  void RewriteHeader(const std::function<void(uint8_t*)>& change = {});
  void SetRecordSize(int32_t size) override;
  void BeginExclusive() override;
  void EndExclusive() override;

  // Index files that follow the records (owned); the production one is also MdxFile.
  const std::vector<std::unique_ptr<TableIndex>>& IndexFiles() const { return indexFiles_; }
  TableIndex* MdxFile() const { return mdxFile_; }
  // Every tag name known to the table and the index file holding it.
  const std::vector<std::pair<std::string, TableIndex*>>& IndexNames() const { return indexNames_; }
  TableIndex* IndexFileByName(std::string_view name) const;
  // Adopts an opened index file with the names of its tags; `production` makes it MdxFile
  // and sets the header flag unless `setFlag` is false.
  TableIndex* AddIndexFile(std::unique_ptr<TableIndex> index, bool production, bool setFlag = true);
  // Re-keys every record into one tag of `index`, or into all its tags when `tagName` is empty.
  void RebuildIndex(TableIndex* index, const std::string& tagName);
  // What the owner of the index files (the index layer) needs to add and drop them.
  // The request to open index file `fileName` in the table's mode (a create mode with
  // `create`).
  IndexOpenRequest IndexRequest(const std::filesystem::path& fileName, bool create, bool autoCreate) const;
  std::filesystem::path ProductionIndexName() const;
  // Opens an index file through the factory; nullptr without one or when it is unusable.
  std::unique_ptr<TableIndex> OpenIndexFile(const IndexOpenRequest& request) const;
  // Adds `tag` as a name of `index` / forgets it (of `index` only, or of any file when null).
  void NameIndex(const std::string& tag, TableIndex* index);
  void ForgetIndexName(const std::string& tag, const TableIndex* index);
  // Closes `index` (errors swallowed: it is given up) and forgets it and its names.
  void DropIndexFile(TableIndex* index);
  // Sets or clears the production-index flag on disk, on a fresh header.
  void SetIndexFlag(bool set);

 private:
  void ReadFieldDescriptors();
  void ReadFieldProperties(int32_t afterTerminator);
  void OpenMemoFile(PagedFileMode mode, bool autoCreate, int32_t blockSize);
  bool ValuesHeaded() const;
  void FindHeaderDamage();
  void FindMemoDamage();
  void OpenProductionIndex();
  void StampLockField(uint8_t* record);
  void AssignAutoIncValues(uint8_t* record);
  bool IsUnwrittenRecord(int32_t recNo);
  void RequireIndexesMaintained() const;
  void AppendLocked(int32_t recNo, uint8_t* record);
  void RepairInterruptedAppends();
  // The header lock (page 0), taken once however deeply nested.
  void LockHeader();
  void UnlockHeader();
  // Locks (or unlocks) every record number but `except` in one or two ranges.
  bool LockAllRecords(int32_t except, bool unlock);
  // Locks every record but `except` that no other holder has, one by one.
  void LockFreeRecords(int32_t except);
  // The lock bytes of records `first` to `last`.
  void RecordLockRange(uint64_t first, uint64_t last, uint64_t& offset, uint64_t& length);
  // Runs `undo` on the first `touched` index files, clearing their write errors; returns the
  // text of the first write error one of them had.
  std::string UndoIndexChanges(size_t touched, const std::function<void(TableIndex&)>& undo);
  // Clears WriteError and throws DbfWriteError with `detail` (else the failed write's text).
  [[noreturn]] void ThrowWriteError(bool indexFailed, std::string detail = {});

  int32_t DescriptorBase() const { return version_ == dvBase7 ? 68 : 32; }
  int32_t DescriptorSize() const { return version_ == dvBase7 ? 48 : 32; }

  DbfFieldDefs fieldDefs_;
  std::unique_ptr<MemoFile> memoFile_;
  std::vector<std::unique_ptr<TableIndex>> indexFiles_;
  TableIndex* mdxFile_ = nullptr;
  std::vector<std::pair<std::string, TableIndex*>> indexNames_;
  DbfVersion version_ = dvBase4;
  std::vector<uint8_t> prevBuffer_;
  std::vector<std::string> damage_;
  bool acceptDamage_ = false;
  int32_t descriptorsEnd_ = 0;  // one past the descriptors' 0Dh; 0 when none was found
  int32_t lockFieldOffset_ = 0;
  int32_t lockFieldSize_ = 0;
  int32_t lockUserLength_ = 0;
  int32_t fileCodePage_ = 0;
  int32_t useCodePage_ = 0;
  bool forceClose_ = false;
  bool hasLockField_ = false;
  bool hasAutoInc_ = false;
  bool opened_ = false;
  bool indexNotMaintained_ = false;
  bool indexFlagCleared_ = false;  // the production index is missing: clear the flag at the next change
  int headerLocks_ = 0;
  int32_t heldExcept_ = -1;  // the record left out by the hold in place; -1 for none held
  int postLocks_ = 0;
  std::vector<uint8_t> appendBuffer_;
  std::function<void(bool&)> onIndexMissing_;
  IndexFileFactory indexFactory_;
};

}  // namespace dbf
