// A companion table's life: made aside in a scratch folder and put in place index first, table
// last (so a folder that shows the table has its index; a workstation that loses the race to
// create keeps the other's table), opened shared through the engine's table and index owner
// (record locks, header lock, keys after the record), and its fields compared with the schema
// before any record is trusted.
#include "club/companion_table.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <thread>

#include "club/money.h"
#include "dbf/index/index_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_table_check.h"
#include "platform/file.h"
#include "platform/file_place.h"

namespace club {
// Makes, opens, checks and edits dBase IV tables kept beside the member table, each driven by a
// schema of fields and index tags. Open creates a missing table when asked, then OpenFile attaches
// the index owner, opens the file and lets CheckFields fill fields_, the map from schema position
// to table field index. Callers look up those indexes through Field, work on raw record images
// with the typed getters and setters, and send the images to disk through Append or Update. Engine
// failures on these paths become ClubError, naming the file, the trouble and the remedy. Reindex
// stands apart and uses its own exclusive handle.
std::vector<CompanionField> LinkedFields(std::initializer_list<CompanionField> own) {
  std::vector<CompanionField> fields = {
      {"MEMBRE", 'N', 10, 0, "record number of the member in Tatamix.dbf"},
      {"NOM", 'C', 100, 0, "the member's surname when the row was written (link check)"},
      {"PRENOM", 'C', 100, 0, "the member's first name (link check)"},
      {"NAISSANCE", 'D', 8, 0, "the member's birth date (link check)"},
  };
  // The link fields stay in front of the table's own, which NamesMembers relies on when it looks
  // at the first field alone.
  fields.insert(fields.end(), own.begin(), own.end());
  return fields;
}

namespace {

namespace fs = std::filesystem;

std::string Name(const fs::path& path) { return path.filename().string(); }

bool HasMemo(const CompanionSchema& schema) {
  for (const CompanionField& f : schema.fields)
    if (f.type == 'M') return true;
  return false;
}

// Works in three stages: write the files in the scratch folder, reopen and verify them there, then
// move them into place. It returns normally when another workstation's table is found in the way,
// so the caller opens whichever table won.
void Create(const fs::path& folder, const CompanionSchema& schema) {
  // The table comes first in this list, then the memo file, then the index; the placing loop below
  // depends on that order.
  const std::vector<fs::path> targets = schema.Files(folder);
  try {
    // A name nobody can guess, so no link planted beforehand is written through.
    platform::ScratchFolder scratch(folder, ".tatamix-club-");
    {
      dbf::DbfFile file(scratch.path() / schema.file);
      file.SetMode(dbf::pmExclusiveCreate);
      file.SetDbfVersion(dbf::dvBase4);
      file.Open();
      file.CreateStructure(FieldDefsOf(schema), 512);
      dbf::TableIndexes& owner = dbf::TableIndexes::Attach(file);
      for (const CompanionTag& tag : schema.tags) owner.OpenIndex(tag.name, tag.expression, dbf::ixExpression, true);
      // The index layer gives up a tag it cannot write rather than fail: a table placed
      // without one would be a damaged register from its first day.
      dbf::IndexFile* index = owner.Production();
      bool whole = schema.tags.empty() || index != nullptr;
      // A null index with tags in the schema has already made whole false, so the short circuit
      // keeps index from being dereferenced.
      for (const CompanionTag& tag : schema.tags) whole = whole && index->FindTag(tag.name) >= 0;
      if (index != nullptr) {
        // Flushed before WriteError is asked, so that a failure on pending index data is counted
        // too.
        index->Flush();
        whole = whole && !index->WriteError();
      }
      if (!whole || file.WriteError() || (file.GetMemoFile() && file.GetMemoFile()->WriteError()))
        throw ClubError("cannot write in " + folder.string() + " (is the disk full?)");
      file.Close();
    }
    {
      // Read back as the next opener will: a write the index layer swallowed shows here.
      dbf::DbfFile file(scratch.path() / schema.file);
      file.SetMode(dbf::pmReadOnly);
      // Attached before Open, as OpenFile does, so this trial goes through the same steps as a
      // normal opening.
      dbf::TableIndexes& owner = dbf::TableIndexes::Attach(file);
      file.Open();
      dbf::IndexFile* index = owner.Production();
      bool whole = !file.ForceClose() && (schema.tags.empty() || index != nullptr);
      for (const CompanionTag& tag : schema.tags) whole = whole && index->FindTag(tag.name) >= 0;
      if (whole && index != nullptr) whole = index->Check().Ok();
      if (!whole) throw ClubError("cannot write in " + folder.string() + " (is the disk full?)");
      file.Close();
    }
    // The contents are forced to disk before any name is put in place; otherwise a power cut could
    // leave a proper name over data that was never written.
    for (const fs::path& target : targets) platform::SyncPath(scratch.path() / target.filename());
    // Table last: until it is there, the files before it are a creation under way (or one
    // that crashed), which the next creator replaces.
    for (size_t i = targets.size(); i-- > 0;) {
      // With a memo and tags, i runs 2, 1, 0: the index, then the memo file, then the table. A
      // schema with neither places the table alone.
      const fs::path from = scratch.path() / targets[i].filename();
      if (i == 0) {
        if (!platform::PlaceNewFile(from, targets[i])) return;  // another workstation made it first
      } else if (!platform::FileExists(targets[0])) {
        // Skipped once a table is in place, since the files beside it then belong to that table.
        fs::rename(from, targets[i]);  // over a file a crashed creation left; a link is replaced, not followed
      }
    }
    // The new names live in the folder's own data, so it is synced as well once they are in place.
    platform::SyncPath(folder);
  } catch (const ClubError&) {
    // These already carry their full message; passing them on here keeps the handler below from
    // wrapping them a second time.
    throw;
  } catch (const std::exception& e) {
    throw ClubError("cannot create " + (folder / schema.file).string() + ": " + e.what() +
                    "; free some space or check the folder's permissions, then try again");
  }
}

}  // namespace

// Compared as string_view, so the characters are compared and not the two pointers. A schema
// without fields names no members.
bool CompanionSchema::NamesMembers() const {
  return !fields.empty() && std::string_view(fields.front().name) == "MEMBRE";
}

// Create tests and places element 0 as the table, so the table must stay first. Each
// replace_extension works on a copy because it changes the path it is called on.
std::vector<fs::path> CompanionSchema::Files(const fs::path& folder) const {
  fs::path table = folder / file;
  std::vector<fs::path> files = {table};
  if (HasMemo(*this)) files.push_back(fs::path(table).replace_extension(".dbt"));
  if (!tags.empty()) files.push_back(fs::path(table).replace_extension(".mdx"));
  return files;
}

dbf::DbfFieldDefs FieldDefsOf(const CompanionSchema& schema) {
  dbf::DbfFieldDefs defs;
  defs.SetVersion(dbf::dvBase4);
  for (const CompanionField& f : schema.fields) defs.Add(f.name, f.type, f.width, f.decimals);
  return defs;
}

// The schema is held by reference, so it must outlive the table; a temporary schema would leave
// schema_ dangling.
CompanionTable::CompanionTable(fs::path path, const CompanionSchema& schema) : path_(std::move(path)), schema_(schema) {}

CompanionTable::~CompanionTable() {
  try {
    // file_ is still null when Open throws before reaching OpenFile, for instance on a missing
    // table, and the object is destroyed all the same.
    if (file_) file_->Close();
  } catch (...) {  // a close that fails loses nothing written: every write went through
  }
}

bool CompanionTable::Exists(const fs::path& folder, const CompanionSchema& schema) {
  return platform::FileExists(folder / schema.file);
}

void CompanionTable::Fail(const std::string& what, const std::string& todo) const {
  throw ClubError(path_.string() + ": " + what + "; " + todo);
}

std::unique_ptr<CompanionTable> CompanionTable::Open(const fs::path& folder, const CompanionSchema& schema,
                                                     bool create, bool write) {
  // Built before the existence test so that its path is ready for the message; no file is touched
  // until OpenFile.
  std::unique_ptr<CompanionTable> table(new CompanionTable(folder / schema.file, schema));
  if (!Exists(folder, schema)) {
    if (!create)
      throw ClubError(table->path_.string() + " is missing; restore it from a backup of the club register, "
                      "or start a season to make an empty one");
    // Whether this call made the table or another workstation did, OpenFile then opens and checks
    // it like any other.
    Create(folder, schema);
  }
  table->OpenFile(write);
  return table;
}

// The order matters: the index owner and the missing-index callback are set before Open, so they
// take part in it, and the fields are checked only once the file is known to be usable.
void CompanionTable::OpenFile(bool write) {
  file_ = std::make_unique<dbf::DbfFile>(path_);
  file_->SetMode(write ? dbf::pmReadWriteOpen : dbf::pmReadOnly);
  dbf::TableIndexes::Attach(*file_);
  bool indexMissing = false;
  // Notes the loss and refuses to drop the table's link to its index. Opening therefore does not
  // alter the table to suit a lost index; Reindex is where the answer is true.
  file_->SetOnIndexMissing([&](bool& deleteLink) {
    indexMissing = true;
    deleteLink = false;
  });
  const std::string restore = "restore the club register from a backup (tatamix-admin check names what is wrong)";
  try {
    file_->Open();
  } catch (const platform::FileError& e) {
    // Told apart from other file errors because it passes by itself: the user needs to wait, not
    // to change permissions or restore a backup.
    if (platform::IsSharingViolation(e.code())) Fail("another program has it open alone", "try again when it is done");
    Fail(e.what(), "check the folder's permissions");
  } catch (const std::exception& e) {
    // Asked here and again after the try, so a missing index gets the reindex advice whether Open
    // throws or returns. Without this test the user would be sent to a backup for a file that can
    // be rebuilt.
    if (indexMissing) Fail(Name(fs::path(path_).replace_extension(".mdx")) + " is missing", "run tatamix-admin reindex");
    Fail(std::string("cannot be read (") + e.what() + ")", restore);
  }
  if (indexMissing) Fail(Name(fs::path(path_).replace_extension(".mdx")) + " is missing", "run tatamix-admin reindex");
  if (file_->ForceClose()) Fail("is not a usable dBase table", restore);
  CheckFields();
  // A schema without tags has no index to demand, so a null MdxFile is accepted for it.
  if (!schema_.tags.empty() && file_->MdxFile() == nullptr)
    Fail("its index " + Name(fs::path(path_).replace_extension(".mdx")) + " cannot be opened", "run tatamix-admin reindex");
}

// Fields are found by name, so a table with extra fields or another order passes; fields_ takes
// the index each one really has. It is filled in schema order, which Field relies on.
void CompanionTable::CheckFields() {
  fields_.clear();
  const dbf::DbfFieldDefs& defs = file_->FieldDefs();
  for (const CompanionField& f : schema_.fields) {
    int index = defs.IndexOf(f.name);
    if (index < 0) Fail(std::string("has no field ") + f.name, "restore the club register from a backup");
    const dbf::DbfFieldDef& def = defs[index];
    // A memo field is compared by type alone. For the others width and decimals count too: a
    // SAISON declared N 4 0 but stored as N 5 0 is refused with "field SAISON is not N(4)".
    if (def.NativeFieldType() != f.type || (f.type != 'M' && (def.Size() != f.width || def.Precision() != f.decimals)))
      Fail(std::string("field ") + f.name + " is not " + f.type + "(" + std::to_string(f.width) + ")",
           "restore the club register from a backup");
    fields_.push_back(index);
  }
  // The loop throws on its first pass, so one layout finding is enough to refuse the table, and
  // just that one is reported.
  for (const std::string& problem : members::FieldLayoutFindings(*file_))
    throw ClubError(problem + "; restore the club register from a backup");
}

// Position i in the schema and in fields_ is the same field. An unknown name is a mistake in the
// calling code, hence logic_error and not ClubError. The search is linear, so look an index up
// once and not for each record.
int CompanionTable::Field(std::string_view name) const {
  for (size_t i = 0; i < schema_.fields.size(); ++i)
    if (name == schema_.fields[i].name) return fields_[i];
  throw std::logic_error("no field " + std::string(name) + " in " + schema_.file);
}

// The count is taken once, so records appended during the walk are not visited. The image handed
// to visit lies in a buffer that the next batch overwrites; a visitor must copy what it wants to
// keep.
void CompanionTable::ForEach(const std::function<void(int32_t, const uint8_t*)>& visit) {
  const int32_t count = file_->RecordCount();
  const int32_t size = file_->RecordSize();
  constexpr int32_t kBatch = 512;
  std::vector<uint8_t> batch(static_cast<size_t>(size) * kBatch);
  for (int32_t first = 1; first <= count;) {
    // For 1200 records the calls ask for 512, 512 and 176, starting at records 1, 513 and 1025.
    int32_t read = file_->ReadRecords(first, std::min(kBatch, count - first + 1), batch.data());
    // A read that yields nothing ends the walk; without this, first would stop advancing and the
    // loop would not end.
    if (read <= 0) break;
    for (int32_t i = 0; i < read; ++i) {
      const uint8_t* record = batch.data() + static_cast<size_t>(i) * size;
      // Deleted records are passed over but still counted in i, so the number given is the
      // record's real place in the table.
      if (!dbf::DbfFile::IsDeleted(record)) visit(first + i, record);
    }
    first += read;
  }
}

// The buffer is sized here, so the caller may pass an empty vector. The deletion mark is not
// looked at: a caller who cares must test the image.
bool CompanionTable::Read(int32_t recNo, std::vector<uint8_t>& record) {
  record.resize(static_cast<size_t>(file_->RecordSize()));
  return file_->ReadRecord(recNo, record.data());
}

std::string_view CompanionTable::Bytes(const uint8_t* record, int field) const {
  return file_->FieldBytes(field, record);
}

std::string CompanionTable::Text(const uint8_t* record, int field) const {
  std::string_view bytes = Bytes(record, field);
  size_t end = bytes.find_last_not_of(' ');
  // Leading blanks are kept. An all-blank field has no last character to cut after, so it is
  // answered as an empty string before end + 1 is computed.
  return end == std::string_view::npos ? std::string() : std::string(bytes.substr(0, end + 1));
}

double CompanionTable::Number(const uint8_t* record, int field) const {
  // Whole numbers (record numbers, years) in the common blank-padded form without the
  // engine's general parse: a window over the register reads two per row.
  std::string_view bytes = Bytes(record, field);
  size_t at = bytes.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  // Nine digits at most, all digits to the end of the field: "      1234" gives 1234 here, while
  // "-5", "12.50" or a value with trailing blanks goes to the engine's parse.
  if (bytes.size() - at <= 9 && bytes.find_first_not_of("0123456789", at) == std::string_view::npos) {
    int64_t whole = 0;
    for (size_t i = at; i < bytes.size(); ++i) whole = whole * 10 + (bytes[i] - '0');
    return static_cast<double>(whole);
  }
  dbf::FieldValue value;
  // A field the engine gives no value for reads as 0, the same as a blank one.
  if (!file_->GetFieldValue(field, dbf::ftFloat, &value, record)) return 0;
  if (const double* d = std::get_if<double>(&value)) return *d;
  if (const int32_t* i = std::get_if<int32_t>(&value)) return *i;
  if (const int64_t* l = std::get_if<int64_t>(&value)) return static_cast<double>(*l);
  return 0;
}

int32_t CompanionTable::Whole(const uint8_t* record, int field) const {
  const double value = Number(record, field);
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
  // 5000000000 and 12.5 both give -1, while a blank field gives 0. The range is settled before the
  // cast, which would be undefined outside it.
  if (!(value >= INT32_MIN && value <= INT32_MAX) || value != std::floor(value)) return -1;
  return static_cast<int32_t>(value);
}

// Only the first byte counts; a blank, an F or a question mark reads as false.
bool CompanionTable::Logical(const uint8_t* record, int field) const {
  std::string_view bytes = Bytes(record, field);
  return !bytes.empty() && (bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y');
}

void CompanionTable::SetText(uint8_t* record, int field, std::string_view bytes) const {
  const dbf::DbfFieldDef& def = file_->FieldDefs()[field];
  uint8_t* at = record + def.Offset();
  // The whole field is blanked first, so a shorter text leaves nothing of the longer one it
  // replaces.
  std::memset(at, ' ', static_cast<size_t>(def.Size()));
  std::memcpy(at, bytes.data(), std::min(bytes.size(), static_cast<size_t>(def.Size())));
}

std::string NumberFieldText(double value, int width, int decimals) {
  // By hand: the stored form has a point whatever the C library's locale says (the program
  // runs under fr_FR, whose printf writes a comma).
  const bool negative = value < 0;
  // The value is rounded once as a whole count of its smallest unit: 12.5 with two decimals
  // becomes 1250, then "12.50", and in width 8 "   12.50".
  const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
  // Beyond 9e17 the cast to long long could overflow, so a run of nines one longer than the field
  // stands in and ends as asterisks below. A NaN fails the comparison and takes the same path.
  std::string digits = scaled < 9e17 ? std::to_string(static_cast<long long>(scaled)) : std::string(width + 1, '9');
  // Zeros are added until one digit stands before the point: 0.05 gives "5", then "005", then
  // "0.05".
  if (decimals > 0) {
    while (digits.size() <= static_cast<size_t>(decimals)) digits.insert(digits.begin(), '0');
    digits.insert(digits.end() - decimals, '.');
  }
  // The sign is added only if something is left after rounding, so -0.001 with two decimals is
  // stored as 0.00 and not -0.00.
  if (negative && scaled != 0) digits.insert(digits.begin(), '-');
  if (digits.size() > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// Uses the width and decimals of the open table's field. A number too large fills the field with
// asterisks without an error, whereas SetCents throws.
void CompanionTable::SetNumber(uint8_t* record, int field, double value) const {
  const dbf::DbfFieldDef& def = file_->FieldDefs()[field];
  SetText(record, field, NumberFieldText(value, def.Size(), def.Precision()));
}

void CompanionTable::SetLogical(uint8_t* record, int field, bool value) const {
  SetText(record, field, value ? "T" : "F");
}

void CompanionTable::SetDate(uint8_t* record, int field, std::string_view yyyymmdd) const {
  SetText(record, field, yyyymmdd);
}

// Reads the raw bytes and not the result of Number, so no amount passes through a double.
std::optional<int64_t> CompanionTable::Cents(const uint8_t* record, int field) const {
  return CentsOfField(Bytes(record, field));
}

void CompanionTable::SetCents(uint8_t* record, int field, int64_t cents) const {
  const dbf::DbfFieldDef& def = file_->FieldDefs()[field];
  const std::optional<std::string> text = FieldOfCents(cents, def.Size(), def.Precision());
  // Refused before SetText runs, so the image still holds the old amount when the error leaves.
  if (!text) Fail("the amount " + FormatAmount(cents) + " does not fit in " + def.FieldName(), "nothing was written");
  SetText(record, field, *text);
}

std::vector<uint8_t> CompanionTable::NewRecord() const {
  std::vector<uint8_t> record(static_cast<size_t>(file_->RecordSize()));
  file_->InitRecord(record.data());
  return record;
}

int32_t CompanionTable::Append(std::vector<uint8_t>& record) {
  try {
    return file_->AppendRecord(record.data());
  } catch (const dbf::DbfWriteError& e) {
    // Fail does not return, so the function needs no value after the catch. Only write errors are
    // reworded here; other exceptions pass through unchanged.
    Fail(std::string("cannot be written (") + e.what() + ")", "nothing was changed; free some space and try again");
  }
}

void CompanionTable::Update(int32_t recNo, const std::function<void(uint8_t*)>& change, int waitMs) {
  std::vector<uint8_t> record(static_cast<size_t>(file_->RecordSize()));
  // A steady clock, so setting the workstation's time neither shortens nor stretches the wait. The
  // limit is looked at after a failed attempt, so even a waitMs of 0 tries once.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    try {
      file_->LockRecordForEdit(recNo, record.data());
      break;
    } catch (const dbf::DbfError& e) {
      if (std::chrono::steady_clock::now() >= until)
        Fail("record " + std::to_string(recNo) + " stays locked by another workstation", "try again later");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The image was filled by the locking call, so change starts from the current record and the
  // columns it leaves alone keep what other workstations wrote.
  change(record.data());
  try {
    file_->PostEditedRecord(recNo, record.data());
  } catch (const dbf::DbfWriteError& e) {
    // The lock is given up before Fail throws, so other workstations need not wait on a record
    // whose write has failed.
    file_->UnlockRecord(recNo);
    Fail("record " + std::to_string(recNo) + " cannot be written (" + e.what() + ")",
         "it is as it was; free some space and try again");
  }
}

void CompanionTable::Empty() {
  try {
    file_->Zap();
  } catch (const dbf::DbfWriteError& e) {
    Fail(std::string("cannot be emptied (") + e.what() + ")", "free some space and try again");
  }
}

std::vector<std::string> CompanionTable::Check() {
  std::vector<std::string> problems;
  const dbf::TableIndexes& owner = dbf::TableIndexes::Attach(*file_);
  if (dbf::IndexFile* index = owner.Production()) {
    // The index's own check is not given the schema, so a tag that is absent altogether is looked
    // for here.
    for (const CompanionTag& tag : schema_.tags)
      if (index->FindTag(tag.name) < 0)
        problems.push_back(Name(index->FileName()) + ": tag " + tag.name + " is missing (tatamix-admin reindex makes it)");
    dbf::IndexCheckReport report = index->Check();
    for (const std::string& p : report.problems) problems.push_back(Name(index->FileName()) + ": " + p);
  }
  return problems;
}

// Opens the table exclusively, because keys added by others during the rebuild would be lost. A
// table that does not exist has nothing to rebuild and gives 0.
int64_t CompanionTable::Reindex(const fs::path& folder, const CompanionSchema& schema) {
  const fs::path path = folder / schema.file;
  if (!platform::FileExists(path)) return 0;
  const fs::path mdx = fs::path(path).replace_extension(".mdx");
  dbf::DbfFile file(path);
  file.SetMode(dbf::pmExclusiveOpen);
  dbf::TableIndexes& owner = dbf::TableIndexes::Attach(file);
  // Set before Open: a damaged or missing index is what this function is run for, so neither may
  // stop the opening.
  owner.SetReplaceUnreadable(true);
  file.SetOnIndexMissing([](bool& deleteLink) { deleteLink = true; });
  try {
    file.Open();
  } catch (const std::exception& e) {
    throw ClubError(path.string() + ": " + e.what() + "; restore the club register from a backup");
  }
  if (file.ForceClose()) throw ClubError(path.string() + ": not a usable table; restore the club register from a backup");
  // Opening every schema tag with its expression brings back tags the index has lost, so the loop
  // below rebuilds them as well.
  for (const CompanionTag& tag : schema.tags) owner.OpenIndex(tag.name, tag.expression, dbf::ixExpression, true);
  int64_t keys = 0;
  for (const auto& index : file.IndexFiles()) {
    file.RebuildIndex(index.get(), "");
    dbf::IndexFile* indexFile = owner.FileOf(index.get());
    if (indexFile == nullptr) continue;
    indexFile->Flush();
    // Asked after the flush and before the check, so a full disk is reported as such and not as
    // damage.
    if (indexFile->WriteError()) throw ClubError("cannot write " + indexFile->FileName().string() + "; free some space");
    dbf::IndexCheckReport report = indexFile->Check();
    if (!report.Ok()) throw ClubError(indexFile->FileName().string() + " still damaged: " + report.problems.front());
    keys += report.keysChecked;
  }
  if (file.MdxFile() == nullptr && !schema.tags.empty()) throw ClubError("cannot create " + mdx.string());
  file.Close();
  return keys;
}

// The table must have been made with LinkedFields; on another, Field throws logic_error for the
// first column it lacks.
LinkColumns LinkColumns::Of(const CompanionTable& table) {
  return {table.Field("MEMBRE"), table.Field("NOM"), table.Field("PRENOM"), table.Field("NAISSANCE")};
}

int32_t LinkColumns::Member(const CompanionTable& table, const uint8_t* record) const {
  return table.Whole(record, member);
}

Fingerprint LinkColumns::Print(const CompanionTable& table, const uint8_t* record) const {
  return {table.Text(record, surname), table.Text(record, firstName), table.Text(record, birth)};
}

// Number and fingerprint are written together, since readers accept a row only when both agree
// with the member record.
void LinkColumns::Set(const CompanionTable& table, uint8_t* record, int32_t recNo, const Fingerprint& print) const {
  table.SetNumber(record, member, recNo);
  table.SetText(record, surname, print.surname);
  table.SetText(record, firstName, print.firstName);
  table.SetDate(record, birth, print.birth);
}

}  // namespace club
