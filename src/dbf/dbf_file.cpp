// The dBase table file. Header: 32 bytes (68 at dBase VII) with version, update date,
// record count, header and record size, production-index flag and language driver; then
// one descriptor per field (32 or 48 bytes), 0x0D, and at dBase VII an optional
// field-properties block. Record n starts at header size + (n - 1) * record size; byte 0
// is the deletion flag; one 0x1A follows the last record. Locks are virtual (see
// PagedFile): the header is page 0, record n page n. An append holds the header lock from
// the choice of its number until its record is counted, and writes the record, then its
// keys, then the count: a crash leaves at worst a record past the header's count, which
// the next append or open gives its keys. Every header write happens under that lock on a
// header read under it. Edits lock the record without waiting, journal its old bytes
// (platform/rewrite_journal.h), and write the record before its keys. A failed write undoes
// the change in every file. Opening writes nothing to a table whose structure is damaged,
// nor to one cut short.
#include "dbf/dbf_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "dbf/dbf_bytes.h"
#include "dbf/language_drivers.h"
#include "dbf/record_pass.h"
#include "platform/numeric_text.h"
#include "platform/rewrite_journal.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace dbf {
namespace {

constexpr int32_t kMaxAppendProbes = 65536;
constexpr int32_t kLastValidDay = 3652059;  // 31/12/9999

std::string FormatHex(uint8_t byte) {
  const char* digits = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 15]};
}

