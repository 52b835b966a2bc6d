// The DBF dataset: the table file under the dataset framework.
//
// The record buffer's bytes are the table's record image (deletion flag first); its bookmark
// is the cursor's bookmark of the row. Nothing is cached across fetches: every fetch reads
// the record from the file and every count re-reads the file size, so a second holder of the
// table sees what the first posts at its next fetch.
#include "dbf/dataset/dbf_dataset.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "dbf/expr/dbf_parser.h"
#include "dbf/index/table_indexes.h"
#include "dbf/language_drivers.h"
#include "dbf/record_pass.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace dbf {
namespace {

using DataType = data::FieldType;
using data::Value;

constexpr size_t kMemoChunk = 512;  // memo text is converted in pieces of this size

// Resolves the folder of the running executable through the /proc/self/exe link, so relative table
// paths do not depend on the directory the program was started from. Only when the link cannot be
// read does the current directory stand in.
std::filesystem::path ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Leaves an empty path empty: adding a separator there would turn "no path" into the root
// directory.
std::string WithSeparator(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The dataset's filter parser. String fields are trimmed ANSI copies, so CATEGORIE ='Pupilles'
// compares the stored text without its padding; case counts unless asked otherwise.
class ParsedFilter final : public RecordFilter {
 public:
  ParsedFilter(const DbfFile& file, std::string_view text, bool caseInsensitive) : parser_(&file) {
    // Both options are set before Prepare, so the text is parsed with them already in force.
    // Prepare's error leaves the constructor, and a filter object therefore exists only for a text
    // that parsed.
    parser_.SetRawStrings(false);
    parser_.SetIgnoreCase(caseInsensitive);
    parser_.Prepare(text);
  }
  bool Accepts(const uint8_t* record) override { return parser_.Accepts(record); }

 private:
  DbfParser parser_;
};

}  // namespace

DbfDataset::DbfDataset() = default;

// Closing must happen here, while the object is still a DbfDataset: once the base destructor runs,
// virtual calls no longer reach InternalClose of this class. An exception must not leave a
// destructor, so it is handed to the handler instead.
DbfDataset::~DbfDataset() {
  try {
    Close();
  } catch (const std::exception& error) {
    InternalHandleException(error);
  }
}

// ---------------------------------------------------------------------------------------
// Properties

void DbfDataset::SetFilePath(std::string path) {
  CheckInactive();
  filePath_ = WithSeparator(std::move(path));
}

// Gives the table folder as an absolute path ending in '/'. A relative path is taken from the
// program's folder: "data" with the program in /opt/app gives "/opt/app/data/". A path that is
// already full is returned without being normalised.
std::string DbfDataset::FilePathFull() const {
  if (IsFullPath(filePath_)) return WithSeparator(filePath_);
  std::error_code ec;
  // weakly_canonical also accepts a path whose last parts do not exist yet, which a table about to
  // be created needs. If it fails, the plain absolute form is used.
  auto full = std::filesystem::weakly_canonical(ProgramFolder() / filePath_, ec);
  if (ec) full = std::filesystem::absolute(ProgramFolder() / filePath_);
  return WithSeparator(full.lexically_normal().string());
}

// A name with a folder also replaces the file path: "/base/clubs.dbf" sets the path to "/base/"
// and the table name to "clubs.dbf". A bare name keeps the path as it was. The field definitions
// described the former table, so they are marked stale.
void DbfDataset::SetTableName(std::string name) {
  CheckInactive();
  std::filesystem::path path(name);
  if (path.has_parent_path()) SetFilePath(path.parent_path().string());
  tableName_ = path.filename().string();
  MarkFieldDefsStale();
}

void DbfDataset::SetTableLevel(int level) {
  CheckInactive();
  // Any other level is ignored without an error and the previous one stays. The level matters for
  // CreateTable; opening an existing table replaces it with the one derived from the file's
  // version.
  if (level == 3 || level == 4 || level == 7 || level == 25) tableLevel_ = level;
}

void DbfDataset::SetExclusive(bool value) {
  CheckInactive();
  exclusive_ = value;
}

void DbfDataset::SetReadOnly(bool value) {
  CheckInactive();
  readOnly_ = value;
}

// The marks were made with the old setting deciding about deleted records, so they are dropped
// before Resync fetches again. An unchanged value returns at once and costs no fetch.
void DbfDataset::SetShowDeleted(bool value) {
  if (value == showDeleted_) return;
  if (Active()) CheckBrowseMode();
  showDeleted_ = value;
  DropMarks();
  RecordSetChanged();
  if (Active()) Resync();
}

void DbfDataset::SetUseFloatFields(bool value) {
  CheckInactive();
  // The setting affects the types the file reports for its fields, hence the stale definitions;
  // InternalOpen and InternalInitFieldDefs hand it to the file before opening it.
  useFloatFields_ = value;
  MarkFieldDefsStale();
}

void DbfDataset::SetIndexName(std::string name) {
  // While closed, only the name is kept, and InternalOpen applies it through SelectCursor. On an
  // open dataset the cursor is replaced at once and the view is fetched again around the same
  // record.
  requestedIndexName_ = std::move(name);
  if (!Active()) return;
  RecordSetChanged();
  CheckBrowseMode();
  SelectCursor();
  ResyncAtCursor();  // the active record's bookmark belonged to the old cursor
}

// Looks the requested index up among the definitions, ignoring ASCII case and surrounding blanks,
// and returns its sort expression. The result is empty when no index is requested or no definition
// carries its name.
std::string DbfDataset::IndexFieldNames() const {
  for (const DbfIndexDef& def : indexDefs_) {
    if (!requestedIndexName_.empty() && platform::AsciiUpper(platform::Trim(def.IndexFile)) == platform::AsciiUpper(platform::Trim(requestedIndexName_)))
      return def.SortField;
  }
  return {};
}

// The text is compared with each definition's whole sort expression, not field by field, and the
// first match wins. Without a match the dataset goes back to record order.
void DbfDataset::SetIndexFieldNames(std::string_view names) {
  std::string wanted = platform::AsciiUpper(platform::Trim(names));
  for (const DbfIndexDef& def : indexDefs_) {
    if (platform::AsciiUpper(platform::Trim(def.SortField)) == wanted) {
      SetIndexName(def.IndexFile);
      return;
    }
  }
  SetIndexName({});
}

// The cursor for RequestedIndexName: an index cursor when an index holds the tag and the
// index layer is present, record order otherwise (the name then reads back empty).
void DbfDataset::SelectCursor() {
  // The new cursor takes over the physical record number, the one position that means the same in
  // every order. UpdateCursorPos first brings the old cursor to the active record, since fetching
  // rows ahead may have moved it. Without an old cursor the start is record 1.
  int32_t recNo = cursor_ ? (UpdateCursorPos(), cursor_->RecNo()) : 1;
  std::string name = platform::Trim(requestedIndexName_);
  TableIndex* index = name.empty() ? nullptr : dbfFile_->IndexFileByName(name);
  std::unique_ptr<VirtualCursor> cursor;
  if (TableIndexes* indexes = TableIndexes::Of(*dbfFile_); index && indexes) cursor = indexes->OpenCursor(*index, name);
  if (!cursor) {
    cursor = std::make_unique<DbfCursor>(*dbfFile_);
    requestedIndexName_.clear();
  }
  cursor->SetRecNo(recNo);
  // The old cursor is replaced only after the new one is built and positioned, so an exception
  // before this point leaves a usable cursor in place.
  cursor_ = std::move(cursor);
}

// Returns the record's number in the file, whatever the index order, or -1 when the dataset is
// closed or empty. GetRecNo differs: it gives the position the cursor reports.
int32_t DbfDataset::PhysicalRecNo() {
  if (!Active() || IsEmpty()) return -1;
  UpdateCursorPos();
  return cursor_->RecNo();
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void DbfDataset::InternalOpen() {
  dbfFile_.reset();
  std::filesystem::path fileName = TableFileName();
  if (!platform::FileExists(fileName) && (openMode_ == omAutoCreate || openMode_ == omTemporary)) {
    bool doCreate = true;
    if (BeforeAutoCreate) BeforeAutoCreate(*this, doCreate);
    // A handler that refuses the creation ends the open here without an error and without a file;
    // GetRecord then reports the end of the data because there is no cursor.
    if (!doCreate) return;
    CreateTable();
  }

  auto file = std::make_unique<DbfFile>(fileName);
  // Read-only takes precedence over exclusive: with both set the file is opened read-only.
  file->SetMode(readOnly_ ? pmReadOnly : (exclusive_ ? pmExclusiveOpen : pmReadWriteOpen));
  file->SetAutoCreate(false);
  file->SetUseFloatFields(useFloatFields_);
  if (OnIndexMissing) file->SetOnIndexMissing(OnIndexMissing);
  // The index layer is attached before Open, as InternalInitFieldDefs does too; ReadFieldDefs
  // later asks it for the production index's tags.
  TableIndexes::Attach(*file);
  file->Open();
  if (file->ForceClose()) return;  // not a usable table: the open is abandoned silently

  tableLevel_ = TableLevelFromVersion(file->Version());
  dbfFile_ = std::move(file);
  try {
    ReadFieldDefs(*dbfFile_);
    blobStreams_.clear();
    // One slot per field of the table, indexed by field number minus one, so that
    // InternalCreateBlobStream and WriteBlobStreams find a field's stream without a search.
    blobStreams_.resize(static_cast<size_t>(dbfFile_->FieldDefs().Count()));
    ChooseTranslationMode();
    OpenIndexes();
    if (!Filter().empty()) {
      // Compiled as a filter set on the open dataset would be: a text set before the open
      // must select the same records.
      try {
        filter_ = CompileFilter(Filter());
      } catch (const std::exception&) {
        filter_.reset();
      }
      // The base class is called directly: the text only has to be emptied, and this class's own
      // SetFilterText would add a browse check and a possible resync in the middle of the open.
      if (!filter_) DataSet::SetFilterText({});  // a filter that does not parse is dropped
    }
    SelectCursor();
    DropMarks();
    // The walk starts before the first record: GetRecord steps with Next before it reads, as the
    // loop in ListBookmarks does.
    cursor_->First();
    editingRecNo_ = -1;
    RememberStorage();
  } catch (...) {
    // The cursor is made over the file, so it goes first and never outlives it.
    cursor_.reset();
    dbfFile_.reset();
    throw;
  }
}

// Closes without the header rewrite InternalClose otherwise does, so that closing does not itself
// put a new date on the table. The flag is set back on both ways out; left false, it would also
// suppress the stamp of a later ordinary close.
void DbfDataset::CloseUntouched() {
  stampOnClose_ = false;
  try {
    Close();
  } catch (...) {
    stampOnClose_ = true;
    throw;
  }
  stampOnClose_ = true;
}

void DbfDataset::InternalClose() {
  blobStreams_.clear();
  filter_.reset();
  DropMarks();
  deletedReady_ = false;
  // Errors are kept instead of thrown on the spot, so that cursor and file are released whatever
  // happens. If both the header rewrite and the close fail, the first error is the one reported.
  std::exception_ptr failure;
  if (dbfFile_) {
    try {
      // Even a table that was only read gets today's date and its end-of-file byte. A shared
      // table's header is re-read under its lock first: another holder may have appended
      // since, and its record count must not be written back stale.
      if (!readOnly_ && stampOnClose_ && dbfFile_->Opened()) dbfFile_->RewriteHeader();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  cursor_.reset();
  if (dbfFile_) {
    try {
      dbfFile_->Close();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    dbfFile_.reset();
  }
  editingRecNo_ = -1;
  if (failure) std::rethrow_exception(failure);
}

void DbfDataset::InternalInitFieldDefs() {
  if (dbfFile_) {
    ReadFieldDefs(*dbfFile_);
    return;
  }
  // Closed: read the definitions from the file opened for the moment.
  DbfFile file(TableFileName());
  file.SetMode(pmReadOnly);
  file.SetUseFloatFields(useFloatFields_);
  TableIndexes::Attach(file);
  file.Open();
  ReadFieldDefs(file);
  file.Close();
}

void DbfDataset::ReadFieldDefs(const DbfFile& file) {
  data::FieldDefs& defs = FieldDefsRef();
  defs.Clear();
  for (const DbfFieldDef& engine : file.FieldDefs()) {
    std::string name = engine.FieldName();
    // Makes repeated names unique, as FieldDefs requires of its caller: three fields called NOM
    // become NOM, NOM2 and NOM3. The suffix is added to the engine's name each time, not to the
    // previous attempt.
    for (int n = 2; defs.Contains(name); ++n) name = engine.FieldName() + std::to_string(n);
    data::FieldDef def;
    def.name = name;
    def.type = engine.GetFieldType();
    // Only strings carry a size at this level; the other types report 0 even though the file has a
    // width for them. CheckFits therefore takes the width from the engine's definition.
    def.size = data::IsStringType(def.type) ? engine.Size() : 0;
    def.precision = engine.Precision();
    def.required = engine.Required();
    def.readOnly = def.type == DataType::AutoInc;
    def.hidden = engine.IsLockField();
    defs.Add(std::move(def));
  }
  // Entries generated from the production index's tags are made again from the file.
  std::erase_if(indexDefs_, [](const DbfIndexDef& def) {
    return def.generated && !std::filesystem::path(def.IndexFile).has_extension();
  });
  const TableIndexes* indexes = TableIndexes::Of(file);
  if (const IndexFile* mdx = indexes ? indexes->Production() : nullptr) {
    for (int tag = 0; tag < mdx->TagCount(); ++tag) {
      TagInfo info = mdx->GetTagInfo(tag);
      // A tag the caller has already declared is not added again, so the caller's expression and
      // options win over those read from the file.
      bool declared = std::any_of(indexDefs_.begin(), indexDefs_.end(), [&](const DbfIndexDef& def) {
        return platform::AsciiUpper(platform::Trim(def.IndexFile)) == platform::AsciiUpper(platform::Trim(info.name));
      });
      if (declared) continue;
      // Of the tag's own options only descending, unique and primary are taken over; the
      // expression flag is set in every case.
      unsigned options = ixExpression | (info.options & (ixDescending | ixUnique | ixPrimary));
      indexDefs_.push_back(DbfIndexDef{info.name, info.expression, options, true});
    }
  }
}

// An index name with an extension names a file beside the table; one without is a tag.
std::string DbfDataset::ResolveIndexName(const std::string& name) const {
  std::string trimmed = platform::Trim(name);
  std::filesystem::path path(trimmed);
  if (!path.has_extension() || path.is_absolute()) return trimmed;
  return (std::filesystem::path(FilePathFull()) / path).string();
}

// Opens every declared index, recreating a missing production index or tag from the records.
void DbfDataset::OpenIndexes() {
  // The loop runs over a copy, so a change to indexDefs_ while an index is being opened cannot
  // invalidate the iteration.
  std::vector<DbfIndexDef> defs = indexDefs_;
  for (const DbfIndexDef& def : defs) {
    std::string name = ResolveIndexName(def.IndexFile);
    if (name.empty()) continue;
    TableIndexes::Attach(*dbfFile_).OpenIndex(name, def.SortField, def.Options, false);
  }
}

// Decides how text passes between the table's code page and the program's ANSI one. ANSI needs no
// conversion, and the OEM page and the installed pages are converted. For any other page the
// handler chooses, and without a handler the mode is kImpossible, which makes GetCanModify refuse
// edits.
void DbfDataset::ChooseTranslationMode() {
  int codePage = dbfFile_->UseCodePage();
  const auto& installed = Globals().InstalledCodePages;
  if (codePage == platform::kAnsiCodePage) {
    translationMode_ = TextTranslation::kNoneNeeded;
  } else if (codePage == platform::kOemCodePage) {
    translationMode_ = TextTranslation::kOem;
  } else if (std::find(installed.begin(), installed.end(), codePage) != installed.end()) {
    translationMode_ = TextTranslation::kInstalled;
  } else {
    LanguageWarningAction action = LanguageWarningAction::kReadOnly;
    if (OnLanguageWarning) OnLanguageWarning(*this, action);
    translationMode_ = action == LanguageWarningAction::kTreatAsOem    ? TextTranslation::kOem
                       : action == LanguageWarningAction::kTreatAsAnsi ? TextTranslation::kNoneNeeded
                                                                       : TextTranslation::kImpossible;
  }
  // The double-byte code pages of the driver table convert whole strings; every other one
  // maps byte to byte, which two tables do without a converter per value.
  byteTables_ = false;
  bool doubleByte = codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
  if (translationMode_ != TextTranslation::kNoneNeeded && !doubleByte && platform::IsCodePageInstalled(codePage)) {
    // Each of the 256 byte values is converted once in both directions, after which Translate is a
    // plain lookup per byte. A byte that does not convert to exactly one byte becomes '?', so a
    // converted text keeps its length.
    for (int b = 0; b < 256; ++b) {
      std::string one(1, static_cast<char>(b));
      std::string to = TranslateString(platform::kAnsiCodePage, codePage, one);
      std::string from = TranslateString(codePage, platform::kAnsiCodePage, one);
      toOem_[static_cast<size_t>(b)] = to.size() == 1 ? to[0] : '?';
      fromOem_[static_cast<size_t>(b)] = from.size() == 1 ? from[0] : '?';
    }
    byteTables_ = true;
  }
}

void DbfDataset::CreateTable() {
  DbfVersion version = VersionFromTableLevel(tableLevel_);
  DbfFieldDefs defs;
  defs.SetVersion(version);
  // The engine's definition receives the version along with the type, because the same type can be
  // stored differently from one table level to another.
  auto addDef = [&](const std::string& name, DataType type, int size, int precision) {
    DbfFieldDef def;
    def.SetFieldName(name);
    def.SetSize(size);
    def.SetPrecision(precision);
    def.SetFieldType(type, version);
    defs.Add(def);
  };
  const data::FieldDefs& declared = FieldDefsRef();
  // Declared field definitions take precedence. Only when there are none is the structure taken
  // from the field objects, leaving out calculated fields, which have no column in the file.
  if (declared.Count() > 0) {
    for (const data::FieldDef& def : declared) addDef(def.name, def.type, def.size, def.precision);
  } else {
    for (int i = 0; i < FieldCount(); ++i) {
      const data::Field& field = FieldAt(i);
      if (field.Kind() == data::FieldKind::Data) addDef(field.FieldName(), field.DataType(), field.Size(), 0);
    }
  }

  std::filesystem::path fileName = TableFileName();
  DbfFile file(fileName);
  file.SetMode(pmExclusiveCreate);
  file.SetAutoCreate(true);
  file.SetDbfVersion(version);
  try {
    file.Open();
    file.CreateStructure(defs, 512);
    file.Close();
  } catch (...) {
    try {
      // The memo name is fetched before Close, while the file object still has its memo. Both
      // files are then removed, so a half-made table is not found as an existing one at the next
      // open.
      std::filesystem::path memo = file.MemoFileName();
      file.Close();
      platform::DeleteFile(fileName);
      if (!memo.empty()) platform::DeleteFile(memo);
    } catch (...) {
      // The creation's own failure is the one rethrown.
    }
    throw;
  }
}

// ---------------------------------------------------------------------------------------
// Records

size_t DbfDataset::GetRecordSize() const {
  return dbfFile_ ? static_cast<size_t>(dbfFile_->RecordSize()) : 0;
}

// Fills the buffer with the engine's blank record for an insert. Bookmark 0 names no row, since
// record numbers start at 1; the real number comes from AppendRecord at the post.
void DbfDataset::InternalInitRecord(data::RecordBuffer& buffer) {
  dbfFile_->InitRecord(buffer.data.data());
  buffer.bookmark = 0;
  buffer.flag = data::BookmarkFlag::Current;
}

// A record must pass both the compiled filter text, if there is one, and the base class's
// FilterRecord. The compiled filter goes first, so records it refuses do not reach the second
// test.
bool DbfDataset::Accepts(data::RecordBuffer& buffer) {
  if (filter_ && !Filter().empty() && !filter_->Accepts(buffer.data.data())) return false;
  return FilterRecord(buffer);
}

// Moves the cursor one step, or stays for Current, and repeats until a record is visible or the
// data ends. Deleted and filtered records are skipped in the direction of the walk. For Current
// there is nothing to skip to, so an invisible record is an error.
data::GetResult DbfDataset::GetRecord(data::RecordBuffer& buffer, data::GetMode mode, bool) {
  using data::GetMode;
  using data::GetResult;
  if (!cursor_ || !dbfFile_) return GetResult::Eof;
  GetResult result = GetResult::Ok;
  bool visible = false;
  do {
    if (mode == GetMode::Next) {
      if (!cursor_->Next()) result = GetResult::Eof;
    } else if (mode == GetMode::Prior) {
      if (!cursor_->Prior()) result = GetResult::Bof;
    }
    // Marks are left out for Current because that mode must judge the very record asked for, from
    // its bytes as they are now. In the other modes a mark only saves reading a refused record;
    // one that may be kept is still read and tested below.
    if (result == GetResult::Ok && mode != GetMode::Current && UsesMarks()) {
      // A step of a filtered walk: records the pass refused are not read.
      if (!marksReady_) MakeMarks();
      const int32_t recNo = cursor_->RecNo();
      if (recNo >= 1 && marksReady_ && !marks_.MayKeep(recNo)) {
        visible = false;
        // This jumps to the loop's condition, which is true with result Ok and visible false, so
        // the walk takes its next step.
        continue;
      }
    }
    if (result == GetResult::Ok) {
      // A number past the end of the file (the table emptied by another holder since the
      // cursor's count) reads nothing and is an error like one below 1.
      int32_t recNo = cursor_->RecNo();
      if (recNo < 1 || !dbfFile_->ReadRecord(recNo, buffer.data.data())) {
        // Next reports an unreadable record as the end of the data, so a forward walk over a
        // shortened table ends normally. Prior and Current report an error.
        result = mode == GetMode::Prior || mode == GetMode::Current ? GetResult::Error : GetResult::Eof;
      } else {
        visible = showDeleted_ || !DbfFile::IsDeleted(buffer.data.data());
        if (visible && Filtered()) visible = Accepts(buffer);
        if (mode == GetMode::Current && !visible) result = GetResult::Error;
      }
    }
  } while (result == GetResult::Ok && !visible);

  if (result != GetResult::Ok) {
    buffer.bookmark = -1;
    return result;
  }
  buffer.bookmark = cursor_->Bookmark();
  buffer.flag = data::BookmarkFlag::Current;
  // Another record is now in a buffer, so memo text loaded earlier may no longer belong to what
  // the field reads. Streams with unposted changes are spared.
  InvalidateBlobStreams();
  return GetResult::Ok;
}

void DbfDataset::InternalFirst() {
  // A new walk from either end is the point at which the marks are compared with the files; during
  // a walk they stay as they were made.
  CheckMarks();
  cursor_->First();
}
void DbfDataset::InternalLast() {
  CheckMarks();
  cursor_->Last();
}

// Runs the filter over the whole table in one pass and remembers which records may be kept. A
// table with fewer than kMarksFrom records gets no marks, marksReady_ stays false, and GetRecord
// reads and tests each record. The caller must have checked UsesMarks, as filter_ is dereferenced
// here.
void DbfDataset::MakeMarks() {
  if (dbfFile_->RecordCount() < kMarksFrom) return;
  // The files' state before the pass: a change made during it shows at the next check.
  marksStorage_ = ReadStorageMark();
  const auto now = std::filesystem::file_time_type::clock::now();
  // When the table's file time is less than two seconds old, another write soon after might not
  // change it visibly, and comparing times would miss that write. Such marks serve the current
  // walk and are dropped at the next CheckMarks.
  marksForOneWalk_ = now - marksStorage_.table < std::chrono::seconds(2);
  const bool withDeleted = showDeleted_;
  RecordFilter& filter = *filter_;
  MarkRecords(
      *dbfFile_, [&](const uint8_t* record) { return (withDeleted || !DbfFile::IsDeleted(record)) && filter.Accepts(record); },
      marks_);
  marksReady_ = true;
}

void DbfDataset::CheckMarks() {
  if (!marksReady_) return;
  if (!UsesMarks() || marksForOneWalk_ || ReadStorageMark() != marksStorage_) DropMarks();
}

// Collects the bookmarks of all visible records in cursor order without fetching each one through
// GetRecord. One pass in file order decides which records show, then the cursor supplies the
// order. False means the list could not be made, and `bookmarks` is then unchanged; a record
// filter event is one such case.
bool DbfDataset::ListBookmarks(std::vector<int64_t>& bookmarks) {
  if (!cursor_ || !dbfFile_ || (Filtered() && OnFilterRecord)) return false;
  CheckMarks();
  const bool filtered = Filtered() && filter_ && !Filter().empty();
  const bool withDeleted = showDeleted_;
  const bool marked = filtered && marksReady_;
  RecordFilter* filter = filter_.get();
  auto shows = [&](const uint8_t* record) {
    return (withDeleted || !DbfFile::IsDeleted(record)) && (!filtered || filter->Accepts(record));
  };
  const StorageMark storage = ReadStorageMark();
  // deleted_ remembers the deletion flags from an earlier pass. It holds only while the header
  // bytes and file times are the same as when it was read.
  if (deletedReady_ && storage != deletedStorage_) deletedReady_ = false;
  int32_t count = dbfFile_->RecordCount();
  std::vector<bool> shown;
  try {
    if (!filtered && deletedReady_) {
      // The vectors are indexed by record number and slot 0 is unused: a table of 3 records has 4
      // entries, which gives a count of 3 here.
      count = static_cast<int32_t>(deleted_.size()) - 1;
      if (withDeleted) {
        shown.assign(deleted_.size(), true);
      } else {
        shown = deleted_;
        // Flipping turns "deleted" into "shown". Slot 0 becomes true as well, but the loop below
        // never looks it up because it stops at numbers below 1.
        shown.flip();
      }
    } else {
      shown.assign(static_cast<size_t>(std::max(count, 0)) + 1, false);
      std::vector<bool> deleted(shown.size(), false);
      RecordPass pass([this](int32_t first, int32_t n, uint8_t* out) { return dbfFile_->ReadRecords(first, n, out); },
                      dbfFile_->RecordSize(), count);
      int32_t passed = 0;
      while (const uint8_t* record = pass.Next()) {
        const int32_t recNo = pass.RecNo();
        if (recNo < 1 || recNo > count) break;
        passed = recNo;
        deleted[static_cast<size_t>(recNo)] = DbfFile::IsDeleted(record);
        shown[static_cast<size_t>(recNo)] = (!marked || marks_.MayKeep(recNo)) && shows(record);
      }
      // If the pass ended early, the vectors are cut to the records really seen: 100 expected and
      // 80 passed leaves 81 entries.
      count = passed;  // a table cut meanwhile: the keys past its end are tested one by one
      shown.resize(static_cast<size_t>(count) + 1);
      deleted.resize(shown.size());
      const auto now = std::filesystem::file_time_type::clock::now();
      // The flags are kept for later calls only if the file time was at least two seconds old, for
      // the same reason as in MakeMarks. Storing the mark read before the pass makes a change
      // during the pass show at the next comparison.
      deletedReady_ = now - storage.table >= std::chrono::seconds(2);
      if (deletedReady_) {
        deleted_ = std::move(deleted);
        deletedStorage_ = storage;
      }
    }
    // The keys in the cursor's order; a record appended since the pass is read and tested.
    std::vector<int64_t> found;
    std::vector<uint8_t> record(static_cast<size_t>(dbfFile_->RecordSize()));
    cursor_->First();
    while (cursor_->Next()) {
      const int32_t recNo = cursor_->RecNo();
      if (recNo < 1) break;
      bool show = false;
      if (recNo <= count) show = shown[static_cast<size_t>(recNo)];
      else if (dbfFile_->ReadRecord(recNo, record.data())) show = shows(record.data());
      else break;  // past the end of the file: the table was cut meanwhile
      if (show) found.push_back(cursor_->Bookmark());
    }
    // The result is handed over only when complete, so a failure halfway leaves the caller's list
    // as it was.
    bookmarks = std::move(found);
  } catch (const std::exception&) {
    UpdateCursorPos();
    return false;
  }
  // The walk moved the shared cursor; this puts it back on the active record, as the failure path
  // does.
  UpdateCursorPos();
  return true;
}

// Reads the texts of one record straight from the file, taking the bookmark as a record number.
// The cursor is not moved and no filter or deletion test is made. The range check comes before the
// narrowing to 32 bits, where a larger value would turn into another record's number.
bool DbfDataset::ReadTexts(const data::Bookmark& bookmark, const std::vector<data::Field*>& fields,
                           std::vector<std::string>& texts) {
  if (!dbfFile_ || !bookmark || *bookmark < 1 || *bookmark > INT32_MAX) return false;
  const auto recNo = static_cast<int32_t>(*bookmark);
  return TextsOf([&](data::RecordBuffer& buffer) {
    if (!dbfFile_->ReadRecord(recNo, buffer.data.data())) return false;
    buffer.bookmark = bookmark;
    return true;
  }, fields, texts);
}

void DbfDataset::InternalGotoBookmark(const data::Bookmark& bookmark) {
  if (bookmark) cursor_->GotoBookmark(static_cast<int32_t>(*bookmark));
}

int DbfDataset::GetRecordCount() {
  return cursor_ ? cursor_->Count() : 0;
}
int DbfDataset::GetRecNo() {
  return cursor_ ? cursor_->Position() : -1;
}
void DbfDataset::InternalSetRecNo(int recNo) {
  cursor_->SetPosition(recNo);
}

bool DbfDataset::GetCanModify() {
  // Besides the read-only property, a code page that cannot be converted blocks editing, because
  // text could not be written back in the table's own encoding.
  return !readOnly_ && translationMode_ != TextTranslation::kImpossible && dbfFile_ != nullptr;
}

// ---------------------------------------------------------------------------------------
// Field values

bool DbfDataset::GetFieldData(const data::Field& field, const data::RecordBuffer& buffer, Value& out) {
  int index = field.FieldNo() - 1;
  if (index < 0 || index >= dbfFile_->FieldDefs().Count() || buffer.data.empty()) return false;
  FieldValue value;
  if (!dbfFile_->GetFieldValue(index, field.DataType(), &value, buffer.data.data())) return false;
  switch (field.DataType()) {
    case DataType::Date:
      if (auto* days = std::get_if<int32_t>(&value)) out = data::DateTime{DaysToDateTime(*days)};
      return true;
    case DataType::DateTime:
    case DataType::Time:
      // Dates come from the engine as whole days in an int32_t and times as milliseconds in a
      // double, hence the two different conversions. SetFieldData does the reverse.
      if (auto* ms = std::get_if<double>(&value)) out = data::DateTime{MSecsToDateTime(*ms)};
      return true;
    default:
      break;
  }
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>)
          out = std::move(v);
        else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>)
          out = static_cast<int64_t>(v);
        else
          out = v;
      },
      value);
  return true;
}

// Writes into the record image only; nothing reaches the file before InternalPost. The field
// object must already have converted the value to its own type: std::get throws if, say, a date
// field is given a string.
void DbfDataset::SetFieldData(data::Field& field, data::RecordBuffer& buffer, const Value* value) {
  int index = field.FieldNo() - 1;
  if (index < 0 || index >= dbfFile_->FieldDefs().Count()) return;
  dbf::FieldType type = field.DataType();
  if (!value || data::IsNull(*value)) {
    dbfFile_->SetFieldValue(index, type, buffer.data.data(), nullptr);
    return;
  }
  // The range check comes before the buffer is touched, so a refused number leaves the old value
  // in place.
  CheckFits(field, index, *value);
  FieldValue engine;
  switch (field.DataType()) {
    case DataType::Date:
      engine = DateTimeToDays(std::get<data::DateTime>(*value).value);
      break;
    case DataType::DateTime:
    case DataType::Time:
      engine = DateTimeToMSecs(std::get<data::DateTime>(*value).value);
      break;
    case DataType::Largeint:
      engine = std::get<int64_t>(*value);
      break;
    case DataType::Smallint:
    case DataType::Integer:
    case DataType::Word:
    case DataType::AutoInc:
      engine = static_cast<int32_t>(std::get<int64_t>(*value));
      break;
    default:
      if (auto* s = std::get_if<std::string>(value))
        engine = *s;
      else if (auto* d = std::get_if<double>(value))
        engine = *d;
      else if (auto* b = std::get_if<bool>(value))
        engine = *b;
      else if (auto* i = std::get_if<int64_t>(value))
        engine = *i;
      else
        return;
      break;
  }
  dbfFile_->SetFieldValue(index, type, buffer.data.data(), &engine);
}

// A number that its N or F field cannot hold is refused rather than stored cut: the field
// holds Size characters, a '-' and, with decimals, the decimal point among them.
void DbfDataset::CheckFits(const data::Field& field, int index, const Value& value) const {
  const DbfFieldDef& def = dbfFile_->FieldDefs()[index];
  if (def.NativeFieldType() != 'N' && def.NativeFieldType() != 'F') return;
  double number;
  if (auto* i = std::get_if<int64_t>(&value))
    number = static_cast<double>(*i);
  else if (auto* d = std::get_if<double>(&value))
    number = *d;
  else
    return;
  int precision = std::max(0, def.Precision());
  // Example: Size 6 with 2 decimals leaves 6 - 3 = 3 digits before the point. The highest scaled
  // value is 10^5 - 1 = 99999, that is 999.99. The sign takes one place, so the lowest is -(10^4 -
  // 1) = -9999, that is -99.99.
  int digits = def.Size() - (precision > 0 ? precision + 1 : 0);
  if (digits <= 0) return;
  double scale = std::pow(10.0, precision);
  // The number is rounded to the field's decimals before the comparison. With the same field,
  // 999.994 rounds to 99999 and fits, while 999.996 rounds to 100000 and is refused.
  double scaled = std::round(number * scale);
  double highest = std::pow(10.0, digits + precision) - 1;
  double lowest = -(std::pow(10.0, digits - 1 + precision) - 1);
  if (scaled <= highest && scaled >= lowest) return;
  data::RaiseError(data::Message::FieldRangeError,
                   {platform::FormatFloat(number), field.DisplayName(), platform::FormatFloat(lowest / scale),
                    platform::FormatFloat(highest / scale)});
}

// ---------------------------------------------------------------------------------------
// Text conversion

void DbfDataset::Translate(std::string_view source, std::string& dest, bool toOem) {
  // A handler replaces the built-in conversion entirely, even when the code page would need none,
  // and must fill `dest` itself.
  if (OnTranslate) {
    OnTranslate(*this, source, dest, toOem);
    return;
  }
  if (translationMode_ == TextTranslation::kNoneNeeded || !dbfFile_) {
    dest.assign(source);
    return;
  }
  if (byteTables_) {
    const auto& table = toOem ? toOem_ : fromOem_;
    dest.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i) dest[i] = table[static_cast<unsigned char>(source[i])];
    return;
  }
  int codePage = dbfFile_->UseCodePage();
  dest = toOem ? TranslateString(platform::kAnsiCodePage, codePage, source)
               : TranslateString(codePage, platform::kAnsiCodePage, source);
}

