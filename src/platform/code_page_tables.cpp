// The tables are asked of the same ICU converter (with '?' as its substitute) that converts
// whole strings in codepage.cpp, so both roads give the same bytes. A single-byte converter
// maps character by character, without state, which is what makes a table exact.
#include "platform/code_page_tables.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace detail {
UConverter* OpenIcuConverter(int codePage);  // codepage.cpp: kept for the run, nullptr when unknown
}

namespace {

constexpr size_t kUnits = 0x10000;

std::mutex& TablesMutex() {
  static std::mutex m;
  return m;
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
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    UChar units[4];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(c);
    int32_t n = ucnv_toUChars(c, units, 4, &byte, 1, &status);
    if (U_FAILURE(status) || n != 1 || U16_IS_SURROGATE(units[0])) return false;
    char16_t u = units[0];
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
  // Every BMP character but the surrogates in one call; the offsets tell which character
  // each byte came from, and which ones ICU dropped.
  std::u16string all;
  all.reserve(kUnits);
  for (size_t u = 0; u < kUnits; ++u)
    if (!U16_IS_SURROGATE(u)) all.push_back(static_cast<char16_t>(u));
  std::string bytes(all.size() + 8, '\0');
  std::vector<int32_t> offsets(bytes.size(), -1);
  char* target = bytes.data();
  const UChar* source = reinterpret_cast<const UChar*>(all.data());
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(c);
  ucnv_fromUnicode(c, &target, bytes.data() + bytes.size(), &source, source + all.size(), offsets.data(), true,
                   &status);
  if (U_FAILURE(status)) return false;
  fromUnit_.assign(kUnits, -1);
  for (ptrdiff_t i = 0; i < target - bytes.data(); ++i) {
    int32_t from = offsets[static_cast<size_t>(i)];
    if (from < 0 || static_cast<size_t>(from) >= all.size()) return false;
    int16_t& slot = fromUnit_[all[static_cast<size_t>(from)]];
    if (slot != -1) return false;  // two bytes for one character: not a single-byte page after all
    slot = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
  }
  for (char16_t u = 0xD800; u <= 0xDFFF; ++u) fromUnit_[u] = '?';
  return true;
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
    if (fromUnit_[u] >= 0) out.push_back(static_cast<char>(fromUnit_[u]));
  }
  return true;
}

bool CodePageTables::AppendFromUtf16(std::u16string_view text, std::string& out) const {
  const size_t start = out.size();
  out.reserve(start + text.size());
  for (char16_t u : text) {
    if (U16_IS_SURROGATE(u)) {
      out.resize(start);
      return false;
    }
    if (fromUnit_[u] >= 0) out.push_back(static_cast<char>(fromUnit_[u]));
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
    auto table = std::make_unique<std::array<char, 256>>();
    bool whole = true;
    for (int b = 0; b < 256 && whole; ++b) {
      int byte = to->Byte(from->Unit(static_cast<unsigned char>(b)));
      whole = byte >= 0;
      (*table)[static_cast<size_t>(b)] = static_cast<char>(byte);
    }
    if (whole) it->second = std::move(table);
  }
  return it->second.get();
}

}  // namespace platform
