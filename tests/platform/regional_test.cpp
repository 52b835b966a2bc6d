/*
 * Pins down the regional conversions in both directions: numbers written with a decimal comma,
 * integers, and dates held as a double that counts days and carries the time of day as its
 * fraction. Malformed text makes a parser return an empty result, which the tests read as false,
 * while a day number outside the calendar makes the decoders throw. The fixed day numbers 0 and
 * 36526 anchor EncodeDate, which then supplies expected values to the parsing checks.
 */
#include "platform/regional.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace platform;

TEST(Regional, GeneralFloatFormat) {
  // The sum 0.1 + 0.2 is 0.30000000000000004 as a double, so 0,3 holds only if the text is rounded
  // to fewer than 17 digits.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {62.8575, "62,8575"}, {72.5, "72,5"}, {0, "0"},       {-0.5, "-0,5"}, {100, "100"},
      {1e20, "1E20"},       {1.5e-7, "1,5E-7"}, {0.0001, "0,0001"}, {123456789012345.0, "123456789012345"},
      {0.1 + 0.2, "0,3"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.value;
  EXPECT_EQ(FormatFixed(72.5, 2), "72,50");
}

TEST(Regional, ParsingFollowsFrenchSettings) {
  EXPECT_EQ(ParseFloat(" 62,5 "), 62.5);
  EXPECT_EQ(ParseFloat("1E3"), 1000.0);
  EXPECT_FALSE(ParseFloat("62.5"));
  EXPECT_FALSE(ParseFloat("abc"));
  EXPECT_FALSE(ParseFloat(""));
  EXPECT_EQ(ParseInteger("2007"), 2007);
  // A leading $ marks hexadecimal: 15 * 16 + 15 = 255.
  EXPECT_EQ(ParseInteger("$FF"), 255);
  EXPECT_FALSE(ParseInteger("abc"));
  EXPECT_FALSE(ParseInteger("12,5"));
}

TEST(Regional, DatesCountDaysFrom1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  // The two day counts differ by a constant: 2451545 - 36526 = 2415019.
  EXPECT_EQ(DateTimeToJulianDay(EncodeDate(2000, 1, 1)), 2451545);
  EXPECT_EQ(DecodeDate(36526), (Date{2000, 1, 1}));
  EXPECT_EQ(FormatDate(EncodeDate(2007, 9, 3)), "03/09/2007");
  EXPECT_EQ(ParseDate("3/9/2007"), EncodeDate(2007, 9, 3));
  EXPECT_EQ(ParseDate("29/02/2008"), EncodeDate(2008, 2, 29));
  EXPECT_FALSE(ParseDate("29/02/2007"));
  EXPECT_FALSE(ParseDate("12/2007/01"));
  // 14:05:09 is 50709 of 86400 seconds, about 0.5869 of a day.
  EXPECT_EQ(FormatDateTime(EncodeDate(2007, 9, 3) + EncodeTime(14, 5, 9)), "03/09/2007 14:05:09");
  EXPECT_EQ(ParseDateTime("03/09/2007 14:05:09"), EncodeDate(2007, 9, 3) + EncodeTime(14, 5, 9));
}

namespace platform {
namespace {

// Only values a calendar date exists for are decoded; others (read from a damaged file) are
// a clear error, never a year past 9999 or undefined behaviour.
TEST(DecodeDate, RefusesValuesNoCalendarDateHolds) {
  EXPECT_EQ(FormatDate(EncodeDate(1, 1, 1)), "01/01/0001");
  EXPECT_EQ(FormatDateTime(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59)), "31/12/9999 23:59:59");
  for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, EncodeDate(9999, 12, 31) + 1.0,
                   EncodeDate(1, 1, 1) - 0.5}) {
    EXPECT_FALSE(IsValidDateTime(v)) << v;
    EXPECT_THROW(DecodeDate(v), std::range_error) << v;
    int h, m, s, ms;
    EXPECT_THROW(DecodeTime(v, h, m, s, ms), std::range_error) << v;
    EXPECT_THROW(FormatDateTime(v), std::range_error) << v;
  }
}

}  // namespace
}  // namespace platform
