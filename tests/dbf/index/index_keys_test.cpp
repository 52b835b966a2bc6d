/*
 * These tests pin down how index keys are encoded and ordered. Fixed byte images cover the decimal
 * encoder, and comparisons of encoded pairs are held against ordinary number order. Text keys are
 * compared by raw bytes or through a KeyCollation, which takes search keys in the collation's code
 * page and stored keys in the table's. The last test builds random padded names and holds stored
 * comparison, search comparison and sort keys to one ICU result.
 */
#include "dbf/index/index_keys.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/locale.h"

namespace dbf {
namespace {

// Copies the whole key, so gtest prints the bytes on a mismatch and the zero padding is checked
// along with the digits.
std::vector<int> Bytes(const uint8_t* key) { return std::vector<int>(key, key + kDecimalKeySize); }

struct DecimalCase {
  double value;
  std::vector<int> bytes;
};

TEST(DecimalKey, EncodesAsDbaseDoes) {
  // Byte 0 is 52 plus the power of ten that scales a fraction 0.ddd to the value; byte 1 is the
  // digit count times 8 plus 1, with 128 added for negatives; packed digits follow, two per byte.
  // So 123.45 is 0.12345 times 10^3: 55, then 5 * 8 + 1 = 41, then 12 34 50 in hex, and 0.05 gets
  // 51.
  const DecimalCase cases[] = {
      {0.0, {52, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0, {52, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-5, {53, 137, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {123.45, {55, 41, 18, 52, 80, 0, 0, 0, 0, 0, 0, 0}},
      {0.05, {51, 9, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {100.0, {55, 9, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1.0 / 3, {52, 121, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x30, 0, 0}},
  };
  for (const DecimalCase& c : cases) {
    uint8_t key[kDecimalKeySize];
    EncodeDecimalKey(c.value, key);
    EXPECT_EQ(Bytes(key), c.bytes) << c.value;
  }
  uint8_t key[kDecimalKeySize];
  // The int64_t type selects the integer overload, which must give zero and -5 the same bytes as
  // the double one.
  EncodeDecimalKey(int64_t{0}, key);
  EXPECT_EQ(Bytes(key), (std::vector<int>{52, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EncodeDecimalKey(int64_t{-5}, key);
  EXPECT_EQ(Bytes(key), (std::vector<int>{53, 137, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Integers keep their trailing zeros as digits.
  EncodeDecimalKey(int64_t{100}, key);
  EXPECT_EQ(Bytes(key), (std::vector<int>{55, 25, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 19 digits: the count stays below the sign bit.
  EncodeDecimalKey(int64_t{INT64_MAX}, key);
  EXPECT_EQ(key[0], 52 + 19);
  // At 8 per digit, 19 digits would reach 152 and set the bit that marks -5 as negative.
  EXPECT_EQ(key[1] & 0x80, 0);
}

int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

TEST(DecimalKey, OrderFollowsTheNumbers) {
  std::mt19937_64 rng(7);
  std::vector<double> values = {0, -0.0, 1, -1, 0.5, -0.5, 1e-7, -1e-7, 1e12, -1e12, 99.99, 100, 100.01, 5, 50, 0.05};
  for (int i = 0; i < 400; ++i) {
    // Dividing by 10^0 to 10^7 mixes magnitudes, so exponent, digit count and sign all vary
    // between the keys.
    int digits = static_cast<int>(rng() % 8);
    double v = static_cast<double>(static_cast<int64_t>(rng() % 2000000) - 1000000) / std::pow(10.0, digits);
    values.push_back(v);
  }
  for (double a : values) {
    for (double b : values) {
      uint8_t ka[kDecimalKeySize], kb[kDecimalKeySize];
      EncodeDecimalKey(a, ka);
      EncodeDecimalKey(b, kb);
      // The comparison must return exactly -1, 0 or 1, not just the right sign. Each value also
      // meets itself, and 0 meets -0.0, which must be equal.
      ASSERT_EQ(CompareDecimalKeys(ka, kb), Sign(a - b)) << a << " vs " << b;
    }
  }
  // Integer and float encodings of one value compare equal.
  uint8_t ki[kDecimalKeySize], kf[kDecimalKeySize];
  // The bytes may differ here: 100 above has count byte 25 as an integer but 9 as a double, so
  // equality cannot rest on a plain byte compare.
  EncodeDecimalKey(int64_t{1200}, ki);
  EncodeDecimalKey(1200.0, kf);
  EXPECT_EQ(CompareDecimalKeys(ki, kf), 0);
}

TEST(NdxNumericKey, OrderFollowsTheNumbers) {
  uint8_t a[8], b[8];
  EncodeNdxNumericKey(-2.5, a);
  EncodeNdxNumericKey(1.0, b);
  EXPECT_LT(CompareNdxNumericKeys(a, b), 0);
  EXPECT_GT(CompareNdxNumericKeys(b, a), 0);
  EXPECT_EQ(CompareNdxNumericKeys(a, a), 0);
}

TEST(BinaryCollation, StopsAtTheFirstZeroByte) {
  const uint8_t a[] = {'A', 'B', 0, 'Z'}, b[] = {'A', 'B', 0, 'A'}, c[] = {'A', 0xC9, 0, 0};
  // Z and A differ only after the zero byte, so they must not count.
  EXPECT_EQ(CompareBinaryKeys(a, b, 4), 0);
  EXPECT_LT(CompareBinaryKeys(a, c, 4), 0);  // unsigned bytes
}

TEST(LocaleCollation, SearchKeysAreInTheAnsiPageStoredKeysInTheTablePage) {
  KeyCollation french(0x040C, 850);
  EXPECT_FALSE(french.IsBinary());
  EXPECT_EQ(french.CollationCodePage(), 1252);
  const uint8_t stored[] = {0x90, 'T', 'E', ' '};  // "ÉTE " in code page 850
  uint8_t translated[4];
  french.Translate(stored, 4, translated);
  EXPECT_EQ(translated[0], 0xC9);  // É in code page 1252
  // The first argument is in page 1252 and the second in page 850, so the order of arguments
  // matters.
  EXPECT_EQ(french.CompareSearch(translated, stored, 4), 0);
  const uint8_t upper[] = {'D', 'U', ' ', ' '}, lower[] = {'d', 'u', ' ', ' '};
  EXPECT_NE(french.CompareSearch(lower, upper, 4), 0);  // case-sensitive
  EXPECT_LT(french.CompareStored(lower, upper, 4), 0);
  const uint8_t e[] = {'E', 'T', 'F', ' '};
  EXPECT_LT(french.CompareStored(stored, e, 4), 0);  // ÉTE before ETF: accents weigh less than letters
}

// Stored and search comparisons, sort keys and ICU on the widened text must all agree: the
// byte decisions are a shortcut, never a different order. Keys are names padded with blanks,
// neighbours of one another as in an index page.
TEST(LocaleCollation, EveryRoadOrdersPaddedNamesAsIcu) {
  struct Case {
    uint32_t lcid;
    int tableCodePage;
    std::string ansiAlphabet;  // in the collation's code page
  };
  const Case cases[] = {
      {0x040C, 850, "ABCDELMNORSTZabelorz \x2D'\xC9\xC8\xE9\xE8\xEA\xE7\xC7\xEF\xF4\xDF\xE6\xFF"},
      {0x040C, 1252, "ABCDELMNORSTZabelorz \x2D'\xC9\xE9\xE8\x8C\x9C\xAD\xB7"},
      {0x0405, 852, "cChHsSaz \xE8\xC8\x9A\x8A\xF8"},
  };
  constexpr int kLength = 24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcid);
    KeyCollation collation(c.lcid, c.tableCodePage);
    const int page = collation.CollationCodePage();
    // Names are built in the table's page, as stored keys would be.
    const std::string alphabet = platform::ConvertCodePage(page, c.tableCodePage, c.ansiAlphabet);
    std::mt19937_64 rng(c.lcid + static_cast<uint64_t>(c.tableCodePage));
    auto pad = [](std::string s) {
      s.resize(kLength, ' ');
      return s;
    };
    // HasFailure covers the whole test, so one mismatch also skips the loops of the remaining
    // cases.
    for (int k = 0; k < 20000 && !HasFailure(); ++k) {
      std::string a;
      for (int n = 1 + static_cast<int>(rng() % 10); n > 0; --n) a += alphabet[rng() % alphabet.size()];
      // b starts with a random prefix of a, possibly empty or whole, and gains up to three
      // characters. At most 13 characters result, so padding to 24 never cuts a name.
      std::string b = a.substr(0, rng() % (a.size() + 1));
      for (int n = static_cast<int>(rng() % 4); n > 0; --n) b += alphabet[rng() % alphabet.size()];
      a = pad(a);
      b = pad(b);
      const auto* sa = reinterpret_cast<const uint8_t*>(a.data());
      const auto* sb = reinterpret_cast<const uint8_t*>(b.data());
      const std::string aAnsi = platform::ConvertCodePage(c.tableCodePage, page, a);
      const int icu = platform::CompareInLocale(c.lcid, platform::ToUtf16(page, aAnsi),
                                                platform::ToUtf16(page, platform::ConvertCodePage(c.tableCodePage, page, b)));
      EXPECT_EQ(collation.CompareStored(sa, sb, kLength), icu) << a << " / " << b;
      EXPECT_EQ(collation.CompareSearch(reinterpret_cast<const uint8_t*>(aAnsi.data()), sb, kLength), icu)
          << a << " / " << b;
      std::string ka, kb;
      collation.SortKey(sa, kLength, ka);
      collation.SortKey(sb, kLength, kb);
      // std::string compares bytes as unsigned, so sort keys need no collation of their own, and
      // names ICU calls equal must yield identical keys.
      const int sorted = ka < kb ? -1 : (ka > kb ? 1 : 0);
      EXPECT_EQ(sorted, icu) << a << " / " << b;
    }
  }
}

}  // namespace
}  // namespace dbf
