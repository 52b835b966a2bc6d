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
#include "members/member_club.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace {

using club::Shown;
using members::MemberFilters;

struct FilterWindows : club::Club {
  // Opens `form` as a modeless window, active, its box focused.
  void Open(members::FilterWindow& form) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // A category filter first, so that opening a window has something to remove.
  void FilterPupilles() { MemberFilters(*views, captions).CategoryFilter(2, boxes); }

  app::ScriptedDialogs dialogs;
};

TEST_F(FilterWindows, FramesCaptionsAndPrompts) {
  members::SeasonFilterWindow annee(*views, dialogs, captions, nullptr, [] { return platform::EncodeDate(2026, 6, 15); });
  members::SurnameFilterWindow nom(*views, dialogs, captions);
  members::SexFilterWindow sexe(*views, dialogs, captions);
  members::NationalityFilterWindow nation(*views, dialogs, captions);
  members::CityFilterWindow ville(*views, dialogs, captions);
  members::SearchWindow searchWindow(*views, dialogs, captions);
  struct Case {
    members::FilterWindow* form;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.form->objectName(), c.name);
    EXPECT_EQ(c.form->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(c.form->Label1->text(), QString::fromUtf8(c.prompt));
    EXPECT_EQ(c.form->size(), QSize(312, 100));
    EXPECT_EQ(c.form->BitBtn1->text(), "Valider");
    EXPECT_EQ(c.form->BitBtn2->text(), "Annuler");
    EXPECT_TRUE(c.form->isModal());
  }
  EXPECT_EQ(annee.ComboBox1->count(), 28);
  EXPECT_EQ(annee.ComboBox1->itemText(0), "2000");
  EXPECT_EQ(annee.ComboBox1->itemText(27), "2027");
  EXPECT_EQ(annee.ComboBox1->maxVisibleItems(), 5);
  EXPECT_TRUE(annee.ComboBox1->isEditable());
  EXPECT_FALSE(sexe.ComboBox1->isEditable());
  EXPECT_EQ(sexe.ComboBox1->itemText(1), QString::fromUtf8("Féminin"));
  EXPECT_EQ(nation.ComboBox1->count(), 8);
  EXPECT_EQ(nation.ComboBox1->itemText(5), QString::fromUtf8("Monégasque"));
  EXPECT_EQ(nom.Edit1->width(), 200);
}

TEST_F(FilterWindows, OpeningAnyFilterWindowRemovesBothFiltersEvenWhenCancelled) {
  members::SeasonFilterWindow annee(*views, dialogs, captions);
  members::SurnameFilterWindow nom(*views, dialogs, captions);
  members::SexFilterWindow sexe(*views, dialogs, captions);
  members::NationalityFilterWindow nation(*views, dialogs, captions);
  members::CityFilterWindow ville(*views, dialogs, captions);
  for (members::FilterWindow* form : std::initializer_list<members::FilterWindow*>{&annee, &nom, &sexe, &nation, &ville}) {
    SCOPED_TRACE(form->objectName().toStdString());
    FilterPupilles();
    ASSERT_EQ(Shown(Dbf1()).size(), 2u);
    // Modal, as the main window opens it; "Annuler" once it is up.
    QTimer::singleShot(0, form, [form] { form->BitBtn2->click(); });
    EXPECT_EQ(form->exec(), QDialog::Rejected);
    EXPECT_FALSE(Dbf1().Filtered());
    EXPECT_FALSE(DbfCopy().Filtered());
    EXPECT_EQ(Shown(Dbf1()), Everybody());
    EXPECT_EQ(Shown(DbfCopy()), Everybody());
    EXPECT_EQ(captions.ReportLabel36(), "CATEGORIES PUPILLES");  // cancelled: the captions stay
  }
}