void DbfDataset::TranslateMemo(std::string& text, bool toOem) {
  std::string out, piece;
  out.reserve(text.size());
  // A memo of 1300 bytes goes through Translate as pieces of 512, 512 and 276 bytes, so an
  // OnTranslate handler is called once per piece rather than once per memo.
  for (size_t at = 0; at < text.size(); at += kMemoChunk) {
    Translate(std::string_view(text).substr(at, kMemoChunk), piece, toOem);
    out += piece;
  }
  text = std::move(out);
}

// Only memo and formatted memo fields are converted by the blob code; other blob types hold bytes
// whose meaning a code page conversion would destroy.
bool DbfDataset::ConvertsText(const data::Field& field) const {
  return field.Transliterate() && (field.DataType() == DataType::Memo || field.DataType() == DataType::FmtMemo);
}

// ---------------------------------------------------------------------------------------
// Blob streams

data::BlobStream* DbfDataset::InternalCreateBlobStream(data::Field& field, data::BlobMode mode) {
  // An unbound or calculated field has number 0; minus one, converted to size_t, that is the
  // largest possible value, so the test below refuses it as well.
  auto slot = static_cast<size_t>(field.FieldNo() - 1);
  if (slot >= blobStreams_.size()) data::RaiseError(data::Message::NotBlobField, {field.DisplayName()});
  auto& stream = blobStreams_[slot];
  if (!stream) stream = std::make_unique<DbfBlobStream>(field);
  ++stream->refCount_;
  stream->SetMode(mode);
  bool replaces = mode == data::BlobMode::Write;  // the caller writes a new value

  // The block number comes from the current record's image on every call. A loaded stream is
  // reused only if it still belongs to that block; block 0 stands for a null field.
  int32_t block = 0;
  const data::RecordBuffer* buffer = CurrentBuffer();
  FieldValue value;
  if (buffer &&
      dbfFile_->GetFieldValue(static_cast<int>(slot), field.DataType(), &value, buffer->data.data())) {
    if (auto* b = std::get_if<int32_t>(&value)) block = *b;
  }
  MemoFile* memo = dbfFile_->GetMemoFile();
  bool current = stream->loaded_ && stream->memoBlock_ == block;

  if (stream->dirty_ && !replaces) {
    // Unposted changes stay what the field reads until the post or cancel.
  } else if (replaces) {
    // The old value's size decides whether the new one may reuse its blocks.
    if (!current) stream->readSize_ = block > 0 && memo ? static_cast<int32_t>(memo->ReadMemo(block).size()) : 0;
    stream->Clear();
    stream->loaded_ = true;
  } else if (block <= 0) {
    stream->Clear();
    stream->readSize_ = 0;
    stream->loaded_ = true;
  } else if (!current) {
    std::string& bytes = stream->MutableBytes();
    bytes.clear();
    if (memo) memo->ReadMemo(block, bytes);
    // The size is taken before the conversion: it is the length stored in the memo file, which
    // WriteMemo later needs to judge the old value's space.
    stream->readSize_ = static_cast<int32_t>(bytes.size());
    if (ConvertsText(field)) TranslateMemo(bytes, false);
    stream->loaded_ = true;
  }
  // Opening for writing is enough to mark the stream as changed, so even a caller that writes
  // nothing has the value stored at the post.
  if (mode != data::BlobMode::Read) stream->dirty_ = true;
  stream->memoBlock_ = block;
  stream->Seek(0);
  return stream.get();
}

