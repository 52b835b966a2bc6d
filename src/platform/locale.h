// Locales and locale-aware comparison. Windows locale identifiers (LCIDs) are kept as the
// table files store them; ICU collators stand in for the system's comparison.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace platform {

constexpr uint32_t kUserDefaultLocale = 0x040C;  // French (France)

// ICU locale name for a Windows locale identifier ("fr_FR" for 0x040C); empty when unknown.
std::string IcuLocaleName(uint32_t lcid);
// True when `lcid` names a locale this system can compare in.
bool IsLocaleInstalled(uint32_t lcid);

// Case-sensitive, accent-sensitive comparison in a locale, as the system's plain string
// comparison does: <0, 0, >0. Falls back to code-unit order for an unknown locale.
int CompareInLocale(uint32_t lcid, std::u16string_view a, std::u16string_view b);
// The one collator CompareInLocale uses for `lcid` (tertiary strength); nullptr for an
// unknown locale. Shared for the run: use only its const members.
const icu::Collator* LocaleCollator(uint32_t lcid);

// The bytes of a single-byte code page in a locale's collation, for deciding most
// comparisons without ICU. A byte is "simple" when its character gives exactly one
// collation element with a non-zero primary weight (it is not a combining mark, not
// variable when variables are shifted, not a digit under numeric ordering); where it
// stands next to a byte it forms a contraction or prefix mapping with, or before a mark,
// it does not count as simple there. Comparing from the start, the texts' common bytes
// weigh the same in both as long as none of them is a mark or leans on its neighbour
// (accents and expansions such as É or Œ are fine there); then the first differing pair
// of simple bytes with different primaries decides, as ICU's primary level would. Every
// other case is left to ICU.
class ByteCollation {
 public:
  // What Decide answers when the bytes do not settle the order.
  static constexpr int kUndecided = 2;

  // The collation of `lcid` over bytes that widen to `units`; bytes in `opaque` are never
  // simple (they widen to no single character). nullptr for an unknown locale. Built once
  // per (locale, units, opaque) and kept for the run.
  static const ByteCollation* For(uint32_t lcid, const std::array<char16_t, 256>& units,
                                  const std::bitset<256>& opaque = {});

  // -1, 0 or 1 as CompareInLocale on the widened strings, or kUndecided. Each side's bytes
  // are first mapped through its table (nullptr: as they are) into the bytes of `units`.
  int Decide(const uint8_t* a, size_t aLength, const uint8_t* aMap, const uint8_t* b, size_t bLength,
             const uint8_t* bMap) const;
  int Decide(std::string_view a, std::string_view b) const {
    return Decide(reinterpret_cast<const uint8_t*>(a.data()), a.size(), nullptr,
                  reinterpret_cast<const uint8_t*>(b.data()), b.size(), nullptr);
  }

  // The primary ranks of a text's first characters, kPrefixCharacters packed in each of
  // `words` numbers, as far as each character weighs alone (simple, leaning on no
  // neighbour): for sorting many texts, where most pairs differ early. `map` as in Decide.
  static constexpr size_t kPrefixCharacters = 6;
  void PrimaryPrefix(const uint8_t* s, size_t length, const uint8_t* map, uint64_t* out, size_t words) const;
  // -1 or 1 when two texts' prefixes settle their order (a rank differs within both
  // prefixes: ICU's primary level decides there), otherwise kUndecided.
  static int ComparePrefixes(const uint64_t* a, const uint64_t* b, size_t words) {
    for (size_t w = 0; w < words; ++w) {
      const size_t within = std::min(a[w] & kPrefixLengthMask, b[w] & kPrefixLengthMask);
      const uint64_t differ = (a[w] ^ b[w]) >> kPrefixLengthBits;
      if (differ != 0) {
        const size_t first = static_cast<size_t>(__builtin_clzll(differ << kPrefixLengthBits)) / kRankBits;
        if (first >= within) return kUndecided;
        return a[w] < b[w] ? -1 : 1;
      }
      // The next number goes on from here only when both texts filled this one.
      if (within < kPrefixCharacters) return kUndecided;
    }
    return kUndecided;
  }

  // The primary rank of byte `b` (equal ranks: equal primaries); 0 when it is not simple.
  uint16_t Rank(uint8_t b) const { return rank_[b]; }
  // True for a byte whose character starts with a combining mark.
  bool IsMark(uint8_t b) const { return mark_[b] != 0; }

 private:
  static constexpr int kRankBits = 9;  // ranks stay below 512: at most 256 bytes
  static constexpr int kPrefixLengthBits = 64 - kRankBits * static_cast<int>(kPrefixCharacters);
  static constexpr uint64_t kPrefixLengthMask = (uint64_t{1} << kPrefixLengthBits) - 1;
  // True when the character at k leans on the one after it (a contraction, or a mark that
  // could be reordered into it): its weight is then not its own.
  bool Leans(const uint8_t* s, const uint8_t* map, size_t length, size_t k) const;

  ByteCollation() = default;
  bool Build(uint32_t lcid, const std::array<char16_t, 256>& units, const std::bitset<256>& opaque);

  std::array<uint16_t, 256> rank_{};
  std::array<uint8_t, 256> mark_{};
  std::array<uint8_t, 256> same_{};     // weighs alone, so it may stand in a common prefix
  std::array<uint8_t, 256> context_{};  // the byte stands in some contraction
  std::bitset<65536> joins_;            // (byte, next byte) may start or continue one
};

// Comparison of program strings in the user's locale, ignoring case when asked (the
// program's "AnsiCompareText" / "AnsiCompareStr"). Arguments are ANSI (code page 1252).
int AnsiCompare(std::string_view a, std::string_view b, bool ignoreCase);

// Upper/lower case of ANSI text with the French locale's rules (é → É).
std::string AnsiUpperCase(std::string_view ansi);
std::string AnsiLowerCase(std::string_view ansi);

// A ByteCollation asked for only once enough comparisons have come to repay building it
// (a few milliseconds of ICU), so that a command comparing a handful of texts does not pay
// for it. Not thread-safe: one per thread or per object.
class DeferredByteCollation {
 public:
  DeferredByteCollation() = default;
  DeferredByteCollation(uint32_t lcid, const std::array<char16_t, 256>& units, const std::bitset<256>& opaque = {})
      : lcid_(lcid), units_(units), opaque_(opaque), wanted_(true) {}

  // The collation now, for a job about to compare many texts (nullptr: unknown locale).
  const ByteCollation* GetNow() {
    calls_ = kCallsBeforeBuilding;
    return Get();
  }
  // The collation, or nullptr while it is not yet worth it (or the locale is unknown).
  const ByteCollation* Get() {
    if (built_ || !wanted_) return built_;
    if (++calls_ < kCallsBeforeBuilding) return nullptr;
    wanted_ = false;
    built_ = ByteCollation::For(lcid_, units_, opaque_);
    return built_;
  }

 private:
  static constexpr int kCallsBeforeBuilding = 4096;
  uint32_t lcid_ = 0;
  std::array<char16_t, 256> units_{};
  std::bitset<256> opaque_;
  bool wanted_ = false;
  int calls_ = 0;
  const ByteCollation* built_ = nullptr;
};

}  // namespace platform
