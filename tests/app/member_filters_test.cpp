// The member filters through the real main window: the real start-up over an indexed member
// table in a temporary folder, the menus, the toolbar, the filter windows and the grid double
// click, with what the grid, the boxes, the export view and the list captions show after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <map>

#include "app/choice_filter_windows.h"
#include "app/main_window.h"
#include "app/search_windows.h"
#include "app/filter_window_parts.h"
#include "app/start_up.h"
#include "app/toolbar_icon.h"
#include "association/association_schema.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "main_window_start.h"
#include "members/list_captions.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "modal.h"
#include "platform/codepage.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/locate_edit.h"
#include "ui/scripted_dialogs.h"

namespace app {

using support::Find;
namespace {

using data::DataSetState;
using Record = std::map<std::string, std::string>;
using Names = std::vector<std::string>;
using namespace filter_window_parts;

// Literals here are UTF-8, while the table fields and captions hold ANSI bytes, so accented values
// must be converted before they are stored or compared.
std::string Ansi(const char* utf8) {
  return platform::Utf8ToAnsi(utf8);
}

// The sample members overlap on purpose: DURAND shares a category with DUPONT and a belt with
// LEROY, so a category filter and a belt filter pick different pairs.
const Record kDupont = {{"NOM", "DUPONT"}, {"PRENOM", "Marc"}, {"CATEGORIE", "Pupilles"}, {"CEINTURES", "Jaunes"}};
const Record kDurand = {{"NOM", "DURAND"}, {"PRENOM", "Eva"}, {"CATEGORIE", "Pupilles"},
                        {"CEINTURES", "Vertes bleues"}};
const Record kLeroy = {{"NOM", "LEROY"}, {"PRENOM", "Anne"}, {"CATEGORIE", Ansi("Séniors")},
                       {"CEINTURES", "Vertes bleues"}};
// Two members with the same surname and category but different first names, for telling namesakes
// from mere surname matches.
const Record kMartinPaul = {{"NOM", "MARTIN"}, {"PRENOM", "Paul"}, {"CATEGORIE", "Benjamins"}};
const Record kMartinLuc = {{"NOM", "MARTIN"}, {"PRENOM", "Luc"}, {"CATEGORIE", "Benjamins"}};
// Without a category or belt, this member appears only when no such filter is on.
const Record kNoCategory = {{"NOM", "ROBERT"}, {"PRENOM", "Lucie"}};

// Each test seeds the member table in a temporary folder, starts the real main window over it,
// then compares the grid with the export view. The two are separate views, and several tests
// depend on them differing.
class MemberFiltersTest : public ::testing::Test {
 protected:
  // The indexed tables must exist before Seed adds records and before the start-up opens the
  // folder.
  MemberFiltersTest() { CreateIndexedStartUpTables(dir.path()); }

  // Destroys the windows while the dialogs, error handler and folder they were started with still
  // exist. form points into them and must not be used afterwards.
  ~MemberFiltersTest() override { windows.reset(); }

  void Seed(const std::vector<Record>& records) { SeedMembers(dir.path(), records); }

  // Records go in before the window starts, so the start-up itself has to load them.
  void Start(const std::vector<Record>& records) {
    Seed(records);
    StartMainWindow(dialogs, errors, dir.path(), windows, form);
  }

  static void Settle() { SettleEvents(); }

  // For an entry that opens a modal window, trigger() returns only once that window is closed. Its
  // WhenModal callback must therefore be registered before this call.
  void Trigger(QAction* action) {
    action->trigger();
    Settle();
  }

  // The surnames and first names the grid shows, in its order.
  Names Grid() const {
    Names out;
    // Columns 1 and 2 hold the surname and first name. A member without a first name gives a
    // trailing space, as in "ALBERT ".
    const auto& model = Find<ui::DbGrid>(form, "DBGrid1")->Model();
    for (int row = 0; row < model.rowCount(); ++row)
      out.push_back(model.data(model.index(row, 1)).toString().toStdString() + " " +
                    model.data(model.index(row, 2)).toString().toStdString());
    return out;
  }