std::string_view TrimRight(std::string_view s) {
  // Wide text fields are mostly blanks: eight at a time first.
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  while (s.size() >= 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + s.size() - 8, 8);
    if (word != kBlanks) break;
    s.remove_suffix(8);
  }
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view TrimBoth(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool ParseInt64(std::string_view text, int64_t& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseDouble(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(value);
}

// A part of a date: blanks around it allowed, otherwise digits only; -1 when it does not parse.
int DatePart(std::string_view text) {
  text = TrimBoth(text);
  int64_t v = 0;
  if (text.empty() || text.front() == '-' || !ParseInt64(text, v) || v > 9999) return -1;
  return static_cast<int>(v);
}

std::string_view Part(std::string_view raw, size_t from, size_t count) {
  if (from >= raw.size()) return {};
  return raw.substr(from, count);
}

bool IsAsteriskFill(std::string_view text) { return text.find_first_not_of('*') == std::string_view::npos; }

bool IsIntegerKind(FieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftMemo || t == ftBlob ||
         t == ftDBaseOle;
}
bool IsStringKind(FieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString; }
bool IsFloatKind(FieldType t) { return t == ftFloat || t == ftCurrency; }

int32_t ClampInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t DoubleToInt64(double d) {
  if (!std::isfinite(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::llround(d));
}

// Puts a number into `dest` in the kind `requested` asks for.
void StoreNumber(FieldValue* dest, FieldType requested, double d, int64_t i, bool isInteger) {
  if (dest == nullptr) return;
  if (requested == ftLargeint) {
    *dest = isInteger ? i : DoubleToInt64(d);
  } else if (IsIntegerKind(requested)) {
    *dest = ClampInt32(isInteger ? i : DoubleToInt64(d));
  } else if (requested == ftBoolean) {
    *dest = isInteger ? i != 0 : d != 0;
  } else if (IsStringKind(requested)) {
    *dest = isInteger ? std::to_string(i) : platform::FormatFloat(d);
  } else {
    *dest = isInteger ? static_cast<double>(i) : d;
  }
}

// A source value as a number; false when it holds none.
bool SourceInt64(const FieldValue& v, int64_t& out) {
  if (auto p = std::get_if<int32_t>(&v)) out = *p;
  else if (auto p = std::get_if<int64_t>(&v)) out = *p;
  else if (auto p = std::get_if<double>(&v)) {
    if (!std::isfinite(*p)) return false;
    out = DoubleToInt64(*p);
  } else if (auto p = std::get_if<bool>(&v)) out = *p ? 1 : 0;
  else if (auto p = std::get_if<std::string>(&v)) {
    double d;
    if (ParseInt64(TrimBoth(*p), out)) return true;
    if (!ParseDouble(TrimBoth(*p), d)) return false;
    out = DoubleToInt64(d);
  }
  return true;
}

bool SourceDouble(const FieldValue& v, double& out) {
  if (auto p = std::get_if<int32_t>(&v)) out = *p;
  else if (auto p = std::get_if<int64_t>(&v)) out = static_cast<double>(*p);
  else if (auto p = std::get_if<double>(&v)) out = *p;
  else if (auto p = std::get_if<bool>(&v)) out = *p ? 1 : 0;
  else if (auto p = std::get_if<std::string>(&v)) return ParseDouble(TrimBoth(*p), out);
  return std::isfinite(out);
}

void LocalNow(std::tm& out) {
  std::time_t t = std::time(nullptr);
  localtime_r(&t, &out);
}

}  // namespace

DbfFile::DbfFile(const std::filesystem::path& fileName) { SetFileName(fileName); }

DbfFile::~DbfFile() {
  try {
    Close();
  } catch (...) {
    // Destructors must not throw.
  }
}

void DbfFile::SetDbfVersion(DbfVersion version) {
  version_ = version;
  fieldDefs_.SetVersion(version);
}

void DbfFile::SetRecordSize(int32_t size) {
  PagedFile::SetRecordSize(size);
  prevBuffer_.assign(static_cast<size_t>(RecordSize()), ' ');
}

std::string DbfFile::MemoFileExtension() const { return version_ == dvFoxPro ? ".fpt" : ".dbt"; }

namespace {
// The sibling of `table` with extension `ext`, in the case the table's own extension uses
// when only that one exists.
std::filesystem::path Sibling(const std::filesystem::path& table, const std::string& ext) {
  std::filesystem::path lower = table;
  lower.replace_extension(ext);
  if (platform::FileExists(lower)) return lower;
  std::filesystem::path upper = table;
  upper.replace_extension(platform::AsciiUpper(ext));
  std::string tableExt = table.extension().string();
  bool upperTable = !tableExt.empty() && tableExt == platform::AsciiUpper(tableExt) && tableExt != std::string(tableExt.size(), '.');
  if (platform::FileExists(upper) || (upperTable && !platform::FileExists(lower))) return upper;
  return lower;
}
}  // namespace

std::filesystem::path DbfFile::MemoFileName() const { return Sibling(FileName(), MemoFileExtension()); }

uint8_t DbfFile::LanguageDriverId() const { return HeaderSize() >= 32 ? Header()[29] : 0; }

bool DbfFile::HasProductionIndexFlag() const {
  return HeaderSize() >= 32 && Header()[28] != 0 && !indexFlagCleared_;
}

const DbfFieldDef* DbfFile::FieldByName(std::string_view name) const {
  int i = fieldDefs_.IndexOf(name);
  return i < 0 ? nullptr : &fieldDefs_[i];
}

void DbfFile::Open() {
  if (opened_) return;
  forceClose_ = false;
  indexNotMaintained_ = false;
  // A rewrite a power cut stopped halfway is undone before anything is read, through a
  // handle of its own: this one may deny others the writing the replay needs.
  if (!IsCreateMode() && platform::RewriteJournal::Pending(FileName())) platform::RewriteJournal::Replay(FileName());
  OpenFile();
  if (IsCreateMode()) {
    opened_ = true;
    return;
  }
  try {
    SetHeaderSize(32);
    ReadHeader();
    uint8_t v = Header()[0];
    switch (v & 7) {
      case 2:
      case 5: version_ = dvFoxPro; break;
      case 3: version_ = Header()[29] != 0 ? dvBase4 : dvBase3; break;
      case 4: version_ = dvBase7; break;
      default:
        if ((v & 0x70) == 0x30) version_ = dvFoxPro;
        else throw DbfError(DbfMessage::kInvalidDbfFile);
    }
    fieldDefs_.SetVersion(version_);
    int32_t recordSize = ReadLE16(Header() + 10);
    int32_t headerSize = ReadLE16(Header() + 8);
    if (recordSize == 0 || headerSize == 0) {
      SetHeaderSize(0);
      SetRecordSize(0);
      forceClose_ = true;
      return;
    }
    // A header that does not fit in the file is a truncated table.
    if (headerSize < DescriptorBase() + 1 || headerSize > CachedSize()) throw DbfError(DbfMessage::kInvalidDbfFile);
    SetRecordSize(recordSize);
    SetHeaderSize(headerSize);

    if (version_ == dvBase7) {
      fileCodePage_ = CodePageFromDriverName(std::string_view(reinterpret_cast<const char*>(Header() + 32), 32));
    } else {
      fileCodePage_ = LanguageDriverById(Header()[29]).codePage;
    }
    useCodePage_ = fileCodePage_ != 0 ? fileCodePage_ : Globals().DefaultOpenCodePage;

    // The descriptors are checked before anything is repaired, so a file refused here is
    // left as it was.
    ReadFieldDescriptors();
    damage_.clear();
    FindHeaderDamage();

    bool hasMemo = std::any_of(fieldDefs_.begin(), fieldDefs_.end(), [](const DbfFieldDef& d) { return d.IsMemo(); });
    if (hasMemo) {
      OpenMemoFile(Mode(), false, 0);
      FindMemoDamage();
    }
    if (!damage_.empty() && !acceptDamage_) {
      std::string text;
      for (const std::string& finding : damage_) text += (text.empty() ? "" : "; ") + finding;
      throw DbfStructureError("The table " + FileName().string() + " is damaged: " + text + ".");
    }
    OpenProductionIndex();
    if (forceClose_) return;
    if (Mode() != pmReadOnly && !indexNotMaintained_ && damage_.empty()) {
      LockHeader();
      try {
        if (NeedLocks()) ReadHeader();
        // Records past the count are appends a crash interrupted: ours to finish. A count
        // past the records is a table cut short, the user's call: opening writes nothing then.
        if (static_cast<int64_t>(ReadLE32(Header() + 4)) < PageCount()) RepairInterruptedAppends();
      } catch (...) {
        UnlockHeader();
        throw;
      }
      UnlockHeader();
    }
    if (hasMemo) Header()[0] |= 0x80;
    else Header()[0] &= 0x7F;
  } catch (...) {
    memoFile_.reset();
    CloseFile();
    throw;
  }
  opened_ = true;
}

void DbfFile::OpenProductionIndex() {
  if (!HasProductionIndexFlag()) return;
  std::filesystem::path mdx = Sibling(FileName(), ".mdx");
  if (platform::FileExists(mdx)) {
    if (!indexFactory_) {
      indexNotMaintained_ = true;
      return;
    }
    std::unique_ptr<TableIndex> index = indexFactory_(IndexOpenRequest{mdx, Mode(), false, useCodePage_});
    if (!index) return;
    TableIndex* added = index.get();
    indexFiles_.push_back(std::move(index));
    mdxFile_ = added;
    for (const std::string& tag : added->TagNames()) indexNames_.emplace_back(tag, added);
    return;
  }
  bool deleteLink = true;
  if (onIndexMissing_) onIndexMissing_(deleteLink);
  // The flag is cleared on disk only with the next change that succeeds: a command that
  // fails (the index cannot be made again, the folder is read-only) leaves it set.
  if (deleteLink) indexFlagCleared_ = true;
  else forceClose_ = true;
}

void DbfFile::OpenMemoFile(PagedFileMode mode, bool autoCreate, int32_t blockSize) {
  std::filesystem::path name = MemoFileName();
  if (version_ == dvFoxPro)
    memoFile_ = std::make_unique<FoxProMemoFile>(name, mode, autoCreate, blockSize, version_);
  else
    memoFile_ = std::make_unique<DbaseMemoFile>(name, mode, autoCreate, blockSize, version_);
  memoFile_->SetValuesHeaded(ValuesHeaded());
  memoFile_->Open();
}

// dBase IV tables with memos (version byte bit 3) and dBase VII ones give every value a
// length header; a dBase III table opened at level 4 for its language driver does not.
bool DbfFile::ValuesHeaded() const {
  return version_ == dvBase7 || (version_ == dvBase4 && (Header()[0] & 0x08) != 0);
}

void DbfFile::FindHeaderDamage() {
  const std::string name = FileName().filename().string();
  // Without its driver such a table opens at dBase III level, and its memos, read as
  // terminated text, run on to the end of the file.
  if (version_ == dvBase3 && (Header()[0] & 0x08) != 0)
    damage_.push_back(name + ": version byte " + FormatHex(Header()[0]) +
                      "h (dBase IV with memos) but no language driver (byte 29 is 0)");
  if (version_ != dvBase3 && version_ != dvBase4) return;  // dBase VII and FoxPro keep more after them
  if (descriptorsEnd_ == 0) {
    damage_.push_back(name + ": no end mark (0Dh) follows its field descriptors within its header of " +
                      std::to_string(HeaderSize()) + " bytes");
  } else if (HeaderSize() > descriptorsEnd_ + 1) {
    // One pad byte after the mark is common; more would shift every record.
    damage_.push_back(name + ": its header length of " + std::to_string(HeaderSize()) + " bytes is not where its " +
                      std::to_string(fieldDefs_.Count()) + " field descriptors end (byte " +
                      std::to_string(descriptorsEnd_) + "): every record would be read shifted");
  }
}

void DbfFile::FindMemoDamage() {
  const std::string name = MemoFileName().filename().string();
  for (const std::string& finding : memoFile_->Damage()) damage_.push_back(name + ": " + finding);
  if (!damage_.empty() || !ValuesHeaded()) return;
  // A block length other than the one the values were written with sends every reference
  // into the middle of some value; the first records tell, without reading the whole table.
  constexpr int32_t kSampledRecords = 32;
  const int32_t sampled = std::min(PageCount(), kSampledRecords);
  if (sampled <= 0 || RecordSize() <= 0) return;
  std::vector<uint8_t> records(static_cast<size_t>(sampled) * static_cast<size_t>(RecordSize()));
  const int32_t read = ReadRecords(1, sampled, records.data());
  int references = 0, missed = 0;
  for (int32_t r = 0; r < read; ++r) {
    const uint8_t* record = records.data() + static_cast<size_t>(r) * static_cast<size_t>(RecordSize());
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
      if (!fieldDefs_[i].IsMemo() || fieldDefs_[i].IsBinary()) continue;
      const std::string_view bytes = TrimRight(FieldBytes(i, record));
      int64_t block = 0;
      size_t at = bytes.find_first_not_of(' ');
      if (at == std::string_view::npos) continue;
      bool digits = true;
      for (; at < bytes.size() && digits; ++at) {
        digits = bytes[at] >= '0' && bytes[at] <= '9';
        block = block * 10 + (bytes[at] - '0');
        if (block > std::numeric_limits<int32_t>::max()) digits = false;
      }
      if (!digits || block == 0) continue;
      ++references;
      if (!memoFile_->ValueStartsAt(static_cast<int32_t>(block))) ++missed;
    }
  }
  if (missed > 0 && missed * 2 >= references)
    damage_.push_back(name + ": " + std::to_string(missed) + " of the first " + std::to_string(references) +
                      " memo references find no value at their block with the header's block length of " +
                      std::to_string(memoFile_->BlockSize()) + " bytes");
}

void DbfFile::ReadFieldDescriptors() {
  fieldDefs_.Clear();
  descriptorsEnd_ = 0;
  hasLockField_ = false;
  hasAutoInc_ = false;
  lockFieldOffset_ = lockFieldSize_ = lockUserLength_ = 0;
  const int32_t base = DescriptorBase();
  const int32_t size = DescriptorSize();
  const int32_t headerSize = HeaderSize();
  const int32_t nameWidth = version_ == dvBase7 ? 32 : 11;
  const int32_t fit = std::max<int32_t>((headerSize - base) / size, 0);
  const uint8_t* header = Header();
  int32_t offset = 1;
  int32_t count = 0;
  for (int32_t i = 1; i <= fit; ++i) {
    const uint8_t* d = header + base + (i - 1) * size;
    std::string name(reinterpret_cast<const char*>(d), static_cast<size_t>(nameWidth));
    name.resize(std::min(name.find('\0'), name.size()));
    name = platform::AsciiUpper(name);
    char letter;
    int32_t fieldSize, decimals, nextAutoInc = 0;
    if (version_ == dvBase7) {
      letter = static_cast<char>(d[32]);
      fieldSize = d[33];
      decimals = d[34];
      nextAutoInc = static_cast<int32_t>(ReadLE32(d + 42));
    } else {
      letter = static_cast<char>(d[11]);
      fieldSize = d[16];
      decimals = d[17];
    }
    if (platform::AsciiUpper(letter) == 'C') {
      fieldSize += decimals * 256;
      decimals = 0;
    }
    if (name.empty()) throw DbfError(DbfMessage::kInvalidDbfFile);
    if (++count > kMaxFieldCount) throw DbfError(DbfMessage::kInvalidFieldCount, count);
    DbfFieldDef def;
    def.SetFieldName(name);
    def.SetOffset(offset);
    def.SetSize(fieldSize);
    def.SetPrecision(decimals);
    def.SetNextAutoInc(nextAutoInc);
    def.SetNativeFieldType(letter);
    if (def.GetFieldType() == ftUnknown) throw DbfError(DbfMessage::kInvalidDbfFile);
    // Declared and forced sizes both have to lie inside the record.
    if (static_cast<int64_t>(offset) + std::max(fieldSize, def.Size()) > RecordSize())
      throw DbfError(DbfMessage::kInvalidDbfFile);
    if (version_ == dvBase7 && def.NativeFieldType() == '+') {
      hasAutoInc_ = true;
      def.SetAutoIncOffset(base + (i - 1) * size + 42);
    }
    if (name == kLockFieldName) {
      def.SetIsLockField(true);
      hasLockField_ = true;
      lockFieldOffset_ = offset;
      lockFieldSize_ = fieldSize;
      lockUserLength_ =
          std::clamp<int32_t>(static_cast<int32_t>(Globals().ComputerName.size()), 0, std::max(fieldSize - 8, 0));
    }
    fieldDefs_.Add(def);
    offset += fieldSize;
    int32_t next = base + i * size;
    if (next < headerSize && header[next] == kHeaderTerminator) {
      descriptorsEnd_ = next + 1;
      break;
    }
  }
  if (count == 0) throw DbfError(DbfMessage::kInvalidFieldCount, 0);
  if (version_ == dvBase7) ReadFieldProperties(base + count * size + 1);
}

void DbfFile::ReadFieldProperties(int32_t start) {
  const int32_t headerSize = HeaderSize();
  if (start + 16 >= headerSize) return;
  const uint8_t* h = Header();
  int32_t count = ReadLE16(h + start);
  int32_t first = ReadLE16(h + start + 2);
  for (int32_t k = 0; k < count; ++k) {
    int64_t at = static_cast<int64_t>(start) + first + static_cast<int64_t>(k) * 15;
    if (at + 15 > headerSize) break;
    const uint8_t* p = h + at;
    int field = ReadLE16(p + 2);
    int kind = p[4];
    int64_t valueAt = static_cast<int64_t>(start) + ReadLE16(p + 11);
    int32_t length = ReadLE16(p + 13);
    if (field < 1 || field > fieldDefs_.Count()) continue;
    DbfFieldDef& def = fieldDefs_[field - 1];
    if (kind == 1) {
      def.SetRequired(true);
      continue;
    }
    if (kind < 2 || kind > 4 || valueAt + length > headerSize) continue;
    const uint8_t* value = h + valueAt;
    if (kind == 2) def.SetMinValue(value, static_cast<size_t>(length));
    if (kind == 3) def.SetMaxValue(value, static_cast<size_t>(length));
    if (kind == 4) def.SetDefaultValue(value, static_cast<size_t>(length));
  }
}

void DbfFile::CreateStructure(const DbfFieldDefs& defs, int32_t memoBlockSize) {
  if (defs.Count() < 1 || defs.Count() > kMaxFieldCount) throw DbfError(DbfMessage::kInvalidFieldCount, defs.Count());
  fieldDefs_.SetVersion(version_);
  const int32_t base = DescriptorBase();
  const int32_t size = DescriptorSize();
  const int64_t headerSize = static_cast<int64_t>(size) * defs.Count() + base + 1;
  if (headerSize > 65535) throw DbfError(DbfMessage::kInvalidFieldCount, defs.Count());
  int64_t recordSize = 1;
  for (const DbfFieldDef& def : defs) recordSize += def.Size();
  if (recordSize > 65535) throw DbfError(DbfMessage::kInvalidRecordSize, static_cast<int>(recordSize));

  SetHeaderSize(0);
  SetRecordSize(0);
  SetPageCount(0);
  SetHeaderSize(static_cast<int32_t>(headerSize));
  uint8_t* h = Header();
  std::memset(h, 0, static_cast<size_t>(headerSize));
  const DbfGlobals& g = Globals();
  if (version_ == dvBase7) {
    h[0] = 0x04;
    std::string driver = LanguageDriverName(g.DefaultCreateCodePage, g.DefaultCreateLocale, false);
    std::memcpy(h + 32, driver.data(), std::min<size_t>(driver.size(), 31));
  } else {
    h[0] = version_ == dvFoxPro ? 0x05 : 0x03;
    h[29] = version_ == dvBase3
                ? 0
                : FindLanguageDriverForCreate(g.DefaultCreateCodePage, g.DefaultCreateLocale, version_ == dvFoxPro);
  }

  fieldDefs_.Clear();
  hasLockField_ = hasAutoInc_ = false;
  int32_t offset = 1;
  bool memo = false;
  for (int i = 0; i < defs.Count(); ++i) {
    DbfFieldDef def = defs[i];
    def.SetFieldName(platform::AsciiUpper(def.FieldName()));
    def.SetOffset(offset);
    memo |= def.IsMemo();
    uint8_t* d = h + base + i * size;
    size_t nameWidth = version_ == dvBase7 ? 31 : 10;
    std::memcpy(d, def.FieldName().data(), std::min(def.FieldName().size(), nameWidth));
    int32_t low = def.Size(), high = def.Precision();
    if (def.NativeFieldType() == 'C') {
      low = def.Size() & 0xFF;
      high = def.Size() >> 8;
    }
    if (version_ == dvBase7) {
      d[32] = static_cast<uint8_t>(def.NativeFieldType());
      d[33] = static_cast<uint8_t>(low);
      d[34] = static_cast<uint8_t>(high);
      if (def.NativeFieldType() == '+') {
        // Counters start at 1, as dBase numbers its first record.
        WriteLE32(d + 42, 1);
        def.SetAutoIncOffset(base + i * size + 42);
        def.SetNextAutoInc(1);
        hasAutoInc_ = true;
      }
    } else {
      d[11] = static_cast<uint8_t>(def.NativeFieldType());
      d[16] = static_cast<uint8_t>(low);
      d[17] = static_cast<uint8_t>(high);
    }
    if (def.FieldName() == kLockFieldName) {
      def.SetIsLockField(true);
      hasLockField_ = true;
      lockFieldOffset_ = offset;
      lockFieldSize_ = def.Size();
      lockUserLength_ = std::clamp<int32_t>(static_cast<int32_t>(g.ComputerName.size()), 0, std::max(def.Size() - 8, 0));
    }
    fieldDefs_.Add(def);
    offset += def.Size();
  }
  h[base + defs.Count() * size] = kHeaderTerminator;
  if (memo) h[0] |= version_ == dvBase3 ? 0x80 : version_ == dvFoxPro ? 0xF0 : 0x88;
  WriteLE16(h + 8, static_cast<uint16_t>(headerSize));
  WriteLE16(h + 10, static_cast<uint16_t>(recordSize));
  SetRecordSize(static_cast<int32_t>(recordSize));
  WriteHeader();
  FlushHeader();
  fileCodePage_ = version_ == dvBase7 ? CodePageFromDriverName(std::string_view(reinterpret_cast<const char*>(h + 32), 32))
                                      : LanguageDriverById(h[29]).codePage;
  useCodePage_ = fileCodePage_ != 0 ? fileCodePage_ : g.DefaultOpenCodePage;
  if (memo && !memoFile_) OpenMemoFile(Mode(), AutoCreate(), memoBlockSize);
}

void DbfFile::WriteHeader() {
  if (HeaderSize() < 32) return;
  std::tm now;
  LocalNow(now);
  Header()[1] = static_cast<uint8_t>(now.tm_year % 256);
  Header()[2] = static_cast<uint8_t>(now.tm_mon + 1);
  Header()[3] = static_cast<uint8_t>(now.tm_mday);
  // Under the header lock, which every append holds until its record is counted: the end
  // of the file seen here is the real one, and the byte cannot land on a new record.
  LockHeader();
  PagedFile::WriteHeader();
  if (RecordSize() > 0) WriteBlock(&kEndOfFile, 1, PageOffset(PageCount() + 1));
  UnlockHeader();
}

void DbfFile::LockHeader() {
  if (headerLocks_++ == 0) LockPage(0, true);
}

void DbfFile::UnlockHeader() {
  if (headerLocks_ > 0 && --headerLocks_ == 0) UnlockPage(0);
}

void DbfFile::RecordLockRange(uint64_t first, uint64_t last, uint64_t& offset, uint64_t& length) {
  // Record p is locked at kVirtualLockBase - p, or over its own bytes: both ranges run from
  // record 1 to the last number there can be.
  if (VirtualLocks()) {
    offset = kVirtualLockBase - last;
    length = last - first + 1;
  } else {
    offset = static_cast<uint64_t>(PageOffset(static_cast<int32_t>(first)));
    length = (last - first + 1) * static_cast<uint64_t>(std::max<int32_t>(RecordSize(), 1));
  }
}

bool DbfFile::LockAllRecords(int32_t except, bool unlock) {
  constexpr uint64_t kLast = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  auto range = [&](uint64_t first, uint64_t last) {  // record numbers, first <= last
    uint64_t offset, length;
    RecordLockRange(first, last, offset, length);
    return unlock ? Stream().Unlock(offset, length) == platform::LockResult::Ok
                  : Stream().Lock(offset, length) == platform::LockResult::Ok;
  };
  if (except < 1) return range(1, kLast);
  const auto own = static_cast<uint64_t>(except);
  if (own > 1 && !range(1, own - 1)) return false;
  if (own < kLast && !range(own + 1, kLast)) {
    if (own > 1 && !unlock) LockAllRecords(except, true);  // nothing half held stays
    return false;
  }
  return true;
}

void DbfFile::LockFreeRecords(int32_t except) {
  constexpr uint64_t kLast = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  const auto count = static_cast<uint64_t>(std::max<int32_t>(RecordCount(), 0));
  uint64_t offset, length;
  for (uint64_t r = 1; r <= count; ++r) {
    if (r == static_cast<uint64_t>(std::max(except, 0))) continue;
    RecordLockRange(r, r, offset, length);
    Stream().Lock(offset, length);  // one held elsewhere stays theirs
  }
  if (count < kLast) {
    RecordLockRange(count + 1, kLast, offset, length);
    Stream().Lock(offset, length);
  }
}

bool DbfFile::RecordLockedElsewhere(int32_t recNo) {
  if (!NeedLocks() || recNo < 1) return false;
  uint64_t offset, length;
  RecordLockRange(static_cast<uint64_t>(recNo), static_cast<uint64_t>(recNo), offset, length);
  return Stream().WriteLockedElsewhere(offset, length);
}

void DbfFile::BeginPost() {
  if (!NeedLocks() || Stream().GetAccess() != platform::Access::ReadWrite) return;
  if (postLocks_++ > 0) return;
  // A hold lasts as long as its copy; anything but another holder's lock lets the post go.
  while (Stream().Lock(kPostGateByte, 1, /*exclusive=*/false) == platform::LockResult::Violation)
    platform::SleepMs(10);
}

void DbfFile::EndPost() {
  if (postLocks_ > 0 && --postLocks_ == 0) Stream().Unlock(kPostGateByte, 1);
}

bool DbfFile::TryHoldStill(int32_t ownRecord) {
  if (heldExcept_ >= 0) throw std::logic_error("TryHoldStill: the table is held already");
  if (!NeedLocks()) {
    heldExcept_ = ownRecord < 1 ? 0 : ownRecord;
    return true;
  }
  LockHeader();
  if (Stream().GetAccess() == platform::Access::ReadWrite) {
    if (Stream().Lock(kPostGateByte, 1, /*exclusive=*/true) == platform::LockResult::Violation) {
      UnlockHeader();
      return false;
    }
    // Every record no one else holds: other dBase programs, which know no gate, keep still.
    if (!LockAllRecords(ownRecord, false)) LockFreeRecords(ownRecord);
  } else if (!LockAllRecords(ownRecord, false)) {
    // A read-only handle cannot keep posts out by the gate: only every record lock does.
    UnlockHeader();
    return false;
  }
  heldExcept_ = ownRecord < 1 ? 0 : ownRecord;
  // No key change can start now; one under way was part of a post or an append, which
  // hold the gate or the header and have ended, so these are free at once.
  for (auto& index : indexFiles_) index->HoldTrees();
  return true;
}

void DbfFile::ReleaseHold() {
  if (heldExcept_ < 0) return;
  if (NeedLocks()) {
    for (auto it = indexFiles_.rbegin(); it != indexFiles_.rend(); ++it) (*it)->ReleaseTrees();
    LockAllRecords(heldExcept_, true);  // only this holder's locks go
    if (Stream().GetAccess() == platform::Access::ReadWrite) Stream().Unlock(kPostGateByte, 1);
    UnlockHeader();
  }
  heldExcept_ = -1;
}

void DbfFile::SetIndexFlag(bool set) {
  if (HeaderSize() < 32) return;
  RewriteHeader([&](uint8_t* header) {
    header[28] = set ? 1 : 0;
    indexFlagCleared_ = false;
  });
}

void DbfFile::RewriteHeader(const std::function<void(uint8_t*)>& change) {
  if (HeaderSize() < 32) return;
  LockHeader();
  try {
    if (NeedLocks()) ReadHeader();  // the count others left must not be written back stale
    if (change) change(Header());
    WriteHeader();
  } catch (...) {
    UnlockHeader();
    throw;
  }
  UnlockHeader();
}

void DbfFile::Close() {
  for (auto& index : indexFiles_) index->CloseIndex();
  if (memoFile_) memoFile_->Close();
  memoFile_.reset();
  CloseFile();
  if (mdxFile_) {
    std::erase_if(indexNames_, [&](const auto& entry) { return entry.second == mdxFile_; });
    std::erase_if(indexFiles_, [&](const auto& index) { return index.get() == mdxFile_; });
    mdxFile_ = nullptr;
  }
  prevBuffer_.clear();
  opened_ = false;
}

bool DbfFile::ReadRecord(int32_t recNo, uint8_t* record) {
  if (recNo < 1 || RecordSize() <= 0) return false;
  return ReadPage(recNo, record) == RecordSize();
}

int32_t DbfFile::ReadRecords(int32_t first, int32_t count, uint8_t* records) {
  const int32_t size = RecordSize();
  if (first < 1 || count <= 0 || size <= 0) return 0;
  count = std::min(count, INT32_MAX / size);
  return ReadBlock(records, count * size, PageOffset(first)) / size;
}

std::string_view DbfFile::FieldBytes(int fieldIndex, const uint8_t* record) const {
  const DbfFieldDef& def = fieldDefs_[fieldIndex];
  return std::string_view(reinterpret_cast<const char*>(record + def.Offset()), static_cast<size_t>(def.Size()));
}

bool DbfFile::GetFieldValue(int fieldIndex, FieldType requested, FieldValue* dest, const uint8_t* record) const {
  if (fieldIndex < 0 || fieldIndex >= fieldDefs_.Count()) return false;
  const DbfFieldDef& def = fieldDefs_[fieldIndex];
  const uint8_t* p = record + def.Offset();
  const char letter = def.NativeFieldType();
  if (requested == ftUnknown) requested = def.GetFieldType();

  if (def.IsBinary()) {
    const int width = letter == 'I' || letter == '+' ? 4 : 8;
    if (std::all_of(p, p + width, [](uint8_t b) { return b == 0; })) return false;
    if (width == 4) {
      int32_t v = static_cast<int32_t>(ReadBE32(p) ^ 0x80000000u);
      StoreNumber(dest, requested, v, v, true);
      return true;
    }
    uint64_t bits = ReadBE64(p);
    if (letter == 'O') {
      bits = (bits & 0x8000000000000000ull) ? bits ^ 0x8000000000000000ull : ~bits;
      double value = BitsToDouble(bits);
      if (!std::isfinite(value)) return false;  // no number was ever stored as that
      StoreNumber(dest, requested, value, 0, false);
      return true;
    }
    double msecs = BitsToDouble(bits);
    if (!std::isfinite(msecs)) return false;
    // Outside 01/01/0001 .. 31/12/9999 no date exists: the zero date-time, as for an invalid date.
    if (msecs < kMSecsPerDay || msecs >= (kLastValidDay + 1.0) * kMSecsPerDay) msecs = kZeroDateDays * kMSecsPerDay;
    if (dest != nullptr) {
      if (requested == ftDate) *dest = ClampInt32(DoubleToInt64(std::floor(msecs / kMSecsPerDay)));
      else if (IsStringKind(requested)) *dest = platform::FormatDateTime(MSecsToDateTime(msecs));
      else *dest = msecs;
    }
    return true;
  }

  const std::string_view raw = FieldBytes(fieldIndex, record);
  const std::string_view text = letter == 'C' ? TrimRight(raw) : TrimBoth(raw);
  if (text.empty()) return false;
  // dBase writes ? in a logical it does not know; other programs fill a number that did not
  // fit, or was never set, with asterisks. Neither is a value.
  if (letter == 'L' && text.front() == '?') return false;
  if ((letter == 'N' || letter == 'F') && IsAsteriskFill(text)) return false;
  if (dest == nullptr) return true;
  if (IsStringKind(requested)) {
    *dest = std::string(text);
    return true;
  }
  switch (letter) {
    case 'C': {
      double d = 0;
      ParseDouble(TrimBoth(text), d);
      StoreNumber(dest, requested, d, 0, false);
      return true;
    }
    case 'N':
    case 'F':
    case 'M':
    case 'B':
    case 'G': {
      if (IsIntegerKind(requested) || requested == ftLargeint) {
        int64_t i = 0;
        if (!ParseInt64(text, i)) {
          // "80,00" (written under a comma locale) is 80; anything else that is no integer, 0.
          const platform::NumericReading n =
              letter == 'N' || letter == 'F' ? platform::ReadNumericText(text) : platform::NumericReading{};
          i = n.kind == platform::NumericKind::kCommaDecimal ? DoubleToInt64(n.value) : 0;
        }
        StoreNumber(dest, requested, 0, i, true);
      } else {
        double d = 0;
        if (!ParseDouble(text, d)) {
          const platform::NumericReading n = platform::ReadNumericText(text);
          d = n.kind == platform::NumericKind::kCommaDecimal ? n.value : 0;
        }
        StoreNumber(dest, requested, d, 0, false);
      }
      return true;
    }
    case 'L': {
      bool value = text.front() == 'T' || text.front() == 't';
      if (requested == ftBoolean) *dest = value;
      else StoreNumber(dest, requested, value ? 1 : 0, value ? 1 : 0, true);
      return true;
    }
    case 'D':
    case 'T': {
      int year = DatePart(Part(raw, 0, 4));
      int month = DatePart(Part(raw, 4, 2));
      int day = DatePart(Part(raw, 6, 2));
      if (year < 0) year = 1;
      if (month < 0) month = 1;
      if (day < 0) day = 1;
      if (year < 100 && raw.size() >= 2 && raw[0] == ' ' && raw[1] == ' ') {
        std::tm now;
        LocalNow(now);
        int threshold = now.tm_year + 1900 - 50;
        year += threshold / 100 * 100;
        if (year < threshold) year += 100;
      }
      double dateTime = 0;  // the zero date for an invalid one
      if (platform::IsValidDate(year, month, day)) dateTime = platform::EncodeDate(year, month, day);
      if (letter == 'T' && def.GetFieldType() == ftDateTime && requested == ftDateTime && dateTime != 0) {
        auto timePart = [&](size_t from) {
          std::string_view part = Part(raw, from, 2);
          return part.empty() || TrimBoth(part).empty() ? 0 : DatePart(part);
        };
        int hour = timePart(8), minute = timePart(10), second = timePart(12);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) dateTime = 0;
        else dateTime += platform::EncodeTime(hour, minute, second);
      }
      if (requested == ftDateTime) *dest = DateTimeToMSecs(dateTime);
      else if (requested == ftDate) *dest = DateTimeToDays(dateTime);
      else StoreNumber(dest, requested, dateTime, 0, false);
      return true;
    }
    default: return false;
  }
}

