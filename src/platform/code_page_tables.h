// Single-byte code pages as lookup tables. Each table is filled once, at first use, by
// asking ICU about every byte and every BMP character, so a table conversion gives exactly
// the bytes ICU gives; afterwards a conversion is one lookup per character, with no
// converter and no allocation. Multi-byte pages have no tables and stay with ICU. The
// table from characters to bytes is built only when a conversion first needs it: reading
// a table never does.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CodePageTables {
 public:
  // The tables of `codePage`; nullptr when ICU does not know it or it is not single-byte.
  // Built on the first call for that code page and kept for the run.
  static const CodePageTables* For(int codePage);

  int CodePage() const { return codePage_; }
  // What ICU reads byte `b` as (U+FFFD or U+001A for a byte the page leaves unassigned).
  char16_t Unit(unsigned char b) const { return toUnit_[b]; }
  // The byte a BMP character becomes: '?' when the page has no place for it, -1 when ICU
  // drops it (an invisible formatting character the page lacks). Surrogates have no answer
  // here: a text holding them goes through ICU.
  int Byte(char16_t unit) const { return Reverse()[unit]; }

  void AppendUtf8(std::string_view bytes, std::string& out) const;
  void AppendUtf16(std::string_view bytes, std::u16string& out) const;
  // False, with `out` as it was, when `utf8` holds anything but well-formed characters of
  // the BMP other than surrogates; ICU's repairs are then the caller's business. Also false
  // for the first few thousand characters of the run: the reverse table is built only once
  // that much text has come to repay it, and ICU gives the same bytes until then.
  bool AppendFromUtf8(std::string_view utf8, std::string& out) const;
  // False, with `out` as it was, when `text` holds a surrogate (or, as above, early on).
  bool AppendFromUtf16(std::u16string_view text, std::string& out) const;

 private:
  explicit CodePageTables(int codePage) : codePage_(codePage) {}
  bool Build();
  const int16_t* Reverse() const;
  // nullptr while the reverse table is not yet worth building for `units` more characters.
  const int16_t* ReverseFor(size_t units) const;

  int codePage_;
  std::array<char16_t, 256> toUnit_{};
  std::array<std::array<char, 4>, 256> utf8_{};  // length in the last byte
  mutable std::once_flag reverseOnce_;
  mutable std::atomic<bool> reverseBuilt_{false};
  mutable std::atomic<size_t> unitsAsked_{0};
  mutable std::vector<int16_t> fromUnit_;  // 65536 entries, once Reverse has run
};

// Byte-to-byte table from one single-byte code page to another, built once per pair; nullptr
// when either page has no tables, or a byte of one would vanish in the other.
const std::array<char, 256>* ByteTranslation(int fromCodePage, int toCodePage);

}  // namespace platform
