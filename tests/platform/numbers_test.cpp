// Numbers written to files and shown in boxes, under the C library's French, German and C
// settings: the dot or the program's fixed comma, never the process locale's.
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/numeric_text.h"
#include "platform/regional.h"
#include "support/c_locale.h"

namespace platform {
namespace {

using testing_support::kTriedLocales;
using testing_support::ScopedCLocale;

// Runs `check` once under each locale the machine has; fails when it has no comma locale,
// since the test would then prove nothing.
template <typename Check>
void UnderEachLocale(Check check) {
  int commaLocales = 0;
  for (const char* name : kTriedLocales) {
    ScopedCLocale locale(name);
    // A locale the machine lacks is passed over; the count after the loop decides whether enough
    // were tried.
    if (!locale.Active()) continue;
    // Asks the C library for the separator in force, so a locale counts by its effect and not by
    // its name.
    if (std::string(std::localeconv()->decimal_point) == ",") ++commaLocales;
    SCOPED_TRACE(name);
    check();
  }
  EXPECT_GT(commaLocales, 0) << "neither fr_FR.UTF-8 nor de_DE.UTF-8 is generated (scripts/bootstrap does it)";
}

// printf in the C locale is the oracle of the three formats.
TEST(Numbers, FormatsMatchPrintfInTheCLocaleWhateverTheProcessLocale) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(28);
  std::vector<double> values = {0, -0.0, 80, 62.84, -3.5, 1250.5, 0.125, 2.5, 1e-7, 123456789.987654321, 1e300, -1e-300};
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-20, 20);
  // Magnitudes run from far below 1e-20 to nearly 1e21, with both signs.
  for (int i = 0; i < 300; ++i) values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
  struct Expected {
    std::string fixed, scientific, general;
  };
  std::vector<Expected> expected;
  {
    // The expected texts are made in a block of their own, so the C locale ends before the others
    // are tried.
    ScopedCLocale c("C");
    // 1e300 is printed with 10 decimals: 301 digits, the dot and 10 more make 312 characters,
    // which the buffer must hold.
    char buffer[512];
    for (size_t i = 0; i < values.size(); ++i) {
      // Precision cycles through 0 to 15 with the index. The checking loop below must use the same
      // formula, or values and texts no longer match.
      const int digits = static_cast<int>(i % 16);
      Expected e;
      std::snprintf(buffer, sizeof buffer, "%.*f", digits, values[i]);
      e.fixed = buffer;
      std::snprintf(buffer, sizeof buffer, "%.*e", digits, values[i]);
      e.scientific = buffer;
      // Here precision counts significant digits, and printf treats 0 as 1, so adding one gives 1
      // to 16 without a duplicate.
      std::snprintf(buffer, sizeof buffer, "%.*g", digits + 1, values[i]);
      e.general = buffer;
      expected.push_back(e);
    }
  }
  UnderEachLocale([&] {
    for (size_t i = 0; i < values.size(); ++i) {
      const int digits = static_cast<int>(i % 16);
      // A failed ASSERT returns from the lambda only: this locale stops at its first mismatch and
      // the next is still tried.
      ASSERT_EQ(FormatFixedPoint(values[i], digits), expected[i].fixed) << values[i];
      ASSERT_EQ(FormatScientific(values[i], digits), expected[i].scientific) << values[i];
      ASSERT_EQ(FormatGeneral(values[i], digits + 1), expected[i].general) << values[i];
    }
  });
}

TEST(Numbers, DotDecimalsParseWholeAndAloneWhateverTheProcessLocale) {
  struct Case {
    const char* text;
    // Empty means refused. The whole text must be a number, so blanks at either end, a comma, hex,
    // "inf" and a bare exponent are refused, as are values beyond double: 1e999, and
    // 1.797693134862316e308, which is just above the largest.
    std::optional<double> value;
  } cases[] = {
      {"80.00", 80},  {"-0.5", -0.5}, {"+5", 5},  {".5", 0.5},        {"5.", 5},         {"1e3", 1000},
      {"1E-2", 0.01}, {"62.84", 62.84}, {"", {}}, {" 5", {}},         {"5 ", {}},        {"80,00", {}},
      {"inf", {}},    {"nan", {}},    {"1e", {}}, {"+-5", {}},        {"--5", {}},       {"0x10", {}},
      {"1e999", {}},  {"5.5.5", {}},  {"+", {}},  {"1.797693134862316e308", {}},
  };
  UnderEachLocale([&] {
    for (const Case& c : cases) EXPECT_EQ(ParseDotDecimal(c.text), c.value) << '"' << c.text << '"';
  });
}