void DbfFile::SetFieldValue(int fieldIndex, FieldType requested, uint8_t* record, const FieldValue* source) const {
  if (fieldIndex < 0 || fieldIndex >= fieldDefs_.Count()) return;
  const DbfFieldDef& def = fieldDefs_[fieldIndex];
  uint8_t* p = record + def.Offset();
  const size_t size = static_cast<size_t>(def.Size());
  const char letter = def.NativeFieldType();
  if (requested == ftUnknown) requested = def.GetFieldType();
  auto setNull = [&] { std::memset(p, def.IsBinary() ? 0 : ' ', size); };
  auto putText = [&](std::string_view text, bool rightAlign) {
    std::memset(p, ' ', size);
    size_t n = std::min(text.size(), size);
    std::memcpy(p + (rightAlign ? size - n : 0), text.data(), n);
  };
  if (source == nullptr) return setNull();

  // Dates arrive as days (ftDate) or milliseconds (ftDateTime); anything else is taken as
  // a platform date-time.
  auto sourceDateTime = [&](double& dateTime) {
    if (auto s = std::get_if<std::string>(source)) {
      auto parsed = platform::ParseDateTime(*s);
      if (!parsed) return false;
      dateTime = *parsed;
      return true;
    }
    double d;
    if (!SourceDouble(*source, d)) return false;
    if (requested == ftDate) dateTime = DaysToDateTime(ClampInt32(DoubleToInt64(d)));
    else if (requested == ftDateTime) dateTime = MSecsToDateTime(d);
    else dateTime = d;
    return dateTime >= DaysToDateTime(1) && dateTime < DaysToDateTime(kLastValidDay + 1);
  };

  switch (letter) {
    case 'C': {
      if (auto s = std::get_if<std::string>(source)) {
        std::string_view text(*s);
        text = text.substr(0, std::min(text.find('\0'), text.size()));
        return putText(text, false);
      }
      int64_t i;
      double d;
      if (std::holds_alternative<double>(*source) && SourceDouble(*source, d)) return putText(platform::FormatFloat(d), false);
      if (SourceInt64(*source, i)) return putText(std::to_string(i), false);
      return setNull();
    }
    case 'N':
    case 'F': {
      if (IsIntegerKind(requested) || requested == ftLargeint) {
        int64_t i;
        if (!SourceInt64(*source, i)) return setNull();
        return putText(FormatIntWidth(i, static_cast<int>(size)), false);
      }
      double d;
      if (!SourceDouble(*source, d)) return setNull();
      if (!IsFloatKind(requested) && def.Precision() == 0 && std::trunc(d) == d && std::fabs(d) < 9e18)
        return putText(FormatIntWidth(static_cast<int64_t>(d), static_cast<int>(size)), false);
      return putText(platform::FormatNumericText(d, static_cast<int>(size), def.Precision()), false);
    }
    case 'M':
    case 'B':
    case 'G': {
      int64_t block;
      if (!SourceInt64(*source, block) || block <= 0) return setNull();
      return putText(FormatIntWidth(block, static_cast<int>(size)), false);
    }
    case 'L': {
      bool value;
      if (auto b = std::get_if<bool>(source)) value = *b;
      else if (auto s = std::get_if<std::string>(source)) {
        if (s->empty()) return setNull();
        value = (*s)[0] == 'T' || (*s)[0] == 't';
      } else {
        int64_t i;
        if (!SourceInt64(*source, i)) return setNull();
        value = i != 0;
      }
      *p = value ? 'T' : 'F';
      return;
    }
    case 'D':
    case 'T': {
      double dateTime;
      if (!sourceDateTime(dateTime)) return setNull();
      platform::Date date = platform::DecodeDate(dateTime);
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year, date.month, date.day);
      std::string text = buffer;
      if (letter == 'T') {
        int hour, minute, second, ms;
        platform::DecodeTime(dateTime, hour, minute, second, ms);
        std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", hour, minute, second);
        text += buffer;
      }
      return putText(text, false);
    }
    case 'I':
    case '+': {
      int64_t i;
      if (!SourceInt64(*source, i)) return setNull();
      WriteBE32(p, static_cast<uint32_t>(ClampInt32(i)) ^ 0x80000000u);
      return;
    }
    case 'O': {
      double d;
      if (!SourceDouble(*source, d)) return setNull();
      uint64_t bits = DoubleBits(d);
      WriteBE64(p, d >= 0 ? DoubleBits(-d) | 0x8000000000000000ull : ~bits);
      return;
    }
    case '@': {
      double dateTime;
      if (!sourceDateTime(dateTime)) return setNull();
      WriteBE64(p, DoubleBits(DateTimeToMSecs(dateTime)));
      return;
    }
    default: return;
  }
}

