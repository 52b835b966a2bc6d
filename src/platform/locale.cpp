#include "platform/locale.h"

#include <unicode/coleitr.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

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

constexpr size_t kLocaleCount = sizeof kLocales / sizeof kLocales[0];

// One collator per locale for the whole run, created at first use: creating one costs
// milliseconds, and every comparison in a locale must agree with every other.
icu::Collator* CollatorFor(uint32_t lcid) {
  struct Slot {
    std::once_flag once;
    std::unique_ptr<icu::Collator> collator;
  };
  static Slot slots[kLocaleCount];
  size_t index = 0;
  while (index < kLocaleCount && kLocales[index].lcid != lcid) ++index;
  if (index == kLocaleCount) return nullptr;
  Slot& slot = slots[index];
  std::call_once(slot.once, [&] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(
        icu::Collator::createInstance(icu::Locale::createFromName(kLocales[index].name), status));
    if (U_FAILURE(status)) c.reset();
    if (c) c->setStrength(icu::Collator::TERTIARY);
    slot.collator = std::move(c);
  });
  return slot.collator.get();
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

std::string IcuLocaleName(uint32_t lcid) {
  for (const auto& l : kLocales)
    if (l.lcid == lcid) return l.name;
  return {};
}

bool IsLocaleInstalled(uint32_t lcid) { return CollatorFor(lcid) != nullptr; }

const icu::Collator* LocaleCollator(uint32_t lcid) { return CollatorFor(lcid); }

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

// The contraction and prefix strings of a locale: listing them costs ICU several
// milliseconds, so each locale's list is made once for every code page. Called under
// ByteCollation::For's lock.
const std::vector<icu::UnicodeString>* ContractionsOf(uint32_t lcid, const icu::RuleBasedCollator& rules) {
  static std::map<uint32_t, std::unique_ptr<std::vector<icu::UnicodeString>>> listed;
  auto [it, added] = listed.try_emplace(lcid);
  if (added) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set;
    ucol_getContractionsAndExpansions(rules.toUCollator(), set.toUSet(), nullptr, true, &status);
    if (U_SUCCESS(status)) {
      auto strings = std::make_unique<std::vector<icu::UnicodeString>>();
      for (icu::UnicodeSetIterator s(set); s.next();)
        if (s.isString()) strings->push_back(s.getString());
      it->second = std::move(strings);
    }
  }
  return it->second.get();
}

}  // namespace

const ByteCollation* ByteCollation::For(uint32_t lcid, const std::array<char16_t, 256>& units,
                                        const std::bitset<256>& opaque) {
  using Key = std::tuple<uint32_t, std::u16string, std::string>;
  static std::mutex mutex;
  static std::map<Key, std::unique_ptr<ByteCollation>> built;
  Key key{lcid, std::u16string(units.begin(), units.end()), opaque.to_string()};
  std::lock_guard<std::mutex> lock(mutex);
  auto [it, added] = built.try_emplace(std::move(key));
  if (added) {
    std::unique_ptr<ByteCollation> c(new ByteCollation);
    if (c->Build(lcid, units, opaque)) it->second = std::move(c);
  }
  return it->second.get();
}

bool ByteCollation::Build(uint32_t lcid, const std::array<char16_t, 256>& units, const std::bitset<256>& opaque) {
  const icu::Collator* base = CollatorFor(lcid);
  const auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(base);
  if (!rules) return false;
  UErrorCode status = U_ZERO_ERROR;
  // Contractions and prefix mappings. One can only fire on our text when all its characters
  // are among the units, and then only where two of them stand side by side (or a
  // combining mark follows, which Decide guards anyway): such neighbours are flagged.
  const std::vector<icu::UnicodeString>* contractions = ContractionsOf(lcid, *rules);
  if (!contractions) return false;
  std::multimap<char16_t, uint8_t> bytesOf;
  for (int b = 0; b < 256; ++b) bytesOf.emplace(units[static_cast<size_t>(b)], static_cast<uint8_t>(b));
  for (const icu::UnicodeString& s : *contractions) {
    bool reachable = true;
    for (int32_t k = 0; k < s.length() && reachable; ++k) reachable = bytesOf.count(static_cast<char16_t>(s.charAt(k))) != 0;
    if (!reachable) continue;
    for (int32_t k = 0; k + 1 < s.length(); ++k) {
      auto first = bytesOf.equal_range(static_cast<char16_t>(s.charAt(k)));
      auto second = bytesOf.equal_range(static_cast<char16_t>(s.charAt(k + 1)));
      for (auto x = first.first; x != first.second; ++x) {
        for (auto y = second.first; y != second.second; ++y) {
          // Both ways round: which end of a prefix mapping ICU lists first does not matter then.
          joins_[static_cast<size_t>(x->second) * 256 + y->second] = true;
          joins_[static_cast<size_t>(y->second) * 256 + x->second] = true;
          context_[x->second] = context_[y->second] = 1;
        }
      }
    }
  }
  // The same collator at primary strength: what equals the empty string there has no
  // primary weight (or is a variable character shifted away).
  std::unique_ptr<icu::Collator> primary(base->clone());
  if (!primary) return false;
  primary->setStrength(icu::Collator::PRIMARY);
  const bool numeric = base->getAttribute(UCOL_NUMERIC_COLLATION, status) == UCOL_ON;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return false;

  std::vector<int> simple;
  for (int b = 0; b < 256; ++b) {
    const char16_t u = units[static_cast<size_t>(b)];
    if (opaque[static_cast<size_t>(b)]) {
      mark_[static_cast<size_t>(b)] = 1;  // what it widens to is unknown here: assume the worst
      continue;
    }
    if (U16_IS_SURROGATE(u)) {
      mark_[static_cast<size_t>(b)] = 1;
      continue;
    }
    icu::UnicodeString text(static_cast<UChar>(u));
    icu::UnicodeString decomposed = nfd->normalize(text, status);
    if (U_FAILURE(status)) return false;
    if (u_getCombiningClass(u) != 0 || (decomposed.length() > 0 && u_getCombiningClass(decomposed.char32At(0)) != 0)) {
      mark_[static_cast<size_t>(b)] = 1;
      continue;
    }
    if (numeric && u_isdigit(u)) continue;  // a run of digits weighs as one number
    // Whatever weights it has, it has them alone: the same byte at the same place in both
    // texts adds the same weights to both.
    same_[static_cast<size_t>(b)] = 1;
    std::unique_ptr<icu::CollationElementIterator> elements(rules->createCollationElementIterator(text));
    if (!elements) return false;
    int count = 0;
    bool weighted = false;
    for (int32_t ce = elements->next(status); ce != icu::CollationElementIterator::NULLORDER && U_SUCCESS(status);
         ce = elements->next(status)) {
      ++count;
      weighted = icu::CollationElementIterator::primaryOrder(ce) != 0;
    }
    if (U_FAILURE(status)) return false;
    if (count != 1 || !weighted) continue;
    if (primary->compare(text, icu::UnicodeString(), status) == UCOL_EQUAL) continue;
    simple.push_back(b);
  }
  // Ranks in primary order, equal primaries sharing a rank, all asked of ICU.
  auto textOf = [&](int b) { return icu::UnicodeString(static_cast<UChar>(units[static_cast<size_t>(b)])); };
  auto order = [&](int x, int y) {
    UErrorCode s = U_ZERO_ERROR;
    return primary->compare(textOf(x), textOf(y), s);
  };
  std::stable_sort(simple.begin(), simple.end(), [&](int x, int y) { return order(x, y) == UCOL_LESS; });
  uint16_t rank = 0;
  for (size_t k = 0; k < simple.size(); ++k) {
    if (k == 0 || order(simple[k - 1], simple[k]) != UCOL_EQUAL) ++rank;
    rank_[static_cast<size_t>(simple[k])] = rank;
  }
  return true;
}

