/*
 * Looks up each member field's pick list by field name and compares its style, size, end items and
 * order with the expected values. The lists hold ANSI text, so accented expectations are written
 * in UTF-8 and converted before the comparison. Fixed facts about eleven fields sit in a parameter
 * table, while the seasons, fees, blanks and cities have tests of their own.
 */
#include "members/pick_lists.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codepage.h"
#include "platform/locale.h"
#include "platform/regional.h"

namespace members {
namespace {

std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

// Looks at the last byte only, so an item with two trailing blanks counts once. The empty check
// comes first because back() on an empty string is undefined.
size_t EndingInBlanks(const std::vector<std::string>& items) {
  return static_cast<size_t>(std::count_if(items.begin(), items.end(), [](const std::string& s) {
    return !s.empty() && s.back() == ' ';
  }));
}

struct ListCase {
  const char* field;
  PickStyle style;
  size_t count;
  const char* first;  // UTF-8
  const char* last;
  size_t width;  // the field's width in characters
};

class PickListTest : public testing::TestWithParam<ListCase> {};

TEST_P(PickListTest, HasItsItems) {
  const ListCase& c = GetParam();
  const PickList* list = FindPickList(c.field);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->style, c.style);
  // Stops here on a wrong count, so front() and back() never run on an empty list.
  ASSERT_EQ(list->items.size(), c.count);
  EXPECT_EQ(list->items.front(), Ansi(c.first));
  EXPECT_EQ(list->items.back(), Ansi(c.last));
  for (const std::string& item : list->items) EXPECT_LE(item.size(), c.width) << item;
}

// The counts follow from the amounts. COTADULTE goes from 25 to 150 in steps of 5, which is 125 /
// 5 + 1 = 26 items; FORFAIT has the 11 amounts from 5 to 15 plus an empty last item, so 12.
INSTANTIATE_TEST_SUITE_P(
    Fields, PickListTest,
    testing::Values(ListCase{"SEXE", PickStyle::kDropDownList, 2, "Masculin", "Féminin", 50},
                    ListCase{"CATEGORIE", PickStyle::kRadioGroup, 9, "Poussins 1", "Vétérans", 245},
                    ListCase{"CEINTURES", PickStyle::kRadioGroup, 11, "Blanches", "Noires", 245},
                    ListCase{"COTENFANT", PickStyle::kComboBox, 26, "25,00", "150,00", 20},
                    ListCase{"COTADULTE", PickStyle::kComboBox, 26, "25,00", "150,00", 20},
                    ListCase{"LICENCE", PickStyle::kComboBox, 8, "15,00", "50,00", 20},
                    ListCase{"FORFAIT", PickStyle::kComboBox, 12, "5,00", "", 20},
                    ListCase{"PASSEPORT", PickStyle::kComboBox, 16, "15,00", "30,00", 20},
                    ListCase{"REDUCTION", PickStyle::kComboBox, 22, "5,00", "", 20},
                    ListCase{"NATION", PickStyle::kComboBox, 158, "Afghane  ", "Zimbabwéenne", 50},
                    ListCase{"PROFESSION", PickStyle::kComboBox, 229, "Accompagnateur ", "Voyante ", 75}));

TEST(PickLists, SeasonsRunFromTwoThousandToTheYearAfterThisOne) {
  EXPECT_EQ(SeasonList(2026), SeasonItems(2000, 2027));
  EXPECT_EQ(SeasonList(2026).size(), 28u);
  const PickList* seasons = FindPickList("SAISON");
  ASSERT_NE(seasons, nullptr);
  EXPECT_EQ(seasons->style, PickStyle::kComboBox);
  EXPECT_TRUE(seasons->sorted);
  // Expected from today's date, so the test holds in any year.
  EXPECT_EQ(seasons->items, SeasonList(platform::DecodeDate(platform::Today()).year));
}

TEST(PickLists, FeeListsStepWithTheComma) {
  const auto& forfait = FindPickList("FORFAIT")->items;
  EXPECT_EQ(forfait[1], "6,00");
  // Index 10 is 5 + 10 = 15, the last amount; the empty item follows at index 11.
  EXPECT_EQ(forfait[10], "15,00");
  EXPECT_EQ(FindPickList("COTADULTE")->items[1], "30,00");
  EXPECT_EQ(FindPickList("REDUCTION")->items[20], "25,00");
  EXPECT_EQ(AmountItems(5, 7, 1, true), (std::vector<std::string>{"5,00", "6,00", "7,00", ""}));
}

TEST(PickLists, NationalitiesAndProfessionsKeepTheirBlanks) {
  const auto& nations = FindPickList("NATION")->items;
  EXPECT_EQ(EndingInBlanks(nations), 106u);
  // Found only with both trailing blanks; a trimmed list would fail here.
  EXPECT_NE(std::find(nations.begin(), nations.end(), Ansi("Française  ")), nations.end());
  EXPECT_EQ(EndingInBlanks(FindPickList("PROFESSION")->items), 51u);
  EXPECT_EQ(FindPickList("SEXE")->visibleRows, 10);
}

TEST(PickLists, CitiesAreSortedCapitalsWithoutAccents) {
  const PickList* cities = FindPickList("VILLE");
  ASSERT_NE(cities, nullptr);
  EXPECT_TRUE(cities->sorted);
  const auto& items = cities->items;
  EXPECT_EQ(items.front(), "ABBEVILLE");
  EXPECT_EQ(items.back(), "SPINCOURT");
  // Equal neighbours pass, because the comparison is strict; the repeated SEYSSEL below depends on
  // that.
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    return platform::AnsiCompare(a, b, true) < 0;
  }));
  for (const std::string& city : items) {
    EXPECT_EQ(platform::AnsiUpperCase(city), city);
    // Without the cast, an accented byte would be negative where char is signed, and would pass as
    // below 128.
    EXPECT_TRUE(std::all_of(city.begin(), city.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }))
        << city;
  }
  EXPECT_EQ(std::count(items.begin(), items.end(), "SEYSSEL"), 2);
  EXPECT_NE(std::find(items.begin(), items.end(), "POLOGNE"), items.end());
  EXPECT_EQ(FindPickList("NOM"), nullptr);
}

}  // namespace
}  // namespace members