void DbfFile::InitRecord(uint8_t* record) const {
  std::memset(record, ' ', static_cast<size_t>(RecordSize()));
  for (const DbfFieldDef& def : fieldDefs_) {
    if (def.IsBinary()) std::memset(record + def.Offset(), 0, static_cast<size_t>(def.Size()));
    if (version_ == dvBase7 && def.HasDefault())
      std::memcpy(record + def.Offset(), def.DefaultValue(), static_cast<size_t>(def.Size()));
  }
}

void DbfFile::RequireIndexesMaintained() const {
  if (indexNotMaintained_)
    throw DbfError(DbfMessage::kIndexNotMaintained, Sibling(FileName(), ".mdx").string());
}

void DbfFile::StampLockField(uint8_t* record) {
  if (!hasLockField_ || lockFieldSize_ <= 0) return;
  std::vector<uint8_t> stamp(static_cast<size_t>(std::max(lockFieldSize_, 8)), ' ');
  uint8_t* field = record + lockFieldOffset_;
  // A fresh record's lock field is blank: its counter starts from 0.
  uint16_t counter = lockFieldSize_ >= 2 && !(field[0] == ' ' && field[1] == ' ') ? ReadLE16(field) : 0;
  WriteLE16(stamp.data(), static_cast<uint16_t>(counter + 1));
  std::tm now;
  LocalNow(now);
  stamp[2] = static_cast<uint8_t>(now.tm_hour);
  stamp[3] = static_cast<uint8_t>(now.tm_min);
  stamp[4] = static_cast<uint8_t>(now.tm_sec);
  stamp[5] = static_cast<uint8_t>(now.tm_year % 256);
  stamp[6] = static_cast<uint8_t>(now.tm_mon + 1);
  stamp[7] = static_cast<uint8_t>(now.tm_mday);
  const std::string& computer = Globals().ComputerName;
  std::memcpy(stamp.data() + 8, computer.data(), static_cast<size_t>(lockUserLength_));
  std::memcpy(field, stamp.data(), static_cast<size_t>(lockFieldSize_));
}