bool ByteCollation::Leans(const uint8_t* s, const uint8_t* map, size_t length, size_t k) const {
  if (k + 1 >= length) return false;
  const uint8_t here = map ? map[s[k]] : s[k];
  const uint8_t next = map ? map[s[k + 1]] : s[k + 1];
  return mark_[next] != 0 || (context_[here] != 0 && joins_[static_cast<size_t>(here) * 256 + next]);
}

void ByteCollation::PrimaryPrefix(const uint8_t* s, size_t length, const uint8_t* map, uint64_t* out,
                                  size_t words) const {
  size_t k = 0;
  bool going = true;
  for (size_t w = 0; w < words; ++w) {
    uint64_t ranks = 0;
    size_t filled = 0;
    for (; going && filled < kPrefixCharacters && k < length; ++filled, ++k) {
      const uint16_t rank = rank_[map ? map[s[k]] : s[k]];
      if (rank == 0 || Leans(s, map, length, k)) {
        going = false;
        break;
      }
      ranks |= static_cast<uint64_t>(rank) << (64 - kRankBits * static_cast<int>(filled + 1));
    }
    if (filled < kPrefixCharacters) going = false;
    out[w] = ranks | filled;
  }
}

int ByteCollation::Decide(const uint8_t* a, size_t aLength, const uint8_t* aMap, const uint8_t* b, size_t bLength,
                          const uint8_t* bMap) const {
  auto at = [](const uint8_t* s, const uint8_t* map, size_t k) { return map ? map[s[k]] : s[k]; };
  // True when the character at k leans on the one after it (a contraction, or a mark that
  // could be reordered into it): its weight is then not its own.
  auto leans = [&](const uint8_t* s, const uint8_t* map, size_t length, size_t k) {
    if (k + 1 >= length) return false;
    const uint8_t next = at(s, map, k + 1);
    return mark_[next] != 0 || (context_[at(s, map, k)] != 0 && joins_[static_cast<size_t>(at(s, map, k)) * 256 + next]);
  };
  const size_t common = std::min(aLength, bLength);
  size_t i = 0;
  bool simplePrefix = true;  // the common bytes weigh the same in both texts
  uint8_t x = 0, y = 0;
  for (; i < common; ++i) {
    x = at(a, aMap, i);
    y = at(b, bMap, i);
    if (x != y) break;
    if (same_[x] == 0 || (context_[x] != 0 && (leans(a, aMap, aLength, i) || leans(b, bMap, bLength, i))))
      simplePrefix = false;
  }
  if (i == common && aLength == bLength) return 0;  // the same characters
  if (!simplePrefix) return kUndecided;
  if (i == common) {
    // One string goes on: one more primary weight makes it the greater.
    const bool aLonger = aLength > bLength;
    const uint8_t next = aLonger ? at(a, aMap, i) : at(b, bMap, i);
    if (rank_[next] == 0 || (aLonger ? leans(a, aMap, aLength, i) : leans(b, bMap, bLength, i))) return kUndecided;
    return aLonger ? 1 : -1;
  }
  const uint16_t rx = rank_[x], ry = rank_[y];
  if (rx == 0 || ry == 0 || rx == ry) return kUndecided;
  if (leans(a, aMap, aLength, i) || leans(b, bMap, bLength, i)) return kUndecided;
  return rx < ry ? -1 : 1;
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
