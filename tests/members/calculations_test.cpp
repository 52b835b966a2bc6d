/*
 * Checks the ideal weight and the fee total that are worked out from the texts in a member's
 * boxes. Each table-driven case fills a MapBoxTexts, runs the calculation and reads the boxes
 * back, including those the calculation fills in when empty. The failure tests catch MemberError
 * and then look at the boxes, because what was written before the error is part of the expected
 * behaviour. The last test calls the arithmetic directly, without boxes.
 */
#include "members/calculations.h"

#include <gtest/gtest.h>

#include "members/member_messages.h"
#include "platform/codepage.h"

namespace members {
namespace {

// The messages come back in the ANSI code page while these literals are UTF-8, so expected text
// with accents has to be converted before comparing.
std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

struct WeightCase {
  const char* height;
  const char* current;
  const char* ideal;         // expected POIDS
  const char* heightAfter;   // expected TAILLE afterwards
  const char* currentAfter;  // expected ACTUEL afterwards
};

class IdealWeightTest : public testing::TestWithParam<WeightCase> {};

TEST_P(IdealWeightTest, WritesIdealWeightAndFillsEmptyBoxes) {
  const WeightCase& c = GetParam();
  // POIDS starts at "1", so an expected "0" proves that the result was written.
  MapBoxTexts boxes{{"TAILLE", c.height}, {"ACTUEL", c.current}, {"POIDS", "1"}};
  ComputeIdealWeight(boxes);
  EXPECT_EQ(boxes.Text("POIDS"), c.ideal);
  EXPECT_EQ(boxes.Text("TAILLE"), c.heightAfter);
  EXPECT_EQ(boxes.Text("ACTUEL"), c.currentAfter);
}

// The expected weights are 0.002175 × height²: 170² is 28900, which gives 62,8575. A typed "0"
// stays as it is, while an empty height becomes "000".
INSTANTIATE_TEST_SUITE_P(Heights, IdealWeightTest,
                         testing::Values(WeightCase{"170", "70,5", "62,8575", "170", "70,5"},
                                         WeightCase{"180", "", "70,47", "180", "00,00"},
                                         WeightCase{"0", "0", "0", "0", "0"},
                                         WeightCase{"", "", "0", "000", "00,00"},
                                         // the largest the four-digit field holds
                                         WeightCase{"9999", "80", "217456,502175", "9999", "80"},
                                         // a pasted height whose square leaves 32 bits
                                         WeightCase{"50000", "80", "5437500", "50000", "80"}));

TEST(IdealWeight, HeightThatIsNoIntegerStopsBeforeWriting) {
  // 3000000000 is made of digits but exceeds a signed 32-bit integer, and a single blank does not
  // count as an empty box.
  for (const char* height : {"17a", "1,70", "3000000000", " "}) {
    MapBoxTexts boxes{{"TAILLE", height}, {"ACTUEL", "70"}, {"POIDS", "12"}};
    try {
      ComputeIdealWeight(boxes);
      FAIL() << height;
    } catch (const MemberError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(height) + Ansi("' n'est pas une valeur entière correcte"));
    }
    EXPECT_EQ(boxes.Text("POIDS"), "12") << height;
  }
}

TEST(IdealWeight, CurrentWeightThatIsNoNumberStopsAfterWriting) {
  MapBoxTexts boxes{{"TAILLE", "170"}, {"ACTUEL", "70,5,2"}};
  try {
    ComputeIdealWeight(boxes);
    FAIL();
  } catch (const MemberError& e) {
    EXPECT_STREQ(e.what(), "'70,5,2' n'est pas une valeur en virgule flottante correcte");
  }
  // The weight depends on the height alone and is written before the current weight is parsed.
  EXPECT_EQ(boxes.Text("POIDS"), "62,8575");
}

struct FeeCase {
  std::array<const char*, 6> fees;  // child, adult, licence, league, passport, reduction
  const char* total;
};

class FeeTotalTest : public testing::TestWithParam<FeeCase> {};

TEST_P(FeeTotalTest, AddsFeesLessReduction) {
  const FeeCase& c = GetParam();
  MapBoxTexts boxes;
  for (size_t i = 0; i < 6; ++i) boxes.SetText(kFeeFields[i], c.fees[i]);
  ComputeFeeTotal(boxes);
  EXPECT_EQ(boxes.Text("TOTAL"), c.total);
  // `*c.fees[i]` is the first character, zero for an empty string: such boxes must now read
  // "00,00", the others stay as typed.
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(boxes.Text(kFeeFields[i]), *c.fees[i] ? c.fees[i] : "00,00") << kFeeFields[i];
}

// The first case is 25 + 30 + 15 + 5 + 15 − 5 = 85. A reduction without fees gives a negative
// total, and 0,1 + 0,2 must show as 0,3 without binary rounding digits.
INSTANTIATE_TEST_SUITE_P(
    Fees, FeeTotalTest,
    testing::Values(FeeCase{{"25,00", "30,00", "15,00", "5,00", "15,00", "5,00"}, "85"},
                    FeeCase{{"12,5", "", "", "", "", ""}, "12,5"},
                    FeeCase{{"", "", "", "", "", "5,00"}, "-5"},
                    FeeCase{{"", "", "", "", "", ""}, "0"},
                    FeeCase{{"0,1", "0,2", "", "", "", ""}, "0,3"},
                    FeeCase{{"150,00", "150,00", "50,00", "15,00", "30,00", "25,00"}, "370"},
                    FeeCase{{" 25 ", "1E2", "", "", "", ""}, "125"}));

TEST(FeeTotal, FeeThatIsNoNumberLeavesTotal) {
  // The decimal separator is the comma, so "25.00" is refused.
  for (const char* bad : {"25.00", "vingt", "1,2,3"}) {
    MapBoxTexts boxes{{"COTENFANT", "25,00"}, {"LICENCE", bad}, {"TOTAL", "99"}};
    try {
      ComputeFeeTotal(boxes);
      FAIL() << bad;
    } catch (const MemberError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(bad) + "' n'est pas une valeur en virgule flottante correcte");
    }
    EXPECT_EQ(boxes.Text("TOTAL"), "99");
    EXPECT_EQ(boxes.Text("REDUCTION"), "00,00");  // the empty boxes were filled first
  }
}

TEST(FeeTotal, ReductionIsSubtractedLast) {
  // Added from left to right in plain double, 1e16 + 1 rounds back to 1e16 and the result would be
  // 0; getting 2 takes a wider running sum.
  EXPECT_EQ(FeeTotal({1e16, 1, 1, 0, 0, 1e16}), 2.0);
  EXPECT_EQ(IdealWeight(170), 62.8575L);
}

}  // namespace
}  // namespace members
