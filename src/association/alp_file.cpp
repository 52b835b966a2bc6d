// The association engine's handle.
//
// On disk: dBase keeps a 32-byte header and 32- or 48-byte field descriptors ending at 0Dh,
// then records behind a 1-byte prefix ("*" when deleted). Paradox keeps a header of fixed
// layout (types, then names after the table name, the code page of its text at 6Ah from
// Paradox 4 on), then data blocks of 1 to 32 KiB chained both ways; a block starts with
// next, previous and the offset of its last record, and deleted records are taken out of
// their block. Clarion keeps an 85-byte header, 27-byte
// descriptors, keys, pictures and arrays, then records behind a 5-byte prefix (10h flag when
// deleted). The private format keeps an 85-byte header, 3-byte descriptors and names.
//
// Blocks: Paradox blocks as stored; for the other families runs of 32768 bytes' worth of
// records. Only the first 2048 bytes are parsed, so every descriptor and name must lie there.
// Chains are checked at open: every block number names a block of the file and no walk
// visits more blocks than the file holds.
//
// Changes: a handle that changes a record takes the change lock (one byte far above the
// data) and re-reads the header first, so a change by another process is never overwritten
// by what this handle read before.
#include "association/alp_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/codepage.h"
#include "platform/numbers.h"
#include "platform/numeric_text.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "platform/rewrite_journal.h"

namespace association {
namespace {

// Three little-endian 16-bit words, read at 0, 2 and 4 by LoadBlock. Records follow directly, so
// record i of a block starts at 6 + (i - 1) * recordLength_.
constexpr size_t kParadoxBlockHeader = 6;
constexpr size_t kRunBytes = 32768;
constexpr double kParadoxDayOffset = 693594.0;  // day number of 30/12/1899 counting 1/1/0001 as 1
constexpr double kClarionDayOffset = 36161.0;   // Clarion's day number of 30/12/1899
constexpr double kMsPerDay = 86400000.0;
// Checked before SplitDateTime turns the day into an int64_t: converting a double that does not
// fit the integer type is undefined behaviour.
constexpr double kMaxDateTimeDays = 1e9;
// Both the pause between two tries and the step by which LockTable counts its waiting, so the
// timeout is measured in pauses, not by a clock.
constexpr int kLockRetryMs = 10;
// Far above any record, below the bytes the file layer uses to emulate sharing.
constexpr uint64_t kChangeLockByte = 0xFFFFFFE0u;

// Strips blanks and zero bytes from both ends. A text of nothing else lets b run up to e and gives
// an empty string.
std::string TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}

// The view borrows the caller's bytes, so it must not outlive them. Text that fills its field to
// the last byte has no zero, and then the whole field is returned.
std::string_view UpToZero(Bytes bytes) {
  const char* p = reinterpret_cast<const char*>(bytes.data());
  size_t n = 0;
  while (n < bytes.size() && p[n] != '\0') ++n;
  return {p, n};
}

// A zero-terminated string starting at `offset` that must end inside `bytes`.
std::string ZeroTerminated(Bytes bytes, size_t offset, size_t& end) {
  // The checked read is what stops the search: without a zero byte, ReadU8 throws
  // std::out_of_range at the end of `bytes`, and Open or LockTable reports an invalid file.
  size_t i = offset;
  while (ReadU8(bytes, i) != 0) ++i;
  // `offset` is a copy, so a caller may pass one variable as both start and `end`. ParseParadox
  // and ParsePrivate do this to walk from one name to the next.
  end = i + 1;
  return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, i - offset);
}

// Succeeds only when the whole trimmed text is a number that fits: "  42 " gives 42, while "12.5",
// a blank text and a number beyond 64 bits are refused.
bool ParseWhole(std::string_view text, int64_t& out) {
  std::string t = TrimBlanks(text);
  std::string_view v = t;
  // std::from_chars takes a minus sign but no plus sign, so a leading plus has to go first.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && p == v.data() + v.size();
}

