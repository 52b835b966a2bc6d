// ICU converters, opened once per code page and kept for the run; one conversion at a time
// uses them (a converter holds state while it works). Single-byte code pages
// convert through the tables of code_page_tables.h; ICU converts the rest, and any text
// the tables leave to it (characters beyond the BMP, malformed UTF-8).
#include "platform/codepage.h"

#include <unicode/ucnv.h>

#include "platform/code_page_tables.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace platform {
namespace {

// ICU names for Windows / DOS / Mac code page numbers. Tried in order.
std::vector<std::string> CandidateNames(int codePage) {
  // Each list is in order of preference: OpenConverter takes the first name this ICU can open, so
  // reordering one may change which mapping a page gets.
  switch (codePage) {
    case 10000: return {"macos-0_2-10.2", "x-mac-roman", "macintosh"};
    case 10006: return {"macos-6_2-10.4", "x-mac-greek"};
    case 10007: return {"macos-7_3-10.2", "x-mac-cyrillic"};
    case 10029: return {"macos-29-10.2", "x-mac-centraleurroman"};
    case 932: return {"windows-932", "ibm-943_P15A-2003"};
    case 936: return {"windows-936", "ibm-1386"};
    case 949: return {"windows-949"};
    case 950: return {"windows-950"};
    default: break;
  }
  // Pages not listed above get names built from the number: 1252 gives only windows-1252, while
  // 850 gives ibm-850, then cp850, then windows-850.
  std::string n = std::to_string(codePage);
  if (codePage >= 1250 && codePage <= 1258) return {"windows-" + n};
  return {"ibm-" + n, "cp" + n, "windows-" + n};
}

struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterDeleter>;

// The cache owns every converter handed out, so callers must not close one. The mutex here guards
// only the cache; using the converter needs IcuConverterMutex as well.
UConverter* OpenConverter(int codePage) {
  static std::mutex mutex;
  static std::map<int, Converter> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(codePage);
  if (it != cache.end()) return it->second.get();
  UConverter* found = nullptr;
  for (const auto& name : CandidateNames(codePage)) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name.c_str(), &status);
    if (U_SUCCESS(status) && c) {  // windows-1252 answers U_AMBIGUOUS_ALIAS_WARNING
      found = c;
      break;
    }
    if (c) ucnv_close(c);
  }
  if (found) {
    UErrorCode status = U_ZERO_ERROR;
    // Characters the page lacks come out as a question mark instead of ICU's default substitute;
    // the tables are filled through this same converter and so inherit it.
    ucnv_setSubstChars(found, "?", 1, &status);
  }
  // A null result is cached too, so an unknown page is searched for only once. unique_ptr skips
  // its deleter on null, so ucnv_close is not called for it.
  cache.emplace(codePage, Converter(found));
  return found;
}

UConverter* RequireConverter(int codePage) {
  UConverter* c = OpenConverter(codePage);
  if (!c) throw std::invalid_argument("code page " + std::to_string(codePage) + " is not installed");
  return c;
}

}  // namespace

namespace detail {
UConverter* OpenIcuConverter(int codePage) { return OpenConverter(codePage); }
// Separate from the lock in OpenConverter, because ByteTranslation calls OpenIcuConverter while
// holding this one. It is not recursive: code that holds it must not call the conversion functions
// below, which lock it themselves.
std::mutex& IcuConverterMutex() {
  static std::mutex m;
  return m;
}
}  // namespace detail

bool IsCodePageInstalled(int codePage) { return codePage > 0 && OpenConverter(codePage) != nullptr; }

// The list is made once, on the first call, by opening each known page, which also leaves the
// converters cached. The result keeps the order of `known`, so that array must stay ascending.
const std::vector<int>& InstalledCodePages() {
  static const std::vector<int> pages = [] {
    static const int known[] = {437,  620,  737,  850,  852,  857,  860,  861,  862,  863,  865,  866,
                                867,  868,  874,  895,  932,  936,  949,  950,  1250, 1251, 1252, 1253,
                                1254, 1255, 1256, 1257, 1258, 10000, 10006, 10007, 10029};
    std::vector<int> v;
    for (int cp : known)
      if (OpenConverter(cp)) v.push_back(cp);
    return v;
  }();
  return pages;
}

