// The five filter windows and the search window over a club with its surname index: what
// an opening does, the pre-sets, "Valider" and "Annuler", the search boxes, and the captions.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/scripted_dialogs.h"
#include "ui/locate_edit.h"
#include "app/choice_filter_windows.h"
#include "app/search_windows.h"
#include "app/filter_window_parts.h"
#include "members/member_club.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace {

using club::Shown;
using members::MemberFilters;
using namespace filter_window_parts;

// Runs the windows on the session, views and captions of the club fixture. The windows report to
// `dialogs`, while FilterPupilles is handed `boxes`, so the box counts checked on `dialogs`
// concern the windows alone.
struct FilterWindows : club::Club {
  // Opens `form` as a modeless window, active, its box focused.
  void Open(app::FilterWindow& form) {
    // show() returns at once, unlike exec(), so a test can type and click while the window is up.
    // Typed keys and the focus check need the window to be active, hence the wait. A failed ASSERT
    // here only leaves this helper; the calling test goes on.
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // A category filter first, so that opening a window has something to remove.
  void FilterPupilles() { MemberFilters(*views, captions).CategoryFilter(2, boxes); }

  ui::ScriptedDialogs dialogs;
};

TEST_F(FilterWindows, FramesCaptionsAndPrompts) {
  // The fixed date makes the season list predictable whatever day the test runs.
  app::SeasonFilterWindow annee(*session, dialogs, nullptr, [] { return platform::EncodeDate(2026, 6, 15); });
  app::SurnameFilterWindow nom(*session, dialogs);
  app::SexFilterWindow sexe(*session, dialogs);
  app::NationalityFilterWindow nation(*session, dialogs);
  app::CityFilterWindow ville(*session, dialogs);
  app::SearchWindow searchWindow(*session, dialogs);
  struct Case {
    app::FilterWindow* form;
    const char* name;
    const char* caption;
    const char* prompt;
  } cases[] = {
      {&annee, "AnneeForm", " Interroger", "Sélectionnez une année"},
      {&nom, "NomForm", " Interroger", "Sélectionnez un nom"},
      {&sexe, "SexeForm", " Interroger", "Sélectionnez le sexe"},
      {&nation, "NationForm", " Interroger", "Sélectionnez une nationalité"},
      {&ville, "VilleForm", " Interroger", "Sélectionnez une ville"},
      {&searchWindow, "Form3", " Rechercher", "Tapez le nom de l' adhérent"},
  };
  // What the six windows have in common is checked through their base type; the contents of each
  // choice box follow after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.form->objectName(), c.name);
    EXPECT_EQ(c.form->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(Prompt(c.form)->text(), QString::fromUtf8(c.prompt));
    EXPECT_EQ(c.form->size(), QSize(312, 100));
    EXPECT_EQ(Valider(c.form)->text(), "Valider");
    EXPECT_EQ(Annuler(c.form)->text(), "Annuler");
    EXPECT_TRUE(c.form->isModal());
  }
  // With the clock in 2026 the seasons run from 2000 to 2027: 2027 - 2000 + 1 = 28 entries, the
  // last at index 27.
  EXPECT_EQ(Choice(annee)->count(), 28);
  EXPECT_EQ(Choice(annee)->itemText(0), "2000");
  EXPECT_EQ(Choice(annee)->itemText(27), "2027");
  EXPECT_EQ(Choice(annee)->maxVisibleItems(), 5);
  EXPECT_TRUE(Choice(annee)->isEditable());
  EXPECT_FALSE(Choice(sexe)->isEditable());
  EXPECT_EQ(Choice(sexe)->itemText(1), QString::fromUtf8("Féminin"));
  EXPECT_EQ(Choice(nation)->count(), 8);
  EXPECT_EQ(Choice(nation)->itemText(5), QString::fromUtf8("Monégasque"));
  EXPECT_EQ(SearchBox(nom)->width(), 200);
}

TEST_F(FilterWindows, OpeningAnyFilterWindowRemovesBothFiltersEvenWhenCancelled) {
  app::SeasonFilterWindow annee(*session, dialogs);
  app::SurnameFilterWindow nom(*session, dialogs);
  app::SexFilterWindow sexe(*session, dialogs);
  app::NationalityFilterWindow nation(*session, dialogs);
  app::CityFilterWindow ville(*session, dialogs);
  // The element type is spelled out because the five pointers have different types, from which a
  // plain braced list could not be deduced. The search window is left out: it clears the filter of
  // one view only.
  for (app::FilterWindow* form : std::initializer_list<app::FilterWindow*>{&annee, &nom, &sexe, &nation, &ville}) {
    SCOPED_TRACE(form->objectName().toStdString());
    // Set again on each turn, since the window before removed it. The count of two proves there is
    // a filter to lose; otherwise the checks below would pass without the window doing anything.
    FilterPupilles();
    ASSERT_EQ(Shown(Dbf1()).size(), 2u);
    // Modal, as the main window opens it; "Annuler" once it is up.
    QTimer::singleShot(0, form, [form] { Annuler(form)->click(); });
    // exec() runs its own event loop and returns only once the window closes, so the click has to
    // be queued beforehand or the test would wait for ever.
    EXPECT_EQ(form->exec(), QDialog::Rejected);
    EXPECT_FALSE(Dbf1().Filtered());
    EXPECT_FALSE(DbfCopy().Filtered());
    EXPECT_EQ(Shown(Dbf1()), Everybody());
    EXPECT_EQ(Shown(DbfCopy()), Everybody());
    EXPECT_EQ(captions.ReportLabel36(), "CATEGORIES PUPILLES");  // cancelled: the captions stay
  }
}

TEST_F(FilterWindows, TheYearWindowPresetsThisYearAndRefusesAText) {
  app::SeasonFilterWindow annee(*session, dialogs);
  Open(annee);
  std::string today = platform::FormatDate(platform::Today());
  // The formatted date ends with a four-digit year, so its last four characters are the expected
  // pre-set.
  EXPECT_EQ(Choice(annee)->currentText().toStdString(), today.substr(today.size() - 4));

  // The box is editable, so text that is no year can reach "Valider". The refusal must come before
  // either the window closes or a filter is set.
  Choice(annee)->setEditText("abc");
  Valider(annee)->click();
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8("'abc' n'est pas une valeur entière correcte."));
  EXPECT_TRUE(annee.isVisible());  // stays open
  EXPECT_FALSE(Dbf1().Filtered());

