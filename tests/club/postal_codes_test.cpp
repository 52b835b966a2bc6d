// The shipped postal code list, as the member window asks it: the communes of a code, the
// codes of a town, and whether a pair the user typed agrees.
#include "club/postal_codes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "club/companion_table.h"
#include "platform/codepage.h"

namespace {

using club::PostalCodes;

const PostalCodes& List() {
  std::string why;
  const PostalCodes* list = PostalCodes::Shipped(&why);
  if (!list) throw std::runtime_error(why);
  return *list;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

struct CodeCase {
  const char* code;
  std::vector<const char*> some;  // communes it must have
  size_t atLeast;                 // how many it has at least
};

TEST(PostalCodes, ACodeGivesItsCommunes) {
  const CodeCase kCases[] = {
      {"45200", {"MONTARGIS", "AMILLY"}, 3},        // several: a drop-down
      {"20000", {"AJACCIO"}, 1},                     // Corsica, 2A
      {"20200", {"BASTIA"}, 1},                      // Corsica, 2B
      {"97400", {"SAINT-DENIS"}, 1},                 // La Réunion
      {"01000", {"BOURG-EN-BRESSE"}, 1},             // the leading zero
      {"75001", {"PARIS"}, 1},
  };
  ASSERT_GT(List().CodeCount(), 6000u);
  for (const CodeCase& c : kCases) {
    const std::vector<std::string>& towns = List().TownsOf(c.code);
    EXPECT_GE(towns.size(), c.atLeast) << c.code;
    for (const char* t : c.some) EXPECT_TRUE(Has(towns, t)) << c.code << " lacks " << t;
    EXPECT_TRUE(std::is_sorted(towns.begin(), towns.end())) << c.code;
  }
  for (const char* none : {"00000", "4520", "452000", "ABCDE", ""}) EXPECT_TRUE(List().TownsOf(none).empty()) << none;
}

TEST(PostalCodes, ATownGivesItsCodesHoweverItIsWritten) {
  const std::string ansi = platform::FromUtf8(platform::kAnsiCodePage, "Saint-Étienne");
  for (const std::string& town : {std::string("MONTARGIS"), std::string("montargis"), std::string(" Montargis ")})
    EXPECT_EQ(List().CodesOf(town), std::vector<std::string>{"45200"}) << town;
  const std::vector<std::string> saintDenis = List().CodesOf("saint denis");
  EXPECT_TRUE(Has(saintDenis, "97400"));
  EXPECT_TRUE(Has(saintDenis, "93200"));
  EXPECT_TRUE(Has(List().CodesOf(ansi), "42000"));
  EXPECT_TRUE(List().CodesOf("GOTHAM").empty());
}

TEST(PostalCodes, APairDisagreesOnlyWhenTheListContradictsIt) {
  struct Pair {
    const char* code;
    const char* town;
    bool agree;
  };
  const Pair kPairs[] = {
      {"45200", "MONTARGIS", true},  {"45200", "Paucourt", true},
      {"45200", "CHARTRES", false},  {"28000", "MONTARGIS", false},
      {"1000", "BRUXELLES", true},   // a foreign member: neither is in the list
      {"45200", "GOTHAM", true},     // a former or unknown commune
      {"99999", "MONTARGIS", true},  // a code the list does not have
  };
  for (const Pair& p : kPairs) EXPECT_EQ(List().Agree(p.code, p.town), p.agree) << p.code << " " << p.town;
}

TEST(PostalCodes, AListThatDoesNotReadIsRefusedWithItsLine) {
  const std::pair<const char*, const char*> kBad[] = {
      {"# head\n4520 X\n", "line 2"},
      {"45200 A\n01000 B\n", "line 2 of the postal code list is out of order"},
      {"45200 A||B\n", "empty commune"},
      {"45200\n", "line 1"},
  };
  for (const auto& [text, message] : kBad) {
    try {
      PostalCodes::Parse(text);
      ADD_FAILURE() << text;
    } catch (const club::ClubError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  const PostalCodes small = PostalCodes::Parse("# x\n01000 A|B\n45200 C\n");
  EXPECT_EQ(small.TownsOf("01000"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(small.CodesOf("c"), std::vector<std::string>{"45200"});
}

}  // namespace
