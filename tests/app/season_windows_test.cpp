// The club register's windows: " Nouvelle saison" writes the ticked members in one go (and
// completes an interrupted one with its own choices), " Saisons du club" counts each season
// and opens the member behind a name, the " Saisons" page shows the member's history, and
// " Effacer le fichier" empties the register when asked to.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "app/main_window.h"
#include "app/page_controles.h"
#include "app/season_windows.h"
#include "club/club_fixture.h"
#include "club/club_texts.h"
#include "club/grade_register.h"
#include "club/season_register.h"
#include "data/data_set.h"
#include "main_window_start.h"
#include "modal.h"
#include "platform/file_faults.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::Find;

// Finds a member's line by the record number kept under UserRole in column 0, so the order of the
// list doesn't matter. Returns null when no line has that number; callers that dereference the
// result at once must ask for a listed member.
QTreeWidgetItem* ItemOf(QTreeWidget* list, int32_t recNo) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == recNo) return list->topLevelItem(i);
  return nullptr;
}

// Opens the register anew at each call, so the tests see what is on disk and not what a window
// still holds.
std::vector<club::SeasonSummary> Summaries(const fs::path& folder) {
  return club::Summaries(club::SeasonRegister(folder, false, false).Rows());
}

class SeasonWindows : public ::testing::Test {
 protected:
  // Ten members, all in season 2026, and no season register yet. The first rollover to 2027
  // therefore yields two seasons: 2026 itself and the new one.
  void SetUp() override { club_test::MakeClub(folder_, 10, 2026); }
  testing_support::TempDir dir_;
  // Initialised from `dir_`, which has to stay declared before it.
  fs::path folder_ = dir_ / "data";
  ui::ScriptedDialogs dialogs_;
};

TEST_F(SeasonWindows, NewSeasonWritesTheTickedMembersInOneGo) {
  NewSeasonWindow window(folder_, dialogs_, 2027);
  auto* list = Find<QTreeWidget>(&window, "ListeMembres");
  ASSERT_EQ(list->topLevelItemCount(), 10);
  EXPECT_EQ(ItemOf(list, 1)->text(3), "Séniors");
  // Unticking a member means that he leaves: 10 members less records 2 and 5 gives the 8 renewed
  // and 2 gone of the preview text.
  for (int32_t recNo : {2, 5}) ItemOf(list, recNo)->setCheckState(0, Qt::Unchecked);
  Find<QRadioButton>(&window, "RemettreCotisations")->setChecked(true);
  EXPECT_EQ(Find<QLabel>(&window, "Apercu")->text(),
            "SAISON 2027 - 2028 : 8 renouvelés, 2 partis, 0 nouveau ; cotisations remises à zéro.");

  // The answer is queued before the click because the question is asked during the click.
  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonValider")->click();
  EXPECT_TRUE(window.Written());
  ASSERT_FALSE(dialogs_.boxes().empty());
  EXPECT_EQ(dialogs_.boxes().back().text, QString::fromUtf8(club::texts::kRolloverDone));
  std::vector<club::SeasonSummary> s = Summaries(folder_);
  // ASSERT, since the lines below index the second season.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].renewed.size(), 8u);
  EXPECT_EQ(s[1].lapsed.size(), 2u);
  std::vector<club::MemberFacts> members = club::MemberTable(folder_, false).ReadAll();
  // The vector is indexed by record number: members[1] is record 1, renewed with its fees at zero,
  // and members[2] is record 2, unticked and so still in 2026.
  EXPECT_EQ(members[1].season, 2027);
  EXPECT_EQ(members[1].fees[6], 0);
  EXPECT_EQ(members[2].season, 2026);
}