  // What an export would write: the members of the export view.
  Names Export() const {
    // A reference to the form's own export dataset, not a copy of it: the loop moves its cursor
    // and leaves it at the end.
    dbf::DbfDataset& copy = form->DbfCopy();
    Names out;
    for (copy.First(); !copy.Eof(); copy.Next())
      out.push_back(copy.FieldByName("NOM").Text() + " " + copy.FieldByName("PRENOM").Text());
    return out;
  }

  // The season caption; Selection() below reads the one for category or belt. Both are compared as
  // ANSI bytes.
  std::string Season() const { return form->ListCaptions().ReportLabel28(); }
  std::string Selection() const { return form->ListCaptions().ReportLabel36(); }

  // Members are destroyed in reverse order, so the folder, dialogs and errors must stay declared
  // ahead of windows.
  testing_support::TempDir dir;
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
};

// Seeded out of alphabetical order, so that kEveryone, sorted by surname, also proves the grid's
// ordering.
const std::vector<Record> kClub = {kMartinPaul, kDurand, kNoCategory, kLeroy, kDupont};
const Names kEveryone = {"DUPONT Marc", "DURAND Eva", "LEROY Anne", "MARTIN Paul", "ROBERT Lucie"};

TEST_F(MemberFiltersTest, CategoryAndBeltMenusShowExactlyTheirMembersOnBothViewsWithTheirCaptions) {
  Start(kClub);
  ASSERT_EQ(Grid(), kEveryone);
  struct Case {
    const char* entry;
    Names shown;
    std::string selection;
  };
  // Categories and belts alternate to show that each filter replaces the last. After Pupilles,
  // Vertesbleues must bring in LEROY, a Sénior; if the two filters added up, only DURAND would
  // remain.
  const Case cases[] = {
      {"Pupilles", {"DUPONT Marc", "DURAND Eva"}, "CATEGORIES PUPILLES"},
      {"Vertesbleues", {"DURAND Eva", "LEROY Anne"}, "CEINTURES VERTES BLEUES"},
      {"Seniors", {"LEROY Anne"}, Ansi("CATEGORIES SÉNIORS")},
      {"Jaunes", {"DUPONT Marc"}, "CEINTURES JAUNES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    Trigger(Find<QAction>(form, c.entry));
    EXPECT_EQ(Grid(), c.shown);
    EXPECT_EQ(Export(), c.shown);
    // The edit boxes must follow the filter to the first member shown, not stay on the one
    // selected before.
    EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text().toStdString() + " " +
                  Find<ui::DbEdit>(form, "EditPRENOM")->text().toStdString(),
              c.shown[0]);
    EXPECT_EQ(form->Dbf1().State(), DataSetState::Browse);
    EXPECT_EQ(Season(), "TOUTES SAISONS");
    EXPECT_EQ(Selection(), c.selection);
  }
  EXPECT_TRUE(dialogs.boxes().empty());
}

// Nobody in the club is a Vétéran or has a black belt, so both filters come out empty, and a third
// one checks that an empty result does not block the next.
TEST_F(MemberFiltersTest, AFilterMatchingNobodyLeavesTheGridAndBoxesEmptyInBrowseState) {
  Start(kClub);
  Trigger(Find<QAction>(form, "Veterans"));
  EXPECT_TRUE(Grid().empty());
  EXPECT_TRUE(Export().empty());
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditCATEGORIE")->text(), "");
  EXPECT_EQ(form->Dbf1().State(), DataSetState::Browse);
  // With no member matching, the caption is the prefix and its trailing space alone, without a
  // category name.
  EXPECT_EQ(Selection(), "CATEGORIES ");
  // The next filter finds its members again.
  Trigger(Find<QAction>(form, "Noires"));
  EXPECT_TRUE(Grid().empty());
  EXPECT_EQ(Selection(), "CEINTURES ");
  Trigger(Find<QAction>(form, "Benjamins"));
  EXPECT_EQ(Grid(), Names({"MARTIN Paul"}));
  EXPECT_TRUE(dialogs.boxes().empty());
}

// Three ways to get everyone back in the grid, each starting from the Pupilles filter. None of
// them lifts the filter of the export view.
TEST_F(MemberFiltersTest, RemovingTheFilterInitialisingAndTheSearchShowEveryoneWhileTheExportStaysFiltered) {
  Start(kClub);
  const Names pupilles = {"DUPONT Marc", "DURAND Eva"};
  Trigger(Find<QAction>(form, "Pupilles"));
  Trigger(Find<QAction>(form, "Supprimerlefiltre1"));
  EXPECT_EQ(Grid(), kEveryone);
  EXPECT_EQ(Export(), pupilles);
  EXPECT_EQ(Selection(), "CATEGORIES PUPILLES");  // the captions stay

  // Filtered again, since the grid already shows everyone and the toolbar icon would have nothing
  // to undo.
  Trigger(Find<QAction>(form, "Pupilles"));
  QTest::mouseClick(Find<app::ToolbarIcon>(form, "ToolInitialiser"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(Grid(), kEveryone);
  EXPECT_EQ(Export(), pupilles);
  EXPECT_EQ(Season(), "TOUTES SAISONS");
  // Unlike removing the filter from the menu, initialising resets the captions too. The leading
  // space is part of the text.
  EXPECT_EQ(Selection(), " TOUTES CEINTURES");

  Trigger(Find<QAction>(form, "Pupilles"));
  bool searchOpen = false;
  app_testing::WhenModal([&](QWidget* modal) {
    // Noted inside the callback and checked after it, so the test fails if no modal window opened
    // or if it was another one.
    searchOpen = modal == windows->searchWindow.get();
    if (searchOpen) Annuler(*windows->searchWindow)->click();
  });
  Trigger(Find<QAction>(form, "Rechercherunefiche1"));
  EXPECT_TRUE(searchOpen);
  EXPECT_EQ(Grid(), kEveryone);
  EXPECT_EQ(Export(), pupilles);
  EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(MemberFiltersTest, TheGridDoubleClickShowsThatMemberAndItsNamesakesOnBothViews) {
  Start({kMartinPaul, kDurand, kMartinLuc, kMartinPaul, kLeroy});
  // Equal surnames keep the order they were seeded in: Paul, Luc, Paul. The two Pauls are separate
  // records.
  ASSERT_EQ(Grid(), Names({"DURAND Eva", "LEROY Anne", "MARTIN Paul", "MARTIN Luc", "MARTIN Paul"}));
  Trigger(Find<QAction>(form, "Pupilles"));  // captions to keep
  Trigger(Find<QAction>(form, "Supprimerlefiltre1"));
  // Row 2 is the first MARTIN Paul, column 1 the surname. The rectangle is worked out after the
  // filter is removed, when the rows are in their final place.
  const QRect cell =
      Find<ui::DbGrid>(form, "DBGrid1")->visualRect(Find<ui::DbGrid>(form, "DBGrid1")->Model().index(2, 1));
  // A single click first, to check that the row under the pointer is the expected member before
  // the double click filters on it.
  QTest::mouseClick(Find<ui::DbGrid>(form, "DBGrid1")->viewport(), Qt::LeftButton, {}, cell.center());
  Settle();
  ASSERT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "Paul");
  QTest::mouseDClick(Find<ui::DbGrid>(form, "DBGrid1")->viewport(), Qt::LeftButton, {}, cell.center());
  Settle();
  // Surname and first name must both match: the two Pauls stay and MARTIN Luc goes.
  EXPECT_EQ(Grid(), Names({"MARTIN Paul", "MARTIN Paul"}));
  EXPECT_EQ(Export(), Names({"MARTIN Paul", "MARTIN Paul"}));
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "MARTIN");
  EXPECT_EQ(Selection(), "CATEGORIES PUPILLES");
  EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(MemberFiltersTest, EveryFilterWindowOpenedFromTheMenuRemovesBothFiltersEvenWhenCancelled) {
  Start(kClub);
  const char* const entries[] = {"Annee1", "Nom1", "Sexe1", "Nationalite1", "Ville1"};
  for (const char* entry : entries) {
    SCOPED_TRACE(Find<QAction>(form, entry)->objectName().toStdString());
    // Filtered anew on each pass, with the size checked, so that every window has a filter to
    // remove.
    Trigger(Find<QAction>(form, "Pupilles"));
    ASSERT_EQ(Grid().size(), 2u);
    // Kept outside the callback because it is examined after the window has closed, which relies
    // on the window object outliving its modal run.
    QWidget* opened = nullptr;
    app_testing::WhenModal([&](QWidget* modal) {
      opened = modal;
      // The cast picks out the filter windows; Annuler is clicked so that no new filter can
      // explain the result.
      if (auto* window = qobject_cast<app::FilterWindow*>(modal)) Annuler(window)->click();
    });
    Trigger(Find<QAction>(form, entry));
    EXPECT_NE(qobject_cast<app::FilterWindow*>(opened), nullptr);
    EXPECT_EQ(Grid(), kEveryone);
    // The export view is freed as well here, in contrast to Supprimerlefiltre1, which leaves it
    // filtered.
    EXPECT_EQ(Export(), kEveryone);
  }
  EXPECT_TRUE(dialogs.boxes().empty());
}

// "Valider" clicked with the mouse leaves the focus in the box: the filter takes the text
// typed, as Return does, not the whole value of the member the search box moved to.
TEST_F(MemberFiltersTest, ValiderByMouseFiltersOnTheTypedTextAsReturnDoes) {
  const Record zorro = {{"NOM", "ZORRO"}, {"PRENOM", "Diego"}, {"VILLE", "LILLE"}};
  Start({kMartinPaul, kDurand, zorro, kDupont});
  struct Case {
    const char* entry;
    const char* typed;
    Names shown;
  };
  // The filter wants the whole value but ignores case: "zor" finds nobody even though ZORRO begins
  // with it, while "zorro" finds him. The towns follow the same rule.
  const Case cases[] = {{"Nom1", "xyz", {}},
                        {"Nom1", "zor", {}},
                        {"Nom1", "zorro", {"ZORRO Diego"}},
                        {"Ville1", "lil", {}},
                        {"Ville1", "lille", {"ZORRO Diego"}}};
  // The same cases run with the mouse and with Return, and must give the same members.
  for (const bool mouse : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (mouse ? " + click" : " + Return"));
      app_testing::WhenModal([&](QWidget* modal) {
        auto* window = qobject_cast<app::SearchBoxWindow*>(modal);
        ASSERT_NE(window, nullptr);
        // Keyboard focus needs an active window, so the test waits for activation before it types.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(SearchBox(window)->hasFocus());
        QTest::keyClicks(SearchBox(window), c.typed);
        if (mouse) QTest::mouseClick(Valider(window), Qt::LeftButton);
        else QTest::keyClick(SearchBox(window), Qt::Key_Return);
      });
      Trigger(Find<QAction>(form, c.entry));
      EXPECT_EQ(Grid(), c.shown);
      EXPECT_EQ(Export(), c.shown);
    }
  }
  EXPECT_TRUE(dialogs.boxes().empty());
}

// After a filter the grid shows the new selection from its first member, whatever row the
// user had scrolled to before.
TEST_F(MemberFiltersTest, ANewSelectionOpensAtItsTopWithItsFirstMemberSelected) {
  const char* categories[] = {"Pupilles", "Séniors", "Vétérans"};
  std::vector<Record> club;
  // With i % 3 the 90 members fall into three groups of 30, whose first members are M00, M01 and
  // M02. That is enough rows for the grid to scroll.
  for (int i = 0; i < 90; ++i) {
    char name[16];
    // Two digits keep alphabetical order equal to numeric order, so M07 sorts before M10 and, in
    // the full list, row n holds member n.
    std::snprintf(name, sizeof name, "M%02d", i);
    club.push_back({{"NOM", name}, {"PRENOM", "X"}, {"CATEGORIE", Ansi(categories[i % 3])}});
  }
  Start(club);
  // The row drawn at the top edge of the viewport, which tells how far the grid is scrolled.
  auto topRow = [this] { return Find<ui::DbGrid>(form, "DBGrid1")->rowAt(0); };
  // Checks scroll position, current row, visible selection and edit box separately, since each
  // could keep the old row on its own.
  auto expectFirstAtTop = [&](const std::string& first) {
    ASSERT_GT(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 0);
    EXPECT_EQ(topRow(), 0);
    EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().Link().CurrentRow(), 0);
    EXPECT_TRUE(Find<ui::DbGrid>(form, "DBGrid1")->selectionModel()->isRowSelected(0, {}));
    EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text().toStdString(), first);
  };
  Trigger(Find<QAction>(form, "Pupilles"));
  expectFirstAtTop("M00");
  Trigger(Find<QAction>(form, "Seniors"));
  expectFirstAtTop("M01");
  Trigger(Find<QAction>(form, "Dernier1"));  // F4: the grid scrolls down to the last member
  // Proves that the grid really scrolled; otherwise the next check could pass without anything
  // having been reset.
  ASSERT_GT(topRow(), 0);
  Trigger(Find<QAction>(form, "Veterans"));
  expectFirstAtTop("M02");
  // The same after removing the filter, from a member far down the list.
  Trigger(Find<QAction>(form, "Dernier1"));
  Trigger(Find<QAction>(form, "Supprimerlefiltre1"));
  expectFirstAtTop("M00");
  // And after a filter window, here the surname window.
  Trigger(Find<QAction>(form, "Dernier1"));
  app_testing::WhenModal([&](QWidget*) {
    // The text is set directly, without key events, so the result depends on Valider alone and not
    // on the box's search while typing.
    SearchBox(*windows->surnameFilter)->setText("M50");
    Valider(*windows->surnameFilter)->click();
  });
  Trigger(Find<QAction>(form, "Nom1"));
  EXPECT_EQ(Grid(), Names({"M50 X"}));
  expectFirstAtTop("M50");
  // The search keeps the member it found, shown at the top of the grid.
  app_testing::WhenModal([&](QWidget* modal) {
    modal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
    // Real key presses this time, so that the box searches as it would for a user. "M3" leads to
    // the first surname starting with it, M30.
    QTest::keyClicks(SearchBox(*windows->searchWindow), "M3");
    Valider(*windows->searchWindow)->click();
  });
  Trigger(Find<QAction>(form, "Rechercherunefiche1"));
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "M30");
  // The search lifted the M50 filter, so the list has all 90 members again and M30 is at row 30,
  // with enough rows below it to stand at the top.
  EXPECT_EQ(topRow(), 30);
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().Link().CurrentRow(), 30);
  EXPECT_TRUE(dialogs.boxes().empty());
}