// Called with the header lock held and the header fresh: the counters are taken from it
// and advanced in it, and reach the file with the record count.
void DbfFile::AssignAutoIncValues(uint8_t* record) {
  if (!hasAutoInc_) return;
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    DbfFieldDef& def = fieldDefs_[i];
    if (def.NativeFieldType() != '+' || def.AutoIncOffset() + 4 > HeaderSize()) continue;
    int32_t value = NeedLocks() ? static_cast<int32_t>(ReadLE32(Header() + def.AutoIncOffset())) : def.NextAutoInc();
    WriteBE32(record + def.Offset(), static_cast<uint32_t>(value) ^ 0x80000000u);
    WriteLE32(Header() + def.AutoIncOffset(), static_cast<uint32_t>(value) + 1);
    def.SetNextAutoInc(static_cast<int32_t>(static_cast<uint32_t>(value) + 1));
  }
}

void DbfFile::ThrowWriteError(bool indexFailed, std::string detail) {
  if (detail.empty()) detail = WriteErrorText();
  ClearWriteError();
  DbfWriteError error(indexFailed ? DbfMessage::kWriteIndexError : DbfMessage::kWriteError);
  error.SetDetail(std::move(detail));
  throw error;
}

std::string DbfFile::UndoIndexChanges(size_t touched, const std::function<void(TableIndex&)>& undo) {
  std::string detail;
  for (size_t i = 0; i < touched && i < indexFiles_.size(); ++i) {
    TableIndex& index = *indexFiles_[i];
    if (index.IndexWriteError() && detail.empty()) detail = index.IndexWriteErrorText();
    index.ClearIndexWriteError();
    try {
      undo(index);
    } catch (const std::exception&) {
      // Best effort: the failure being reported is the first one.
    }
    index.ClearIndexWriteError();
  }
  return detail;
}