// Digits of `text[from, from + count)` as a number; false when any is not a digit.
bool ReadDigits(std::string_view text, size_t from, size_t count, int& out) {
  // Checked before anything is read, so a date field shorter than 8 bytes fails here for its
  // missing part. After a failure on a later character `out` holds a partial number; Decode
  // replaces it with a default.
  if (from + count > text.size()) return false;
  out = 0;
  for (size_t i = from; i < from + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// Right-aligned in `field`, blanks before; asterisks when the text does not fit.
void PutRightAligned(MutableBytes field, std::string_view text) {
  if (text.size() > field.size()) {
    std::fill(field.begin(), field.end(), static_cast<uint8_t>('*'));
    return;
  }
  size_t pad = field.size() - text.size();
  std::fill(field.begin(), field.begin() + static_cast<ptrdiff_t>(pad), static_cast<uint8_t>(' '));
  std::memcpy(field.data() + pad, text.data(), text.size());
}

// Text longer than the field is cut at the field's width without an error; shorter text is filled
// up with `pad`.
void PutPadded(MutableBytes field, std::string_view text, uint8_t pad) {
  size_t n = std::min(text.size(), field.size());
  std::memcpy(field.data(), text.data(), n);
  std::fill(field.begin() + static_cast<ptrdiff_t>(n), field.end(), pad);
}

// Paradox numbers: big-endian with the sign bit inverted.
int64_t ParadoxInt(Bytes b) {
  // The width of the field picks the format, not its kind. 80 00 00 05 gives 5 and 7F FF FF FF
  // gives -1. A one-byte field throws, which GetField reports as an invalid file.
  if (b.size() >= 4) return static_cast<int32_t>(ReadBE32(b, 0) ^ 0x80000000u);
  if (b.size() >= 2) return static_cast<int16_t>(ReadBE16(b, 0) ^ 0x8000u);
  throw std::out_of_range("association: short number field");
}

// A set top bit marks a number that is not negative, and only that bit is cleared; otherwise all
// bits are inverted. 1.0 is stored as BF F0 and zeros, -1.0 as 40 0F followed by FF bytes.
double ParadoxDouble(Bytes b) {
  uint64_t bits = ReadBE64(b, 0);
  bits = (bits & 0x8000000000000000ull) ? (bits & 0x7FFFFFFFFFFFFFFFull) : ~bits;
  return BitsToDouble(bits);
}

void PutParadoxDouble(MutableBytes b, double v) {
  uint64_t bits = DoubleBits(v);
  // Negative zero has its sign bit set but must not take the inverted form. The test against 0.0
  // sends it down the other branch, so it is stored and read back as plain zero.
  bits = std::signbit(v) && v != 0.0 ? ~bits : (bits | 0x8000000000000000ull);
  WriteBE64(b, 0, bits);
}

// Paradox BCD, 17 bytes: the first holds the sign (80h set when not negative), 40h and the
// decimal places; then 32 digits, one per half byte, the last ones the decimals. A negative
// number has every digit inverted.
std::optional<double> ParadoxBcd(Bytes b) {
  // With a first byte of C2h and digits ending in 12345 the result is 123.45: the sign bit is set,
  // so not negative, and the low six bits give 2 decimals. The digits are gathered in a double, so
  // only about the first 15 to 17 significant ones survive.
  const uint8_t head = ReadU8(b, 0);
  const bool negative = (head & 0x80) == 0;
  const int decimals = head & 0x3F;
  if (decimals > 32) return std::nullopt;
  double v = 0;
  for (size_t i = 0; i < 32; ++i) {
    uint8_t byte = ReadU8(b, 1 + i / 2);
    int digit = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    if (negative) digit = 15 - digit;
    // A half byte that is no decimal digit makes the whole number unreadable; Decode then hands
    // out the stored bytes instead.
    if (digit > 9) return std::nullopt;
    v = v * 10 + digit;
  }
  v /= std::pow(10.0, decimals);
  return negative ? -v : v;
}

bool PutParadoxBcd(MutableBytes b, double value, int decimals) {
  decimals = std::clamp(decimals, 0, 32);
  if (!std::isfinite(value)) return false;
  std::string digits;
  for (char c : platform::FormatFixedPoint(std::fabs(value), decimals))
    if (c >= '0' && c <= '9') digits += c;
  // Leading zeros go before the length test, so that they do not count against the 32 digits. A
  // value that rounds to zero leaves an empty string here.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.size() > 32) return false;
  // The digits left after rounding decide as well: -0.001 with 2 decimals has none, and is stored
  // as a zero that is not negative.
  const bool negative = value < 0 && !digits.empty();
  digits.insert(0, 32 - digits.size(), '0');
  WriteU8(b, 0, static_cast<uint8_t>((negative ? 0x40 : 0xC0) | decimals));
  for (size_t i = 0; i < 32; i += 2) {
    int high = digits[i] - '0', low = digits[i + 1] - '0';
    if (negative) {
      high = 15 - high;
      low = 15 - low;
    }
    WriteU8(b, 1 + i / 2, static_cast<uint8_t>((high << 4) | low));
  }
  return true;
}

bool FitsIn(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

// A value as a whole number or a floating one, when it is a number at all.
bool AsInteger(const Value& v, int64_t& out) {
  if (auto* i = std::get_if<int64_t>(&v)) {
    out = *i;
    return true;
  }
  if (auto* d = std::get_if<double>(&v)) {
    // The limit lies just under the largest int64_t, about 9.22e18, so std::llround cannot
    // overflow. It rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) return false;
    out = static_cast<int64_t>(std::llround(*d));
    return true;
  }
  if (auto* b = std::get_if<bool>(&v)) {
    out = *b ? 1 : 0;
    return true;
  }
  return false;
}

// Takes floating and whole numbers but, unlike AsInteger, no bool. NaN and infinity are refused
// although `out` has been set, so callers must look at the result first.
bool AsDouble(const Value& v, double& out) {
  if (auto* d = std::get_if<double>(&v)) {
    out = *d;
    return std::isfinite(*d);
  }
  if (auto* i = std::get_if<int64_t>(&v)) {
    // A whole number beyond 2^53 may lose its last digits here, since a double has 53 bits of
    // precision.
    out = static_cast<double>(*i);
    return true;
  }
  return false;
}

// Days and milliseconds of a date-time, kept apart so times do not drift.
void SplitDateTime(double dt, int64_t& days, int64_t& ms) {
  // Rounding down rather than toward zero keeps the time part from being negative: -1.25 splits
  // into day -2 and 64800000 ms, which is three quarters of a day.
  double whole = std::floor(dt);
  days = static_cast<int64_t>(whole);
  ms = static_cast<int64_t>(std::llround((dt - whole) * kMsPerDay));
  // Rounding can fill up the day: 0.9999999999 gives 86400000 ms, which must become the next day
  // at 0 ms.
  if (ms >= 86400000) {
    ++days;
    ms -= 86400000;
  }
}

bool AllEqual(Bytes b, uint8_t v) {
  return std::all_of(b.begin(), b.end(), [v](uint8_t x) { return x == v; });
}

// Clarion DECIMAL: packed digits, the first nibble the sign (non-zero: negative).
double UnpackDecimal(Bytes b, int decimals) {
  // Bytes 01 23 45 with 2 decimals have the sign nibble 0 and the digits 12345, so the result is
  // 123.45; F1 23 45 gives -123.45. A nibble above 9 counts as 9. The field needs at least one
  // byte, which CheckLayout ensures.
  double v = 0;
  for (size_t i = 0; i < b.size() * 2; ++i) {
    if (i == 0) continue;
    int nibble = (i % 2 == 0) ? (b[i / 2] >> 4) : (b[i / 2] & 0x0F);
    v = v * 10 + std::min(nibble, 9);
  }
  v /= std::pow(10.0, decimals);
  return (b[0] >> 4) != 0 ? -v : v;
}

bool PackDecimal(MutableBytes b, double value, int decimals) {
  double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
  // One nibble is kept for the sign, so 3 bytes hold 5 digits. With 2 decimals 123.45 fits as
  // 12345, while 1000.00 scales to 100000 and is refused before any byte is changed.
  size_t digits = b.size() * 2 - 1;
  if (scaled >= std::pow(10.0, static_cast<double>(digits))) return false;
  std::fill(b.begin(), b.end(), 0);
  // Runs from the last nibble to the first digit and stops before nibble 0, the sign. Even
  // positions are the high half of a byte, odd ones the low half.
  for (size_t i = b.size() * 2 - 1; i >= 1; --i) {
    int d = static_cast<int>(std::fmod(scaled, 10.0));
    scaled = std::floor(scaled / 10.0);
    if (i % 2 == 0) b[i / 2] = static_cast<uint8_t>(b[i / 2] | (d << 4));
    else b[i / 2] = static_cast<uint8_t>(b[i / 2] | d);
  }
  // The loop has used up `scaled`, so the rounded size is worked out again. A negative value that
  // rounds to zero, such as -0.001 with 2 decimals, gets no sign.
  if (value < 0 && std::round(std::fabs(value) * std::pow(10.0, decimals)) != 0) b[0] |= 0xF0;
  return true;
}

FieldKind DBaseKind(char type, int length, int decimals) {
  switch (type) {
    case 'C': return fkString;
    case 'D': return fkDate;
    case 'N':
    case 'F':
      if (decimals > 0) return fkFloat;
      // The two widths are those of the longest values: "-32768" has 6 characters and
      // "-2147483648" has 11. A whole-number field of any other width is read as a float.
      if (length == 6) return fkSmallInt;
      if (length == 11) return fkInteger;
      return fkFloat;
    case 'L': return fkLogical;
    case 'M': return fkMemo;
    default: return fkBytes;  // passed through as stored
  }
}

// A type number not listed is no error: the field counts as bytes and Decode passes it through, so
// a table with such a field can still be opened.
FieldKind ParadoxKind(int type) {
  switch (type) {
    case 0x01: return fkString;
    case 0x02: return fkDate;
    case 0x03: return fkSmallInt;
    case 0x04: return fkInteger;
    case 0x05: return fkCurrency;
    case 0x06: return fkFloat;
    case 0x09: return fkLogical;
    case 0x0C: return fkMemo;
    case 0x0D: return fkBlob;
    case 0x0E: return fkFmtMemo;
    case 0x0F: return fkParadoxOle;
    case 0x10: return fkGraphic;
    case 0x14: return fkTime;
    case 0x15: return fkDateTime;
    case 0x16: return fkAutoInc;
    case 0x17: return fkBCD;
    case 0x18: return fkBytes;
    default: return fkBytes;
  }
}

FieldKind ClarionKind(int type, const std::string& name) {
  switch (type) {
    case 1: {
      // Dates and whole numbers share type 1 and the same 32-bit storage, so only the field's name
      // tells them apart. The match ignores letter case and position: "BirthDate" makes a date,
      // "Number" a whole number.
      return platform::AsciiUpper(name).find("DATE") != std::string::npos ? fkDate : fkInteger;
    }
    case 2: return fkFloat;
    case 3: return fkString;
    case 4: return fkGraphic;
    // Types 5 and 6 share a kind but not a layout: type 5 is one unsigned byte, type 6 a signed
    // 16-bit number. Decode and Encode therefore look at storedType as well as at the kind.
    case 5:
    case 6: return fkSmallInt;
    case 7: return fkArray;
    case 8: return fkFloat;
    default: return fkBytes;
  }
}

// Program text to the OEM code page, as dBase and Clarion strings are written.
std::string ToOem(const std::string& text) {
  try {
    return platform::ConvertCodePage(platform::kAnsiCodePage, platform::kOemCodePage, text);
  } catch (const std::exception&) {
    // When the conversion fails the text is written as it came, rather than the whole field being
    // refused.
    return text;
  }
}

}  // namespace

// Reset swallows a failing close, so that error cannot escape from the destructor.
AlpFile::~AlpFile() { Reset(); }

std::string AlpFile::FromTableText(std::string_view bytes) const {
  // Code page 0 means that the table names none that needs converting; its bytes then pass
  // unchanged. ToTableText follows the same rule, so text read and written back stays the same.
  if (codePage_ == 0) return std::string(bytes);
  return platform::ConvertCodePage(codePage_, platform::kAnsiCodePage, bytes);
}

std::string AlpFile::ToTableText(std::string_view text) const {
  if (codePage_ == 0) return std::string(text);
  return platform::ConvertCodePage(platform::kAnsiCodePage, codePage_, text);
}

// Tells whether a text survives being stored. It is converted to the code page used on disk and
// back, and any character that has no counterpart there makes the two texts differ.
bool AlpFile::KeepsText(std::string_view ansi) const {
  // Must name the same code page as Encode uses: the OEM one for dBase and Clarion strings, the
  // table's own for the other families.
  const int stored = family_ == fmDBase || family_ == fmClarion ? platform::kOemCodePage : codePage_;
  if (stored == 0 || stored == platform::kAnsiCodePage) return true;
  try {
    const std::string bytes = platform::ConvertCodePage(platform::kAnsiCodePage, stored, ansi);
    return platform::ConvertCodePage(stored, platform::kAnsiCodePage, bytes) == ansi;
  } catch (const std::exception&) {
    return false;  // a code page this machine lacks keeps nothing for sure
  }
}

std::string_view AlpFile::FormatName() const { return association::FormatName(format_); }

// Brings the members back to their unopened state. The destructor, Close, a failed Open and a
// failed LockTable all rely on it, so a new member that describes the open table has to be cleared
// here too.
void AlpFile::Reset() {
  if (file_.IsOpen()) {
    try {
      file_.Close();
    } catch (...) {
      // Resetting cannot fail: a close that does is forgotten with the handle.
    }
  }
  file_ = platform::File();
  format_ = 0;
  family_ = fmNone;
  recordLength_ = prefixLength_ = 0;
  recordCount_ = deletedCount_ = recordsInFile_ = 0;
  firstBlock_ = lastBlock_ = blocksInFile_ = 0;
  firstRecordOffset_ = 0;
  blockSize_ = recordsPerRun_ = 0;
  header_.clear();
  fields_.clear();
  buffer_.reset();
  where_ = Where::kBefore;
  codePage_ = 0;
  locked_ = false;
}

AlpResult AlpFile::Open(const std::filesystem::path& path, bool readOnly, bool exclusive) {
  // An open handle is not silently reopened; the caller has to call Close first.
  if (IsOpen()) return AlpResult::kInvalidHandle;
  AlpResult r;
  try {
    r = OpenFile(path, readOnly, exclusive);
  } catch (const std::out_of_range&) {
    r = AlpResult::kInvalidFile;
  }
  // The parsers may fail halfway, with some fields and counts already set. Reset drops those
  // together with the file.
  if (r != AlpResult::kOk) Reset();
  return r;
}

AlpResult AlpFile::OpenFile(const std::filesystem::path& path, bool readOnly, bool exclusive) {
  try {
    // A record rewrite a power cut stopped halfway is undone before the file is read.
    if (platform::RewriteJournal::Pending(path)) platform::RewriteJournal::Replay(path);
    file_ = platform::File::Open(path, readOnly ? platform::Access::ReadOnly : platform::Access::ReadWrite,
                                 exclusive ? platform::Share::DenyWrite : platform::Share::DenyNone);
  } catch (const std::exception&) {
    // A journal that cannot be replayed ends here too, so a table is not opened with a rewrite
    // still left half done.
    return AlpResult::kCannotOpen;
  }
  return LoadHeader();
}

// Builds the handle's whole picture of the table from the file. Open calls it once, and LockTable
// again after each lock it takes, so it clears the counts, fields and code page first. A checked
// read may throw std::out_of_range from here; both callers turn that into kInvalidFile.
AlpResult AlpFile::LoadHeader() {
  // The zeros stand in for what a file shorter than the buffer does not supply.
  header_.assign(kHeaderBufferSize, 0);
  try {
    file_.ReadAt(header_.data(), header_.size(), 0);
  } catch (const std::exception&) {
    return AlpResult::kCannotRead;
  }
  format_ = RecognizeFormat(header_);
  if (format_ == 0) return AlpResult::kUnsupportedFormat;
  family_ = FamilyOf(format_);
  prefixLength_ = static_cast<size_t>(PrefixLength(family_));
  fields_.clear();
  codePage_ = 0;
  recordCount_ = deletedCount_ = recordsInFile_ = 0;
  firstBlock_ = lastBlock_ = blocksInFile_ = 0;

  AlpResult r = AlpResult::kUnsupportedFormat;
  switch (family_) {
    case fmDBase: r = ParseDBase(); break;
    case fmParadox: r = ParseParadox(); break;
    case fmClarion: r = ParseClarion(); break;
    case fmPrivate: r = ParsePrivate(); break;
    case fmNone: break;
  }
  if (r != AlpResult::kOk) return r;
  // Has to come before the code below, which divides by recordLength_: CheckLayout refuses a
  // length of 0.
  if ((r = CheckLayout()) != AlpResult::kOk) return r;

  if (family_ == fmParadox) {
    buffer_ = std::make_unique<IBuffer>(blockSize_, kParadoxBlockHeader, recordLength_);
    if ((r = CheckParadoxChains()) != AlpResult::kOk) return r;
  } else {
    // Records beyond the end of the file do not exist, whatever the header says.
    uint64_t size = 0;
    try {
      size = file_.Size();
    } catch (const std::exception&) {
      return AlpResult::kCannotRead;
    }
    // The division drops a last record that is only partly there. If the header claims 1000
    // records and the file holds 950, both recordsInFile_ and recordCount_ go down by 50.
    const int64_t stored = size > firstRecordOffset_ ? static_cast<int64_t>((size - firstRecordOffset_) / recordLength_) : 0;
    if (recordsInFile_ > stored) {
      recordCount_ -= recordsInFile_ - stored;
      recordsInFile_ = stored;
      deletedCount_ = std::min(deletedCount_, recordsInFile_);
      recordCount_ = std::max<int64_t>(recordCount_, 0);
    }
    // Records of 100 bytes give runs of 327 records, or 32700 bytes. The minimum of 1 is for
    // records longer than kRunBytes, which would otherwise give runs of none.
    recordsPerRun_ = std::max<size_t>(1, kRunBytes / recordLength_);
    blockSize_ = recordsPerRun_ * recordLength_;
    buffer_ = std::make_unique<IBuffer>(blockSize_, 0, recordLength_);
    firstBlock_ = 1;
    // Rounds up: 1000 records in runs of 327 make 4 blocks. Without records this is 0 while
    // firstBlock_ stays 1, and Step takes the 0 as the sign of an empty table.
    lastBlock_ = static_cast<int>((recordsInFile_ + static_cast<int64_t>(recordsPerRun_) - 1) /
                                  static_cast<int64_t>(recordsPerRun_));
  }
  // The handle stands before the first record again, and the new buffer holds no block. Whoever
  // needs the earlier record must go back to it with GoTo.
  where_ = Where::kBefore;
  return AlpResult::kOk;
}

// Takes the change lock and reads the header anew, which loses the current record. To change a
// record a caller notes Position, locks, returns with GoTo and then calls Update or Delete; those
// two and Append do not take the lock themselves.
AlpResult AlpFile::LockTable(int timeoutMs) {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  // Locks are not counted: a second call changes nothing, and a single UnlockTable releases the
  // lock.
  if (locked_) return AlpResult::kOk;
  for (int waited = 0;; waited += kLockRetryMs) {
    platform::LockResult l = file_.Lock(kChangeLockByte, 1, true);
    if (l == platform::LockResult::Ok) break;
    if (l == platform::LockResult::Failed) return AlpResult::kCannotWrite;
    // Tested after a try, so a timeout of 0 still makes one attempt. With 25 there are four, after
    // 0, 10, 20 and 30 ms of pauses.
    if (waited >= timeoutMs) return AlpResult::kTableLocked;
    platform::SleepMs(kLockRetryMs);
  }
  locked_ = true;
  // Another holder may have changed counts, blocks or the record itself since we read them.
  const size_t recordLength = recordLength_, fieldCount = fields_.size();
  const int format = format_;
  AlpResult r;
  try {
    r = LoadHeader();
  } catch (const std::out_of_range&) {
    r = AlpResult::kInvalidFile;
  }
  // The caller may still hold a record area laid out for the old table, so the format, record
  // length and number of fields must be the same as before the lock.
  if (r == AlpResult::kOk && (format_ != format || recordLength_ != recordLength || fields_.size() != fieldCount))
    r = AlpResult::kInvalidFile;  // the table was rebuilt under us: the caller's record no longer fits
  // What the handle knew no longer matches the file: closing it (and with it the lock) is the
  // one state in which nothing is written from a stale picture.
  if (r != AlpResult::kOk) Reset();
  return r;
}

AlpResult AlpFile::UnlockTable() {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  if (!locked_) return AlpResult::kOk;
  // Cleared before the outcome is known, so after a failed unlock the next LockTable asks for the
  // lock again instead of taking it for held.
  locked_ = false;
  return file_.Unlock(kChangeLockByte, 1) == platform::LockResult::Ok ? AlpResult::kOk : AlpResult::kCannotWrite;
}

// Field list sane: record long enough for its fields, no field of length 0.
AlpResult AlpFile::CheckLayout() {
  // Rules out the zero by which LoadHeader would divide, and a record too short for its own
  // prefix.
  if (recordLength_ == 0 || recordLength_ < prefixLength_) return AlpResult::kInvalidFile;
  size_t end = 0;
  for (const FieldDef& f : fields_) {
    // Decode reads the first byte of some fields without a check of its own, so an empty field
    // must not get past this point.
    if (f.length == 0) return AlpResult::kInvalidFile;
    end = std::max(end, f.offset + f.length);
  }
  // Offsets count from behind the prefix. A 100-byte record with a 1-byte prefix has room for
  // fields up to byte 99; unused bytes after the last field are allowed.
  if (end > recordLength_ - prefixLength_) return AlpResult::kInvalidFile;
  if (family_ != fmParadox && recordLength_ == prefixLength_) return AlpResult::kInvalidFile;
  return AlpResult::kOk;
}

AlpResult AlpFile::ParseDBase() {
  Bytes h = header_;
  recordsInFile_ = ReadLE32(h, 4);
  // Still includes the deleted records, since this header has no count of them; RecordCount walks
  // the records to find the real number.
  recordCount_ = recordsInFile_;
  firstRecordOffset_ = ReadLE16(h, 8);
  recordLength_ = ReadLE16(h, 10);
  // These two formats have descriptors of 48 bytes starting at 68, the others 32 bytes starting at
  // 32. The offsets of type, length and decimals move with them, so they must be chosen together.
  const bool wide = format_ == 3 || format_ == 4;
  const size_t descSize = wide ? 48 : 32;
  const size_t typeAt = wide ? 32 : 11, lengthAt = wide ? 33 : 16, decimalsAt = wide ? 34 : 17;
  size_t pos = wide ? 68 : 32;
  size_t offset = 0;
  // Without the 0Dh mark, the loop runs on until a checked read leaves the header buffer and
  // throws, which makes the file invalid.
  while (ReadU8(h, pos) != 0x0D) {
    Bytes d = FieldAt(h, pos, descSize);
    FieldDef f;
    f.number = static_cast<int>(fields_.size()) + 1;
    f.name = std::string(UpToZero(d.first(11)));
    f.storedType = d[typeAt];
    f.length = d[lengthAt];
    f.decimals = d[decimalsAt];
    f.kind = DBaseKind(static_cast<char>(f.storedType), static_cast<int>(f.length), f.decimals);
    f.offset = offset;
    offset += f.length;
    fields_.push_back(std::move(f));
    pos += descSize;
  }
  // `pos` is now the place of the 0Dh mark, so the first record has to start behind it.
  if (firstRecordOffset_ <= pos) return AlpResult::kInvalidFile;
  return AlpResult::kOk;
}

AlpResult AlpFile::ParseParadox() {
  Bytes h = header_;
  recordLength_ = ReadLE16(h, 0);
  firstRecordOffset_ = ReadLE16(h, 2);
  // The size is stored in units of 1024 bytes: a 4 means blocks of 4096.
  blockSize_ = static_cast<size_t>(ReadU8(h, 5)) * 1024;
  recordCount_ = ReadLE32(h, 6);
  firstBlock_ = ReadLE16(h, 14);
  lastBlock_ = ReadLE16(h, 16);
  const size_t n = ReadU8(h, 33);
  // Paradox 4 and later name the code page of their text; Paradox 3 tables name none.
  if (format_ != 9) {
    const int codePage = ReadLE16(h, 0x6A);
    // A code page that this machine does not have leaves codePage_ at 0, and the table's text then
    // passes unconverted.
    if (codePage != platform::kAnsiCodePage && codePage != 0 && platform::IsCodePageInstalled(codePage))
      codePage_ = codePage;
  }
  const size_t typesAt = format_ == 9 ? 88 : 120;
  // Types are pairs of a type byte and a size byte. The start of the names moves by 6 bytes per
  // field: with format 9 and 10 fields the types begin at 88 and the names at 171 + 60 = 231.
  const size_t namesAt = (format_ == 9 ? 171 : format_ == 12 ? 385 : 203) + 6 * n;
  // At least one record must fit into a block behind its header; AppendParadox counts on this when
  // it works out how many a block holds.
  if (recordLength_ == 0 || recordLength_ + kParadoxBlockHeader > blockSize_) return AlpResult::kInvalidFile;
  size_t offset = 0;
  size_t nameAt = namesAt;
  for (size_t i = 0; i < n; ++i) {
    FieldDef f;
    f.number = static_cast<int>(i) + 1;
    f.storedType = ReadU8(h, typesAt + 2 * i);
    int size = ReadU8(h, typesAt + 2 * i + 1);
    f.kind = ParadoxKind(f.storedType);
    if (f.kind == fkBCD) {
      // The size byte of a BCD field holds its decimal places; it always takes 17 bytes.
      f.decimals = size;
      f.digits = 32;
      f.length = 17;
    } else {
      f.length = static_cast<size_t>(size);
    }
    // Each call moves nameAt behind the name it read, so the names must be read in field order.
    // The text is converted first and cut to 35 characters afterwards.
    f.name = FromTableText(ZeroTerminated(h, nameAt, nameAt));
    if (f.name.size() > 35) f.name.resize(35);
    f.offset = offset;
    offset += f.length;
    fields_.push_back(std::move(f));
  }
  if (firstRecordOffset_ < nameAt) return AlpResult::kInvalidFile;
  uint64_t size = 0;
  try {
    size = file_.Size();
  } catch (const std::exception&) {
    return AlpResult::kCannotRead;
  }
  // Rounds up so that an incomplete last block counts: 10000 bytes in blocks of 4096 make 3. The
  // cap is the highest number a 16-bit block link can hold.
  uint64_t blocks = size > firstRecordOffset_ ? (size - firstRecordOffset_ + blockSize_ - 1) / blockSize_ : 0;
  blocksInFile_ = static_cast<int>(std::min<uint64_t>(blocks, 0xFFFF));
  return AlpResult::kOk;
}

// Both chains end within the blocks the file holds; an empty table has no chain at all.
AlpResult AlpFile::CheckParadoxChains() {
  // A table has either both ends of its chain or neither; one without the other could not be
  // walked in both directions.
  if ((firstBlock_ == 0) != (lastBlock_ == 0)) return AlpResult::kInvalidFile;
  for (int direction = 0; direction < 2; ++direction) {
    int block = direction == 0 ? firstBlock_ : lastBlock_;
    int steps = 0;
    while (block != 0) {
      // The number is checked before BlockOffset uses it. The step count catches a chain that runs
      // in a circle: in a file of 5 blocks, a sixth visit proves that one came up twice.
      if (block > blocksInFile_ || ++steps > blocksInFile_) return AlpResult::kInvalidFile;
      uint8_t links[4];
      size_t got = 0;
      try {
        got = file_.ReadAt(links, sizeof links, BlockOffset(block));
      } catch (const std::exception&) {
        return AlpResult::kCannotRead;
      }
      if (got < sizeof links) return AlpResult::kInvalidFile;
      // Going forward follows the word at 0, the next block, and going back the word at 2, the
      // previous one. Each direction is walked from its own end.
      block = ReadLE16(Bytes(links), direction == 0 ? 0 : 2);
    }
  }
  return AlpResult::kOk;
}

AlpResult AlpFile::ParseClarion() {
  Bytes h = header_;
  const size_t keys = ReadU8(h, 4);
  recordsInFile_ = ReadLE32(h, 5);
  deletedCount_ = ReadLE32(h, 9);
  // Deleted records are still in this number. For this family RecordCount ignores it and walks the
  // records.
  recordCount_ = recordsInFile_;
  const size_t n = ReadLE16(h, 13);
  const size_t pictures = ReadLE16(h, 15);
  const size_t arrays = ReadLE16(h, 17);
  recordLength_ = ReadLE16(h, 19);
  size_t offset = 0;
  for (size_t i = 0; i < n; ++i) {
    Bytes d = FieldAt(h, 85 + 27 * i, 27);
    FieldDef f;
    f.number = static_cast<int>(i) + 1;
    f.storedType = d[0];
    // The name bytes carry a four-character prefix ("PRE:") before the name itself.
    std::string raw(reinterpret_cast<const char*>(d.data()) + 1, 16);
    f.name = TrimBlanks(std::string_view(raw).substr(4, 11));
    f.kind = ClarionKind(f.storedType, f.name);
    // A type 5 field takes one byte whatever length its descriptor gives.
    f.length = f.storedType == 5 ? 1 : ReadLE16(d, 19);
    f.digits = d[21];
    f.decimals = d[22];
    f.offset = offset;
    offset += f.length;
    fields_.push_back(std::move(f));
  }
  // The parts between the descriptors and the records vary in size, so the first record is found
  // by stepping over them in file order. With 3 fields, one key whose first byte is 2 and nothing
  // else: 85 + 81 = 166, then 19 + 12 more, so records start at 197.
  size_t pos = 85 + 27 * n;
  for (size_t k = 0; k < keys; ++k) pos += 19 + 6 * static_cast<size_t>(ReadU8(h, pos));
  pos += 258 * pictures;
  for (size_t a = 0; a < arrays; ++a) pos += 6 + 4 * static_cast<size_t>(ReadLE16(h, pos + 2));
  firstRecordOffset_ = pos;
  return AlpResult::kOk;
}

AlpResult AlpFile::ParsePrivate() {
  Bytes h = header_;
  firstRecordOffset_ = ReadLE32(h, 5);
  recordLength_ = ReadLE16(h, 9);
  const size_t n = ReadLE16(h, 13);
  recordsInFile_ = ReadLE32(h, 15);
  // Held to the number of stored records so that the subtraction below cannot go negative.
  deletedCount_ = std::min<int64_t>(ReadLE32(h, 19), recordsInFile_);
  recordCount_ = recordsInFile_ - deletedCount_;
  size_t offset = 0;
  size_t nameAt = 85 + 3 * n;
  for (size_t i = 0; i < n; ++i) {
    FieldDef f;
    f.number = static_cast<int>(i) + 1;
    f.storedType = ReadU8(h, 85 + 3 * i);
    // The stored type byte is itself a FieldKind value here; one that the enumeration does not
    // define is treated as bytes.
    f.kind = IsDefinedKind(f.storedType) ? static_cast<FieldKind>(f.storedType) : fkBytes;
    f.length = ReadU8(h, 85 + 3 * i + 1);
    f.decimals = ReadU8(h, 85 + 3 * i + 2);
    f.name = ZeroTerminated(h, nameAt, nameAt);
    if (f.name.size() > 35) f.name.resize(35);
    f.offset = offset;
    offset += f.length;
    fields_.push_back(std::move(f));
  }
  if (firstRecordOffset_ < nameAt) return AlpResult::kInvalidFile;
  return AlpResult::kOk;
}

AlpResult AlpFile::Close() {
  // Closing a handle twice is reported, while an error from closing the file itself is not,
  // because Reset swallows it.
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  Reset();
  return AlpResult::kOk;
}

uint64_t AlpFile::BlockOffset(int block) const {
  // Block numbers start at 1, so callers must rule out 0. With the first record at 2048 and blocks
  // of 4096, block 3 starts at 10240. The cast keeps the product in 64 bits.
  return firstRecordOffset_ + static_cast<uint64_t>(block - 1) * blockSize_;
}

// For Paradox, lastBlock_ is the end of the chain and need not be the highest number, so the limit
// is the blocks in the file. Elsewhere blocks are numbered in file order and the last one is the
// limit.
int AlpFile::BlockLimit() const { return family_ == fmParadox ? blocksInFile_ : lastBlock_; }

AlpResult AlpFile::LoadBlock(int block) {
  IBuffer& b = *buffer_;
  // Marked empty before anything can fail: after an error the block number stays 0, and HasRecord
  // is false instead of pointing at half-loaded data.
  b.blockNumber = 0;
  b.count = b.index = 0;
  if (block < 1 || block > BlockLimit()) return AlpResult::kInvalidFile;
  MutableBytes raw = b.Raw();
  std::fill(raw.begin(), raw.end(), 0);
  uint64_t offset = BlockOffset(block);
  try {
    b.bytesRead = file_.ReadAt(raw.data(), raw.size(), offset);
  } catch (const std::exception&) {
    return AlpResult::kCannotRead;
  }
  if (family_ == fmParadox) {
    if (b.bytesRead < kParadoxBlockHeader) return AlpResult::kInvalidFile;
    int16_t last = static_cast<int16_t>(ReadLE16(raw, 4));
    // With 100-byte records a last-record offset of 200 means 3 records and 0 means one. The
    // offset is read as signed because Delete leaves it negative, here -100, when a block loses
    // its last record.
    int count = last < 0 ? 0 : (last + static_cast<int>(recordLength_)) / static_cast<int>(recordLength_);
    if (kParadoxBlockHeader + static_cast<size_t>(count) * recordLength_ > b.bytesRead) return AlpResult::kInvalidFile;
    b.next = ReadLE16(raw, 0);
    b.prior = ReadLE16(raw, 2);
    b.count = count;
  } else {
    // The last run is shorter: of 1000 records in runs of 327, block 4 holds 19. Taking the
    // smaller number also keeps bytes behind the last record, such as an end-of-file mark, from
    // being read as a record.
    int64_t stored = recordsInFile_ - static_cast<int64_t>(block - 1) * static_cast<int64_t>(recordsPerRun_);
    int64_t count = std::min<int64_t>(static_cast<int64_t>(b.bytesRead / recordLength_), stored);
    b.count = static_cast<int>(std::max<int64_t>(count, 0));
    // These families store no links, so the neighbours in the file stand in for them and Step can
    // treat all families alike. 0 ends the chain on either side.
    b.next = block < lastBlock_ ? block + 1 : 0;
    b.prior = block - 1;
  }
  b.blockNumber = block;
  b.fileOffset = offset;
  // Only a starting value: Step, GoTo and RecordCount set their own index after loading. In an
  // empty block it lies above the count, so HasRecord stays false.
  b.index = 1;
  return AlpResult::kOk;
}

bool AlpFile::IsDeleted(Bytes record) const {
  switch (family_) {
    case fmDBase:
    case fmPrivate: return record[0] == '*';
    case fmClarion: return (record[0] & 0x10) != 0;
    // Paradox takes a deleted record out of its block, so whatever is in the block is live.
    default: return false;
  }
}

bool AlpFile::HasRecord() const {
  // where_ is tested first because a closed handle has no buffer; Reset sets where_ to kBefore, so
  // the pointer is then not touched.
  return where_ == Where::kOn && buffer_->blockNumber != 0 && buffer_->index >= 1 &&
         buffer_->index <= buffer_->count;
}

void AlpFile::CopyOut(MutableBytes data) {
  // An empty area means that the caller only wants to move, as RecordCount does. A short one is a
  // mistake in the calling code and throws std::invalid_argument, which Step does not catch.
  if (data.empty()) return;
  if (data.size() < DataLength()) throw std::invalid_argument("association: record area too small");
  Bytes rec = buffer_->Record(buffer_->index);
  std::memcpy(data.data(), rec.data() + prefixLength_, DataLength());
}

AlpResult AlpFile::First() {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  // Reads nothing: the handle now stands before the first record, and the following Next fetches
  // it. Last works the same way with Prior.
  where_ = Where::kBefore;
  return AlpResult::kOk;
}

AlpResult AlpFile::Last() {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  where_ = Where::kAfter;
  return AlpResult::kOk;
}

AlpResult AlpFile::Next(MutableBytes data) { return Step(true, data); }

AlpResult AlpFile::Prior(MutableBytes data) { return Step(false, data); }

// Moves within the loaded block until it is used up, then follows the link to the neighbour,
// passing over deleted records. Both directions share the code, with the start and end states
// swapped.
AlpResult AlpFile::Step(bool forward, MutableBytes data) {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  const Where start = forward ? Where::kBefore : Where::kAfter;
  const Where end = forward ? Where::kAfter : Where::kBefore;
  const AlpResult pastEnd = forward ? AlpResult::kEndOfFile : AlpResult::kBeginOfFile;
  if (where_ == end) return pastEnd;
  IBuffer& b = *buffer_;
  // A block just entered: before its first record going forward, after its last going back.
  auto enterBlock = [&] { b.index = forward ? 0 : b.count + 1; };
  try {
    if (where_ == start) {
      if (firstBlock_ == 0 || lastBlock_ == 0) {
        where_ = end;
        return pastEnd;
      }
      AlpResult r = LoadBlock(forward ? firstBlock_ : lastBlock_);
      // where_ is still at the start after a failed read, so calling again tries the same block
      // once more.
      if (r != AlpResult::kOk) return r;
      enterBlock();
      where_ = Where::kOn;
    }
    int steps = 0;
    for (;;) {
      if (b.blockNumber != 0 && (forward ? b.index < b.count : b.index > 1)) {
        b.index = forward ? b.index + 1 : std::min(b.index - 1, b.count);
        // The block may hold fewer records than the index assumed, even none. The index is then 0,
        // and the next round moves on to the previous block.
        if (b.index < 1) continue;
        if (IsDeleted(b.Record(b.index))) continue;
        CopyOut(data);
        return AlpResult::kOk;
      }
      // Block number 0 means that an earlier load failed, so the links left in the buffer must not
      // be followed.
      int link = b.blockNumber == 0 ? 0 : forward ? b.next : b.prior;
      if (link == 0) {
        // The end is remembered as a state of its own, so turning round works: after Next has
        // reported the end of the file, Prior loads the last block and returns its last live
        // record.
        where_ = end;
        return pastEnd;
      }
      // The chains were checked at open, but another process may have changed the blocks since.
      // The limit ends the walk even when the links now form a circle.
      if (++steps > BlockLimit()) return AlpResult::kInvalidFile;
      AlpResult r = LoadBlock(link);
      if (r != AlpResult::kOk) return r;
      enterBlock();
    }
  } catch (const std::out_of_range&) {
    return AlpResult::kInvalidFile;
  }
}

AlpResult AlpFile::Current(MutableBytes data) {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  if (where_ == Where::kBefore) return AlpResult::kBeginOfFile;
  if (where_ == Where::kAfter) return AlpResult::kEndOfFile;
  if (!HasRecord()) return AlpResult::kBufferEmpty;
  // Reads the buffer, not the file. A record that this handle has just marked as deleted is
  // therefore still current, but reported as deleted.
  if (IsDeleted(buffer_->Record(buffer_->index))) return AlpResult::kRecordDeleted;
  CopyOut(data);
  return AlpResult::kOk;
}

AlpResult AlpFile::Position(int64_t& position) const {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  if (!HasRecord()) return AlpResult::kBufferEmpty;
  const IBuffer& b = *buffer_;
  // The position is the byte offset of the record in the file, prefix included. In a dBase table
  // whose records start at 321 and are 100 bytes long, the third is at 521. GoTo turns the number
  // back into block and index.
  position = static_cast<int64_t>(b.fileOffset + b.HeaderLength() + static_cast<uint64_t>(b.index - 1) * recordLength_);
  return AlpResult::kOk;
}

AlpResult AlpFile::GoTo(int64_t position) {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  IBuffer& b = *buffer_;
  auto select = [&](int64_t p) {
    int64_t rel = p - static_cast<int64_t>(b.fileOffset + b.HeaderLength());
    int64_t len = static_cast<int64_t>(recordLength_);
    // Accepts only the exact start of a record within the block's count; an offset into the middle
    // of a record or into the block header is refused.
    if (rel < 0 || rel % len != 0 || rel / len >= b.count) return false;
    b.index = static_cast<int>(rel / len) + 1;
    where_ = Where::kOn;
    return true;
  };
  // When the loaded block holds the position, nothing is read from the file.
  if (b.blockNumber != 0 && select(position)) return AlpResult::kOk;
  if (position < static_cast<int64_t>(firstRecordOffset_)) return AlpResult::kCannotSeek;
  uint64_t block = (static_cast<uint64_t>(position) - firstRecordOffset_) / blockSize_ + 1;
  if (block > static_cast<uint64_t>(BlockLimit())) return AlpResult::kCannotSeek;
  AlpResult r = LoadBlock(static_cast<int>(block));
  if (r != AlpResult::kOk) return r;
  if (!select(position)) {
    // The block is loaded but the position names no record in it, so index 0 makes HasRecord
    // false.
    b.index = 0;
    return AlpResult::kCannotSeek;
  }
  return AlpResult::kOk;
}

AlpResult AlpFile::WriteAt(Bytes bytes, uint64_t position) {
  try {
    // Fewer bytes written than asked for counts as a failure, just like an exception.
    if (file_.WriteAt(bytes.data(), bytes.size(), position) != bytes.size()) return AlpResult::kCannotWrite;
  } catch (const std::exception&) {
    return AlpResult::kCannotWrite;
  }
  return AlpResult::kOk;
}

AlpResult AlpFile::Update(Bytes data) {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  if (!HasRecord()) return AlpResult::kBufferEmpty;
  if (data.size() < DataLength()) throw std::invalid_argument("association: record area too small");
  MutableBytes rec = buffer_->Record(buffer_->index);
  int64_t position = 0;
  Position(position);
  // Only the data behind the prefix is rewritten, so the record's deletion mark on disk stays
  // untouched.
  const uint64_t at = static_cast<uint64_t>(position) + prefixLength_;
  const Bytes fresh = data.first(rec.size() - prefixLength_);
  // Over a sector boundary a power cut could store half of it: the bytes read under the change
  // lock go to a journal first, which the next open replays when the rewrite is not whole.
  platform::RewriteJournal journal;
  if (platform::RewriteJournal::Needed(at, fresh.size())) {
    try {
      journal.Begin(file_, at, Bytes(rec).subspan(prefixLength_), fresh, kChangeLockByte);
    } catch (const std::exception&) {
      return AlpResult::kCannotWrite;
    }
  }
  // Copied before the buffer is overwritten, since a failed write is undone from these bytes.
  const std::vector<uint8_t> old(rec.begin() + static_cast<std::ptrdiff_t>(prefixLength_), rec.end());
  std::memcpy(rec.data() + prefixLength_, data.data(), DataLength());
  AlpResult r = WriteAt(Bytes(rec).subspan(prefixLength_), at);
  // The new bytes must have reached the disk before the journal ends; otherwise a power cut in
  // between could leave a half-written record and nothing to repair it with.
  if (r == AlpResult::kOk && journal.Active()) {
    try {
      file_.Sync();
    } catch (const std::exception&) {
      r = AlpResult::kCannotWrite;  // not known to be stored: taken back below
    }
  }
  if (r != AlpResult::kOk) {
    // The record as it was, on disk and in the buffer; a journal left behind puts the old
    // bytes back at the next open should this write fail too.
    std::copy(old.begin(), old.end(), rec.begin() + static_cast<std::ptrdiff_t>(prefixLength_));
    if (WriteAt(old, at) == AlpResult::kOk) journal.End();
    return r;
  }
  journal.End();
  return r;
}

AlpResult AlpFile::Delete() {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  if (!HasRecord()) return AlpResult::kBufferEmpty;
  IBuffer& b = *buffer_;
  try {
    if (family_ == fmParadox) {
      MutableBytes raw = b.Raw();
      // Removing record 2 of 5 with 100-byte records moves the 300 bytes from 206 down to 106 and
      // clears the 100 bytes from 406, where the last record stood.
      size_t at = kParadoxBlockHeader + static_cast<size_t>(b.index - 1) * recordLength_;
      size_t tail = static_cast<size_t>(b.count - b.index) * recordLength_;
      std::memmove(raw.data() + at, raw.data() + at + recordLength_, tail);
      std::memset(raw.data() + at + tail, 0, recordLength_);
      --b.count;
      // The following record has slid into this index, so Current returns it without a step. After
      // deleting the last one the index moves back by one, and in an emptied block it reaches 0.
      if (b.index > b.count) --b.index;
      int16_t last = static_cast<int16_t>(ReadLE16(raw, 4));
      // The offset goes down by one record, from 400 to 300 in the same example. In a block with
      // one record it goes from 0 to -100, which LoadBlock reads as no records; the block stays in
      // the chain.
      WriteLE16(raw, 4, static_cast<uint16_t>(static_cast<int16_t>(last - static_cast<int16_t>(recordLength_))));
      AlpResult r = WriteAt(raw, b.fileOffset);
      if (r != AlpResult::kOk) return r;
      recordCount_ = std::max<int64_t>(recordCount_ - 1, 0);
      WriteLE32(MutableBytes(header_), 6, static_cast<uint32_t>(recordCount_));
      return WriteAt(Bytes(header_).subspan(6, 4), 6);
    }
    MutableBytes rec = b.Record(b.index);
    // In the other families the record keeps its place and only its first byte changes, so the
    // positions of other records stay valid.
    rec[0] = family_ == fmClarion ? 0x10 : '*';
    int64_t position = 0;
    Position(position);
    AlpResult r = WriteAt(rec, static_cast<uint64_t>(position));
    if (r != AlpResult::kOk) return r;
    recordCount_ = std::max<int64_t>(recordCount_ - 1, 0);
    ++deletedCount_;
    if (family_ == fmClarion || family_ == fmPrivate) {
      // Clarion keeps its count of deleted records at 9 and the private format at 19. A dBase
      // header has none, so there the mark alone is enough.
      size_t at = family_ == fmClarion ? 9 : 19;
      WriteLE32(MutableBytes(header_), at, static_cast<uint32_t>(deletedCount_));
      return WriteAt(Bytes(header_).subspan(at, 4), at);
    }
    return AlpResult::kOk;
  } catch (const std::out_of_range&) {
    return AlpResult::kInvalidFile;
  }
}

AlpResult AlpFile::Append(Bytes data) {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  if (data.size() < DataLength()) throw std::invalid_argument("association: record area too small");
  try {
    if (family_ == fmParadox) return AppendParadox(data.first(DataLength()));
    if (family_ == fmDBase) return AppendDBase(data.first(DataLength()));
  } catch (const std::out_of_range&) {
    return AlpResult::kInvalidFile;
  }
  // Clarion and private tables can be read and their records changed or deleted, but not added to.
  return AlpResult::kUnsupportedFormat;
}

AlpResult AlpFile::AppendParadox(Bytes data) {
  IBuffer& b = *buffer_;
  // Blocks of 4096 bytes and 100-byte records give (4096 - 6) / 100 = 40 records.
  const int perBlock = static_cast<int>((blockSize_ - kParadoxBlockHeader) / recordLength_);
  MutableBytes h = header_;
  if (lastBlock_ != 0) {
    // Loaded before the decision below because only the block itself tells how many records it
    // holds.
    AlpResult r = LoadBlock(lastBlock_);
    if (r != AlpResult::kOk) return r;
  }
  if (lastBlock_ != 0 && b.count < perBlock) {
    MutableBytes raw = b.Raw();
    ++b.count;
    std::memcpy(b.Record(b.count).data(), data.data(), data.size());
    // The block header holds the offset of the last record, not a count: the third record of 100
    // bytes makes it 200.
    WriteLE16(raw, 4, static_cast<uint16_t>((b.count - 1) * static_cast<int>(recordLength_)));
    AlpResult r = WriteAt(raw, b.fileOffset);
    if (r != AlpResult::kOk) return r;
  } else {
    if (blocksInFile_ >= 0xFFFF) return AlpResult::kCannotWrite;
    // A new block goes behind the last one in the file; blocks emptied by Delete are not looked
    // for.
    const int block = blocksInFile_ + 1;
    std::vector<uint8_t> fresh(blockSize_, 0);
    WriteLE16(fresh, 0, 0);
    WriteLE16(fresh, 2, static_cast<uint16_t>(lastBlock_));
    WriteLE16(fresh, 4, 0);
    std::memcpy(fresh.data() + kParadoxBlockHeader, data.data(), data.size());
    // The new block is written before the old last block is linked to it. If this write fails, the
    // chain still ends where it did and no link leads to a missing block.
    AlpResult r = WriteAt(fresh, BlockOffset(block));
    if (r != AlpResult::kOk) return r;
    if (lastBlock_ != 0) {
      WriteLE16(b.Raw(), 0, static_cast<uint16_t>(block));
      if ((r = WriteAt(b.Raw().first(2), b.fileOffset)) != AlpResult::kOk) return r;
    }
    blocksInFile_ = block;
    if (firstBlock_ == 0) firstBlock_ = block;
    lastBlock_ = block;
    WriteLE16(h, 10, static_cast<uint16_t>(ReadLE16(h, 10) + 1));  // blocks in use
    WriteLE16(h, 12, static_cast<uint16_t>(block));                // blocks in the file
    WriteLE16(h, 14, static_cast<uint16_t>(firstBlock_));
    WriteLE16(h, 16, static_cast<uint16_t>(lastBlock_));
    // Comes after the link was written, because loading replaces the old block in the buffer, and
    // after blocksInFile_ was raised, because LoadBlock refuses numbers beyond it.
    if ((r = LoadBlock(block)) != AlpResult::kOk) return r;
  }
  ++recordCount_;
  WriteLE32(h, 6, static_cast<uint32_t>(recordCount_));
  // Bytes 6 to 17 hold the record count, the two block counts and both ends of the chain. They go
  // out in one write, after the data they describe.
  AlpResult r = WriteAt(Bytes(header_).subspan(6, 12), 6);
  if (r != AlpResult::kOk) return r;
  b.index = b.count;
  where_ = Where::kOn;
  return AlpResult::kOk;
}

AlpResult AlpFile::AppendDBase(Bytes data) {
  // One byte longer than a record, for the mark behind it. The blank in the first byte is the
  // prefix of a record that is not deleted.
  std::vector<uint8_t> rec(recordLength_ + 1, ' ');
  std::memcpy(rec.data() + 1, data.data(), data.size());
  rec[recordLength_] = 0x1A;  // end-of-file mark
  // The place right behind the last record, so the new record overwrites the old end-of-file mark
  // and brings its own.
  const uint64_t position = firstRecordOffset_ + static_cast<uint64_t>(recordsInFile_) * recordLength_;
  AlpResult r = WriteAt(rec, position);
  if (r != AlpResult::kOk) return r;
  ++recordsInFile_;
  ++recordCount_;
  MutableBytes h = header_;
  platform::Date today = platform::DecodeDate(platform::Today());
  // The year is stored as an offset from 1900: 2024 becomes 124.
  WriteU8(h, 1, static_cast<uint8_t>(today.year - 1900));
  WriteU8(h, 2, static_cast<uint8_t>(today.month));
  WriteU8(h, 3, static_cast<uint8_t>(today.day));
  WriteLE32(h, 4, static_cast<uint32_t>(recordsInFile_));
  // Bytes 1 to 7 are the date of the change and the record count. They follow the record itself,
  // so if that write failed the header does not count a record that is not there.
  if ((r = WriteAt(Bytes(header_).subspan(1, 7), 1)) != AlpResult::kOk) return r;
  // Must be raised before GoTo, which refuses a block beyond BlockLimit when the new record is the
  // first of a new run.
  lastBlock_ = static_cast<int>((recordsInFile_ + static_cast<int64_t>(recordsPerRun_) - 1) /
                                static_cast<int64_t>(recordsPerRun_));
  return GoTo(static_cast<int64_t>(position));
}

AlpResult AlpFile::Blank(MutableBytes data) const {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  // For the private format the area is left as it is, so the caller has to fill it beforehand.
  if (family_ == fmPrivate) return AlpResult::kOk;
  if (data.size() < DataLength()) throw std::invalid_argument("association: record area too small");
  std::fill(data.begin(), data.begin() + static_cast<ptrdiff_t>(DataLength()), BlankByte(family_));
  return AlpResult::kOk;
}

AlpResult AlpFile::RecordCount(int64_t& count) {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  // These two families keep a count of live records. For dBase and Clarion each call walks the
  // table, which reads all its blocks.
  if (family_ == fmParadox || family_ == fmPrivate) {
    count = recordCount_;
    return AlpResult::kOk;
  }
  // The walk uses the handle's own position, so state, block and index are saved here and put back
  // afterwards.
  const Where where = where_;
  const int block = buffer_->blockNumber;
  const int index = buffer_->index;
  where_ = Where::kBefore;
  int64_t n = 0;
  AlpResult r;
  while ((r = Next()) == AlpResult::kOk) ++n;
  if (where == Where::kOn && block != 0 && buffer_->blockNumber != block) LoadBlock(block);
  // Restored after the reload, since LoadBlock sets the index to 1.
  buffer_->index = index;
  where_ = where;
  // `count` is set only when the walk reached the end of the table; after a read error it keeps
  // the caller's value.
  if (r != AlpResult::kEndOfFile) return r;
  count = n;
  return AlpResult::kOk;
}

AlpResult AlpFile::GetField(int number, Bytes data, Value& value) const {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  if (number < 1 || number > FieldCount()) return AlpResult::kInvalidFieldDescriptor;
  // Field numbers start at 1. `data` is the record area filled by Next, Prior or Current, without
  // the prefix, and need not belong to the current record.
  const FieldDef& f = fields_[static_cast<size_t>(number - 1)];
  try {
    Bytes bytes = FieldAt(data, f.offset, f.length);
    // No value is the starting point: Decode leaves it so for a logical mark it does not know and
    // for an empty text of the private format.
    value = std::monostate{};
    // A field filled with the family's blank byte has no value, which is different from 0 or an
    // empty text. The private format is left out of this test.
    if (family_ != fmPrivate && AllEqual(bytes, BlankByte(family_))) return AlpResult::kOk;
    return Decode(f, bytes, value);
  } catch (const std::out_of_range&) {
    return AlpResult::kInvalidFile;
  }
}

// Turns stored bytes into a value by the field's kind and then by family. Encode has the same
// branches the other way round, so a change to one has to be made in the other.
AlpResult AlpFile::Decode(const FieldDef& f, Bytes b, Value& value) const {
  const bool text = family_ == fmDBase;
  switch (f.kind) {
    case fkString:
      if (family_ == fmDBase || family_ == fmClarion) {
        std::string s(UpToZero(b));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        for (char& c : s) c = static_cast<char>(TranslateDosByte(static_cast<uint8_t>(c)));
        value = std::move(s);
      } else {
        if (family_ == fmPrivate && b[0] == 0) return AlpResult::kOk;  // the private format's empty text
        value = FromTableText(UpToZero(b));
      }
      return AlpResult::kOk;
    case fkSmallInt:
    case fkInteger:
    case fkWord:
    case fkAutoInc:
      if (text) {
        int64_t v = 0;
        // Text that is no whole number reads as 0, not as an error.
        if (!ParseWhole(UpToZero(b), v)) v = 0;
        value = v;
      } else if (family_ == fmParadox) {
        value = ParadoxInt(b);
      } else if (f.kind == fkWord || (family_ == fmClarion && f.storedType == 5)) {
        // Unsigned, so a byte of FFh is 255; the branches below read signed numbers, where FF FF
        // is -1.
        value = static_cast<int64_t>(b.size() == 1 ? b[0] : ReadLE16(b, 0));
      } else if (f.kind == fkSmallInt) {
        value = static_cast<int64_t>(static_cast<int16_t>(ReadLE16(b, 0)));
      } else {
        value = static_cast<int64_t>(static_cast<int32_t>(ReadLE32(b, 0)));
      }
      return AlpResult::kOk;
    case fkFloat:
    case fkCurrency:
      if (text) {
        // "     80,00" (a comma-locale writer's) is 80; what is no number reads as 0.
        platform::NumericReading n = platform::ReadNumericText(UpToZero(b));
        const bool number = n.kind == platform::NumericKind::kNumber || n.kind == platform::NumericKind::kCommaDecimal;
        value = number ? n.value : 0.0;
      } else if (family_ == fmParadox) {
        value = ParadoxDouble(b);
      } else if (family_ == fmClarion && f.storedType == 8) {
        value = UnpackDecimal(b, f.decimals);
      } else {
        value = BitsToDouble(ReadLE64(b, 0));
      }
      return AlpResult::kOk;
    case fkLogical:
      if (text) {
        switch (b[0]) {
          case 'T': case 't': case 'Y': case 'y': value = true; break;
          case 'F': case 'f': case 'N': case 'n': value = false; break;
          default: break;  // "?" and other marks: no value
        }
      } else if (family_ == fmParadox) {
        // The top bit only marks the field as filled: 80h is false and 81h is true, as Encode
        // writes them.
        value = (b[0] & 0x7F) != 0;
      } else {
        value = b[0] != 0;
      }
      return AlpResult::kOk;
    case fkDate:
      if (text) {
        std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
        int year = 0, month = 0, day = 0;
        // Parts that cannot be used get a default: "20240000" becomes 1 January 2024, and a year
        // outside 1900 to 2100 becomes 1900. A month or day that is too high is kept, so
        // "20240230" ends as InvalidDate.
        if (!ReadDigits(s, 0, 4, year) || year < 1900 || year > 2100) year = 1900;
        if (!ReadDigits(s, 4, 2, month) || month == 0) month = 1;
        if (!ReadDigits(s, 6, 2, day) || day == 0) day = 1;
        if (platform::IsValidDate(year, month, day)) value = platform::EncodeDate(year, month, day);
        else value = InvalidDate{};
      } else if (family_ == fmParadox) {
        // Shifts the stored day to the program's count, which starts at 30/12/1899: 693595 becomes
        // 1, the day after.
        value = static_cast<double>(ParadoxInt(b)) - kParadoxDayOffset;
      } else if (family_ == fmClarion) {
        value = static_cast<double>(static_cast<int32_t>(ReadLE32(b, 0))) - kClarionDayOffset;
      } else {
        value = static_cast<double>(static_cast<int32_t>(ReadLE32(b, 0)));
      }
      // A day number no calendar date has is damage, shown as no date.
      if (const double* day = std::get_if<double>(&value); day && !platform::IsValidDateTime(*day))
        value = InvalidDate{};
      return AlpResult::kOk;
    case fkTime:
      // Milliseconds since midnight become a fraction of a day: 43200000 gives 0.5, noon.
      if (family_ == fmParadox) value = static_cast<double>(ParadoxInt(b)) / kMsPerDay;
      else if (family_ == fmPrivate) value = static_cast<double>(static_cast<int32_t>(ReadLE32(b, 0))) / kMsPerDay;
      else value = std::string(reinterpret_cast<const char*>(b.data()), b.size());
      return AlpResult::kOk;
    case fkDateTime:
      // Paradox stores milliseconds on its own day count, so the division comes first and the
      // shift of the starting day after it.
      if (family_ == fmParadox) value = ParadoxDouble(b) / kMsPerDay - kParadoxDayOffset;
      else if (family_ == fmPrivate) value = BitsToDouble(ReadLE64(b, 0));
      else value = std::string(reinterpret_cast<const char*>(b.data()), b.size());
      // NaN, infinite or beyond year 9999: damage, shown as no date.
      if (const double* moment = std::get_if<double>(&value); moment && !platform::IsValidDateTime(*moment))
        value = InvalidDate{};
      return AlpResult::kOk;
    case fkBCD:
      if (family_ == fmParadox) {
        // A number with invalid digits leaves this block and is returned below as its stored
        // bytes.
        if (auto v = ParadoxBcd(b)) {
          value = *v;
          return AlpResult::kOk;
        }
      }
      value = std::string(reinterpret_cast<const char*>(b.data()), b.size());
      return AlpResult::kOk;
    default:
      // Memos, large objects, bytes and the like: the stored bytes.
      value = std::string(reinterpret_cast<const char*>(b.data()), b.size());
      return AlpResult::kOk;
  }
}

AlpResult AlpFile::PutField(int number, const Value& value, MutableBytes data) const {
  if (!IsOpen()) return AlpResult::kInvalidHandle;
  if (number < 1 || number > FieldCount()) return AlpResult::kInvalidFieldDescriptor;
  const FieldDef& f = fields_[static_cast<size_t>(number - 1)];
  try {
    MutableBytes bytes = FieldAt(data, f.offset, f.length);
    if (std::holds_alternative<std::monostate>(value)) {
      // No value is written as the family's blank byte over the whole width of the field, whatever
      // its kind.
      std::fill(bytes.begin(), bytes.end(), BlankByte(family_));
      return AlpResult::kOk;
    }
    // Encode into a copy so a refused value leaves the field as it was.
    std::vector<uint8_t> work(bytes.begin(), bytes.end());
    AlpResult r = Encode(f, value, work);
    if (r == AlpResult::kOk) std::copy(work.begin(), work.end(), bytes.begin());
    return r;
  } catch (const std::out_of_range&) {
    return AlpResult::kInvalidFile;
  }
}

AlpResult AlpFile::Encode(const FieldDef& f, const Value& value, MutableBytes b) const {
  const bool text = family_ == fmDBase;
  // One code stands for each refusal, be it a value of the wrong type or one out of range.
  // PutField then drops the working copy.
  const AlpResult refused = AlpResult::kInvalidFieldDescriptor;
  switch (f.kind) {
    case fkString: {
      auto* s = std::get_if<std::string>(&value);
      if (!s) return refused;
      if (family_ == fmDBase) PutPadded(b, ToOem(*s), ' ');
      else if (family_ == fmClarion) PutPadded(b, ToOem(*s), 0);
      else PutPadded(b, ToTableText(*s), 0);
      return AlpResult::kOk;
    }
    case fkSmallInt:
    case fkInteger:
    case fkWord:
    case fkAutoInc: {
      int64_t v = 0;
      if (!AsInteger(value, v)) return refused;
      if (text) {
        PutRightAligned(b, std::to_string(v));
      } else if (family_ == fmParadox) {
        // Goes by the width of the field, as ParadoxInt does. 5 is stored as 80 00 00 05, and a
        // value too large for the width is refused instead of cut.
        if (b.size() >= 4) {
          if (!FitsIn(v, INT32_MIN, INT32_MAX)) return refused;
          WriteBE32(b, 0, static_cast<uint32_t>(static_cast<int32_t>(v)) ^ 0x80000000u);
        } else {
          if (!FitsIn(v, INT16_MIN, INT16_MAX)) return refused;
          WriteBE16(b, 0, static_cast<uint16_t>(static_cast<uint16_t>(static_cast<int16_t>(v)) ^ 0x8000u));
        }
      } else if (f.kind == fkWord || (family_ == fmClarion && f.storedType == 5)) {
        if (b.size() == 1) {
          if (!FitsIn(v, 0, 255)) return refused;
          WriteU8(b, 0, static_cast<uint8_t>(v));
        } else {
          if (!FitsIn(v, 0, 65535)) return refused;
          WriteLE16(b, 0, static_cast<uint16_t>(v));
        }
      } else if (f.kind == fkSmallInt) {
        if (!FitsIn(v, INT16_MIN, INT16_MAX)) return refused;
        WriteLE16(b, 0, static_cast<uint16_t>(static_cast<int16_t>(v)));
      } else {
        if (!FitsIn(v, INT32_MIN, INT32_MAX)) return refused;
        WriteLE32(b, 0, static_cast<uint32_t>(static_cast<int32_t>(v)));
      }
      return AlpResult::kOk;
    }
    case fkFloat:
    case fkCurrency: {
      double v = 0;
      if (!AsDouble(value, v)) return refused;
      if (text) {
        PutRightAligned(b, platform::FormatFixedPoint(v, std::clamp(f.decimals, 0, 30)));
      } else if (family_ == fmParadox) {
        PutParadoxDouble(b, v);
      } else if (family_ == fmClarion && f.storedType == 8) {
        if (!PackDecimal(b, v, f.decimals)) return refused;
      } else {
        WriteLE64(b, 0, DoubleBits(v));
      }
      return AlpResult::kOk;
    }
    case fkLogical: {
      auto* v = std::get_if<bool>(&value);
      if (!v) return refused;
      if (text) PutPadded(b, *v ? "T" : "F", ' ');
      else if (family_ == fmParadox) WriteU8(b, 0, static_cast<uint8_t>(0x80 | (*v ? 1 : 0)));
      else WriteU8(b, 0, *v ? 1 : 0);
      return AlpResult::kOk;
    }
    case fkDate: {
      auto* dt = std::get_if<double>(&value);
      // Checked before the date is taken apart: NaN or infinity has no calendar day.
      if (!dt || !std::isfinite(*dt)) return refused;
      if (text) {
        platform::Date d = platform::DecodeDate(*dt);
        if (d.year < 0 || d.year > 9999) return refused;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
        PutPadded(b, buf, ' ');
        return AlpResult::kOk;
      }
      // The time of day is dropped by rounding down: 45000.75 is day 45000, stored by Paradox as
      // 738594.
      double day = std::floor(*dt) + (family_ == fmParadox ? kParadoxDayOffset
                                      : family_ == fmClarion ? kClarionDayOffset : 0.0);
      // The range is tested on the double, before the cast, because casting a value that does not
      // fit is undefined.
      if (day < INT32_MIN + 1.0 || day > INT32_MAX) return refused;
      int32_t n = static_cast<int32_t>(day);
      if (family_ == fmParadox) WriteBE32(b, 0, static_cast<uint32_t>(n) ^ 0x80000000u);
      else WriteLE32(b, 0, static_cast<uint32_t>(n));
      return AlpResult::kOk;
    }
    case fkTime:
    case fkDateTime: {
      auto* dt = std::get_if<double>(&value);
      if (!dt || !std::isfinite(*dt)) {
        auto* raw = std::get_if<std::string>(&value);
        // dBase and Clarion have no encoding for these kinds here. Decode hands out their stored
        // bytes as a string, and such a string is taken back unchanged.
        if (!raw || family_ == fmParadox || family_ == fmPrivate) return refused;
        PutPadded(b, *raw, 0);
        return AlpResult::kOk;
      }
      if (family_ != fmParadox && family_ != fmPrivate) return refused;
      // Beyond any calendar (a damaged stored value read back): the day count would not fit.
      if (std::fabs(*dt) > kMaxDateTimeDays) return refused;
      int64_t days = 0, ms = 0;
      SplitDateTime(*dt, days, ms);
      // A time field keeps only the milliseconds within the day; the day part is dropped.
      if (f.kind == fkTime) {
        if (family_ == fmParadox) WriteBE32(b, 0, static_cast<uint32_t>(ms) ^ 0x80000000u);
        else WriteLE32(b, 0, static_cast<uint32_t>(ms));
      } else if (family_ == fmParadox) {
        // Added up from whole days and whole milliseconds, so the sum is a whole number. 45000.5
        // becomes 738594 * 86400000 + 43200000.
        PutParadoxDouble(b, (static_cast<double>(days) + kParadoxDayOffset) * kMsPerDay + static_cast<double>(ms));
      } else {
        WriteLE64(b, 0, DoubleBits(*dt));
      }
      return AlpResult::kOk;
    }
    case fkBCD:
      if (family_ == fmParadox) {
        double v = 0;
        if (!AsDouble(value, v) || !PutParadoxBcd(b, v, f.decimals)) return refused;
        return AlpResult::kOk;
      }
      // A BCD field outside Paradox has no number format here, so it is handled as raw bytes
      // below, just as Decode returns it.
      [[fallthrough]];
    default: {
      auto* raw = std::get_if<std::string>(&value);
      if (!raw) return refused;
      // Takes back what Decode hands out for these kinds. Shorter input is filled up with the
      // blank byte and longer input is cut.
      PutPadded(b, *raw, BlankByte(family_));
      return AlpResult::kOk;
    }
  }
}

}  // namespace association