// The rollover is broken off on purpose, then a window is opened with another year. What must win
// is the unfinished one: its year, its leaver and its choice about the fees.
TEST_F(SeasonWindows, AnInterruptedNewSeasonIsCompletedWithItsOwnChoices) {
  // The planned fault makes RunRollover throw partway. It is cleared before the window opens, or
  // it could hit the completion too.
  platform::InstallFaultPlan({40, platform::FaultAction::Fail});
  EXPECT_THROW(club::RunRollover(folder_, {2027, {4}, true, {}}), club::ClubError);
  platform::ClearFaultPlan();
  NewSeasonWindow window(folder_, dialogs_, 2031);
  // 2031 was asked for, 2027 is shown, and the box is disabled: a pending rollover can be
  // completed but not turned into another one.
  EXPECT_EQ(Find<QSpinBox>(&window, "EditANNEE")->value(), 2027);
  EXPECT_FALSE(Find<QSpinBox>(&window, "EditANNEE")->isEnabled());
  EXPECT_TRUE(Find<QLabel>(&window, "Apercu")->text().startsWith(QString::fromUtf8(club::texts::kRolloverPending)));
  EXPECT_TRUE(Find<QRadioButton>(&window, "RemettreCotisations")->isChecked());
  EXPECT_EQ(ItemOf(Find<QTreeWidget>(&window, "ListeMembres"), 4)->checkState(0), Qt::Unchecked);
  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonValider")->click();
  EXPECT_EQ(dialogs_.boxes().back().text, QString::fromUtf8(club::texts::kRolloverResumed));
  // The single leaver is member 4, taken from the interrupted call and not from anything ticked
  // here.
  EXPECT_EQ(Summaries(folder_).back().lapsed.size(), 1u);
  // The journal marks a rollover as unfinished; left behind, it would make the next window offer
  // the completion again.
  EXPECT_FALSE(fs::exists(folder_ / "Saisons.jnl"));
}

TEST_F(SeasonWindows, ClubSeasonsCountsEachSeasonAndOpensTheMemberBehindAName) {
  club::RunRollover(folder_, {2027, {3, 6}, false, {}});
  // Zero is no record number used here, so it shows whether the callback ran at all.
  int32_t opened = 0;
  ClubSeasonsWindow window(folder_, [&](int32_t recNo) { opened = recNo; });
  auto* list = Find<QTreeWidget>(&window, "ListeSaisons");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  // The newest season stands first. Its columns are members, new, renewed and gone: 8, 0, 8, 2.
  QTreeWidgetItem* newest = list->topLevelItem(0);
  EXPECT_EQ(newest->text(0), "SAISON 2027 - 2028");
  EXPECT_EQ((QStringList{newest->text(1), newest->text(2), newest->text(3), newest->text(4)}),
            (QStringList{"8", "0", "8", "2"}));
  QTreeWidgetItem* lapsed = nullptr;
  QStringList groups;
  for (int i = 0; i < newest->childCount(); ++i) {
    groups << newest->child(i)->text(0) + "=" + newest->child(i)->text(1);
    if (newest->child(i)->text(0) == "Partis") lapsed = newest->child(i);
  }
  // The breakdown by sex and category covers the 8 members of the season and not the 2 who left: 4
  // + 4 = 8, and 8 Séniors.
  EXPECT_EQ(groups, (QStringList{"Membres=8", "Nouveaux=0", "Renouvelés=8", "Partis=2", "Sexe : Féminin=4",
                                 "Sexe : Masculin=4", "Catégorie : Séniors=8"}));
  ASSERT_NE(lapsed, nullptr);
  lapsed->setExpanded(true);
  ASSERT_EQ(lapsed->childCount(), 2);
  EXPECT_EQ(lapsed->child(1)->text(0), "MEMBRE0006 Jérôme");
  // Emitting the signal stands in for a double click without needing the line's position on
  // screen.
  emit list->itemDoubleClicked(lapsed->child(1), 0);
  EXPECT_EQ(opened, 6);
}

