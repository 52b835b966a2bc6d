#include "dbf/expr/expr_collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>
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

icu::Collator* UserCollator() {
  static std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::string name = platform::IcuLocaleName(platform::kUserDefaultLocale);
    std::unique_ptr<icu::Collator> c(
        icu::Collator::createInstance(icu::Locale::createFromName(name.c_str()), status));
    if (U_FAILURE(status)) c.reset();
    if (c) c->setStrength(icu::Collator::TERTIARY);
    return c;
  }();
  return collator.get();
}

// Widens `text` into `out`, which only ever grows.
size_t Widen(const char* text, size_t length, bool fold, std::u16string& out) {
  const AnsiTable& t = Table();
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
  thread_local std::u16string wa, wb;
  size_t na = Widen(a, la, ignoreCase, wa);
  size_t nb = Widen(b, lb, ignoreCase, wb);
  icu::Collator* c = UserCollator();
  if (!c) {
    int r = std::u16string_view(wa.data(), na).compare(std::u16string_view(wb.data(), nb));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = c->compare(reinterpret_cast<const UChar*>(wa.data()), static_cast<int32_t>(na),
                                  reinterpret_cast<const UChar*>(wb.data()), static_cast<int32_t>(nb), status);
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

}  // namespace dbf
