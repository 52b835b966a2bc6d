// Key encodings and collation. The decimal key keeps dBase's layout so that other readers
// order our numeric tags as we do; character keys compare either as bytes or, for a
// table with a language driver, as text in the driver's locale.
#include "dbf/index/index_keys.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <string>

#include <unicode/coll.h>

#include "platform/codepage.h"
#include "platform/locale.h"
#include "platform/numbers.h"

namespace dbf {
namespace {

// Turns numbers into fixed-size keys and orders numeric and character keys. Both decimal encoders
// reduce their value to a digit string and an exponent, and PackDigits writes the bytes that
// CompareDecimalKeys reads. For text, the KeyCollation constructor settles the code pages first
// and fills the byte tables from them. Locale comparisons then try the byte collation and, where
// it is missing or undecided, widen the keys to UTF-16 and ask the platform. These const methods
// reuse mutable scratch strings, so calls on one object must not overlap.
constexpr int kExponentBias = 52;
constexpr int kDigitBytes = 10;  // bytes 2-11: up to 20 digits
// Only the first 16 digits decide an order; digits 17 to 20 are stored but not compared.
constexpr int kComparedDigitBytes = 8;
constexpr int kMaxCountedDigits = 15;  // the count must stay below the sign bit of byte 1

// The digits are read as 0.ddd times ten to the exponent. 123.45 arrives as "12345" with exponent
// 3 and becomes 55, 41, 0x12, 0x34, 0x50, then seven zero bytes. No digits means zero: 52, 1, then
// zeros, without a sign bit.
void PackDigits(const char* digits, int count, int exponent, bool negative, uint8_t* out) {
  // Clearing comes first because the digits are ORed in by half bytes; an odd count leaves the
  // last low nibble zero.
  std::memset(out, 0, kDecimalKeySize);
  if (count > 2 * kDigitBytes) count = 2 * kDigitBytes;
  // Byte 0 holds the biased exponent, so the exponent is held to -52..203. Values beyond either
  // end share that end's byte and are told apart by digits alone.
  if (exponent < -kExponentBias) exponent = -kExponentBias;
  if (exponent > 255 - kExponentBias) exponent = 255 - kExponentBias;
  out[0] = static_cast<uint8_t>(kExponentBias + (count == 0 ? 0 : exponent));
  // Fifteen counted digits give 8 * 15 + 1 = 121; sixteen would give 129, which reads as a
  // negative key.
  int counted = count > kMaxCountedDigits ? kMaxCountedDigits : count;
  out[1] = static_cast<uint8_t>(8 * counted + 1 + (negative && count > 0 ? 128 : 0));
  for (int i = 0; i < count; ++i) {
    uint8_t d = static_cast<uint8_t>(digits[i] - '0');
    out[2 + i / 2] |= (i % 2 == 0) ? static_cast<uint8_t>(d << 4) : d;
  }
}

}  // namespace

void EncodeDecimalKey(double value, uint8_t* out) {
  // NaN gets the key of zero, and so does -0.0, which compares equal to 0.0.
  if (std::isnan(value) || value == 0.0) {
    PackDigits("", 0, 0, false, out);
    return;
  }
  if (std::isinf(value)) value = value > 0 ? 1.7976931348623157e308 : -1.7976931348623157e308;
  bool negative = value < 0;
  // 15 significant digits: d.dddddddddddddde+x
  const std::string text = platform::FormatScientific(std::fabs(value), 14);
  char digits[16];
  int count = 0;
  const char* p = text.c_str();
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && count < 15) digits[count++] = *p;
  int exponent10 = 0;
  // from_chars accepts a minus sign but no plus, so a plus is stepped over.
  if (*p == 'e') std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), text.c_str() + text.size(), exponent10);
  while (count > 0 && digits[count - 1] == '0') --count;
  // The text has one digit before the point while the key has none, hence the extra 1: 1.2345e+02
  // is 0.12345 with exponent 3.
  PackDigits(digits, count, exponent10 + 1, negative, out);
}