  Choice(annee)->setEditText("2007");
  Valider(annee)->click();
  EXPECT_FALSE(annee.isVisible());
  EXPECT_EQ(annee.result(), QDialog::Accepted);
  // Both views get the same filter, so the grid's view and the copy list the same members. DUPONT
  // Jean is listed twice because two records carry that name.
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Jean", "DUPONT Jean", "MARTIN Paul"}));
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Jean", "MARTIN Paul"}));
  EXPECT_EQ(captions.ReportLabel28(), "SAISON 2007 - 2008");
  EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");

  Open(annee);  // each opening pre-sets again
  EXPECT_EQ(Choice(annee)->currentText().toStdString(), today.substr(today.size() - 4));
  // The 2007 filter applied a moment ago is gone too: opening clears filters before a new choice
  // is made.
  EXPECT_FALSE(Dbf1().Filtered());
}

TEST_F(FilterWindows, TheSeasonsRunToTheYearAfterTodayAndFollowTheNewYear) {
  double today = platform::EncodeDate(2026, 12, 31);
  // The clock captures `today` by reference, so changing the variable later changes the date the
  // window sees at its next opening.
  app::SeasonFilterWindow annee(*session, dialogs, nullptr, [&today] { return today; });
  auto items = [&annee] {
    QStringList out;
    for (int i = 0; i < Choice(annee)->count(); ++i) out << Choice(annee)->itemText(i);
    return out;
  };
  Open(annee);
  EXPECT_EQ(Choice(annee)->currentText(), "2026");
  EXPECT_EQ(items().front(), "2000");
  EXPECT_EQ(items().back(), "2027");  // next season can be chosen before it starts
  EXPECT_EQ(items().size(), 28);
  annee.close();
  // Left running past the new year, the window offers the new season at its next opening.
  today = platform::EncodeDate(2027, 1, 1);
  Open(annee);
  EXPECT_EQ(Choice(annee)->currentText(), "2027");
  EXPECT_EQ(items().back(), "2028");
  // One more than before: 2028 - 2000 + 1 = 29. The list is checked for a second 2027 because that
  // year was already its last item before the new year.
  EXPECT_EQ(items().size(), 29);
  EXPECT_EQ(items().count("2027"), 1);
}