// The record shown is in the edit the program begins on its own: both season entries open
// over it, and a name in the seasons window or the payments' follow-up opens that member.
TEST_F(SeasonWindows, TheMenuOpensTheClubWindowsOverTheRecordShown) {
  // With member 6 gone, 9 of the 10 remain, which is the count the next season's window must offer
  // below.
  club::RunRollover(folder_, {2027, {6}, false, {}});
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  StartMainWindow(dialogs_, errors, folder_, windows, form);
  ASSERT_NE(form, nullptr);
  // The premise of the test: had the record been in Browse state, opening the windows over a
  // pending edit would go unchecked.
  ASSERT_NE(form->Dbf1().State(), data::DataSetState::Browse);

  QString opened;
  // Registered before the trigger, because the trigger doesn't return until the modal window
  // closes. If no window appears, `opened` stays empty and the check after it fails.
  app_testing::WhenModal([&](QWidget* modal) {
    if (modal == nullptr) return;
    opened = modal->objectName();
    // The year offered is the one after the last season in the register, 2027 + 1.
    EXPECT_EQ(Find<QSpinBox>(modal, "EditANNEE")->value(), 2028);
    EXPECT_EQ(Find<QLabel>(modal, "Apercu")->text(),
              "SAISON 2028 - 2029 : 9 renouvelés, 0 parti, 0 nouveau ; cotisations gardées.");
  });
  Find<QAction>(form, "Nouvellesaison1")->trigger();
  SettleEvents();
  EXPECT_EQ(opened, "NouvelleSaisonForm");
  EXPECT_TRUE(dialogs_.boxes().empty()) << dialogs_.boxes().front().text.toStdString();
  EXPECT_EQ(Summaries(folder_).size(), 2u) << "closed without a rollover";

  // Emptied so that the name from the first window can't satisfy the next check.
  opened.clear();
  app_testing::WhenModal([&](QWidget* modal) {
    if (modal == nullptr) return;
    opened = modal->objectName();
    QTreeWidgetItem* newest = Find<QTreeWidget>(modal, "ListeSaisons")->topLevelItem(0);
    for (int i = 0; i < newest->childCount(); ++i) {
      if (newest->child(i)->text(0) != "Partis") continue;
      newest->child(i)->setExpanded(true);
      // Member 6 is the only one who left, so the first child is his; the main window must end on
      // that record.
      emit Find<QTreeWidget>(modal, "ListeSaisons")->itemDoubleClicked(newest->child(i)->child(0), 0);
    }
  });
  Find<QAction>(form, "Saisonsduclub1")->trigger();
  SettleEvents();
  EXPECT_EQ(opened, "SaisonsForm");
  EXPECT_EQ(form->Dbf1().PhysicalRecNo(), 6);

  // The payments' follow-up opens a member the same way.
  int32_t named = 0;
  app_testing::WhenModal([&](QWidget* modal) {
    if (modal == nullptr) return;
    auto* owing = Find<QTreeWidget>(modal, "ListeDus");
    // An ASSERT in here leaves only the lambda. `named` then stays 0, which the check after the
    // trigger catches.
    ASSERT_GT(owing->topLevelItemCount(), 1);
    QTreeWidgetItem* item = owing->topLevelItem(owing->topLevelItemCount() - 1);
    // Read before the signal is sent, as the double click may close the window and take the item
    // with it.
    named = item->data(0, Qt::UserRole).toInt();
    emit owing->itemDoubleClicked(item, 0);
  });
  Find<QAction>(form, "Suividesreglements1")->trigger();
  SettleEvents();
  ASSERT_NE(named, 0);
  // The main window already stands on record 6; a follow-up naming 6 would let the last check pass
  // without any move.
  EXPECT_NE(named, 6);
  EXPECT_EQ(form->Dbf1().PhysicalRecNo(), named);
}