void DbfDataset::InvalidateBlobStreams() {
  for (auto& stream : blobStreams_) {
    // Only the loaded flag is cleared; the bytes stay until the next request reads the block
    // again. A changed stream keeps its text, since it exists nowhere else until the post.
    if (stream && !stream->dirty_) stream->loaded_ = false;
  }
}

// Stores each changed memo in the memo file and puts its block number into the record image,
// before the record itself is written. The streams are not updated here: the new numbers go to
// pendingBlobs_, and InternalPost applies them only once the record is stored.
void DbfDataset::WriteBlobStreams(uint8_t* record) {
  MemoFile* memo = dbfFile_->GetMemoFile();
  for (size_t slot = 0; slot < blobStreams_.size(); ++slot) {
    DbfBlobStream* stream = blobStreams_[slot].get();
    if (!stream || !stream->dirty_) continue;
    if (!memo) continue;
    // The conversion works on a copy, so the stream keeps its ANSI text and a failed post can be
    // tried again without converting it twice.
    std::string bytes = stream->Bytes();
    if (ConvertsText(stream->OwnerField())) TranslateMemo(bytes, true);
    // A local copy of the block number goes to WriteMemo, and its value after the call is what the
    // record gets. The stream's own number stays that of the stored record until the post
    // succeeds.
    int32_t block = stream->memoBlock_;
    memo->WriteMemo(block, stream->readSize_, bytes);
    if (memo->WriteError()) {
      DbfWriteError error(DbfMessage::kWriteError);
      // The error's text is copied into the exception before it is cleared on the memo file;
      // clearing it lets a later attempt start without the old error.
      error.SetDetail(memo->WriteErrorText());
      memo->ClearWriteError();
      throw error;
    }
    dbf::FieldType type = stream->OwnerField().DataType();
    if (block > 0) {
      FieldValue value = block;
      dbfFile_->SetFieldValue(static_cast<int>(slot), type, record, &value);
    } else {
      dbfFile_->SetFieldValue(static_cast<int>(slot), type, record, nullptr);
    }
    pendingBlobs_.push_back({stream, block, static_cast<int32_t>(bytes.size())});
  }
}