TEST_F(FilterWindows, SexAndNationalityPresetsAndTheirFilters) {
  app::SexFilterWindow sexe(*session, dialogs);
  Open(sexe);
  EXPECT_EQ(Choice(sexe)->currentIndex(), -1);  // no choice at the first opening
  Choice(sexe)->setCurrentIndex(1);
  Valider(sexe)->click();
  // The filter holds the table's ANSI bytes, where E9 is "é", although the box shows the choice as
  // Unicode text.
  EXPECT_EQ(Dbf1().Filter(), "SEXE='F\xE9minin'");
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Marie", "DURAND Marie", "LEROY Anne"}));
  Open(sexe);
  EXPECT_EQ(Choice(sexe)->currentText(), QString::fromUtf8("Féminin"));  // kept from the last opening
  Annuler(sexe)->click();

  app::NationalityFilterWindow nation(*session, dialogs);
  Open(nation);
  EXPECT_EQ(Choice(nation)->currentText(), QString::fromUtf8("Française"));
  Valider(nation)->click();
  // Stored as "Française  ": the padding does not count.
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Jean", "DUPONT Marie", "MARTIN Paul"}));
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Marie", "MARTIN Paul"}));
  // Typed while the window is closed and never validated, so the next opening must replace it. The
  // sex window differs: it keeps its last choice.
  Choice(nation)->setEditText("Belge");
  Open(nation);
  EXPECT_EQ(Choice(nation)->currentText(), QString::fromUtf8("Française"));
  // A typographic sign filters as its stand-in; a character the table cannot hold is named.
  Choice(nation)->setEditText(QString::fromUtf8("Ivoirienne – Côte"));
  Valider(nation)->click();
  // The long dash became a plain hyphen, while "ô" stays because the ANSI code page has it.
  EXPECT_EQ(Dbf1().Filter(), platform::Utf8ToAnsi("NATION ='Ivoirienne - Côte'"));
  Open(nation);
  Choice(nation)->setEditText(QString::fromUtf8("Polonaise Ł"));
  Valider(nation)->click();
  // "Ł" has no place in that code page, so the window stays open and its message gives the sign
  // and its code. The count of one also shows that the dash replaced earlier raised no box.
  EXPECT_TRUE(nation.isVisible());
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_NE(dialogs.boxes()[0].text.indexOf(QString::fromUtf8("« Ł » (U+0141)")), -1);
}

TEST_F(FilterWindows, TheSurnameWindowTakesCapitalsAndFiltersOnItsText) {
  // Moves to a known member first, because the window pre-sets its box from the current one.
  ASSERT_TRUE(Dbf1().Locate("NOM", data::Value{std::string("MARTIN")}, {}));
  app::SurnameFilterWindow nom(*session, dialogs);
  Open(nom);
  EXPECT_EQ(SearchBox(nom)->text(), "MARTIN");  // the current member's surname
  ASSERT_TRUE(SearchBox(nom)->hasFocus());
  SearchBox(nom)->clear();
  // Keys arrive one by one, as from a user, so the capitals and the search are exercised while
  // typing. After "DUR" the nearest member is DURAND.
  QTest::keyClicks(SearchBox(nom), "dur");
  EXPECT_EQ(SearchBox(nom)->text(), "DUR");  // capitals, and not replaced by the member found
  EXPECT_EQ(Current(), "DURAND Marie");
  Valider(nom)->click();  // filters on the text, not on the member found
  EXPECT_EQ(Dbf1().Filter(), "NOM ='DUR'");
  // The filter asks for the exact surname, and nobody is called just DUR. An empty result must
  // still leave the dataset browsing, ready for the next opening.
  EXPECT_TRUE(Dbf1().IsEmpty());
  EXPECT_EQ(Dbf1().State(), data::DataSetState::Browse);

  Open(nom);
  SearchBox(nom)->clear();
  QTest::keyClicks(SearchBox(nom), "dupont");
  Valider(nom)->click();
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Jean", "DUPONT Jean", "DUPONT Marie"}));
  EXPECT_EQ(captions.ReportLabel28(), "TOUTES SAISONS");
}