// The members are seeded before Start, which is then given an empty list and adds nobody.
TEST_F(MemberFiltersTest, TheYearWindowFiltersTheSeasonAndSetsItsCaption) {
  Seed({{{"NOM", "ALBERT"}, {"SAISON", "2007"}}, {{"NOM", "BLANC"}, {"SAISON", "2008"}}});
  Start({});
  app_testing::WhenModal([&](QWidget* modal) {
    ASSERT_EQ(modal, windows->seasonFilter.get());
    // The season is typed into the editable combo rather than picked, which is also how 1999, a
    // season no member has, can be entered further on.
    Choice(*windows->seasonFilter)->setEditText("2007");
    Valider(*windows->seasonFilter)->click();
  });
  Trigger(Find<QAction>(form, "Annee1"));
  EXPECT_EQ(Grid(), Names({"ALBERT "}));
  EXPECT_EQ(Export(), Names({"ALBERT "}));
  // The caption spans the chosen year and the next: 2007 gives 2007 - 2008.
  EXPECT_EQ(Season(), "SAISON 2007 - 2008");
  EXPECT_EQ(Selection(), " TOUTES CEINTURES");
  // A season nobody has: an empty grid in browse state, whatever the window showed before.
  app_testing::WhenModal([&](QWidget*) {
    Choice(*windows->seasonFilter)->setEditText("1999");
    Valider(*windows->seasonFilter)->click();
  });
  Trigger(Find<QAction>(form, "Annee1"));
  EXPECT_TRUE(Grid().empty());
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "");
  EXPECT_EQ(form->Dbf1().State(), DataSetState::Browse);
  // The caption follows the year typed, even when the filter finds no member.
  EXPECT_EQ(Season(), "SAISON 1999 - 2000");
  EXPECT_TRUE(dialogs.boxes().empty());
}

}  // namespace
}  // namespace app
