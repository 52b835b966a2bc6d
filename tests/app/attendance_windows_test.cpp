// The windows of the club's papers and attendance: the check-in window ticks what a scanner
// types followed by Enter and says so, the classes window makes, changes and refuses classes,
// and the Club menu's card entry previews the cards of the choice made.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "app/attendance_windows.h"
#include "app/main_window.h"
#include "club/class_register.h"
#include "club/club_fixture.h"
#include "club/member_code.h"
#include "club/presence_register.h"
#include "main_window_start.h"
#include "modal.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::Find;
using app_testing::WhenModal;

// Google Test builds a new fixture for each test, so the two classes and the altered member 3 set
// up here are fresh in each one, and no test can lean on what another left behind.
class AttendanceWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The club comes first, since the class register and the member table opened below both work
    // in the folder it fills.
    club_test::MakeClub(folder_, 5, 2026);
    club::ClassRegister classes(folder_, true, true);
    // Saturday goes in before Monday on purpose for the tests: a list that shows Monday first
    // can't simply be in the order the classes were added.
    club::ClassRow saturday{0, "Samedi matin", 6, "10:00", 90, {}};
    classes.Add(saturday);
    club::ClassRow monday{0, "Lundi soir", 1, "19:00", 90, {}};
    classes.Add(monday);
    // Member 3 without identity photos, which the club's document rules ask of everyone.
    club::MemberTable table(folder_, true);
    table.Update(3, [&](uint8_t* record) {
      table.SetText(record, "PHOTOS", "Faux");
      return true;
    });
  }
  // Works out what a card carries from the season and fingerprint read back from the table, so the
  // tests hold no literal code that would go stale. The record number is used directly as the
  // index into ReadAll(), without a bounds check, so pass a record that exists.
  std::string CodeOf(int32_t recNo) {
    club::MemberTable table(folder_, false);
    const club::MemberFacts m = table.ReadAll()[static_cast<size_t>(recNo)];
    return club::CardCode(recNo, m.season, m.fingerprint);
  }
  testing_support::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  fs::path folder_ = dir_ / "data";
  ui::ScriptedDialogs dialogs_;
};

