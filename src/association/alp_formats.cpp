// The recognition table and the string translation table.
#include "association/alp_formats.h"

#include <bitset>
#include <initializer_list>
#include <vector>

namespace association {
namespace {

// One byte test: the offset and the 256-bit set of allowed values.
struct ByteTest {
  size_t offset;
  std::bitset<256> allowed;
};

// An entry without tests gives its number a name but can never be recognized.
struct FormatEntry {
  std::string_view name;
  std::vector<ByteTest> tests;  // at most 7
};

// A value above 255 would make bitset::set throw std::out_of_range, so each entry must be a byte
// value.
ByteTest Test(size_t offset, std::initializer_list<int> values) {
  ByteTest t{offset, {}};
  for (int v : values) t.allowed.set(static_cast<size_t>(v));
  return t;
}

// The dBase versions differ only in byte 0; the other five tests are shared, and each of them
// accepts zero.
std::vector<ByteTest> DBaseTests(std::initializer_list<int> versions) {
  return {Test(0, versions), Test(12, {0x00}), Test(13, {0x00}), Test(14, {0x00, 0x01}), Test(15, {0x00, 0x01}),
          Test(28, {0x00, 0x01})};
}

// Byte 5 is the block size in KiB: 1 to 4 in every version, 8, 16 and 32 in tables written
// by Paradox 7 and by other programs.
std::vector<ByteTest> ParadoxTests(int version) {
  // CreateParadoxTable writes 02h at byte 4, the block size at 5 and 0Ch at 57 (39h), so its
  // tables pass as PARADOX7. A change to either side must keep these bytes in step.
  return {Test(4, {0x00, 0x02}), Test(5, {0x01, 0x02, 0x03, 0x04, 0x08, 0x10, 0x20}), Test(57, {version})};
}

const std::vector<FormatEntry>& FormatTable() {
  // Built once, on the first call. The position of an entry is its format number, and FamilyOf has
  // those numbers written out, so inserting or reordering entries means changing its ranges too.
  static const std::vector<FormatEntry> table = {
      {"UNKNOWN", {}},
      {"dBASE3", DBaseTests({0x03, 0x83})},
      {"dBASE4", DBaseTests({0x04, 0x7B, 0x8B, 0x8E})},
      {"dBASE5", DBaseTests({0x05})},
      {"dBASE7", DBaseTests({0x9B})},
      {"FOXPRO1", {}},
      {"FOXPRO2", {}},
      {"FOXPRO3", {}},
      {"FOXPRO4", {}},
      {"PARADOX3", ParadoxTests(0x04)},
      {"PARADOX4", ParadoxTests(0x09)},
      {"PARADOX5", ParadoxTests(0x0B)},
      {"PARADOX7", ParadoxTests(0x0C)},
      {"CLARION1", {}},
      {"CLARION2", {Test(0, {0x43}), Test(1, {0x33})}},
      {"EXCEL", {}},
      {"QVR", {Test(0, {0x09}), Test(1, {0x04}), Test(2, {0x4A}), Test(3, {0x13})}},
  };
  return table;
}

// Rows B0h-DFh and F0h-FFh of the translation; the other rows follow a rule.
constexpr uint8_t kRowB0[16] = {0x2D, 0x2D, 0x2D, 0xA6, 0x2B, 0xA6, 0xA6, 0xAC,
                                0xAC, 0xA6, 0xA6, 0xAC, 0x2D, 0x2D, 0x2D, 0xAC};
// Each row is indexed by the distance from its first byte: C9h reads kRowC0[9] and becomes E3h.
constexpr uint8_t kRowC0[16] = {0x4C, 0x2B, 0x54, 0x2B, 0x2D, 0x2B, 0xA6, 0xA6,
                                0x4C, 0xE3, 0xA6, 0x54, 0xA6, 0x3D, 0x2B, 0xA6};
constexpr uint8_t kRowD0[16] = {0xA6, 0x54, 0x54, 0x4C, 0x4C, 0x2D, 0xE3, 0x2B,
                                0x2B, 0x2D, 0x2D, 0x2D, 0x2D, 0xA6, 0xA6, 0x2D};
constexpr uint8_t kRowF0[16] = {0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2,
                                0xB0, 0x95, 0xB7, 0x76, 0xB9, 0xA4, 0xA6, 0xA0};

constexpr std::array<uint8_t, 256> BuildTranslation() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    // A byte that no branch below picks up translates to itself. Of the two shifted ranges,
    // 80h-AFh moves to C0h-EFh (84h gives C4h) and E0h-EFh moves to F0h-FFh.
    uint8_t out = static_cast<uint8_t>(b);
    if (b == 0x0F) out = 0xA4;
    else if (b == 0x14) out = 0xB6;
    else if (b == 0x15) out = 0xA7;
    else if (b >= 0x80 && b <= 0xAF) out = static_cast<uint8_t>(b + 0x40);
    else if (b >= 0xB0 && b <= 0xBF) out = kRowB0[b - 0xB0];
    else if (b >= 0xC0 && b <= 0xCF) out = kRowC0[b - 0xC0];
    else if (b >= 0xD0 && b <= 0xDF) out = kRowD0[b - 0xD0];
    else if (b >= 0xE0 && b <= 0xEF) out = static_cast<uint8_t>(b + 0x10);
    else if (b >= 0xF0) out = kRowF0[b - 0xF0];
    t[static_cast<size_t>(b)] = out;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kTranslation = BuildTranslation();

}  // namespace

// The gap, 22 to 25, is rejected along with negative codes and those above 28.
bool IsDefinedKind(int code) { return (code >= 0 && code <= 21) || (code >= 26 && code <= 28); }

int RecognizeFormat(Bytes header) {
  const auto& table = FormatTable();
  for (size_t format = 0; format < table.size(); ++format) {
    const auto& tests = table[format].tests;
    // An empty list would pass with nothing tested, so without this skip entry 0 would match every
    // file.
    if (tests.empty()) continue;
    bool all = true;
    for (const ByteTest& t : tests) {
      // A short header can therefore still match: the single byte 03h gives format 1, because the
      // other dBASE3 tests accept zero. An empty header gives 0, since each testable format needs
      // some nonzero byte.
      uint8_t byte = t.offset < header.size() ? header[t.offset] : 0;
      if (!t.allowed.test(byte)) {
        all = false;
        break;
      }
    }
    if (all) return static_cast<int>(format);
  }
  return 0;
}

std::string_view FormatName(int format) {
  const auto& table = FormatTable();
  if (format < 0 || format >= static_cast<int>(table.size())) return {};
  return table[static_cast<size_t>(format)].name;
}

// Numbers 5 to 8 have a family although RecognizeFormat never returns them; 0, 15 and anything
// outside the table give fmNone.
Family FamilyOf(int format) {
  if (format >= 1 && format <= 8) return fmDBase;
  if (format >= 9 && format <= 12) return fmParadox;
  if (format == 13 || format == 14) return fmClarion;
  if (format == 16) return fmPrivate;
  return fmNone;
}

uint8_t BlankByte(Family family) { return family == fmDBase ? 0x20 : 0x00; }

int PrefixLength(Family family) {
  switch (family) {
    case fmDBase:
    case fmPrivate: return 1;
    case fmClarion: return 5;
    default: return 0;
  }
}

// The table has 256 entries, so every uint8_t is a valid index.
uint8_t TranslateDosByte(uint8_t byte) { return kTranslation[byte]; }

}  // namespace association
