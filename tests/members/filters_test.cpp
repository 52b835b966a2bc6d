// The filter commands on the two member views and the list captions they write.
#include "members/filters.h"

#include <gtest/gtest.h>

#include "members/member_messages.h"
#include "members/member_club.h"

namespace {

using club::Club;
using club::Shown;
using members::MemberFilters;
using members::WindowFilter;

// The equals sign is passed in with its spacing, because SEXE is written without a blank before it
// and the other fields with one. Single quotes are the rule; double quotes are taken when the
// value holds an apostrophe and no double quote.
TEST(FilterTexts, ValuesAreQuotedWithTheQuoteTheyDoNotHold) {
  struct Case {
    const char* field;
    const char* equals;
    const char* value;
    const char* text;
  } cases[] = {
      {"CATEGORIE", " =", "Pupilles", "CATEGORIE ='Pupilles'"},
      {"SEXE", "=", "F\xE9minin", "SEXE='F\xE9minin'"},
      {"VILLE", " =", "AIRE SUR L'ADOUR", "VILLE =\"AIRE SUR L'ADOUR\""},
      {"NOM", " =", "LE \"GRAND\"", "NOM ='LE \"GRAND\"'"},
      {"NOM", " =", "L'\"X\"", "NOM ='L'\"X\"'"},  // both: left as typed, for the parser to refuse
      {"NOM", " =", "", "NOM =''"},
  };
  for (const Case& c : cases) EXPECT_EQ(members::FilterText(c.field, c.equals, c.value), c.text);
}

// The base class is constructed first, so the views and captions exist by the time `filters` is
// built from them.
struct FilterCommands : Club {
  MemberFilters filters{*views, captions};
};

// `entry` is the menu position counted from 0, and `belt` chooses between the two menus. The
// caption shows the value in capitals, accents included: \xE9 becomes \xC9.
TEST_F(FilterCommands, MenuEntriesFilterBothViewsAndNameTheSelection) {
  struct Case {
    bool belt;
    int entry;
    const char* filter;
    Names shown;
    const char* selection;
  } cases[] = {
      {false, 2, "CATEGORIE ='Pupilles'", {"DUPONT Jean", "DUPONT Marie"}, "CATEGORIES PUPILLES"},
      {false, 7, "CATEGORIE ='S\xE9niors'", {"DURAND Marie"}, "CATEGORIES S\xC9NIORS"},
      {false, 0, "CATEGORIE ='Poussins 1'", {"DUPONT Jean"}, "CATEGORIES POUSSINS 1"},
      {true, 7, "CEINTURES ='Vertes bleues'", {"DUPONT Jean", "LEROY Anne"}, "CEINTURES VERTES BLEUES"},
      {true, 10, "CEINTURES ='Noires'", {"DURAND Marie"}, "CEINTURES NOIRES"},
      // Nobody: both views empty, the main one in browse state, the caption without a value.
      {false, 5, "CATEGORIE ='Cadets'", {}, "CATEGORIES "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // Puts a season in the caption first, so that "TOUTES SAISONS" below has to come from the
    // command and not from the initial state.
    captions.SetReportLabel28("SAISON 2007 - 2008");
    c.belt ? filters.BeltFilter(c.entry, boxes) : filters.CategoryFilter(c.entry, boxes);
    // The main view and the export view must carry the same filter and show the same members.
    for (dbf::DbfDataset* view : {&Dbf1(), &DbfCopy()}) {
      EXPECT_EQ(view->Filter(), c.filter);
      EXPECT_TRUE(view->Filtered());
      EXPECT_EQ(Shown(*view), c.shown);
    }
    EXPECT_EQ(Dbf1().State(), data::DataSetState::Browse);
    EXPECT_EQ(Dbf1().IsEmpty(), c.shown.empty());
    EXPECT_EQ(captions.ReportLabel28(), "TOUTES SAISONS");
    EXPECT_EQ(captions.ReportLabel36(), c.selection);
  }
  // Position 9 is already past the end of the categories, although the belts accept 10; a position
  // outside the menu throws and does not fall back to another entry.
  EXPECT_THROW(filters.CategoryFilter(9, boxes), std::out_of_range);
  EXPECT_THROW(filters.BeltFilter(-1, boxes), std::out_of_range);
}

TEST_F(FilterCommands, TheYearWindowFiltersOnTheTextAndNamesTheSeason) {
  captions.SetReportLabel36("CATEGORIES PUPILLES");
  // The filters are taken off before the year is applied, the same order the field filters are
  // tested with below.
  filters.UnfilterBoth();
  filters.YearFilter("2007");
  EXPECT_EQ(Dbf1().Filter(), "SAISON ='2007'");
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Jean", "DUPONT Jean", "MARTIN Paul"}));
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Jean", "MARTIN Paul"}));
  // The season runs from the typed year to the next one, so 2007 gives 2007 - 2008.
  EXPECT_EQ(captions.ReportLabel28(), "SAISON 2007 - 2008");
  EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");

  // "20O7" holds the letter O instead of a zero, and the last text is too large for a 32-bit
  // integer. The text is checked before the views or captions are touched, so the filter for 2007
  // survives each refusal.
  for (const char* text : {"abc", "", "20O7", "99999999999"}) {
    SCOPED_TRACE(text);
    try {
      filters.YearFilter(text);
      ADD_FAILURE() << "accepted";
    } catch (const members::MemberError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' n'est pas une valeur enti\xE8re correcte");
    }
    EXPECT_EQ(Dbf1().Filter(), "SAISON ='2007'");  // nothing changed
    EXPECT_EQ(captions.ReportLabel28(), "SAISON 2007 - 2008");
  }
}

TEST_F(FilterCommands, FieldWindowsFilterOnTheWholeValue) {
  // The name of the nationality is split into two literals because a hex escape takes in every hex
  // digit that follows: the "a" after \xE7 would become part of the escape.
  struct Case {
    WindowFilter field;
    const char* value;
    const char* filter;
    Names shown;
  } cases[] = {
      {WindowFilter::kNation,
       "Fran\xE7"
       "aise",
       "NATION ='Fran\xE7"
       "aise'",
       {"DUPONT Jean", "DUPONT Marie", "MARTIN Paul"}},
      {WindowFilter::kSexe, "F\xE9minin", "SEXE='F\xE9minin'", {"DUPONT Marie", "DURAND Marie", "LEROY Anne"}},
      {WindowFilter::kNom, "DUPONT", "NOM ='DUPONT'", {"DUPONT Jean", "DUPONT Jean", "DUPONT Marie"}},
      {WindowFilter::kNom, "DUP", "NOM ='DUP'", {}},  // the beginning of a name is not the name
      {WindowFilter::kVille, "PARIS", "VILLE ='PARIS'", {"DUPONT Jean", "DUPONT Jean"}},
      // The apostrophe no longer ends the literal: the members of that city are found.
      {WindowFilter::kVille, "AIRE SUR L'ADOUR", "VILLE =\"AIRE SUR L'ADOUR\"", {"DURAND Marie", "PETIT Luc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // Both captions start with other texts, so each case shows that a field filter puts them back
    // to their general wording.
    captions.SetReportLabel28("SAISON 2007 - 2008");
    captions.SetReportLabel36("CATEGORIES PUPILLES");
    filters.UnfilterBoth();
    filters.FieldFilter(c.field, c.value);
    EXPECT_EQ(Dbf1().Filter(), c.filter);
    EXPECT_EQ(DbfCopy().Filter(), c.filter);
    EXPECT_EQ(Shown(Dbf1()), c.shown);
    EXPECT_EQ(Shown(DbfCopy()), c.shown);
    EXPECT_EQ(captions.ReportLabel28(), "TOUTES SAISONS");
    EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");
  }
}

TEST_F(FilterCommands, AValueHoldingBothQuotesGetsTheParsersErrorAndTheViewsStayUnfiltered) {
  // Leaves an older filter text in place but switched off, since UnfilterBoth clears the Filtered
  // flag and keeps the text. The refused filter must then leave exactly this state: old text,
  // filtering off, everybody shown, and the caption unchanged.
  filters.CategoryFilter(2, boxes);
  filters.UnfilterBoth();
  EXPECT_THROW(filters.FieldFilter(WindowFilter::kVille, "L'\"X\""), std::runtime_error);
  for (dbf::DbfDataset* view : {&Dbf1(), &DbfCopy()}) {
    EXPECT_EQ(view->Filter(), "CATEGORIE ='Pupilles'");
    EXPECT_FALSE(view->Filtered());
    EXPECT_EQ(Shown(*view), Everybody());
  }
  EXPECT_EQ(captions.ReportLabel36(), "CATEGORIES PUPILLES");
}

TEST_F(FilterCommands, RemovingAndInitialisingLeaveTheExportViewFiltered) {
  filters.CategoryFilter(2, boxes);
  Dbf1().Append();  // a pending insert nobody typed in is dropped
  filters.RemoveFilter();
  EXPECT_EQ(Dbf1().State(), data::DataSetState::Browse);
  EXPECT_FALSE(Dbf1().Filtered());
  EXPECT_EQ(Shown(Dbf1()), Everybody());
  // RemoveFilter acts on the main view alone; the export view keeps the category filter and its
  // two members.
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Marie"}));
  EXPECT_EQ(captions.ReportLabel36(), "CATEGORIES PUPILLES");  // the captions keep theirs

  filters.BeltFilter(10, boxes);
  Dbf1().Edit();  // a changed record is posted by "Initialiser"
  Dbf1().FieldByName("PRENOM").SetAsString("Maria");
  filters.Initialise();
  EXPECT_EQ(Dbf1().State(), data::DataSetState::Browse);
  // Only the number is compared, since one member has just been renamed.
  EXPECT_EQ(Shown(Dbf1()).size(), 7u);
  // The export view still has the belt filter and already shows the new first name, so the change
  // posted through the main view reaches the other one.
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DURAND Maria"}));
  EXPECT_EQ(captions.ReportLabel28(), "TOUTES SAISONS");
  EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");

  filters.YearFilter("2008");
  filters.UnfilterMain();  // the search window opens
  EXPECT_EQ(Shown(Dbf1()).size(), 7u);
  // Opening the search leaves the export view and the season caption as the year filter set them.
  // "Maria" is the change posted earlier in this test.
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Marie", "DURAND Maria"}));
  EXPECT_EQ(captions.ReportLabel28(), "SAISON 2008 - 2009");
}

TEST_F(FilterCommands, TheGridDoubleClickShowsTheMemberAndNamesakes) {
  captions.SetReportLabel36("CATEGORIES PUPILLES");
  ASSERT_TRUE(Dbf1().Locate("NOM", data::Value{std::string("DUPONT")}, {}));
  filters.ShowNamesakes(boxes);
  // Both conditions must hold, so DUPONT Marie is left out although she shares the surname.
  EXPECT_EQ(Dbf1().Filter(), "NOM ='DUPONT' AND PRENOM ='Jean'");
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Jean", "DUPONT Jean"}));
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Jean"}));
  EXPECT_EQ(captions.ReportLabel36(), "CATEGORIES PUPILLES");

  ASSERT_TRUE(Dbf1().Locate("NOM", data::Value{std::string("DUPONT")}, {}));
  // The names come from the boxes and not from the current record: the view stands on a DUPONT,
  // yet the filter asks for L'HERMITE. The quote is chosen for each value separately, double for
  // the surname and single for the first name. Nobody matches, which leaves the main view empty.
  members::MapBoxTexts city{{"NOM", "L'HERMITE"}, {"PRENOM", "Val\xE9rie"}};
  filters.ShowNamesakes(city);  // an apostrophe in the name is no obstacle
  EXPECT_EQ(Dbf1().Filter(), "NOM =\"L'HERMITE\" AND PRENOM ='Val\xE9rie'");
  EXPECT_TRUE(Dbf1().IsEmpty());
}

TEST(ListCaptions, DesignValuesAndChangesAreReported) {
  members::ListCaptions captions;
  EXPECT_EQ(captions.ReportLabel28(), "TOUTES SAISONS");
  EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");
  int changes = 0;
  // One notification for each setter and a single one for Reset, although it restores two
  // captions: 1 + 1 + 1 = 3. A Reset that went through both setters would make it 4.
  captions.OnChange = [&] { ++changes; };
  captions.SetReportLabel28("SAISON 2007 - 2008");
  captions.SetReportLabel36("CEINTURES NOIRES");
  captions.Reset();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(captions.ReportLabel28(), "TOUTES SAISONS");
  EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");
}

}  // namespace
