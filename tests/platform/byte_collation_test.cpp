// The byte fast path against ICU: wherever it decides, its answer must be the sign ICU gives
// on the widened strings. A generated sweep covers every byte; the hand table pins the cases
// that must be left to ICU (equal primaries, expansions, ignorables, contractions).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/code_page_tables.h"
#include "platform/codepage.h"
#include "platform/locale.h"

namespace {

using platform::ByteCollation;

std::array<char16_t, 256> UnitsOf(int codePage) {
  const platform::CodePageTables* tables = platform::CodePageTables::For(codePage);
  std::array<char16_t, 256> units{};
  for (int b = 0; b < 256; ++b) units[static_cast<size_t>(b)] = tables->Unit(static_cast<unsigned char>(b));
  return units;
}

std::u16string Widen(const std::array<char16_t, 256>& units, std::string_view bytes) {
  std::u16string out;
  for (unsigned char c : bytes) out.push_back(units[c]);
  return out;
}

struct Sweep {
  uint32_t lcid;
  int codePage;
  const ByteCollation* collation;
  std::array<char16_t, 256> units;
  long decided = 0, total = 0, prefixDecided = 0;

  Sweep(uint32_t l, int cp) : lcid(l), codePage(cp), units(UnitsOf(cp)) {
    collation = ByteCollation::For(lcid, units);
  }

  // Checks one pair both ways; true when the fast path decided it.
  bool Check(const std::string& a, const std::string& b) {
    const int slow = platform::CompareInLocale(lcid, Widen(units, a), Widen(units, b));
    const int fast = collation->Decide(a, b);
    const int reverse = collation->Decide(b, a);
    CheckPrefixes(a, b, slow);
    ++total;
    if (fast == ByteCollation::kUndecided) {
      EXPECT_EQ(reverse, ByteCollation::kUndecided);
      return false;
    }
    ++decided;
    EXPECT_EQ(fast, slow) << Hex(a) << " vs " << Hex(b) << " (lcid " << lcid << ", code page " << codePage << ")";
    EXPECT_EQ(reverse, -slow) << Hex(b) << " vs " << Hex(a);
    return true;
  }

  // The packed prefixes a sort orders by first: wherever they settle a pair, ICU agrees.
  void CheckPrefixes(const std::string& a, const std::string& b, int slow) {
    // Two numbers of six characters: texts of up to ten characters reach the second.
    auto prefix = [&](const std::string& s) {
      std::array<uint64_t, 2> words{};
      collation->PrimaryPrefix(reinterpret_cast<const uint8_t*>(s.data()), s.size(), nullptr, words.data(), 2);
      return words;
    };
    const int fast = ByteCollation::ComparePrefixes(prefix(a).data(), prefix(b).data(), 2);
    if (fast == ByteCollation::kUndecided) return;
    ++prefixDecided;
    EXPECT_EQ(fast, slow) << "prefixes of " << Hex(a) << " vs " << Hex(b) << " (lcid " << lcid << ")";
  }

  static std::string Hex(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
      char buf[8];
      std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\x%02X", c);
      out += buf;
    }
    return out + "\"";
  }
};

// Names with accents, case, blanks and punctuation, and now and then any byte at all.
std::string RandomText(std::mt19937_64& rng, const std::string& alphabet) {
  std::uniform_int_distribution<int> length(0, 10), any(0, 255), pick(0, static_cast<int>(alphabet.size()) - 1);
  const bool wild = rng() % 4 == 0;
  std::string s;
  for (int n = length(rng); n > 0; --n) s += wild || rng() % 8 == 0 ? static_cast<char>(any(rng)) : alphabet[pick(rng)];
  return s;
}

// A second text sharing a prefix with the first, as neighbouring keys do.
std::string Neighbour(std::mt19937_64& rng, std::string s, const std::string& alphabet) {
  std::uniform_int_distribution<int> any(0, 255), pick(0, static_cast<int>(alphabet.size()) - 1);
  auto at = [&] { return s.empty() ? size_t{0} : static_cast<size_t>(rng() % s.size()); };
  switch (rng() % 6) {
    case 0: return RandomText(rng, alphabet);
    case 1:
      if (!s.empty()) s[at()] = rng() % 2 ? static_cast<char>(any(rng)) : alphabet[pick(rng)];
      return s;
    case 2: return s.substr(0, at());
    case 3: return s + std::string(1 + rng() % 3, rng() % 2 ? ' ' : alphabet[pick(rng)]);
    case 4: return s + static_cast<char>(any(rng));
    default:
      if (!s.empty()) {
        char& c = s[at()];
        c = static_cast<char>(c ^ 0x20);  // the other case, for letters
      }
      return s;
  }
}

void RunSweep(Sweep& sweep, const std::string& alphabet, long pairs, int minimumPercent) {
  ASSERT_NE(sweep.collation, nullptr);
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
      sweep.Check(a, b);
      sweep.Check(a + "a", b);
      sweep.Check("e" + a, "e" + b + " ");
    }
  }
  sweep.decided = sweep.total = 0;
  std::mt19937_64 rng(20261221 + sweep.lcid + static_cast<uint64_t>(sweep.codePage));
  for (long k = 0; k < pairs && !testing::Test::HasFailure(); ++k) {
    std::string a = RandomText(rng, alphabet);
    sweep.Check(a, Neighbour(rng, a, alphabet));
  }
  // The point of it all: name comparisons seldom reach ICU.
  EXPECT_GE(sweep.decided * 100, sweep.total * minimumPercent) << sweep.decided << " of " << sweep.total;
  EXPECT_GT(sweep.prefixDecided, 0);
}