// ---------------------------------------------------------------------------------------
// Editing

namespace {

// The post gate held for as long as a post writes (see DbfFile::BeginPost).
class PostInProgress {
 public:
  // Tying EndPost to the destructor releases the gate on every way out, including exceptions from
  // the record or index writes.
  explicit PostInProgress(DbfFile& table) : table_(table) { table_.BeginPost(); }
  ~PostInProgress() { table_.EndPost(); }
  PostInProgress(const PostInProgress&) = delete;
  PostInProgress& operator=(const PostInProgress&) = delete;

 private:
  DbfFile& table_;
};

}  // namespace

void DbfDataset::InternalEdit() {
  ClaimRecord(cursor_->RecNo());
}

// True means the record is already claimed. False means only its number was noted and no lock is
// held: InternalClaimEdit must take the lock later, and InternalCancel has nothing to unlock.
bool DbfDataset::InternalPrepareEdit() {
  // Only a shared table has others to keep waiting; an exclusive one is claimed at once.
  if (!dbfFile_->NeedLocks()) {
    InternalEdit();
    return true;
  }
  editingRecNo_ = cursor_->RecNo();
  recordLocked_ = false;
  return false;
}

void DbfDataset::InternalClaimEdit() {
  ClaimRecord(editingRecNo_);
}