std::u16string ToUtf16(int codePage, std::string_view bytes) {
  if (const CodePageTables* tables = CodePageTables::For(codePage)) {
    std::u16string out;
    tables->AppendUtf16(bytes, out);
    return out;
  }
  UConverter* c = RequireConverter(codePage);
  std::lock_guard<std::mutex> lock(detail::IcuConverterMutex());
  ucnv_reset(c);
  // Room for two units per byte plus slack; ICU reports a result that does not fit as a failure,
  // which ends in the exception below rather than in cut text.
  std::u16string out(bytes.size() * 2 + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("code page conversion failed");
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string FromUtf16(int codePage, std::u16string_view text) {
  if (const CodePageTables* tables = CodePageTables::For(codePage)) {
    std::string out;
    // False means a surrogate in the text or a reverse table not built yet; ICU then converts the
    // whole text from its start.
    if (tables->AppendFromUtf16(text, out)) return out;
  }
  UConverter* c = RequireConverter(codePage);
  std::lock_guard<std::mutex> lock(detail::IcuConverterMutex());
  ucnv_reset(c);
  std::string out(text.size() * 4 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("code page conversion failed");
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string ToUtf8(int codePage, std::string_view bytes) {
  if (const CodePageTables* tables = CodePageTables::For(codePage)) {
    std::string out;
    tables->AppendUtf8(bytes, out);
    return out;
  }
  // Must come before the lock is taken: ToUtf16 locks the same mutex for multi-byte pages and
  // would wait for itself.
  std::u16string wide = ToUtf16(codePage, bytes);
  UConverter* utf8 = nullptr;
  std::lock_guard<std::mutex> lock(detail::IcuConverterMutex());
  static Converter holder;
  if (!holder) {
    UErrorCode status = U_ZERO_ERROR;
    holder.reset(ucnv_open("UTF-8", &status));
  }
  utf8 = holder.get();
  ucnv_reset(utf8);
  // A UTF-16 unit needs at most three bytes in UTF-8; a surrogate pair takes four for its two
  // units.
  std::string out(wide.size() * 3 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(utf8, out.data(), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("UTF-8 conversion failed");
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string FromUtf8(int codePage, std::string_view text) {
  if (const CodePageTables* tables = CodePageTables::For(codePage)) {
    std::string out;
    if (tables->AppendFromUtf8(text, out)) return out;
  }
  // No UTF-8 byte yields more than one UTF-16 unit (a four-byte character makes two), so the input
  // length is room enough.
  std::u16string wide(text.size() + 2, u'\0');
  {
    // The inner block frees the mutex before the call to FromUtf16, which may lock it again.
    std::lock_guard<std::mutex> lock(detail::IcuConverterMutex());
    static Converter holder;
    if (!holder) {
      UErrorCode status = U_ZERO_ERROR;
      holder.reset(ucnv_open("UTF-8", &status));
    }
    ucnv_reset(holder.get());
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(holder.get(), reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                              text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("UTF-8 conversion failed");
    wide.resize(static_cast<size_t>(n));
  }
  return FromUtf16(codePage, wide);
}

std::string ConvertCodePage(int fromCodePage, int toCodePage, std::string_view bytes) {
  if (fromCodePage == toCodePage) return std::string(bytes);
  // Each byte is replaced on its own, so the length stays: 0x82, é in page 850, becomes 0xE9 in
  // 1252. There is no table when a page is not single-byte or a character would be dropped; the
  // route through UTF-16 takes those and may change the length.
  if (const auto* table = ByteTranslation(fromCodePage, toCodePage)) {
    std::string out(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = (*table)[static_cast<unsigned char>(bytes[i])];
    return out;
  }
  return FromUtf16(toCodePage, ToUtf16(fromCodePage, bytes));
}

}  // namespace platform
