// The tables are asked of the same ICU converter (with '?' as its substitute) that converts
// whole strings in codepage.cpp, so both roads give the same bytes. A single-byte converter
// maps character by character, without state, which is what makes a table exact.
#include "platform/code_page_tables.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace detail {
UConverter* OpenIcuConverter(int codePage);  // codepage.cpp: kept for the run, nullptr when unknown
std::mutex& IcuConverterMutex();             // codepage.cpp: held while a converter works
}

namespace {

constexpr size_t kUnits = 0x10000;

std::mutex& TablesMutex() {
  static std::mutex m;
  return m;
}

// The converters are shared with codepage.cpp; the tables take turns with it.
std::mutex& ConverterMutex() { return detail::IcuConverterMutex(); }

// The byte ICU gives for each of `units` alone: '?' when the page has no place for it, -1
// when ICU drops it. One call for all: a single-byte converter keeps no state between
// characters. False when the answer does not have that shape.
bool IcuBytesOf(UConverter* c, const std::u16string& units, int16_t* out) {
  std::string bytes(units.size() + 8, '\0');
  std::vector<int32_t> offsets(bytes.size(), -1);
  char* target = bytes.data();
  const UChar* source = reinterpret_cast<const UChar*>(units.data());
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(c);
  ucnv_fromUnicode(c, &target, bytes.data() + bytes.size(), &source, source + units.size(), offsets.data(), true,
                   &status);
  if (U_FAILURE(status)) return false;
  std::fill(out, out + units.size(), int16_t{-1});
  for (ptrdiff_t i = 0; i < target - bytes.data(); ++i) {
    int32_t from = offsets[static_cast<size_t>(i)];
    if (from < 0 || static_cast<size_t>(from) >= units.size()) return false;
    if (out[from] != -1) return false;  // two bytes for one character: not a single-byte page after all
    out[from] = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
  }
  return true;
}

}  // namespace

const CodePageTables* CodePageTables::For(int codePage) {
  static std::map<int, std::unique_ptr<CodePageTables>> built;
  std::lock_guard<std::mutex> lock(TablesMutex());
  auto it = built.find(codePage);
  if (it != built.end()) return it->second.get();
  std::unique_ptr<CodePageTables> tables(new CodePageTables(codePage));
  if (!tables->Build()) tables.reset();
  return built.emplace(codePage, std::move(tables)).first->second.get();
}

bool CodePageTables::Build() {
  UConverter* c = codePage_ > 0 ? detail::OpenIcuConverter(codePage_) : nullptr;
  if (!c || ucnv_getMaxCharSize(c) != 1) return false;
  // Every byte in one call; the offsets tell which byte each character came from.
  char all[256];
  for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
  UChar units[512];
  int32_t offsets[512];
  UChar* target = units;
  const char* source = all;
  UErrorCode status = U_ZERO_ERROR;
  {
    std::lock_guard<std::mutex> lock(ConverterMutex());
    ucnv_reset(c);
    ucnv_toUnicode(c, &target, units + 512, &source, all + 256, offsets, true, &status);
  }
  if (U_FAILURE(status) || target - units != 256) return false;
  for (int b = 0; b < 256; ++b) {
    char16_t u = units[b];
    if (offsets[b] != b || U16_IS_SURROGATE(u)) return false;
    toUnit_[static_cast<size_t>(b)] = u;
    auto& e = utf8_[static_cast<size_t>(b)];
    if (u < 0x80) {
      e = {static_cast<char>(u), 0, 0, 1};
    } else if (u < 0x800) {
      e = {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F)), 0, 2};
    } else {
      e = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
           static_cast<char>(0x80 | (u & 0x3F)), 3};
    }
  }
  return true;
}

const int16_t* CodePageTables::Reverse() const {
  std::call_once(reverseOnce_, [this] {
    // Every BMP character but the surrogates in one call.
    std::u16string all;
    all.reserve(kUnits);
    for (size_t u = 0; u < kUnits; ++u)
      if (!U16_IS_SURROGATE(u)) all.push_back(static_cast<char16_t>(u));
    std::vector<int16_t> bytes(all.size());
    UConverter* c = detail::OpenIcuConverter(codePage_);
    std::lock_guard<std::mutex> lock(ConverterMutex());
    bool whole = IcuBytesOf(c, all, bytes.data());
    fromUnit_.assign(kUnits, '?');  // surrogates: a text holding them goes through ICU
    for (size_t i = 0; i < all.size(); ++i) {
      if (!whole) {
        // Never seen with a single-byte converter; then ask character by character.
        IcuBytesOf(c, std::u16string(1, all[i]), &bytes[i]);
      }
      fromUnit_[all[i]] = bytes[i];
    }
    reverseBuilt_.store(true, std::memory_order_release);
  });
  return fromUnit_.data();
}