// Locks the record and takes the file's present image into the active buffer, so the edit starts
// from what others last posted. Loaded memo texts are invalidated first because that image may
// point to other blocks.
void DbfDataset::ClaimRecord(int32_t recNo) {
  for (auto& stream : blobStreams_) {
    if (stream && !stream->dirty_) stream->loaded_ = false;
  }
  uint8_t* image = ActiveBuffer().data.data();
  dbfFile_->LockRecordForEdit(recNo, image);  // "Record locked." at once when held elsewhere
  editingRecNo_ = recNo;
  recordLocked_ = true;
  // A copy of the image before any change: InternalPost needs it to give UpdateKeys the old key
  // values beside the new ones.
  editImage_.assign(image, image + dbfFile_->RecordSize());
}

void DbfDataset::InternalPost() {
  // Compares the files with the last remembered state before anything is written. Afterwards the
  // dataset's own write would hide whether someone else had changed them first.
  const bool upToDate = ReadStorageMark() == storageMark_;
  uint8_t* image = ActiveBuffer().data.data();
  // A post that fails leaves the buffer, the blob streams and the memo file as they were,
  // so that it can be tried again or cancelled.
  const std::vector<uint8_t> before(image, image + dbfFile_->RecordSize());
  MemoFile* memo = dbfFile_->GetMemoFile();
  pendingBlobs_.clear();
  PostInProgress writing(*dbfFile_);
  try {
    // Memos go first because their block numbers are part of the record image written next. The
    // other way round, the file would hold a record pointing to the old blocks.
    WriteBlobStreams(image);
    if (State() == data::DataSetState::Edit) {
      dbfFile_->PostEditedRecord(editingRecNo_, image);
    } else {
      postedRecNo_ = dbfFile_->AppendRecord(image);
    }
  } catch (...) {
    // Undoing the memo writes and restoring the image belong together: the restored image has the
    // old block numbers, and the old memo contents must be there for them.
    if (memo) memo->UndoWrites();
    std::memcpy(image, before.data(), before.size());
    pendingBlobs_.clear();
    throw;
  }
  if (memo) memo->KeepWrites();
  for (const PendingBlob& pending : pendingBlobs_) {
    // From here on the record is stored, so the streams take over their new block and size and
    // count as unchanged; a further edit then starts from the right block.
    pending.stream->dirty_ = false;
    pending.stream->memoBlock_ = pending.block;
    pending.stream->readSize_ = pending.size;
  }
  pendingBlobs_.clear();
  if (State() == data::DataSetState::Edit) {
    // The edited record may now pass a filter it failed before, or the reverse, so its mark is
    // forgotten rather than trusted for the rest of the walk.
    marks_.Forget(editingRecNo_);
    cursor_->UpdateKeys(editingRecNo_, editImage_.data(), image);
    editingRecNo_ = -1;
    recordLocked_ = false;
  } else {
    cursor_->InsertKeys(postedRecNo_, image);
  }
  // Only its own change is known; what others did before it is still news.
  if (upToDate) RememberStorage();
}