// A slot inside the file that no holder has written: binary zeros, but for an end-of-file
// byte that may have been put where its deletion flag goes. A written record's flag is a
// blank or '*'.
bool DbfFile::IsUnwrittenRecord(int32_t recNo) {
  const size_t recordSize = static_cast<size_t>(RecordSize());
  appendBuffer_.resize(recordSize + 1);
  if (ReadPage(recNo, appendBuffer_.data()) != RecordSize()) return false;
  if (appendBuffer_[0] != 0 && appendBuffer_[0] != kEndOfFile) return false;
  return std::all_of(appendBuffer_.begin() + 1, appendBuffer_.begin() + static_cast<std::ptrdiff_t>(recordSize),
                     [](uint8_t b) { return b == 0; });
}

// With the header lock held and the header fresh. An append counts its record last, so
// records past the header's count were left by one that ended (a crash) after writing its
// record, perhaps before its keys: they get their keys (again) and are counted. Without
// an index to follow the records (none open), only the count is set right.
void DbfFile::RepairInterruptedAppends() {
  if (Mode() == pmReadOnly || HeaderSize() < 32) return;
  const int32_t count = PageCount();
  const int64_t stated = ReadLE32(Header() + 4);
  if (stated == count) return;
  std::vector<uint8_t> image(static_cast<size_t>(RecordSize()));
  for (int64_t n = std::max<int64_t>(stated, 0) + 1; n <= count && !indexFiles_.empty(); ++n) {
    const auto recNo = static_cast<int32_t>(n);
    if (IsUnwrittenRecord(recNo) || !LockPage(recNo, false)) continue;
    if (ReadPage(recNo, image.data()) == RecordSize()) {
      for (auto& index : indexFiles_) {
        index->DeleteKeys(recNo, image.data());
        index->InsertKeys(recNo, image.data());
      }
    }
    UnlockPage(recNo);
  }
  WriteLE32(Header() + 4, static_cast<uint32_t>(count));
  WriteHeader();
}