TEST_F(FilterWindows, TheYearWindowPresetsThisYearAndRefusesAText) {
  members::SeasonFilterWindow annee(*views, dialogs, captions);
  Open(annee);
  std::string today = platform::FormatDate(platform::Today());
  EXPECT_EQ(annee.ComboBox1->currentText().toStdString(), today.substr(today.size() - 4));

  annee.ComboBox1->setEditText("abc");
  annee.BitBtn1->click();
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, app::BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8("'abc' n'est pas une valeur entière correcte."));
  EXPECT_TRUE(annee.isVisible());  // stays open
  EXPECT_FALSE(Dbf1().Filtered());

  annee.ComboBox1->setEditText("2007");
  annee.BitBtn1->click();
  EXPECT_FALSE(annee.isVisible());
  EXPECT_EQ(annee.result(), QDialog::Accepted);
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Jean", "DUPONT Jean", "MARTIN Paul"}));
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Jean", "MARTIN Paul"}));
  EXPECT_EQ(captions.ReportLabel28(), "SAISON 2007 - 2008");
  EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");

  Open(annee);  // each opening pre-sets again
  EXPECT_EQ(annee.ComboBox1->currentText().toStdString(), today.substr(today.size() - 4));
  EXPECT_FALSE(Dbf1().Filtered());
}

TEST_F(FilterWindows, TheSeasonsRunToTheYearAfterTodayAndFollowTheNewYear) {
  double today = platform::EncodeDate(2026, 12, 31);
  members::SeasonFilterWindow annee(*views, dialogs, captions, nullptr, [&today] { return today; });
  auto items = [&annee] {
    QStringList out;
    for (int i = 0; i < annee.ComboBox1->count(); ++i) out << annee.ComboBox1->itemText(i);
    return out;
  };
  Open(annee);
  EXPECT_EQ(annee.ComboBox1->currentText(), "2026");
  EXPECT_EQ(items().front(), "2000");
  EXPECT_EQ(items().back(), "2027");  // next season can be chosen before it starts
  EXPECT_EQ(items().size(), 28);
  annee.close();
  // Left running past the new year, the window offers the new season at its next opening.
  today = platform::EncodeDate(2027, 1, 1);
  Open(annee);
  EXPECT_EQ(annee.ComboBox1->currentText(), "2027");
  EXPECT_EQ(items().back(), "2028");
  EXPECT_EQ(items().size(), 29);
  EXPECT_EQ(items().count("2027"), 1);
}

TEST_F(FilterWindows, SexAndNationalityPresetsAndTheirFilters) {
  members::SexFilterWindow sexe(*views, dialogs, captions);
  Open(sexe);
  EXPECT_EQ(sexe.ComboBox1->currentIndex(), -1);  // no choice at the first opening
  sexe.ComboBox1->setCurrentIndex(1);
  sexe.BitBtn1->click();
  EXPECT_EQ(Dbf1().Filter(), "SEXE='F\xE9minin'");
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Marie", "DURAND Marie", "LEROY Anne"}));
  Open(sexe);
  EXPECT_EQ(sexe.ComboBox1->currentText(), QString::fromUtf8("Féminin"));  // kept from the last opening
  sexe.BitBtn2->click();

  members::NationalityFilterWindow nation(*views, dialogs, captions);
  Open(nation);
  EXPECT_EQ(nation.ComboBox1->currentText(), QString::fromUtf8("Française"));
  nation.BitBtn1->click();
  // Stored as "Française  ": the padding does not count.
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Jean", "DUPONT Marie", "MARTIN Paul"}));
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Marie", "MARTIN Paul"}));
  nation.ComboBox1->setEditText("Belge");
  Open(nation);
  EXPECT_EQ(nation.ComboBox1->currentText(), QString::fromUtf8("Française"));
  // A typographic sign filters as its stand-in; a character the table cannot hold is named.
  nation.ComboBox1->setEditText(QString::fromUtf8("Ivoirienne – Côte"));
  nation.BitBtn1->click();
  EXPECT_EQ(Dbf1().Filter(), platform::Utf8ToAnsi("NATION ='Ivoirienne - Côte'"));
  Open(nation);
  nation.ComboBox1->setEditText(QString::fromUtf8("Polonaise Ł"));
  nation.BitBtn1->click();
  EXPECT_TRUE(nation.isVisible());
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_NE(dialogs.boxes()[0].text.indexOf(QString::fromUtf8("« Ł » (U+0141)")), -1);
}