// Drops the unposted memo texts, so the next read loads the stored ones again. The record is
// unlocked only if the claim really happened; a prepared but unclaimed edit holds no lock.
void DbfDataset::InternalCancel() {
  for (auto& stream : blobStreams_) {
    if (!stream) continue;
    stream->dirty_ = false;
    stream->loaded_ = false;
    stream->Clear();
  }
  if (editingRecNo_ >= 0 && recordLocked_) dbfFile_->UnlockRecord(editingRecNo_);
  editingRecNo_ = -1;
  recordLocked_ = false;
}

// Deleting only sets the flag in the record's first byte to '*'; the record keeps its place and
// number in the file. The lock also refreshes the image, so the copy taken for UpdateKeys holds
// the values as they are in the file now.
void DbfDataset::InternalDelete() {
  const bool upToDate = ReadStorageMark() == storageMark_;
  int32_t recNo = cursor_->RecNo();
  uint8_t* image = ActiveBuffer().data.data();
  dbfFile_->LockRecordForEdit(recNo, image);
  PostInProgress writing(*dbfFile_);
  try {
    std::vector<uint8_t> before(image, image + dbfFile_->RecordSize());
    image[0] = '*';
    dbfFile_->NotifyRecordDeleted(recNo, image);
    dbfFile_->PostEditedRecord(recNo, image);
    cursor_->UpdateKeys(recNo, before.data(), image);
  } catch (...) {
    dbfFile_->UnlockRecord(recNo);
    throw;
  }
  if (upToDate) RememberStorage();
}

