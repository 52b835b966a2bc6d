// The lists the member boxes offer: sex, category and belt, season, the fees (built with the
// locale's decimal separator), and the nationality, profession and city lists. Items are ANSI
// (Windows-1252) and keep their trailing blanks, which a chosen item stores with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace members {

enum class PickStyle {
  kDropDownList,  // a choice among the items only
  kComboBox,      // the items, or any text typed
  kRadioGroup,    // one button per item
};

struct PickList {
  std::string field;
  PickStyle style = PickStyle::kComboBox;
  bool sorted = false;    // the box shows its items sorted (they are given sorted already)
  int visibleRows = 8;    // rows of the opened list
  std::vector<std::string> items;
};

// Every pick list, in the order of the fields.
const std::vector<PickList>& PickLists();
// The pick list of `field` ("SEXE", "COTENFANT", ...), or nullptr for a field without one.
const PickList* FindPickList(std::string_view field);

// Amounts from `first` to `last` by `step` in fixed notation with two decimals ("25,00"),
// followed by one empty item when `emptyLast`.
std::vector<std::string> AmountItems(int first, int last, int step, bool emptyLast);
// The years `first` to `last` as four-digit texts.
std::vector<std::string> SeasonItems(int first, int last);
// The season lists: "2000" to the year after `currentYear`, so next season can be chosen
// before it starts. The pick list of SAISON holds them for the year the program started in.
inline constexpr int kFirstSeason = 2000;
std::vector<std::string> SeasonList(int currentYear);

}  // namespace members
