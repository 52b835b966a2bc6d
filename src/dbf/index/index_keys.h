// Index keys: the byte helpers of the index layouts, the numeric key encodings (the
// 12-byte decimal key of MDX files, the 8-byte float of NDX files) and the collation
// that orders character keys (binary, or a locale through ICU).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <cstring>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "platform/bytes.h"
#include "platform/locale.h"

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END


namespace dbf {

// Little-endian access to index buffers; callers keep offsets inside their buffers.
inline uint16_t IndexReadLE16(const uint8_t* p) { return platform::ReadLE16(p); }
inline uint32_t IndexReadLE32(const uint8_t* p) { return platform::ReadLE32(p); }
inline void IndexWriteLE16(uint8_t* p, uint16_t v) { platform::WriteLE16(p, v); }
inline void IndexWriteLE32(uint8_t* p, uint32_t v) { platform::WriteLE32(p, v); }

constexpr int kDecimalKeySize = 12;
constexpr int kNdxNumericKeySize = 8;
constexpr int kMaxKeyLength = 100;

// The decimal key of MDX files: byte 0 = 52 + exponent, byte 1 = 8 x digits + 1 (+128 when
// negative), then the significant digits two per byte, high nibble first.
void EncodeDecimalKey(double value, uint8_t* out);
void EncodeDecimalKey(int64_t value, uint8_t* out);
// <0, 0, >0 in numeric order.
int CompareDecimalKeys(const uint8_t* a, const uint8_t* b);

// NDX numeric keys: the value as a little-endian IEEE double.
void EncodeNdxNumericKey(double value, uint8_t* out);
int CompareNdxNumericKeys(const uint8_t* a, const uint8_t* b);

// Unsigned byte order over `length` bytes, stopping at the first zero byte in either key.
int CompareBinaryKeys(const uint8_t* a, const uint8_t* b, int length);

// The ANSI code page of a Windows locale; 0 when unknown.
int LocaleAnsiCodePage(uint32_t lcid);

// How character keys of one tag are ordered. Keys are stored in the table's code page; a
// search key is held in the collation's code page (the locale's ANSI code page).
class KeyCollation {
 public:
  // Byte order; translation is the identity.
  KeyCollation() = default;
  // Locale order: keys are compared as text of the locale's ANSI code page (the system's
  // when the locale names none), case-sensitively.
  KeyCollation(uint32_t lcid, int tableCodePage);

  bool IsBinary() const { return lcid_ == 0; }
  uint32_t Locale() const { return lcid_; }
  int CollationCodePage() const { return collationCodePage_; }

  // Copies `length` bytes of a stored key into `out`, converted to the collation's code page.
  void Translate(const uint8_t* key, int length, uint8_t* out) const;
  // Compares a search key (collation code page) with a stored key (table code page).
  int CompareSearch(const uint8_t* search, const uint8_t* stored, int length) const;
  // Compares two stored keys.
  int CompareStored(const uint8_t* a, const uint8_t* b, int length) const;
  // For sorting many stored keys: `words` numbers per key whose order, where
  // platform::ByteCollation::ComparePrefixes settles it, is CompareStored's. False when this
  // collation has none (byte order, multi-byte code pages, an unknown locale).
  bool HasSortPrefixes() const;
  void SortPrefix(const uint8_t* stored, int length, uint64_t* out, size_t words) const;
  // Bytes whose unsigned order is CompareStored's order, for sorting many keys at once.
  void SortKey(const uint8_t* stored, int length, std::string& out) const;

 private:
  int CompareText(std::u16string_view a, std::u16string_view b) const;
  void Widen(const uint8_t* key, int length, bool stored, std::u16string& out) const;

  uint32_t lcid_ = 0;
  int tableCodePage_ = 0;
  int collationCodePage_ = 0;
  bool singleByte_ = false;
  std::array<char16_t, 256> storedWide_{};     // table code page byte -> UTF-16 (through the ANSI page)
  std::array<char16_t, 256> searchWide_{};     // collation code page byte -> UTF-16
  std::array<uint8_t, 256> storedToSearch_{};  // table code page byte -> collation code page byte
  mutable std::u16string scratchA_, scratchB_;
  // The last search key and its UTF-16 form: a search compares one key with many entries.
  mutable std::string lastSearch_;
  mutable std::u16string lastSearchWide_;
  // The locale's collator as the platform configures it, for sort keys (none: code units).
  const icu::Collator* sortCollator_ = nullptr;
  // Decides most single-byte comparisons before any widening; stored keys reach it through
  // storedToSearch_ unless the two code pages agree byte for byte.
  mutable platform::DeferredByteCollation bytes_;
  bool mapStored_ = false;
  const uint8_t* StoredMap() const { return mapStored_ ? storedToSearch_.data() : nullptr; }
};

}  // namespace dbf
