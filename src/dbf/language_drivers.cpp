// The language-driver table (ID → code page, locale, name suffix), driver choice for new
// tables, dBase VII driver names, the process-wide code-page settings and text conversion.
#include "dbf/language_drivers.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/locale.h"
#include "platform/numbers.h"

namespace dbf {
namespace {

// Language drivers are looked up in a 256-slot table indexed by the driver ID and built once from
// the sparse list below. Lookups by code page and locale and lookups by name both end in
// FindDriver, which scans that table and chooses between the dBase and FoxPro families. Driver
// names are assembled from a found entry's suffix and the requested code page, and taken apart
// again by fixed character positions. Apart from the table, the code holds one settings object
// shared by the process, and it converts text through the platform layer.
struct Entry {
  uint8_t id;
  int codePage;
  uint32_t locale;
  // An entry with an empty suffix can still be found by code page and locale, but yields no name:
  // 0x9C (850, 0x0405) gives an empty string.
  const char* suffix;
};

// 0x8E has no suffix of its own: its whole name is special-cased.
constexpr Entry kEntries[] = {
    {0x01, 437, 0x0409, "US0"},   {0x02, 850, 0x0809, "UK0"},   {0x03, 1252, 0x0809, "UK0"},
    {0x04, 10000, 0x0809, "UK0"}, {0x08, 865, 0x0406, "DA0"},   {0x09, 437, 0x0413, "NL0"},
    {0x0A, 850, 0x0413, "NL0"},   {0x0B, 437, 0x040B, "FI0"},   {0x0C, 850, 0x040B, "FI0"},
    {0x0D, 437, 0x040C, "FR0"},   {0x0E, 850, 0x040C, "FR0"},   {0x0F, 437, 0x0407, "DE0"},
    {0x10, 850, 0x0407, "DE0"},   {0x11, 437, 0x0410, "IT0"},   {0x12, 850, 0x0410, "IT1"},
    {0x13, 932, 0x0411, "JP0"},   {0x14, 850, 0x040A, "ES0"},   {0x15, 437, 0x041D, "SV0"},
    {0x16, 850, 0x041D, "SV1"},   {0x17, 865, 0x0414, "NO0"},   {0x18, 437, 0x040A, "ES1"},
    {0x19, 437, 0x0809, "UK0"},   {0x1A, 850, 0x0809, "UK0"},   {0x1B, 437, 0x0409, "US0"},
    {0x1C, 863, 0x0C0C, "CF1"},   {0x1D, 850, 0x0C0C, "CF1"},   {0x1F, 852, 0x0405, "CZ0"},
    {0x20, 867, 0x0405, "CZ0"},   {0x22, 852, 0x040E, "HDC"},   {0x23, 852, 0x0415, "PO0"},
    {0x24, 860, 0x0416, "PT0"},   {0x25, 850, 0x0416, "PT0"},   {0x26, 866, 0x0419, "RU0"},
    {0x37, 850, 0x0409, "US0"},   {0x4D, 936, 0x0804, "CN0"},   {0x4E, 949, 0x0412, "KO0"},
    {0x4F, 950, 0x0404, "TW0"},   {0x50, 874, 0x041E, "TH0"},   {0x56, 932, 0x0411, "JP1"},
    {0x57, 1252, 0x0000, "US0"},  {0x58, 1252, 0x0809, "WE0"},  {0x59, 1252, 0x040A, "ES0"},
    {0x5E, 437, 0x0407, "DE"},    {0x5F, 437, 0x0414, "NO"},    {0x60, 850, 0x0414, "NO"},
    {0x61, 1252, 0x0407, "DE"},   {0x62, 1252, 0x0414, "NO"},   {0x64, 852, 0x0405, "CZ0"},
    {0x65, 866, 0x0419, "RU0"},   {0x66, 865, 0x0414, "NO"},    {0x67, 861, 0x040F, "IC0"},
    {0x68, 895, 0x0405, "CZ0"},   {0x69, 620, 0x0415, "PO1"},   {0x6A, 737, 0x0408, "GR0"},
    {0x6B, 857, 0x041F, "TR0"},   {0x78, 950, 0x0C04, "CH0"},   {0x79, 949, 0x0412, "KO0"},
    {0x7A, 936, 0x21004, "CS0"},  {0x7B, 932, 0x0411, "JP0"},   {0x7C, 874, 0x041E, "TH0"},
    {0x7D, 1255, 0x040D, "REW"},  {0x7E, 1256, 0x0401, "AR0"},  {0x85, 862, 0x040D, "REW"},
    {0x86, 437, 0x0408, "GR0"},   {0x87, 852, 0x041B, "SL0"},   {0x88, 857, 0x041F, "TR0"},
    {0x8E, 868, 0x0402, ""},      {0x96, 10007, 0x0419, "RU0"}, {0x97, 10029, 0x0405, "CZ0"},
    {0x98, 10006, 0x0408, "GR0"}, {0x9B, 1250, 0x0405, ""},     {0x9C, 850, 0x0405, ""},
    {0xC8, 1250, 0x0405, "CZ0"},  {0xC9, 1251, 0x0419, "RU0"},  {0xCA, 1254, 0x041F, "TR0"},
    {0xCB, 1253, 0x0408, "GR0"},
};
constexpr uint8_t kSpecialBulgarian = 0x8E;

const std::array<LanguageDriver, 256>& Table() {
  static const std::array<LanguageDriver, 256> table = [] {
    std::array<LanguageDriver, 256> t{};
    // IDs that are not listed keep the default entry: code page 0, locale 0 and an empty suffix.
    for (const Entry& e : kEntries) t[e.id] = LanguageDriver{e.codePage, e.locale, e.suffix};
    return t;
  }();
  return table;
}

// Scans the table; `match` decides per entry. Keeps the last match of each family.
template <typename Match>
uint8_t FindDriver(bool isFoxPro, Match match) {
  // -1 means no match yet, because 0 is itself an ID the scan visits.
  int dbase = -1, foxpro = -1;
  const auto& table = Table();
  for (int id = 0; id < 256; ++id) {
    if (!match(table[static_cast<size_t>(id)])) continue;
    if (IsFoxProDriver(static_cast<uint8_t>(id)))
      foxpro = id;
    else
      dbase = id;
  }
  // The dBase match wins unless FoxPro was asked for and has a match of its own; either family
  // stands in when the other has none. For 437 and 0x0409 the scan finds 0x01 (FoxPro) and 0x1B
  // (dBase), so isFoxPro selects 0x01 and otherwise 0x1B is returned.
  if (dbase >= 0 && (!isFoxPro || foxpro < 0)) return static_cast<uint8_t>(dbase);
  if (foxpro >= 0) return static_cast<uint8_t>(foxpro);
  return 0;
}

// Decimal digits as a number; 0 when empty or not all digits.
int Digits(std::string_view text) {
  // The callers pass at most three characters, so the value cannot overflow.
  int value = 0;
  for (char c : text) {
    if (!platform::IsAsciiDigit(c)) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

int CodePageText(std::string_view text) {
  if (text == "WIN") return 1252;
  if (text == "REW") return 1255;
  return Digits(text);
}

std::string_view Sub(std::string_view s, size_t from, size_t count) {
  // string_view::substr throws when the start lies past the end; names that are too short must
  // give an empty part instead.
  if (from >= s.size()) return {};
  return s.substr(from, count);
}

}  // namespace

// A uint8_t cannot index outside the 256 slots, and the reference stays valid because the table is
// static.
const LanguageDriver& LanguageDriverById(uint8_t id) { return Table()[id]; }

bool IsFoxProDriver(uint8_t id) { return !(id == 0 || (id >= 0x05 && id <= 0x5D)); }

uint8_t FindLanguageDriver(int codePage, uint32_t locale, bool isFoxPro) {
  // Drops the sort-order bits above the language identifier, so 0x10407 is looked up as 0x0407.
  locale &= 0xFFFF;
  return FindDriver(isFoxPro, [&](const LanguageDriver& d) {
    return d.locale == locale && (d.codePage == codePage || codePage == 0);
  });
}

uint8_t FindLanguageDriverForCreate(int codePage, uint32_t locale, bool isFoxPro) {
  uint8_t id = FindLanguageDriver(codePage, locale, isFoxPro);
  // The fallback may return a driver of another code page: 1252 with 0x0409 has no entry, so
  // without isFoxPro the second search gives 0x37, whose code page is 850.
  return id != 0 ? id : FindLanguageDriver(0, locale, isFoxPro);
}

std::string LanguageDriverName(int codePage, uint32_t locale, bool isFoxPro) {
  uint8_t id = FindLanguageDriver(codePage, locale, isFoxPro);
  // Must come before the suffix test, since this entry's empty suffix would otherwise produce an
  // empty name.
  if (id == kSpecialBulgarian) return "BGDB868";
  const LanguageDriver& d = LanguageDriverById(id);
  if (d.suffix == nullptr || *d.suffix == '\0') return {};
  std::string page = codePage == 1252 ? "WIN" : std::to_string(codePage);
  // The two families order the parts differently: 437 with 0x0407 becomes "FOXDE437" for FoxPro
  // (entry 0x5E) and "DB437DE0" for dBase (entry 0x0F).
  if (isFoxPro) return "FOX" + std::string(d.suffix) + page;
  return "DB" + page + d.suffix;
}

uint8_t LanguageDriverFromName(std::string_view name) {
  if (name == "BGDB868") return kSpecialBulgarian;
  std::string_view pageText, suffix;
  bool fox = name.substr(0, 3) == "FOX";
  if (fox) {
    // FoxPro names are read with a two-letter suffix, then the page: "FOXDE437" splits into "DE"
    // and "437". Other names skip two characters and take the page first, so "DB437US0" splits
    // into "437" and "US0".
    suffix = Sub(name, 3, 2);
    pageText = Sub(name, 5, 3);
  } else {
    pageText = Sub(name, 2, 3);
    suffix = Sub(name, 5, 3);
  }
  int codePage = CodePageText(pageText);
  // Unused table slots have an empty suffix too, so an empty one combined with code page 0 would
  // match them.
  if (suffix.empty()) return 0;
  return FindDriver(fox, [&](const LanguageDriver& d) {
    return d.suffix != nullptr && suffix == d.suffix && (d.codePage == codePage || codePage == 0);
  });
}

int CodePageFromDriverName(std::string_view name) {
  size_t zero = name.find('\0');
  // The name may come from a fixed-size header field, so whatever follows the first zero byte is
  // dropped.
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  if (name.substr(0, 2) == "DB") {
    std::string_view rest = name.substr(2);
    if (rest.substr(0, 3) == "WIN") return 1252;
    if (rest.substr(0, 6) == "HEBREW") return 1255;
    std::string_view three = Sub(rest, 0, 3);
    if (three.size() < 3) return 0;
    int value = Digits(three);
    if (value == 0) return 0;
    // A fourth digit extends the page: "DB1252" gives 125, then 1252, while in "DB437US0" the "U"
    // leaves 437.
    if (rest.size() > 3 && platform::IsAsciiDigit(rest[3])) value = value * 10 + (rest[3] - '0');
    return value;
  }
  if (name.substr(0, 3) == "FOX") {
    std::string_view page = Sub(name, 5, 3);
    return page == "WIN" ? 1252 : Digits(page);
  }
  return 0;
}

DbfGlobals& Globals() {
  // Filled on the first call and handed out by mutable reference, so a changed setting is seen by
  // every later caller.
  static DbfGlobals globals = [] {
    DbfGlobals g;
    g.DefaultOpenCodePage = platform::kAnsiCodePage;
    g.DefaultCreateCodePage = platform::kAnsiCodePage;
    g.DefaultCreateLocale = platform::kUserDefaultLocale;
    g.InstalledCodePages = platform::InstalledCodePages();
    g.ComputerName = platform::ComputerName();
    return g;
  }();
  return globals;
}

std::string TranslateString(int fromCodePage, int toCodePage, std::string_view source) {
  // A code page of 0 or below counts as unspecified, and the text passes through unchanged.
  if (fromCodePage == toCodePage || fromCodePage <= 0 || toCodePage <= 0) return std::string(source);
  try {
    return platform::ConvertCodePage(fromCodePage, toCodePage, source);
  } catch (const std::invalid_argument&) {
    return std::string(source);
  }
}

int32_t TranslateString(int fromCodePage, int toCodePage, const char* source, int32_t length, char* dest) {
  if (source == nullptr || dest == nullptr) return 0;
  if (length < 0) length = static_cast<int32_t>(std::strlen(source));
  if (fromCodePage == toCodePage) {
    // memmove, because the two buffers may overlap.
    if (source != dest) std::memmove(dest, source, static_cast<size_t>(length));
    return length;
  }
  std::string out = TranslateString(fromCodePage, toCodePage, std::string_view(source, static_cast<size_t>(length)));
  // A longer result is cut to `length` bytes, the only size known for `dest`. No terminating zero
  // is added, so callers must use the returned count. Converting into a temporary string first
  // also lets `dest` be the same buffer as `source`.
  size_t n = std::min(out.size(), static_cast<size_t>(length));
  std::memcpy(dest, out.data(), n);
  return static_cast<int32_t>(n);
}

}  // namespace dbf