bool DbfDataset::Undelete(int32_t recNo) {
  CheckActive();
  CheckBrowseMode();
  const bool upToDate = ReadStorageMark() == storageMark_;
  std::vector<uint8_t> image(static_cast<size_t>(dbfFile_->RecordSize()));
  // The flag is tested after the lock, on the image read under it, so another holder cannot change
  // it between test and write. A record that is not deleted is unlocked again and reported as
  // false.
  dbfFile_->LockRecordForEdit(recNo, image.data());  // the disk image, as others left it
  try {
    if (!DbfFile::IsDeleted(image.data())) {
      dbfFile_->UnlockRecord(recNo);
      return false;
    }
    // As an edit of the deletion flag alone: the record and its keys, undone together on failure.
    image[0] = ' ';
    dbfFile_->PostEditedRecord(recNo, image.data());
  } catch (...) {
    dbfFile_->UnlockRecord(recNo);
    throw;
  }
  if (upToDate) RememberStorage();
  cursor_->SetRecNo(recNo);
  ResyncAtCursor();
  return true;
}

void DbfDataset::InternalRefresh() {
  InvalidateBlobStreams();
  CheckMarks();
  // A view that showed nothing starts again from the top: an index cursor over an empty
  // tag has no position among the keys others added since.
  if (IsEmpty() && cursor_) cursor_->First();
  RememberStorage();
}

