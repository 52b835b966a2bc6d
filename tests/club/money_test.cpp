// Amounts typed, stored in N fields and shown: exact to the cent, refused with a reason rather
// than rounded or scaled.
#include <gtest/gtest.h>

#include <random>

#include "club/money.h"

namespace {

TEST(Money, TypedAmountsAreTakenExactlyOrRefused) {
  struct Case {
    const char* typed;
    // Empty for a refusal, in which case the reason is checked as well.
    std::optional<int64_t> cents;
    const char* reason;  // part of the refusal
  } cases[] = {
      {"125,50", 12550, ""},
      {"125.50", 12550, ""},
      {"125", 12500, ""},
      {"1 250,00", 125000, ""},
      {"1\xC2\xA0" "250,00", 125000, ""},        // U+00A0
      {"1\xE2\x80\xAF" "250,00", 125000, ""},    // U+202F
      {"12 345 678,90 \xE2\x82\xAC", 1234567890, ""},
      {"12,5", 1250, ""},
      {"  0,05  ", 5, ""},
      {",50", 50, ""},
      {"999999999,99", 99999999999, ""},
      {"-5", std::nullopt, "cannot be negative"},
      {"0,001", std::nullopt, "more than two decimals"},
      {"1,500", std::nullopt, "more than two decimals"},
      {"1000000000", std::nullopt, "too large"},
      {"99999999999999999999999", std::nullopt, "too large"},
      {"", std::nullopt, "no amount"},
      {"abc", std::nullopt, "not an amount"},
      {"12a", std::nullopt, "not an amount"},
      {"12,", std::nullopt, "digits are needed"},
      {"1 25,00", std::nullopt, "groups of three"},
      {"1250 0,00", std::nullopt, "groups of three"},
      {"1.250,00", std::nullopt, "more than two decimals"},
      {"-", std::nullopt, "cannot be negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Called without the second argument, which is what makes a minus sign a refusal in this
    // table.
    const club::AmountParse got = club::ParseAmount(c.typed);
    EXPECT_EQ(got.cents, c.cents) << got.reason;
    if (!c.cents) {
      EXPECT_NE(got.reason.find(c.reason), std::string::npos) << got.reason;
    }
  }
  EXPECT_EQ(club::ParseAmount("-5", true).cents, -500) << "a refund or discount may be negative";
  // Allowing negatives does not make a lone sign an amount: digits are still required.
  EXPECT_EQ(club::ParseAmount("-", true).cents, std::nullopt);
}

TEST(Money, ShownInTheFrenchForm) {
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // \xA0 written directly before 250 would be read as one longer escape.
  const std::pair<int64_t, const char*> cases[] = {
      {12550, "125,50\xC2\xA0\xE2\x82\xAC"},
      {5, "0,05\xC2\xA0\xE2\x82\xAC"},
      {125000, "1\xC2\xA0" "250,00\xC2\xA0\xE2\x82\xAC"},
      {-500, "-5,00\xC2\xA0\xE2\x82\xAC"},
      {99999999999, "999\xC2\xA0" "999\xC2\xA0" "999,99\xC2\xA0\xE2\x82\xAC"},
  };
  for (const auto& [cents, shown] : cases) {
    EXPECT_EQ(club::FormatAmount(cents), shown);
    // Negative amounts are allowed here because the table includes -5,00.
    EXPECT_EQ(club::ParseAmount(shown, true).cents, cents) << "what is shown can be typed back";
  }
}

TEST(Money, FieldBytesRoundTripDigitByDigit) {
  // A blank field is zero, while stars, a comma or an inner blank have no value. Extra decimals
  // pass when they are zeros, so 0.10000000 is 10 cents but 1.005 is refused.
  const std::pair<const char*, std::optional<int64_t>> read[] = {
      {"      125.50", 12550}, {"           5", 500}, {"       12.5 ", 1250}, {"            ", 0},
      {"       -3.20", -320},  {"  0.10000000", 10},  {"********", std::nullopt}, {"   1.005", std::nullopt},
      {"  12,50", std::nullopt}, {"  1 2", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
  };
  for (const auto& [bytes, cents] : read) EXPECT_EQ(club::CentsOfField(bytes), cents) << bytes;
  EXPECT_EQ(club::FieldOfCents(12550, 12, 2), "      125.50");
  EXPECT_EQ(club::FieldOfCents(-7, 8, 2), "   -0.07");
  // These twelve characters fill the field exactly. The next line takes one away and must get
  // nothing back.
  EXPECT_EQ(club::FieldOfCents(99999999999, 12, 2), "999999999.99");
  EXPECT_EQ(club::FieldOfCents(99999999999, 11, 2), std::nullopt) << "never cut or starred";
  // Amounts whose double is inexact (0,10 + 0,20 and the like) come back as typed.
  std::mt19937_64 random(38);
  for (int i = 0; i < 2000; ++i) {
    // The remainder runs from 0 to kMaxCents inclusive, so each value has to fit the 12 character
    // field that is dereferenced below. The seed is fixed, which makes a failure repeatable.
    const int64_t cents = static_cast<int64_t>(random() % static_cast<uint64_t>(club::kMaxCents + 1));
    EXPECT_EQ(club::CentsOfField(*club::FieldOfCents(cents, 12, 2)), cents);
  }
}

TEST(Money, TenThousandPaymentsAddUpToTheSumOfTheirCents) {
  std::mt19937 random(7);
  int64_t sum = 0, total = 0;
  for (int i = 0; i < 10000; ++i) {
    // Between 1 cent and 500,00.
    const int64_t cents = 1 + random() % 50000;
    sum += cents;
    const std::string typed = club::FormatAmountNumber(cents);
    // Each amount goes the full way from shown text to cents, to field bytes and back to cents.
    // The sums are integers, so one cent lost anywhere makes the totals differ.
    total += *club::CentsOfField(*club::FieldOfCents(*club::ParseAmount(typed).cents, 12, 2));
  }
  EXPECT_EQ(total, sum);
  EXPECT_EQ(club::FormatAmount(total), club::FormatAmount(sum));
}

}  // namespace
