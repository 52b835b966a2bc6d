// The member window's filter commands: category and belt menus, the five filter windows'
// "Valider", " Supprimer le filtre       ", the toolbar's "Initialiser", the search window's
// opening and the grid double click. Each sets filter texts and switches on the main view
// Dbf1 and the export view DbfCopy and writes the list report's captions. A failure (a value
// that does not parse, a year that is not a number) is thrown and stops the command where
// it stands.
#pragma once

#include <string>
#include <string_view>

#include "members/box_texts.h"
#include "members/list_captions.h"

namespace dbf {
class DbfDataset;
}

namespace members {

class MemberViews;

// `value` between quotes for the expression language: apostrophes, unless the value holds one
// and no double quote, then double quotes. A value holding both still gets apostrophes and
// fails to parse with the parser's error.
std::string QuotedValue(std::string_view value);
// field + equals + the quoted value: FilterText("NOM", " =", "DUPONT") is NOM ='DUPONT'.
std::string FilterText(std::string_view field, std::string_view equals, std::string_view value);

// A filter menu of the main window: its entries differ only in their value, the items of the
// field's radio group (menu entry 0 is the first item).
struct FilterMenu {
  const char* field;        // the field filtered, whose pick list gives the values
  const char* captionHead;  // the selection caption before the current member's value
};
inline constexpr FilterMenu kCategoryMenu{"CATEGORIE", "CATEGORIES "};
inline constexpr FilterMenu kBeltMenu{"CEINTURES", "CEINTURES "};

// The fields of the filter windows other than the year's.
enum class WindowFilter { kNom, kSexe, kNation, kVille };

class MemberFilters {
 public:
  // The views must stay open while commands run.
  MemberFilters(dbf::DbfDataset& dbf1, dbf::DbfDataset& dbfCopy, ListCaptions& captions);
  MemberFilters(MemberViews& views, ListCaptions& captions);
  MemberFilters(const MemberFilters&) = delete;
  MemberFilters& operator=(const MemberFilters&) = delete;

  // "Catégories" entry `entry` (0 "Poussins 1" ... 8 "Vétérans"), "Ceintures" entry (0
  // "Blanches" ... 10 "Noires"). The selection caption takes the current member's value as
  // `boxes` shows it (the hidden box of the field), in capitals. Throws std::out_of_range
  // for an entry the menu does not have.
  void CategoryFilter(int entry, const BoxTexts& boxes) { MenuFilter(kCategoryMenu, entry, boxes); }
  void BeltFilter(int entry, const BoxTexts& boxes) { MenuFilter(kBeltMenu, entry, boxes); }
  void MenuFilter(const FilterMenu& menu, int entry, const BoxTexts& boxes);

  // A filter window opens: both views unfiltered (kept so even when it is cancelled).
  void UnfilterBoth();
  // The year window's "Valider": `text` must be an integer y (MemberError "'%s' n'est pas une
  // valeur entière correcte" otherwise, nothing changed); filters the season on `text` as
  // typed and sets the season caption "SAISON y - y+1".
  void YearFilter(std::string_view text);
  // The other windows' "Valider": filters `field` on `value` as given.
  void FieldFilter(WindowFilter field, std::string_view value);

  // " Supprimer le filtre       ": the main view unfiltered, its edit or insert dropped; the
  // export view and the captions keep theirs.
  void RemoveFilter();
  // Toolbar "Initialiser": the main view unfiltered (a changed record is posted) and the
  // captions back to their design values; the export view keeps its filter.
  void Initialise();
  // The search window opens: the main view unfiltered, the export view keeps its filter.
  void UnfilterMain();
  // Grid double click: both views show the members with the surname and first name that
  // `boxes` shows for NOM and PRENOM. The captions stay.
  void ShowNamesakes(const BoxTexts& boxes);

 private:
  // Steps common to every filter: the same text on both views, both switched on and
  // refreshed.
  void FilterBoth(const std::string& text);

  dbf::DbfDataset& dbf1_;
  dbf::DbfDataset& dbfCopy_;
  ListCaptions& captions_;
};

}  // namespace members