int32_t DbfFile::AppendRecord(uint8_t* record) {
  RequireIndexesMaintained();
  if (WriteError()) ThrowWriteError(false);  // an earlier write on another path failed
  // The header lock is held from the choice of the number until the record is counted:
  // appends follow one another, and every holder sees the file's real end.
  LockHeader();
  int32_t recNo = 0;
  try {
    if (NeedLocks()) ReadHeader();
    RepairInterruptedAppends();
    recNo = PageCount() + 1;
    for (int32_t probes = 0;; ++recNo) {
      // A number locked elsewhere is a record some peer is appending without the header
      // lock; a number whose slot another holder left unwritten is free.
      if (LockPage(recNo, false)) {
        if (recNo > PageCount() || IsUnwrittenRecord(recNo)) break;
        UnlockPage(recNo);
      }
      if (++probes > kMaxAppendProbes || recNo == std::numeric_limits<int32_t>::max())
        throw DbfError(DbfMessage::kRecordLocked);
    }
    AppendLocked(recNo, record);
  } catch (...) {
    if (recNo > 0) UnlockPage(recNo);
    UnlockHeader();
    throw;
  }
  UnlockPage(recNo);
  UnlockHeader();
  return recNo;
}

// The append proper, record and header locked. Order on disk: the record (its memo values
// are already written), its keys, then the record count; a failure undoes what was done,
// in reverse order, and nothing of the append stays in any file.
void DbfFile::AppendLocked(int32_t recNo, uint8_t* record) {
  const auto recordSize = static_cast<size_t>(RecordSize());
  const std::vector<uint8_t> savedHeader(Header(), Header() + HeaderSize());
  std::vector<int32_t> savedCounters;
  for (const DbfFieldDef& def : fieldDefs_) savedCounters.push_back(def.NextAutoInc());
  auto restoreHeader = [&] {
    std::memcpy(Header(), savedHeader.data(), savedHeader.size());
    for (int i = 0; i < fieldDefs_.Count(); ++i) fieldDefs_[i].SetNextAutoInc(savedCounters[static_cast<size_t>(i)]);
  };

  AssignAutoIncValues(record);
  try {
    for (auto& index : indexFiles_) index->CheckKeyViolation(record);
  } catch (...) {
    restoreHeader();
    throw;
  }
  StampLockField(record);

  // What the record's write covers is kept, to be put back when the append fails.
  const int64_t position = PageOffset(recNo);
  const int64_t oldSize = FileSize();
  std::vector<uint8_t> oldSlot(recordSize + 1);
  const int32_t held = std::max(ReadBlock(oldSlot.data(), static_cast<int32_t>(recordSize + 1), position), 0);
  // The last record carries the end-of-file byte in the same write.
  const bool last = recNo > PageCount();
  appendBuffer_.assign(record, record + recordSize);
  if (last) appendBuffer_.push_back(kEndOfFile);
  WriteBlock(appendBuffer_.data(), static_cast<int32_t>(appendBuffer_.size()), position);
  auto undoRecord = [&] {
    if (held > 0) WriteBlock(oldSlot.data(), held, position);
    if (FileSize() > oldSize) SetFileSize(oldSize);
  };
  if (WriteError()) {
    std::string detail = WriteErrorText();
    undoRecord();
    restoreHeader();
    ThrowWriteError(false, detail);
  }

  size_t touched = 0;
  auto undoKeys = [&] {
    return UndoIndexChanges(touched, [&](TableIndex& index) { index.DeleteKeys(recNo, record); });
  };
  try {
    while (touched < indexFiles_.size()) {
      TableIndex& index = *indexFiles_[touched++];
      index.InsertKeys(recNo, record);
      if (index.IndexWriteError()) {
        std::string detail = undoKeys();
        undoRecord();
        restoreHeader();
        ClearWriteError();
        ThrowWriteError(true, detail);
      }
    }
  } catch (const DbfWriteError&) {
    throw;
  } catch (...) {
    undoKeys();
    undoRecord();
    restoreHeader();
    ClearWriteError();
    throw;
  }

  WriteLE32(Header() + 4, ReadLE32(Header() + 4) + 1u);
  if (indexFlagCleared_ && mdxFile_ == nullptr) Header()[28] = 0;
  WriteHeader();
  if (!NeedLocks()) {
    // Alone, the header waits for the close, but a counter left behind by a crash would
    // give its numbers out twice: the counters are written now.
    for (const DbfFieldDef& def : fieldDefs_)
      if (def.NativeFieldType() == '+' && def.AutoIncOffset() + 4 <= HeaderSize())
        WriteBlock(Header() + def.AutoIncOffset(), 4, def.AutoIncOffset());
  }
  if (WriteError()) {
    std::string detail = WriteErrorText();
    ClearWriteError();
    undoKeys();
    undoRecord();
    restoreHeader();
    WriteHeader();  // the old header back over what part of the new one was stored
    ThrowWriteError(false, detail);
  }
  if (Header()[28] == 0) indexFlagCleared_ = false;
}