// A row whose member record was replaced (another program packed the table) is named in French.
TEST_F(SeasonWindows, ClubSeasonsNamesARowThatNoLongerMatchesItsMember) {
  club::RunRollover(folder_, {2027, {}, false, {}});
  {
    // The block releases the writable table before the window reads the folder. Only name and
    // first name change, so the birth date in the message is the same on both sides and the name
    // alone gives the mismatch away.
    club::MemberTable table(folder_, true);
    table.Update(4, [&](uint8_t* record) {
      table.SetText(record, "NOM", "AUTRE");
      table.SetText(record, "PRENOM", "Paul");
      return true;
    });
  }
  ClubSeasonsWindow window(folder_, {});
  EXPECT_EQ(Find<QLabel>(&window, "Label1")->text(),
            QString::fromUtf8("Saisons.dbf, ligne 7 (SAISON 2026 - 2027) : MEMBRE0004 Jérôme (15/03/1964), mais la "
                              "fiche n° 4 est AUTRE Paul (15/03/1964). Réparez avec « tatamix-admin season relink »."));
}

TEST_F(SeasonWindows, TheSeasonsPageShowsTheHistoryAndEmptyingAsksAboutTheRegister) {
  club::RunRollover(folder_, {2027, {1}, false, {}});
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  StartMainWindow(dialogs_, errors, folder_, windows, form);
  ASSERT_NE(form, nullptr);
  auto* pages = Find<PageControles>(form, "PageControl1");
  pages->setCurrentWidget(Find<QWidget>(form, "TabSheet4"));
  SettleEvents();
  auto* grid = Find<QTreeWidget>(form, "SeasonGrid");
  ASSERT_EQ(grid->topLevelItemCount(), 2) << "member MEMBRE0001 is shown first";
  // A member's history runs from oldest to newest, unlike the club's list of seasons. Member 1
  // left at the rollover, so his second line reads "Parti".
  EXPECT_EQ(grid->topLevelItem(0)->text(0), "2026 - 2027");
  EXPECT_EQ(grid->topLevelItem(1)->text(1), "Parti");
  EXPECT_EQ(grid->topLevelItem(0)->text(5), "135,50");

  dialogs_.AnswerNext(true);              // empty the member table
  dialogs_.AnswerNext(ui::Answer::kNo);   // with no backup first
  dialogs_.AnswerNext(true);              // and the register
  Find<QAction>(form, "Effacerlefichier1")->trigger();
  SettleEvents();
  // All three answers were used, so each question was really asked; a skipped one would leave an
  // answer in the queue.
  EXPECT_TRUE(dialogs_.Exhausted());
  EXPECT_EQ(club::SeasonRegister(folder_, false, false).Rows().size(), 0u);
  // The page must follow the emptied register without being opened again.
  EXPECT_EQ(grid->topLevelItemCount(), 0);
}

// Grades are kept apart from seasons, so a club can have grades and no season register. The
// question about the register must come up all the same.
TEST_F(SeasonWindows, EmptyingAsksAboutGradesAloneToo) {
  club::GradeRow row;
  row.member = 1;
  // GradeOf returns something that may be empty; dereferencing it relies on "Oranges" being a
  // known grade.
  row.grade = *club::GradeOf("Oranges");
  row.obtained = "20261015";
  club::RecordGrade(folder_, row);
  // The premise: recording a grade created no season register, so the third question below can
  // only be due to the grades.
  ASSERT_FALSE(club::SeasonRegister::Exists(folder_));
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  StartMainWindow(dialogs_, errors, folder_, windows, form);
  ASSERT_NE(form, nullptr);
  dialogs_.AnswerNext(true);             // empty the member table
  dialogs_.AnswerNext(ui::Answer::kNo);  // with no backup first
  dialogs_.AnswerNext(true);             // and the register: its grades would go to the next members typed in
  Find<QAction>(form, "Effacerlefichier1")->trigger();
  SettleEvents();
  EXPECT_TRUE(dialogs_.Exhausted());
  EXPECT_EQ(club::GradeRegister(folder_, false, false).Rows().size(), 0u);
}

}  // namespace
}  // namespace app
