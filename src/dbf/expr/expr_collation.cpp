/*
 * Orders two ANSI texts by the rules of the user's default locale, trying the cheapest test first.
 * Identical bytes answer at once, then a collation over single bytes may decide, and what it
 * leaves undecided is widened to UTF-16 and handed to the platform's full comparison. One constant
 * table of widened and case-folded characters, built on first use, feeds both the byte collations
 * and the widening. The byte collations and the widening buffers are kept per thread, so threads
 * do not share them.
 */
#include "dbf/expr/expr_collation.h"

#include <unicode/unistr.h>

#include <array>
#include <bitset>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/locale.h"

namespace dbf {
namespace {

// UTF-16 of every byte of the ANSI code page, plain and case-folded (folding may expand:
// the sharp s folds to "ss").
struct AnsiTable {
  char16_t plain[256];
  char16_t folded[256][3];
  uint8_t foldedLength[256];

  AnsiTable() {
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      std::u16string wide;
      try {
        wide = platform::ToUtf16(platform::kAnsiCodePage, std::string_view(&byte, 1));
      } catch (const std::exception&) {
      }
      // A byte that cannot be converted leaves `wide` empty; it becomes U+FFFD, like a byte that
      // does not give exactly one unit.
      char16_t unit = wide.size() == 1 ? wide[0] : u'\uFFFD';
      plain[b] = unit;
      icu::UnicodeString u(static_cast<UChar>(unit));
      u.foldCase();
      int n = u.length() > 3 ? 3 : u.length();
      for (int i = 0; i < n; ++i) folded[b][i] = static_cast<char16_t>(u.charAt(i));
      foldedLength[b] = static_cast<uint8_t>(n);
    }
  }
};

const AnsiTable& Table() {
  static const AnsiTable table;
  return table;
}

// The byte shortcuts over the plain and the case-folded table; a byte that folds to more
// than one character never decides there.
const platform::ByteCollation* Bytes(bool fold) {
  thread_local platform::DeferredByteCollation plain(platform::kUserDefaultLocale, std::to_array(Table().plain));
  thread_local platform::DeferredByteCollation folded = [] {
    const AnsiTable& t = Table();
    std::array<char16_t, 256> units{};
    std::bitset<256> opaque;
    for (size_t b = 0; b < 256; ++b) {
      // Just the first folded unit fits here, so the sharp s would pass for a plain "s"; its
      // length of 2 marks it opaque.
      units[b] = t.folded[b][0];
      opaque[b] = t.foldedLength[b] != 1;
    }
    return platform::DeferredByteCollation(platform::kUserDefaultLocale, units, opaque);
  }();
  return fold ? folded.Get() : plain.Get();
}

// Widens `text` into `out`, which only ever grows.
size_t Widen(const char* text, size_t length, bool fold, std::u16string& out) {
  const AnsiTable& t = Table();
  // Folding yields at most three units a byte, so the loop can write without checking. The
  // returned count, not out.size(), is the length of the text.
  size_t need = fold ? length * 3 : length;
  if (out.size() < need) out.resize(need);
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (fold) {
      for (int k = 0; k < t.foldedLength[b]; ++k) out[n++] = t.folded[b][k];
    } else {
      out[n++] = t.plain[b];
    }
  }
  return n;
}

}  // namespace

int CompareAnsiTexts(const char* a, const char* b, bool ignoreCase) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  if (la == lb && std::memcmp(a, b, la) == 0) return 0;
  if (const platform::ByteCollation* bytes = Bytes(ignoreCase)) {
    int r = bytes->Decide(std::string_view(a, la), std::string_view(b, lb));
    if (r != platform::ByteCollation::kUndecided) return r;
  }
  thread_local std::u16string wa, wb;
  size_t na = Widen(a, la, ignoreCase, wa);
  size_t nb = Widen(b, lb, ignoreCase, wb);
  return platform::CompareInLocale(platform::kUserDefaultLocale, std::u16string_view(wa.data(), na),
                                   std::u16string_view(wb.data(), nb));
}

}  // namespace dbf