TEST_F(AttendanceWindows, CheckInTicksWhatTheScannerTypesAndSaysSo) {
  // Monday 4 January 2027: the Monday class comes first.
  CheckInWindow window(folder_, dialogs_, [] { return std::string("20270104"); }, [] { return std::string("19:05"); });
  auto* classes = Find<QComboBox>(&window, "ComboCOURS");
  ASSERT_EQ(classes->count(), 2);
  EXPECT_EQ(classes->currentText(), "Lundi soir");
  auto* code = Find<QLineEdit>(&window, "EditCODE");
  auto* answer = Find<QLabel>(&window, "LabelREPONSE");
  auto* warnings = Find<QLabel>(&window, "LabelALERTES");
  auto* list = Find<QTreeWidget>(&window, "ListePresents");
  // The steps share one window and one register, so their order counts and present is a running
  // total: 1 after the first card, still 1 when the same card comes again, 2 after member 3, then
  // unchanged by the two refusals. Member 3 is typed as a name in small letters instead of a code,
  // which must tick the member just the same.
  struct Step {
    std::string typed;
    const char* answer;
    const char* warning;  // the start of the first warning, or ""
    int present;          // rows in the day's list after it
  } steps[] = {
      {CodeOf(1), "MEMBRE0001 Élodie : présent(e).", "", 1},
      {CodeOf(1), "MEMBRE0001 Élodie est déjà pointé(e) pour ce cours aujourd'hui.", "", 1},
      {"membre0003", "MEMBRE0003 Élodie : présent(e).", "Attention : dossier incomplet (Photos d'identité)", 2},
      {"xx!!%%", "Aucun membre ne s'appelle « xx!!%% ».", "", 2},
      {"12345", "Code illisible : ce n'est pas une carte du club.", "", 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    QTest::keyClicks(code, QString::fromStdString(s.typed));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(answer->text(), QString::fromUtf8(s.answer));
    // The empty case needs its own check: any text starts with the empty string, so startsWith
    // alone would let an unexpected warning through.
    if (*s.warning == '\0') EXPECT_TRUE(warnings->text().isEmpty()) << warnings->text().toStdString();
    else EXPECT_TRUE(warnings->text().startsWith(QString::fromUtf8(s.warning))) << warnings->text().toStdString();
    EXPECT_EQ(list->topLevelItemCount(), s.present);
    EXPECT_TRUE(code->text().isEmpty()) << "ready for the next card";
  }
  EXPECT_EQ(list->topLevelItem(0)->text(0), "19:05");
  // Read through a new register on the folder, so this counts what was stored and not what the
  // window shows: five entries typed, two rows kept.
  EXPECT_EQ(club::PresenceRegister(folder_, false, false).Rows().size(), 2u);
  // The Saturday class's list of that day is empty.
  classes->setCurrentIndex(1);
  EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(AttendanceWindows, ClassesAreMadeChangedAndRefusedWithAMessage) {
  // The callback gives the record number of the member whom the enrol button will put in the
  // class.
  ClassesWindow window(folder_, dialogs_, [] { return 4; });
  auto* list = Find<QTreeWidget>(&window, "ListeCours");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Lundi soir") << "by weekday";
  Find<QLineEdit>(&window, "EditNOM")->setText("Éveil");
  // The box counts from 0 and the register from 1 for Monday, so index 2 is Wednesday and is
  // stored as 3, as checked below.
  Find<QComboBox>(&window, "ComboJOUR")->setCurrentIndex(2);
  Find<QLineEdit>(&window, "EditHEURE")->setText("14:00");
  Find<QSpinBox>(&window, "EditDUREE")->setValue(45);
  Find<QLineEdit>(&window, "EditCATEGORIES")->setText("Poussins 1, Poussins 2");
  Find<QPushButton>(&window, "ButtonAjouter")->click();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  // The class just added becomes the current row. The rest of the test depends on it, because
  // enrolling, saving and deleting are done without selecting a class again.
  EXPECT_EQ(list->currentItem()->text(0), "Éveil");
  EXPECT_EQ(list->currentItem()->text(4), "Poussins 1, Poussins 2");
  // Found by "éveil" although it was stored as "Éveil": the search ignores case, accented letters
  // included. The result is dereferenced unchecked, so a class that was not stored would break the
  // test here.
  const club::ClassRow stored = *club::ClassRegister(folder_, false, false).Find("éveil");
  EXPECT_EQ(stored.weekday, 3);
  EXPECT_EQ(stored.minutes, 45);

  // The same name again: refused with the reason, nothing added.
  Find<QPushButton>(&window, "ButtonAjouter")->click();
  // An ASSERT, because back() on an empty list of boxes would be undefined behaviour.
  ASSERT_FALSE(dialogs_.boxes().empty());
  EXPECT_NE(dialogs_.boxes().back().text.toStdString().find("already a class named"), std::string::npos);
  EXPECT_EQ(list->topLevelItemCount(), 3);

  // The member shown (record 4) enrolled in the class selected, then taken out.
  Find<QPushButton>(&window, "ButtonInscrire")->click();
  auto* enrolled = Find<QTreeWidget>(&window, "ListeInscrits");
  ASSERT_EQ(enrolled->topLevelItemCount(), 1);
  EXPECT_EQ(enrolled->topLevelItem(0)->text(0), "MEMBRE0004 Jérôme");
  // The enrolled member is made the current row first, so that the removal has a row to act on.
  enrolled->setCurrentItem(enrolled->topLevelItem(0));
  Find<QPushButton>(&window, "ButtonDesinscrire")->click();
  EXPECT_EQ(enrolled->topLevelItemCount(), 0);

  // The other fields still hold the class, so saving changes the time and keeps the name, by which
  // it is found again.
  Find<QLineEdit>(&window, "EditHEURE")->setText("15:30");
  Find<QPushButton>(&window, "ButtonEnregistrer")->click();
  EXPECT_EQ(club::ClassRegister(folder_, false, false).Find("Éveil")->time, "15:30");
  // The answer must be queued before the click: a scripted question with none waiting is answered
  // no, and the class would stay.
  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonSupprimer")->click();
  EXPECT_EQ(list->topLevelItemCount(), 2);
  EXPECT_FALSE(club::ClassRegister(folder_, false, false).Find("Éveil"));
}

TEST_F(AttendanceWindows, TheClubMenuPreviewsTheCardsChosen) {
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  StartMainWindow(dialogs_, errors, folder_, windows, form);
  ASSERT_NE(form, nullptr);
  // Arranged before the action is triggered, so that something is there to operate the choices
  // when they open.
  WhenModal([](QWidget* choices) {
    ASSERT_NE(choices, nullptr);
    Find<QRadioButton>(choices, "RadioUne")->setChecked(true);
    Find<QPushButton>(choices, "ButtonApercu")->click();
  });
  Find<QAction>(form, "Cartesdemembre1")->trigger();
  SettleEvents();
  ASSERT_EQ(dialogs_.previews().size(), 1u);
  EXPECT_EQ(dialogs_.previews()[0].pageCount, 5) << "one card per page for the five members";
  const std::vector<std::string> texts = dialogs_.previews()[0].Texts(0);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "MEMBRE0001"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Membre 1"), texts.end());

  WhenModal([](QWidget* choices) {
    ASSERT_NE(choices, nullptr);
    Find<QRadioButton>(choices, "Radio2x7")->setChecked(true);
    // A 2 by 7 sheet holds 14 labels. Starting at place 14, member 1 takes the last place and the
    // other four go on a second sheet, hence two pages; from place 1 all five would fit on one.
    Find<QSpinBox>(choices, "EditDEBUT")->setValue(14);
    Find<QPushButton>(choices, "ButtonApercu")->click();
  });
  Find<QAction>(form, "Etiquettes1")->trigger();
  SettleEvents();
  // The previews add up over the test, so the labels are the second one, at index 1, after the
  // cards.
  ASSERT_EQ(dialogs_.previews().size(), 2u);
  EXPECT_EQ(dialogs_.previews()[1].pageCount, 2) << "the last label of the first sheet, then four";
}

}  // namespace
}  // namespace app