TEST(Numbers, ALeadingNumberIsReadAsStrtodReadsOne) {
  struct Case {
    const char* text;
    char separator;
    std::optional<double> value;
    // Counts leading blanks too: "  12.5abc" uses 2 + 4 = 6. An exponent without digits is left
    // unread, so "5e" uses 1, and "62,84" with a dot as separator stops after 2.
    size_t used;
  } cases[] = {
      {"  12.5abc", '.', 12.5, 6}, {"1e5x", '.', 1e5, 3}, {"5e", '.', 5, 1}, {"-.5", '.', -0.5, 3},
      {"62,84", ',', 62.84, 5},    {"62,84", '.', 62, 2}, {"abc", '.', {}, 0}, {".", '.', {}, 0},
      {"-", '.', {}, 0},
  };
  UnderEachLocale([&] {
    for (const Case& c : cases) {
      // 99 matches no case, so a parse that finds no number must still set the count to 0.
      size_t used = 99;
      EXPECT_EQ(ParseLeadingDecimal(c.text, c.separator, &used), c.value) << c.text;
      EXPECT_EQ(used, c.used) << c.text;
    }
  });
}

// The program's own French settings hold under every process locale.
TEST(Numbers, TheRegionalFormatsKeepTheCommaWhateverTheProcessLocale) {
  UnderEachLocale([] {
    EXPECT_EQ(FormatFloat(62.8575), "62,8575");
    // The exponent is a capital E without padding, unlike printf's "e-07".
    EXPECT_EQ(FormatFloat(1.5e-7), "1,5E-7");
    EXPECT_EQ(FormatFloat(-1234567.5), "-1234567,5");  // no thousands grouping
    EXPECT_EQ(FormatFixed(80, 2), "80,00");
    // A negative value that rounds to zero loses its sign here, whereas FormatFixedPoint keeps it
    // as printf does.
    EXPECT_EQ(FormatFixed(-0.001, 2), "0,00");
    EXPECT_EQ(ParseFloat("62,84"), 62.84);
    // Surrounding blanks are accepted, which ParseDotDecimal refuses.
    EXPECT_EQ(ParseFloat(" 80 "), 80.0);
    EXPECT_EQ(ParseFloat("1,5E3"), 1500.0);
    EXPECT_EQ(ParseFloat("+5"), 5.0);
    // A dot is refused both as the decimal mark and as a thousands separator, so dotted text is
    // not misread as another number.
    EXPECT_FALSE(ParseFloat("62.84"));
    EXPECT_FALSE(ParseFloat("1.234,5"));
  });
}

// What a numeric field's bytes mean, and the one text each number is written as.
TEST(NumericText, FieldBytesReadAsDbaseFormOrTheCommaTheLocaleFaultLeft) {
  struct Case {
    const char* raw;
    // A comma is a kind of its own, so callers can tell such a field from one with a dot. A field
    // full of asterisks is an overflow, but "  **.*" is invalid, as is a blank inside the number.
    NumericKind kind;
    double value;
  } cases[] = {
      {"     80,00", NumericKind::kCommaDecimal, 80},
      {"   62,84", NumericKind::kCommaDecimal, 62.84},
      {" 1250,5", NumericKind::kCommaDecimal, 1250.5},
      {"   -3,50", NumericKind::kCommaDecimal, -3.5},
      {"          ", NumericKind::kEmpty, 0},
      {"**********", NumericKind::kOverflow, 0},
      {"     80.00", NumericKind::kNumber, 80},
      {"  -0.5", NumericKind::kNumber, -0.5},
      {"0000000175", NumericKind::kNumber, 175},
      {"  1,2,3", NumericKind::kInvalid, 0},
      {"   ,  ", NumericKind::kInvalid, 0},
      {" 80 ,0", NumericKind::kInvalid, 0},
      {"  12a", NumericKind::kInvalid, 0},
      {"  **.*", NumericKind::kInvalid, 0},
  };
  UnderEachLocale([&] {
    for (const Case& c : cases) {
      NumericReading r = ReadNumericText(c.raw);
      EXPECT_EQ(r.kind, c.kind) << '"' << c.raw << '"';
      // Checked for each kind, so empty, overflowed and invalid fields must also give 0.
      EXPECT_EQ(r.value, c.value) << '"' << c.raw << '"';
    }
  });
}

TEST(NumericText, NumbersAreWrittenRightAlignedWithTheDotFewerDecimalsOrAsterisks) {
  struct Case {
    double value;
    // Decimals are dropped before the field overflows: 123456.789 with two needs 9 characters, so
    // width 8 gets "123456.8". Asterisks fill the field when even the whole part is too long, as
    // with 1e9 in 5. Ties go to the even digit, so 2.5 becomes 2 and -12.5 becomes -12, and
    // negative zero loses its sign.
    int width, decimals;
    const char* text;
  } cases[] = {
      {80, 10, 2, "     80.00"},   {62.84, 8, 2, "   62.84"},     {1250.5, 7, 1, " 1250.5"},
      {-0.0, 6, 2, "  0.00"},      {123456.789, 8, 2, "123456.8"}, {1234567.5, 7, 2, "1234568"},
      {1e9, 5, 2, "*****"},        {-12.5, 4, 0, " -12"},          {2.5, 3, 0, "  2"},
  };
  UnderEachLocale([&] {
    for (const Case& c : cases) EXPECT_EQ(FormatNumericText(c.value, c.width, c.decimals), c.text) << c.value;
  });
}

}  // namespace
}  // namespace platform