void DbfFile::LockRecordForEdit(int32_t recNo, uint8_t* record) {
  RequireIndexesMaintained();
  if (recNo < 1 || recNo > PageCount()) throw DbfError(DbfMessage::kInvalidRecordNumber, recNo);
  if (!LockPage(recNo, false)) throw DbfError(DbfMessage::kRecordLocked);
  if (ReadPage(recNo, record) != RecordSize()) {
    UnlockPage(recNo);
    throw DbfError(DbfMessage::kInvalidRecordNumber, recNo);
  }
  std::memcpy(prevBuffer_.data(), record, static_cast<size_t>(RecordSize()));
  if (hasLockField_) {
    StampLockField(record);
    WritePage(recNo, record);
  }
}

void DbfFile::PostEditedRecord(int32_t recNo, const uint8_t* record) {
  // The record first, then its keys, as an append does; a failure puts back both the
  // keys and the record's disk image.
  if (WriteError()) ThrowWriteError(false);
  // A record over several sectors could be stored half old, half new by a power cut: its
  // old bytes are journaled first, and the journal stays until the record and its keys are
  // written and synced (or put back), so the next open puts it back whole.
  platform::RewriteJournal journal;
  const auto offset = static_cast<uint64_t>(PageOffset(recNo));
  const auto size = static_cast<size_t>(RecordSize());
  if (platform::RewriteJournal::Needed(offset, size)) {
    try {
      journal.Begin(Stream(), offset, {prevBuffer_.data(), size}, {record, size}, PageLockByte(recNo));
    } catch (const platform::FileError& e) {
      SetWriteError(e.what());
      ThrowWriteError(false);
    }
  }
  WritePage(recNo, record);
  if (WriteError()) {
    std::string detail = WriteErrorText();
    ClearWriteError();
    WritePage(recNo, prevBuffer_.data());
    if (!WriteError()) journal.End();
    ThrowWriteError(false, detail);
  }
  size_t touched = 0;
  auto undo = [&] {
    std::string detail = UndoIndexChanges(
        touched, [&](TableIndex& index) { index.UpdateKeys(recNo, record, prevBuffer_.data()); });
    ClearWriteError();
    WritePage(recNo, prevBuffer_.data());
    if (!WriteError()) journal.End();
    ClearWriteError();
    return detail;
  };
  try {
    while (touched < indexFiles_.size()) {
      TableIndex& index = *indexFiles_[touched++];
      index.UpdateKeys(recNo, prevBuffer_.data(), record);
      if (index.IndexWriteError()) ThrowWriteError(true, undo());
    }
  } catch (const DbfWriteError&) {
    throw;
  } catch (...) {
    undo();
    throw;
  }
  if (journal.Active()) {
    try {
      Stream().Sync();
    } catch (const platform::FileError& e) {
      // Not known to be stored: taken back and reported as any failed write. Should the
      // old bytes not reach the disk either, the journal left puts them back at the next open.
      SetWriteError(e.what());
      const std::string detail = WriteErrorText();
      ClearWriteError();
      undo();
      ThrowWriteError(false, detail);
    }
    journal.End();
  }
  UnlockPage(recNo);
}

void DbfFile::NotifyRecordDeleted(int32_t recNo, const uint8_t* record) {
  for (auto& index : indexFiles_) index->RecordDeleted(recNo, record);
}

void DbfFile::Zap() {
  RequireIndexesMaintained();
  // Under the header lock, so that no append is between its record and its count, and
  // autoincrement counters others advanced are kept.
  LockHeader();
  if (NeedLocks()) ReadHeader();
  SetPageCount(0);
  WriteLE32(Header() + 4, 0);
  if (indexFlagCleared_ && mdxFile_ == nullptr) Header()[28] = 0;
  WriteHeader();
  UnlockHeader();
  // The indexes follow what the table now holds even when the header could not be
  // written: no key may point past the end.
  std::string detail = WriteErrorText();
  bool failed = WriteError();
  ClearWriteError();
  for (auto& index : indexFiles_) RebuildIndex(index.get(), "");
  if (failed) ThrowWriteError(false, detail);
}

TableIndex* DbfFile::IndexFileByName(std::string_view name) const {
  std::string upper = platform::AsciiUpper(std::string(name));
  for (const auto& [tag, index] : indexNames_)
    if (platform::AsciiUpper(tag) == upper) return index;
  for (const auto& index : indexFiles_)
    if (index->IndexFileName() == std::filesystem::path(name)) return index.get();
  return nullptr;
}

TableIndex* DbfFile::AddIndexFile(std::unique_ptr<TableIndex> index, bool production, bool setFlag) {
  TableIndex* added = index.get();
  indexFiles_.push_back(std::move(index));
  for (const std::string& tag : added->TagNames()) indexNames_.emplace_back(tag, added);
  if (production) {
    mdxFile_ = added;
    indexNotMaintained_ = false;
    if (setFlag) SetIndexFlag(true);
  }
  return added;
}

void DbfFile::RebuildIndex(TableIndex* index, const std::string& tagName) {
  if (index == nullptr) return;
  index->BeginRebuild(tagName);
  RecordPass pass([this](int32_t first, int32_t count, uint8_t* out) { return ReadRecords(first, count, out); },
                  RecordSize(), PageCount());
  while (const uint8_t* record = pass.Next()) index->InsertKeys(pass.RecNo(), record);
  index->EndRebuild();
}

namespace {

// The index files' mode for a table opened in `mode`, to open or to create one.
PagedFileMode IndexMode(PagedFileMode mode, bool create) {
  switch (mode) {
    case pmExclusiveCreate:
    case pmExclusiveOpen: return create ? pmExclusiveCreate : pmExclusiveOpen;
    case pmReadOnly: return pmReadOnly;
    default: return create ? pmReadWriteCreate : pmReadWriteOpen;
  }
}

}  // namespace

IndexOpenRequest DbfFile::IndexRequest(const std::filesystem::path& fileName, bool create, bool autoCreate) const {
  return IndexOpenRequest{fileName, IndexMode(Mode(), create), autoCreate, useCodePage_};
}

std::filesystem::path DbfFile::ProductionIndexName() const { return Sibling(FileName(), ".mdx"); }

std::unique_ptr<TableIndex> DbfFile::OpenIndexFile(const IndexOpenRequest& request) const {
  return indexFactory_ ? indexFactory_(request) : nullptr;
}

void DbfFile::NameIndex(const std::string& tag, TableIndex* index) { indexNames_.emplace_back(tag, index); }

void DbfFile::ForgetIndexName(const std::string& tag, const TableIndex* index) {
  const std::string upper = platform::AsciiUpper(tag);
  std::erase_if(indexNames_, [&](const auto& entry) {
    return (index == nullptr || entry.second == index) && platform::AsciiUpper(entry.first) == upper;
  });
}

void DbfFile::DropIndexFile(TableIndex* index) {
  if (index == nullptr) return;
  try {
    index->CloseIndex();
  } catch (const std::exception&) {
    // Given up either way; what it could not write is lost with it.
  }
  std::erase_if(indexNames_, [&](const auto& entry) { return entry.second == index; });
  if (mdxFile_ == index) mdxFile_ = nullptr;
  std::erase_if(indexFiles_, [&](const auto& owned) { return owned.get() == index; });
}

void DbfFile::BeginExclusive() {
  PagedFile::BeginExclusive();
  if (memoFile_) memoFile_->BeginExclusive();
  for (auto& index : indexFiles_) index->BeginIndexExclusive();
}

void DbfFile::EndExclusive() {
  for (auto& index : indexFiles_) index->EndIndexExclusive();
  if (memoFile_) memoFile_->EndExclusive();
  PagedFile::EndExclusive();
}

}  // namespace dbf