const int16_t* CodePageTables::ReverseFor(size_t units) const {
  // Building costs about as much as converting a few thousand characters through ICU.
  constexpr size_t kUnitsBeforeBuilding = 4096;
  if (reverseBuilt_.load(std::memory_order_acquire)) return fromUnit_.data();
  if (unitsAsked_.fetch_add(units, std::memory_order_relaxed) + units < kUnitsBeforeBuilding) return nullptr;
  return Reverse();
}

void CodePageTables::AppendUtf8(std::string_view bytes, std::string& out) const {
  size_t at = out.size();
  out.resize(at + bytes.size() * 3);
  char* p = out.data() + at;
  for (unsigned char b : bytes) {
    const auto& e = utf8_[b];
    p[0] = e[0];
    p[1] = e[1];
    p[2] = e[2];
    p += e[3];
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

void CodePageTables::AppendUtf16(std::string_view bytes, std::u16string& out) const {
  out.reserve(out.size() + bytes.size());
  for (unsigned char b : bytes) out.push_back(toUnit_[b]);
}

bool CodePageTables::AppendFromUtf8(std::string_view utf8, std::string& out) const {
  const size_t start = out.size();
  const int16_t* reverse = ReverseFor(utf8.size());
  if (!reverse) return false;
  out.reserve(start + utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  auto continuation = [&](size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    unsigned u;
    if (c < 0x80) {
      u = c;
      i += 1;
    } else if (c >= 0xC2 && c <= 0xDF && continuation(i + 1)) {
      u = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF && continuation(i + 1) && continuation(i + 2) &&
               !(c == 0xE0 && s[i + 1] < 0xA0) && !(c == 0xED && s[i + 1] >= 0xA0)) {
      u = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      i += 3;
    } else {
      out.resize(start);  // beyond the BMP, or malformed
      return false;
    }
    if (reverse[u] >= 0) out.push_back(static_cast<char>(reverse[u]));
  }
  return true;
}

bool CodePageTables::AppendFromUtf16(std::u16string_view text, std::string& out) const {
  const size_t start = out.size();
  const int16_t* reverse = ReverseFor(text.size());
  if (!reverse) return false;
  out.reserve(start + text.size());
  for (char16_t u : text) {
    if (U16_IS_SURROGATE(u)) {
      out.resize(start);
      return false;
    }
    if (reverse[u] >= 0) out.push_back(static_cast<char>(reverse[u]));
  }
  return true;
}

const std::array<char, 256>* ByteTranslation(int fromCodePage, int toCodePage) {
  const CodePageTables* from = CodePageTables::For(fromCodePage);
  const CodePageTables* to = from ? CodePageTables::For(toCodePage) : nullptr;
  if (!to) return nullptr;
  static std::map<std::pair<int, int>, std::unique_ptr<std::array<char, 256>>> built;
  std::lock_guard<std::mutex> lock(TablesMutex());
  auto [it, added] = built.try_emplace({fromCodePage, toCodePage});
  if (added) {
    // What `to` makes of each of `from`'s characters, asked of ICU at once rather than
    // through `to`'s whole reverse table.
    std::u16string units(256, u'\0');
    for (int b = 0; b < 256; ++b) units[static_cast<size_t>(b)] = from->Unit(static_cast<unsigned char>(b));
    int16_t bytes[256];
    bool whole;
    {
      std::lock_guard<std::mutex> converters(ConverterMutex());
      whole = IcuBytesOf(detail::OpenIcuConverter(toCodePage), units, bytes);
    }
    auto table = std::make_unique<std::array<char, 256>>();
    for (int b = 0; b < 256 && whole; ++b) {
      whole = bytes[b] >= 0;
      (*table)[static_cast<size_t>(b)] = static_cast<char>(bytes[b]);
    }
    if (whole) it->second = std::move(table);
  }
  return it->second.get();
}

}  // namespace platform