const std::string kLatin1Names =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz  --'.0123456789"
    "\xC0\xC2\xC4\xC7\xC8\xC9\xCA\xCB\xCE\xCF\xD4\xD6\xD9\xDB\xDC\xE0\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF6"
    "\xF9\xFB\xFC\xFF\x8C\x9C\xC6\xE6\xDF\xAD\x9F";

TEST(ByteCollation, AgreesWithIcuForFrenchInAnsi) {
  Sweep sweep(0x040C, 1252);
  RunSweep(sweep, kLatin1Names, 1000000, 25);
}

TEST(ByteCollation, AgreesWithIcuForFrenchInOem850) {
  // The same names as they are stored in a DOS table.
  Sweep sweep(0x040C, 850);
  RunSweep(sweep, platform::ConvertCodePage(1252, 850, kLatin1Names), 1000000, 25);
}

TEST(ByteCollation, MappedBytesAgreeWithIcu) {
  // Keys stored in 850 and compared as 1252 text, mapped byte by byte on the way.
  const auto* toAnsi = reinterpret_cast<const uint8_t*>(platform::ByteTranslation(850, 1252)->data());
  Sweep sweep(0x040C, 1252);
  std::mt19937_64 rng(850);
  const std::string alphabet = platform::ConvertCodePage(1252, 850, kLatin1Names);
  for (int k = 0; k < 200000 && !HasFailure(); ++k) {
    std::string a = RandomText(rng, alphabet), b = Neighbour(rng, a, alphabet);
    std::string ma, mb;
    for (unsigned char c : a) ma += static_cast<char>(toAnsi[c]);
    for (unsigned char c : b) mb += static_cast<char>(toAnsi[c]);
    const int fast = sweep.collation->Decide(reinterpret_cast<const uint8_t*>(a.data()), a.size(), toAnsi,
                                             reinterpret_cast<const uint8_t*>(mb.data()), mb.size(), nullptr);
    if (fast != ByteCollation::kUndecided) {
      EXPECT_EQ(fast, platform::CompareInLocale(0x040C, Widen(sweep.units, ma), Widen(sweep.units, mb)))
          << Sweep::Hex(a) << " vs " << Sweep::Hex(b);
    }
  }
}

TEST(ByteCollation, ContractionLocales) {
  // Czech sorts "ch" as one letter after "h"; Thai reorders its prevowels and shifts
  // punctuation away; Danish puts capitals first.
  struct Case {
    uint32_t lcid;
    int codePage;
    std::string alphabet;
  };
  const Case cases[] = {
      {0x0405, 1250, "cChHsSrR abdeiz\xE8\xC8\xF8\xD8\x9A\x8A\xE1\xED-"},
      {0x041E, 874, "\xA1\xA2\xB9\xC1\xE0\xE1\xE2\xE3\xE4\xD0\xD2\xD4\xE8\xE9\xEC .-ab12"},
      {0x0406, 1252, "aAbBoO\xE5\xC5\xE6\xC6\xF8\xD8 -ea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcid);
    Sweep sweep(c.lcid, c.codePage);
    RunSweep(sweep, c.alphabet, 200000, 10);
  }
  const ByteCollation* czech = ByteCollation::For(0x0405, UnitsOf(1250));
  EXPECT_EQ(czech->Decide("chata", "hrad"), ByteCollation::kUndecided);  // "ch" is one letter after "h"
  EXPECT_EQ(czech->Decide("cesta", "hrad"), -1);
  EXPECT_EQ(czech->Decide("hrad", "cesta"), 1);
}

TEST(ByteCollation, DecidesPlainNamesAndLeavesTheRestToIcu) {
  struct Case {
    const char* a;
    const char* b;
    bool decided;
  };
  const Case cases[] = {
      {"DUPONT    ", "DURAND    ", true},
      {"MARTIN", "MARTINEZ", true},
      {"Dupont", "dupont", false},                // case alone: tertiary
      {"cote", "c\xF4te", false},                  // accent alone: secondary
      {"c\xF4te", "cot\xE9", false},
      {"\x8Cuvre", "Oeuvre", false},               // Œ expands
      {"\xE6on", "aeon", false},
      {"stra\xDF" "e", "strasse", false},
      {"co\xADte", "cote", false},                 // soft hyphen is ignorable
      {"\xFF", "y", false},
      {"10", "9", true},
      {"PIERRE ", "PIERRE", true},
      {"a-b", "ab", true},
      {"", "", true},
      {"", "a", true},
      {"LAURENT", "LEFEBVRE", true},
      {"L\xB7la", "Lola", false},                  // L with a middle dot contracts
      {"LAGREN\xC9" "E 12", "LAGREN\xC9" "E 9", true},  // a common accent weighs the same in both
      {"\x8Cuvre 1", "\x8Cuvre 2", true},
      {"\xC9mile", "\xC9mil\xE9", false},
  };
  Sweep sweep(0x040C, 1252);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sweep.Check(c.a, c.b), c.decided);
  }
  std::string nul("A\0B", 3);
  EXPECT_FALSE(sweep.Check(nul, "AB"));
}

}  // namespace