void EncodeDecimalKey(int64_t value, uint8_t* out) {
  bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude has no
  // signed counterpart.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char reversed[24];
  int count = 0;
  while (magnitude > 0) {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  char digits[24];
  for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  // Trailing zeros stay here, so 1200 has byte 1 = 33, against 17 from the double encoder. The two
  // still compare equal, because byte 1 is read only for its sign and for the zero key.
  PackDigits(digits, count, count, negative, out);
}

// Sign decides first, then exponent, then digits. The result is one of magnitudes, so it is
// reversed when both keys are negative. Zero needs its own test: its byte 0 is 52, while 0.001 has
// 50 and would otherwise sort below it.
int CompareDecimalKeys(const uint8_t* a, const uint8_t* b) {
  bool negA = (a[1] & 0x80) != 0, negB = (b[1] & 0x80) != 0;
  if (negA != negB) return negA ? -1 : 1;
  int r = 0;
  if (a[0] == b[0]) {
    r = std::memcmp(a + 2, b + 2, kComparedDigitBytes);
    r = r < 0 ? -1 : (r > 0 ? 1 : 0);
  } else if (!negA && a[1] == 1) {
    r = -1;  // zero sorts below every other non-negative key whatever its exponent
  } else if (!negA && b[1] == 1) {
    r = 1;
  } else {
    r = a[0] < b[0] ? -1 : 1;
  }
  return negA ? -r : r;
}

void EncodeNdxNumericKey(double value, uint8_t* out) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Shifting the bits out gives the same file bytes whatever the byte order of the machine.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int CompareNdxNumericKeys(const uint8_t* a, const uint8_t* b) {
  auto read = [](const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  };
  // Comparing as doubles makes 0.0 and -0.0 equal although their bytes differ.
  double x = read(a), y = read(b);
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

int CompareBinaryKeys(const uint8_t* a, const uint8_t* b, int length) {
  for (int i = 0; i < length; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    // Both bytes are zero here, so whatever follows is ignored: "AB", 0, "X" equals "AB", 0, "Y".
    if (a[i] == 0) return 0;
  }
  return 0;
}

int LocaleAnsiCodePage(uint32_t lcid) {
  struct Entry {
    uint32_t lcid;
    int codePage;
  };
  static constexpr Entry kPages[] = {
      {0x0401, 1256}, {0x0402, 1251}, {0x0404, 950},  {0x0405, 1250}, {0x0406, 1252}, {0x0407, 1252},
      {0x0408, 1253}, {0x0409, 1252}, {0x040A, 1252}, {0x040B, 1252}, {0x040C, 1252}, {0x040D, 1255},
      {0x040E, 1250}, {0x040F, 1252}, {0x0410, 1252}, {0x0411, 932},  {0x0412, 949},  {0x0413, 1252},
      {0x0414, 1252}, {0x0415, 1250}, {0x0416, 1252}, {0x0419, 1251}, {0x041B, 1250}, {0x041D, 1252},
      {0x041E, 874},  {0x041F, 1254}, {0x0804, 936},  {0x0809, 1252}, {0x0C04, 950},  {0x0C0C, 1252},
      {0x21004, 936},
  };
  for (const auto& e : kPages)
    if (e.lcid == lcid) return e.codePage;
  // The KeyCollation constructor takes 0 as a sign to use the platform's ANSI code page.
  return 0;
}

namespace {

// In these pages a character may take two bytes, so a table indexed by a single byte cannot
// convert a key.
bool IsMultiByte(int codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

// One byte through a code-page conversion; '?' when it has no place in the target.
uint8_t ConvertByte(int from, int to, uint8_t b) {
  if (from == to || from == 0 || to == 0) return b;
  try {
    std::string out = platform::ConvertCodePage(from, to, std::string_view(reinterpret_cast<char*>(&b), 1));
    return out.size() == 1 ? static_cast<uint8_t>(out[0]) : static_cast<uint8_t>('?');
  } catch (const std::exception&) {
    return b;
  }
}

// A byte that does not become exactly one UTF-16 unit keeps its own value, so each table slot is
// filled.
char16_t WidenByte(int codePage, uint8_t b) {
  if (b == 0) return 0;
  try {
    std::u16string w = platform::ToUtf16(codePage, std::string_view(reinterpret_cast<char*>(&b), 1));
    return w.size() == 1 ? w[0] : static_cast<char16_t>(b);
  } catch (const std::exception&) {
    return static_cast<char16_t>(b);
  }
}

}  // namespace

KeyCollation::KeyCollation(uint32_t lcid, int tableCodePage) : lcid_(lcid), tableCodePage_(tableCodePage) {
  collationCodePage_ = LocaleAnsiCodePage(lcid);
  if (collationCodePage_ == 0 || !platform::IsCodePageInstalled(collationCodePage_))
    collationCodePage_ = platform::kAnsiCodePage;
  // This must follow the choice of the collation page, which is the fallback for the table's page.
  if (tableCodePage_ == 0 || !platform::IsCodePageInstalled(tableCodePage_)) tableCodePage_ = collationCodePage_;
  singleByte_ = !IsMultiByte(collationCodePage_) && !IsMultiByte(tableCodePage_);
  // The platform's own collator, so that sort keys order as its comparison does.
  sortCollator_ = platform::LocaleCollator(lcid);
  if (singleByte_) {
    bool identity = true;
    for (int b = 0; b < 256; ++b) {
      uint8_t inCollation = ConvertByte(tableCodePage_, collationCodePage_, static_cast<uint8_t>(b));
      storedToSearch_[b] = b == 0 ? 0 : inCollation;
      storedWide_[b] = WidenByte(collationCodePage_, storedToSearch_[b]);
      searchWide_[b] = WidenByte(collationCodePage_, static_cast<uint8_t>(b));
      // One differing byte is enough to require the map; when none differs, StoredMap returns null
      // and the stored bytes are used directly.
      identity = identity && storedToSearch_[b] == b;
    }
    // A stored byte widens as its search byte does, so one byte collation serves both.
    bytes_ = platform::DeferredByteCollation(lcid, searchWide_);
    mapStored_ = !identity;
  }
}

void KeyCollation::Translate(const uint8_t* key, int length, uint8_t* out) const {
  if (IsBinary()) {
    // memmove allows `out` to be the key's own buffer.
    std::memmove(out, key, static_cast<size_t>(length));
    return;
  }
  if (singleByte_) {
    for (int i = 0; i < length; ++i) out[i] = storedToSearch_[key[i]];
    return;
  }
  std::string converted;
  try {
    converted = platform::ConvertCodePage(tableCodePage_, collationCodePage_,
                                          std::string_view(reinterpret_cast<const char*>(key), length));
  } catch (const std::exception&) {
    converted.assign(reinterpret_cast<const char*>(key), static_cast<size_t>(length));
  }
  // A conversion may change the byte count, so the result is padded with blanks or cut to fill
  // exactly `length` bytes.
  converted.resize(static_cast<size_t>(length), ' ');
  std::memcpy(out, converted.data(), static_cast<size_t>(length));
}

void KeyCollation::Widen(const uint8_t* key, int length, bool stored, std::u16string& out) const {
  if (singleByte_) {
    out.resize(static_cast<size_t>(length));
    const auto& table = stored ? storedWide_ : searchWide_;
    for (int i = 0; i < length; ++i) out[static_cast<size_t>(i)] = table[key[i]];
    return;
  }
  try {
    std::string text(reinterpret_cast<const char*>(key), static_cast<size_t>(length));
    // Stored text passes through the collation's page first, the page search keys are already in.
    if (stored) text = platform::ConvertCodePage(tableCodePage_, collationCodePage_, text);
    out = platform::ToUtf16(collationCodePage_, text);
  } catch (const std::exception&) {
    out.assign(key, key + length);
  }
}

int KeyCollation::CompareText(std::u16string_view a, std::u16string_view b) const {
  return platform::CompareInLocale(lcid_, a, b);
}

int KeyCollation::CompareSearch(const uint8_t* search, const uint8_t* stored, int length) const {
  if (IsBinary()) return CompareBinaryKeys(search, stored, length);
  if (const platform::ByteCollation* bytes = bytes_.Get()) {
    // Only the stored side gets a map, since the search key is already in the collation's code
    // page.
    int r = bytes->Decide(search, static_cast<size_t>(length), nullptr, stored, static_cast<size_t>(length), StoredMap());
    if (r != platform::ByteCollation::kUndecided) return r;
  }
  // The bytes and their UTF-16 form must be replaced together, or a later call would match the
  // bytes and use the wrong text.
  if (lastSearch_.size() != static_cast<size_t>(length) ||
      std::memcmp(lastSearch_.data(), search, static_cast<size_t>(length)) != 0) {
    lastSearch_.assign(reinterpret_cast<const char*>(search), static_cast<size_t>(length));
    Widen(search, length, false, lastSearchWide_);
  }
  Widen(stored, length, true, scratchB_);
  if (lastSearchWide_ == scratchB_) return 0;
  return CompareText(lastSearchWide_, scratchB_);
}

int KeyCollation::CompareStored(const uint8_t* a, const uint8_t* b, int length) const {
  if (IsBinary()) return CompareBinaryKeys(a, b, length);
  if (std::memcmp(a, b, static_cast<size_t>(length)) == 0) return 0;
  if (const platform::ByteCollation* bytes = bytes_.Get()) {
    int r = bytes->Decide(a, static_cast<size_t>(length), StoredMap(), b, static_cast<size_t>(length), StoredMap());
    if (r != platform::ByteCollation::kUndecided) return r;
  }
  // Both texts are needed at once, hence two buffers; the cached search key is left untouched.
  Widen(a, length, true, scratchA_);
  Widen(b, length, true, scratchB_);
  return CompareText(scratchA_, scratchB_);
}

bool KeyCollation::HasSortPrefixes() const { return !IsBinary() && bytes_.GetNow() != nullptr; }

void KeyCollation::SortPrefix(const uint8_t* stored, int length, uint64_t* out, size_t words) const {
  if (const platform::ByteCollation* bytes = bytes_.GetNow()) {
    bytes->PrimaryPrefix(stored, static_cast<size_t>(length), StoredMap(), out, words);
    return;
  }
  std::fill(out, out + words, uint64_t{0});  // settles nothing
}

void KeyCollation::SortKey(const uint8_t* stored, int length, std::string& out) const {
  if (IsBinary()) {
    // The cut at the first zero matches where CompareBinaryKeys stops.
    int n = 0;
    while (n < length && stored[n] != 0) ++n;
    out.assign(reinterpret_cast<const char*>(stored), static_cast<size_t>(n));
    return;
  }
  Widen(stored, length, true, scratchA_);
  if (!sortCollator_) {
    out.clear();
    for (char16_t c : scratchA_) {
      // The high byte goes first so that byte order equals code unit order: 0x0141 becomes 0x01,
      // 0x41.
      out += static_cast<char>(c >> 8);
      out += static_cast<char>(c & 0xFF);
    }
    return;
  }
  const auto* text = reinterpret_cast<const UChar*>(scratchA_.data());
  auto textLength = static_cast<int32_t>(scratchA_.size());
  // This size is a first guess, 56 bytes for a 10-byte key. getSortKey returns the size it needs
  // even when the buffer is too small, so one retry is enough.
  out.resize(static_cast<size_t>(4 * length + 16));
  int32_t n = sortCollator_->getSortKey(text, textLength, reinterpret_cast<uint8_t*>(out.data()),
                                        static_cast<int32_t>(out.size()));
  if (n > static_cast<int32_t>(out.size())) {
    out.resize(static_cast<size_t>(n));
    n = sortCollator_->getSortKey(text, textLength, reinterpret_cast<uint8_t*>(out.data()), n);
  }
  // The returned size counts the terminating zero; a result of 0 means failure and leaves an empty
  // key.
  out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);  // without the terminating zero
}

}  // namespace dbf