TEST_F(FilterWindows, TheCityWindowFindsInEitherCaseAndSelectsACityWithAnApostrophe) {
  ASSERT_TRUE(Dbf1().Locate("NOM", data::Value{std::string("LEROY")}, {}));
  app::CityFilterWindow ville(*session, dialogs);
  Open(ville);
  EXPECT_EQ(SearchBox(ville)->text(), "PAU");
  SearchBox(ville)->clear();
  QTest::keyClicks(SearchBox(ville), "mar");
  EXPECT_EQ(Current(), "DUPONT Marie");  // MARSEILLE
  SearchBox(ville)->clear();
  // A filter puts its text between apostrophes, as in NOM ='DUR', so the one inside this city
  // would end the text early if it were passed on as typed. Both the search and the filter must
  // cope with it.
  QTest::keyClicks(SearchBox(ville), "aire sur l'");
  EXPECT_EQ(SearchBox(ville)->text(), "AIRE SUR L'");
  EXPECT_EQ(Current(), "DURAND Marie");  // the first in surname order
  // Goes on from the text already in the box, which gives "AIRE SUR L'ADOUR"; it works only
  // because the search did not overwrite what was typed.
  QTest::keyClicks(SearchBox(ville), "adour");
  Valider(ville)->click();
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_FALSE(ville.isVisible());
  EXPECT_EQ(Shown(Dbf1()), (Names{"DURAND Marie", "PETIT Luc"}));
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DURAND Marie", "PETIT Luc"}));
}

TEST_F(FilterWindows, TheSearchWindowFindsASurnameTypedInAnyCaseAndLeavesTheExportViewFiltered) {
  // Filters both views, so the checks after opening can tell that only the first one is cleared.
  FilterPupilles();
  app::SearchWindow searchWindow(*session, dialogs);
  Open(searchWindow);
  EXPECT_FALSE(Dbf1().Filtered());
  EXPECT_TRUE(DbfCopy().Filtered());
  EXPECT_EQ(SearchBox(searchWindow)->text(), "DUPONT");
  SearchBox(searchWindow)->clear();
  QTest::keyClicks(SearchBox(searchWindow), "LE");
  EXPECT_EQ(Current(), "LEROY Anne");
  SearchBox(searchWindow)->clear();
  // Typed in lower case, the surname is still found; the box keeps what was typed.
  QTest::keyClicks(SearchBox(searchWindow), "ma");
  EXPECT_EQ(SearchBox(searchWindow)->text(), "ma");
  EXPECT_EQ(Current(), "MARTIN Paul");
  // The box now holds "max", which matches no surname.
  QTest::keyClicks(SearchBox(searchWindow), "x");  // nobody: the member found stays
  EXPECT_EQ(Current(), "MARTIN Paul");
  SearchBox(searchWindow)->clear();
  QTest::keyClicks(SearchBox(searchWindow), "lE");
  EXPECT_EQ(Current(), "LEROY Anne");
  Annuler(searchWindow)->click();  // either button closes on the member found
  EXPECT_FALSE(searchWindow.isVisible());
  EXPECT_EQ(Current(), "LEROY Anne");
  EXPECT_EQ(Shown(Dbf1()), Everybody());
  // The export view still has its two Pupilles after the window closed, and the captions still
  // name that filter.
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Marie"}));
  EXPECT_EQ(captions.ReportLabel36(), "CATEGORIES PUPILLES");

  Open(searchWindow);
  // The pre-set follows the member found last time, not the text typed then.
  EXPECT_EQ(SearchBox(searchWindow)->text(), "LEROY");
  Valider(searchWindow)->click();
  EXPECT_FALSE(searchWindow.isVisible());
  EXPECT_EQ(Current(), "LEROY Anne");
}

}  // namespace
