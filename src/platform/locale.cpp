#include "platform/locale.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

#include "platform/codepage.h"

namespace platform {
namespace {

struct LcidName {
  uint32_t lcid;
  const char* name;
};

constexpr LcidName kLocales[] = {
    {0x0401, "ar_SA"}, {0x0402, "bg_BG"}, {0x0404, "zh_TW"}, {0x0405, "cs_CZ"}, {0x0406, "da_DK"},
    {0x0407, "de_DE"}, {0x0408, "el_GR"}, {0x0409, "en_US"}, {0x040A, "es_ES"}, {0x040B, "fi_FI"},
    {0x040C, "fr_FR"}, {0x040D, "he_IL"}, {0x040E, "hu_HU"}, {0x040F, "is_IS"}, {0x0410, "it_IT"},
    {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"}, {0x0414, "nb_NO"}, {0x0415, "pl_PL"},
    {0x0416, "pt_BR"}, {0x0419, "ru_RU"}, {0x041B, "sk_SK"}, {0x041D, "sv_SE"}, {0x041E, "th_TH"},
    {0x041F, "tr_TR"}, {0x0804, "zh_CN"}, {0x0809, "en_GB"}, {0x0C04, "zh_HK"}, {0x0C0C, "fr_CA"},
    {0x21004, "zh_SG@collation=stroke"},
};

icu::Collator* CollatorFor(uint32_t lcid) {
  static std::map<uint32_t, std::unique_ptr<icu::Collator>> cache;
  auto it = cache.find(lcid);
  if (it != cache.end()) return it->second.get();
  std::unique_ptr<icu::Collator> collator;
  std::string name = IcuLocaleName(lcid);
  if (!name.empty()) {
    UErrorCode status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::createFromName(name.c_str()), status));
    if (U_FAILURE(status)) collator.reset();
    if (collator) collator->setStrength(icu::Collator::TERTIARY);
  }
  return cache.emplace(lcid, std::move(collator)).first->second.get();
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

std::string IcuLocaleName(uint32_t lcid) {
  for (const auto& l : kLocales)
    if (l.lcid == lcid) return l.name;
  return {};
}

bool IsLocaleInstalled(uint32_t lcid) { return CollatorFor(lcid) != nullptr; }

int CompareInLocale(uint32_t lcid, std::u16string_view a, std::u16string_view b) {
  icu::Collator* c = CollatorFor(lcid);
  if (!c) return Sign(a.compare(b));
  UErrorCode status = U_ZERO_ERROR;
  auto r = c->compare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                      reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()), status);
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

int AnsiCompare(std::string_view a, std::string_view b, bool ignoreCase) {
  std::u16string wa = ToUtf16(kAnsiCodePage, a), wb = ToUtf16(kAnsiCodePage, b);
  if (ignoreCase) {
    icu::UnicodeString ua(reinterpret_cast<const UChar*>(wa.data()), static_cast<int32_t>(wa.size()));
    icu::UnicodeString ub(reinterpret_cast<const UChar*>(wb.data()), static_cast<int32_t>(wb.size()));
    ua.foldCase();
    ub.foldCase();
    wa.assign(reinterpret_cast<const char16_t*>(ua.getBuffer()), static_cast<size_t>(ua.length()));
    wb.assign(reinterpret_cast<const char16_t*>(ub.getBuffer()), static_cast<size_t>(ub.length()));
  }
  return CompareInLocale(kUserDefaultLocale, wa, wb);
}

namespace {
std::string ChangeCase(std::string_view ansi, bool upper) {
  std::u16string w = ToUtf16(kAnsiCodePage, ansi);
  icu::UnicodeString u(reinterpret_cast<const UChar*>(w.data()), static_cast<int32_t>(w.size()));
  icu::Locale fr("fr_FR");
  if (upper)
    u.toUpper(fr);
  else
    u.toLower(fr);
  return FromUtf16(kAnsiCodePage, std::u16string_view(reinterpret_cast<const char16_t*>(u.getBuffer()),
                                                      static_cast<size_t>(u.length())));
}
}  // namespace

std::string AnsiUpperCase(std::string_view ansi) { return ChangeCase(ansi, true); }
std::string AnsiLowerCase(std::string_view ansi) { return ChangeCase(ansi, false); }

}  // namespace platform