// Sums up the files' state in the header's first bytes and the modification times of table and
// index. Comparing two of these tells whether anything was written in between. File times are read
// with an error code, so a failed lookup gives the minimum time instead of an exception.
DbfDataset::StorageMark DbfDataset::ReadStorageMark() {
  StorageMark mark;
  if (!dbfFile_) return mark;
  dbfFile_->ReadBlock(mark.header.data(), static_cast<int32_t>(mark.header.size()), 1);
  std::error_code ec;
  mark.table = std::filesystem::last_write_time(dbfFile_->FileName(), ec);
  if (const TableIndex* mdx = dbfFile_->MdxFile())
    mark.index = std::filesystem::last_write_time(mdx->IndexFileName(), ec);
  return mark;
}

bool DbfDataset::ChangedElsewhere() {
  if (!Active() || !dbfFile_) return false;
  StorageMark now = ReadStorageMark();
  if (now == storageMark_) return false;
  // The new state is adopted at once, so each change is reported by one call only; the caller must
  // refresh on true, as the next call returns false.
  storageMark_ = now;
  return true;
}

bool DbfDataset::OpenElsewhere() const {
  return dbfFile_ != nullptr && dbfFile_->OpenByAnotherProcess();
}

// After Zap no earlier record number is valid, so marks, fetched records and memo texts are all
// discarded. The storage state is remembered last, so ChangedElsewhere does not report this
// dataset's own emptying.
void DbfDataset::EmptyTable() {
  CheckActive();
  dbfFile_->Zap();
  DropMarks();
  RecordSetChanged();
  cursor_->Count();  // the cursor learns the new count
  InvalidateBlobStreams();
  RememberStorage();
}

// ---------------------------------------------------------------------------------------
// Filter and locate

std::unique_ptr<RecordFilter> DbfDataset::CompileFilter(std::string_view text) {
  bool caseInsensitive = GetFilterOptions().caseInsensitive;
  if (filterCompiler_) return filterCompiler_(*this, text, caseInsensitive);
  return std::make_unique<ParsedFilter>(*dbfFile_, text, caseInsensitive);
}

// A text that does not parse leaves the previous filter in force, text and compiled form.
void DbfDataset::SetFilterText(std::string_view text) {
  std::unique_ptr<RecordFilter> compiled;
  // Compiled before anything is changed, so an error leaves all state alone. On a closed dataset
  // only the text is kept, and InternalOpen compiles it once the fields are known.
  if (!text.empty() && dbfFile_) compiled = CompileFilter(text);  // the parser's error
  if (Active()) CheckBrowseMode();
  filter_ = std::move(compiled);
  DropMarks();
  DataSet::SetFilterText(text);
  if (Active() && Filtered()) Resync();
}

void DbfDataset::SetFilteredFlag(bool value) {
  if (Active()) CheckBrowseMode();
  if (value != Filtered()) DropMarks();
  DataSet::SetFilteredFlag(value);
  if (cursor_) Resync();
}

// Unlike SetFilteredFlag, an open dataset is brought up to date with a full Refresh instead of a
// Resync. A closed one has nothing to refresh and takes the ordinary path.
void DbfDataset::SetFilteredAndRefresh(bool value) {
  if (!Active()) {
    SetFilteredFlag(value);
    return;
  }
  CheckBrowseMode();
  if (value != Filtered()) DropMarks();
  DataSet::SetFilteredFlag(value);
  Refresh();
}

// Three answers are possible: no value means the index cannot decide and the caller must search
// another way, false means the key is not there, and true means the dataset now stands on the
// record. Only a search for a single string key is tried here.
std::optional<bool> DbfDataset::LocateByIndex(std::string_view keyFields, const std::vector<Value>& keyValues,
                                              data::LocateOptions options) {
  if (!cursor_ || keyValues.size() != 1) return std::nullopt;
  const auto* text = std::get_if<std::string>(&keyValues[0]);
  if (!text) return std::nullopt;
  std::optional<bool> found = cursor_->SearchKey(keyFields, *text, options.partialKey);
  if (found && *found) ResyncAtCursor();
  return found;
}

}  // namespace dbf