TEST_F(FilterWindows, TheSurnameWindowTakesCapitalsAndFiltersOnItsText) {
  ASSERT_TRUE(Dbf1().Locate("NOM", data::Value{std::string("MARTIN")}, {}));
  members::SurnameFilterWindow nom(*views, dialogs, captions);
  Open(nom);
  EXPECT_EQ(nom.Edit1->text(), "MARTIN");  // the current member's surname
  ASSERT_TRUE(nom.Edit1->hasFocus());
  nom.Edit1->clear();
  QTest::keyClicks(nom.Edit1, "dur");
  EXPECT_EQ(nom.Edit1->text(), "DUR");  // capitals, and not replaced by the member found
  EXPECT_EQ(Current(), "DURAND Marie");
  nom.BitBtn1->click();  // filters on the text, not on the member found
  EXPECT_EQ(Dbf1().Filter(), "NOM ='DUR'");
  EXPECT_TRUE(Dbf1().IsEmpty());
  EXPECT_EQ(Dbf1().State(), data::DataSetState::Browse);

  Open(nom);
  nom.Edit1->clear();
  QTest::keyClicks(nom.Edit1, "dupont");
  nom.BitBtn1->click();
  EXPECT_EQ(Shown(Dbf1()), (Names{"DUPONT Jean", "DUPONT Jean", "DUPONT Marie"}));
  EXPECT_EQ(captions.ReportLabel28(), "TOUTES SAISONS");
}

TEST_F(FilterWindows, TheCityWindowFindsInEitherCaseAndSelectsACityWithAnApostrophe) {
  ASSERT_TRUE(Dbf1().Locate("NOM", data::Value{std::string("LEROY")}, {}));
  members::CityFilterWindow ville(*views, dialogs, captions);
  Open(ville);
  EXPECT_EQ(ville.Edit1->text(), "PAU");
  ville.Edit1->clear();
  QTest::keyClicks(ville.Edit1, "mar");
  EXPECT_EQ(Current(), "DUPONT Marie");  // MARSEILLE
  ville.Edit1->clear();
  QTest::keyClicks(ville.Edit1, "aire sur l'");
  EXPECT_EQ(ville.Edit1->text(), "AIRE SUR L'");
  EXPECT_EQ(Current(), "DURAND Marie");  // the first in surname order
  QTest::keyClicks(ville.Edit1, "adour");
  ville.BitBtn1->click();
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_FALSE(ville.isVisible());
  EXPECT_EQ(Shown(Dbf1()), (Names{"DURAND Marie", "PETIT Luc"}));
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DURAND Marie", "PETIT Luc"}));
}

TEST_F(FilterWindows, TheSearchWindowMovesOnCapitalsOnlyAndLeavesTheExportViewFiltered) {
  FilterPupilles();
  members::SearchWindow searchWindow(*views, dialogs, captions);
  Open(searchWindow);
  EXPECT_FALSE(Dbf1().Filtered());
  EXPECT_TRUE(DbfCopy().Filtered());
  EXPECT_EQ(searchWindow.Edit1->text(), "DUPONT");
  searchWindow.Edit1->clear();
  QTest::keyClicks(searchWindow.Edit1, "LE");
  EXPECT_EQ(Current(), "LEROY Anne");
  searchWindow.Edit1->clear();
  QTest::keyClicks(searchWindow.Edit1, "ma");  // surnames are capitals and the index respects case
  EXPECT_EQ(searchWindow.Edit1->text(), "ma");
  EXPECT_EQ(Current(), "LEROY Anne");
  QTest::keyClicks(searchWindow.Edit1, "r");
  EXPECT_EQ(Current(), "LEROY Anne");
  searchWindow.BitBtn2->click();  // either button closes on the member found
  EXPECT_FALSE(searchWindow.isVisible());
  EXPECT_EQ(Current(), "LEROY Anne");
  EXPECT_EQ(Shown(Dbf1()), Everybody());
  EXPECT_EQ(Shown(DbfCopy()), (Names{"DUPONT Jean", "DUPONT Marie"}));
  EXPECT_EQ(captions.ReportLabel36(), "CATEGORIES PUPILLES");

  Open(searchWindow);
  EXPECT_EQ(searchWindow.Edit1->text(), "LEROY");
  searchWindow.BitBtn1->click();
  EXPECT_FALSE(searchWindow.isVisible());
  EXPECT_EQ(Current(), "LEROY Anne");
}

}  // namespace
