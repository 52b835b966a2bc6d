// The grade windows over a generated club: the member's history (add, change, delete, the
// belt of the record following, a duplicate refused, unmet rules asked about and noted), the
// rules window (a bad value refused with its reason, saving, the usual rules restored) and
// the exam window (one line per unmet rule, filters, ticks, the candidate list, the results
// recorded for the ticked members); and from the main window, the belt box and the belt
// filter after a grade is recorded.
#include "app/grade_windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <fstream>

#include "app/main_window.h"
#include "club/club_fixture.h"
#include "club/grade_register.h"
#include "club/grade_rules.h"
#include "club/grade_texts.h"
#include "main_window_start.h"
#include "modal.h"
#include "platform/codepage.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::Find;

// Each test gets its own temporary folder with a freshly generated club, so nothing recorded in
// one test reaches the next. The tests drive the windows through their named widgets, queue the
// answers to questions beforehand in the scripted dialogs, and then check the outcome on disk
// through Belt and Rows rather than trusting what the window shows.
class GradeWindows : public ::testing::Test {
 protected:
  void SetUp() override { club_test::MakeClub(folder_, 6, 2026); }
  // The fixed date stands in for today: the rules window stamps saved rules with it and the exam
  // window proposes it, so the expected 20/06/2027 texts depend on this string.
  GradeWindowContext Context() { return {folder_, dialogs_, printer_, "20270620"}; }
  // The table is opened and read afresh on each call, so the answer is what was written to disk.
  // The record number serves directly as the index, without a range check.
  std::string Belt(int32_t member) {
    std::string belt = club::MemberTable(folder_, false).ReadAll()[member].belt;
    // Table fields are padded with blanks, so only the text up to the last non-blank is kept. For
    // an entirely blank field find_last_not_of gives npos, adding 1 wraps it to 0, and the result
    // is an empty string.
    return belt.substr(0, belt.find_last_not_of(' ') + 1);
  }
  std::vector<club::GradeRow> Rows(int32_t member) {
    // A club in which no grade was ever recorded has no register yet; that counts as no rows, and
    // the register is not opened.
    if (!club::GradeRegister::Exists(folder_)) return {};
    return club::GradesOf(club::GradeRegister(folder_, false, false).Rows(),
                          club::MemberTable(folder_, false).ReadAll()[member]);
  }
  // Writes a grade without going through a window, so no rule is checked with the user and no
  // dialog appears. The date is YYYYMMDD here, whereas the windows take DD/MM/YYYY. The belt in
  // the member's record moves too, which later checks rely on. The grade must be a known name,
  // since the result of GradeOf is dereferenced unchecked.
  void Record(int32_t member, const char* grade, const char* date) {
    club::GradeRow row;
    row.member = member;
    row.grade = *club::GradeOf(grade);
    row.obtained = date;
    club::RecordGrade(folder_, row);
  }
  // Register texts are stored in code page 850 and must be converted before comparison with the
  // UTF-8 literals here. Plain ASCII such as "M. KANO" is the same in both and is compared
  // directly.
  static std::string Utf8(const std::string& tableBytes) { return platform::ToUtf8(850, tableBytes); }
  // With no box shown yet this gives an empty string, so a check fails with a readable difference
  // instead of calling back() on an empty list.
  QString LastBox() const { return dialogs_.boxes().empty() ? QString() : dialogs_.boxes().back().text; }

  testing_support::TempDir dir_;
  // Must stay declared after dir_: members are initialised in declaration order and this path is
  // built from dir_.
  fs::path folder_ = dir_ / "data";
  ui::ScriptedDialogs dialogs_;
  QPrinter printer_;
};

// ---- The member's history ----

class MemberGrades : public GradeWindows {
 protected:
  // Fills the three entry fields without saving anything; a button click has to follow. Leaving
  // out the examiners empties that field, so a name typed for an earlier grade is not carried
  // over.
  void Type(MemberGradesWindow& window, const char* grade, const char* date, const char* examiners = "") {
    Find<QComboBox>(&window, "EditGRADE")->setCurrentText(QString::fromUtf8(grade));
    Find<QLineEdit>(&window, "EditOBTENU")->setText(QString::fromUtf8(date));
    Find<QLineEdit>(&window, "EditEXAMINATEU")->setText(QString::fromUtf8(examiners));
  }
  // click() runs the button's handler before it returns, so the answer to any question it asks
  // must already be queued with AnswerNext.
  void Click(MemberGradesWindow& window, const char* button) { Find<QPushButton>(&window, button)->click(); }
  QStringList Listed(MemberGradesWindow& window) {
    auto* list = Find<QTreeWidget>(&window, "ListeGrades");
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1);
    return out;
  }
};

TEST_F(MemberGrades, AddChangeDeleteAndTheBeltFollows) {
  MemberGradesWindow window(Context(), 1);
  EXPECT_EQ(Find<QLabel>(&window, "LabelCeinture")->text(), "Ceinture de la fiche : Jaunes");
  EXPECT_TRUE(Listed(window).isEmpty());

  // Jaunes oranges is sat 4 months after Jaunes: the Jaunes row has its date, the rules are met.
  Type(window, "Jaunes", "15/01/2027", "M. KANO");
  dialogs_.AnswerNext(true);  // Jaunes itself: its date before it is unknown, recorded all the same
  Click(window, "ButtonAjouter");
  // Four months from 15/01/2027 end on 15/05/2027, before this date, so no answer is queued for
  // the click that follows.
  Type(window, "Jaunes oranges", "20/06/2027");
  Click(window, "ButtonAjouter");
  EXPECT_TRUE(dialogs_.Exhausted());
  EXPECT_EQ(dialogs_.boxes().size(), 1u) << "the second grade meets its rules: no question";
  EXPECT_EQ(Listed(window), (QStringList{"Jaunes 15/01/2027", "Jaunes oranges 20/06/2027"}));
  EXPECT_EQ(Belt(1), "Jaunes oranges");
  EXPECT_TRUE(window.Changed());

  // The last row is the one selected: it becomes Oranges, whose 6 months are not reached.
  EXPECT_EQ(Find<QComboBox>(&window, "EditGRADE")->currentText(), "Jaunes oranges");
  // Only the grade is altered; the date stays the 20/06/2027 loaded from the selected row. The
  // wait is counted from the Jaunes row: 15/01/2027 plus 6 months is 15/07/2027, later than that
  // date, so a question is due.
  Find<QComboBox>(&window, "EditGRADE")->setCurrentText("Oranges");
  dialogs_.AnswerNext(true);
  Click(window, "ButtonModifier");
  EXPECT_TRUE(LastBox().contains("délai : 6 mois après Jaunes requis, atteints le 15/07/2027"))
      << LastBox().toStdString();
  EXPECT_EQ(Listed(window), (QStringList{"Jaunes 15/01/2027", "Oranges 20/06/2027"}));
  EXPECT_EQ(Belt(1), "Oranges");
  ASSERT_EQ(Rows(1).size(), 2u);
  // Agreeing to go on despite an unmet rule leaves a trace: the rule's text from the question is
  // stored with the row.
  EXPECT_EQ(Utf8(Rows(1)[1].override), "délai : 6 mois après Jaunes requis, atteints le 15/07/2027");
  EXPECT_EQ(Rows(1)[0].examiners, "M. KANO");

  dialogs_.AnswerNext(true);
  Click(window, "ButtonSupprimer");
  EXPECT_EQ(LastBox(), "Supprimer le grade Oranges obtenu le 20/06/2027 ?         ");
  EXPECT_EQ(Listed(window), QStringList{"Jaunes 15/01/2027"});
  EXPECT_EQ(Belt(1), "Jaunes") << "the highest grade left";
  // Member 2 keeps the belt from the generated club: the changes made for member 1 did not spill
  // over.
  EXPECT_EQ(Belt(2), "Jaunes");

  // The papers of the member: the certificate of the row selected, the book of every row.
  Click(window, "ButtonDiplome");
  Click(window, "ButtonLivret");
  ASSERT_EQ(dialogs_.previews().size(), 2u);
  const std::vector<std::string> certificate = dialogs_.previews()[0].Texts();
  for (const char* text : {"Diplôme de grade", "Élodie MEMBRE0001", "Jaunes", "le 15/01/2027"})
    EXPECT_NE(std::find(certificate.begin(), certificate.end(), text), certificate.end()) << text;
  // Everything, the letterhead's rule too, stands inside the certificate's frame.
  const std::vector<pages::Item>& items = dialogs_.previews()[0].pages.at(0).items;
  // The check relies on the frame being the first item of the page; std::get throws if another
  // kind of item is put there.
  const pages::BoxMm frame = std::get<pages::ShapeItem>(items.at(0)).box;
  for (const pages::Item& item : items) {
    // The items are of several kinds held in a variant, and visit reads the box whichever kind it
    // is. Only right edges are compared, and the 1e-9 absorbs floating-point rounding in the sums.
    const pages::BoxMm box = std::visit([](const auto& i) { return i.box; }, item);
    EXPECT_LE(box.left + box.width, frame.left + frame.width + 1e-9) << box.left << " " << box.width;
  }
  const std::vector<std::string> book = dialogs_.previews()[1].Texts();
  EXPECT_NE(std::find(book.begin(), book.end(), "Livret de grades"), book.end());
  EXPECT_NE(std::find(book.begin(), book.end(), "M. KANO"), book.end());
}

TEST_F(MemberGrades, ADuplicateIsRefusedWithItsMessageAndUnmetRulesAreAskedAbout) {
  Record(2, "Oranges", "20260115");
  MemberGradesWindow window(Context(), 2);
  // The date differs from the recorded 15/01/2026 on purpose: holding the same grade already is
  // enough for the refusal, whatever the date.
  Type(window, "Oranges", "01/06/2027");
  Click(window, "ButtonAjouter");
  ASSERT_FALSE(dialogs_.boxes().empty());
  EXPECT_EQ(dialogs_.boxes().back().kind, ui::BoxKind::Error);
  EXPECT_TRUE(LastBox().contains("already has Oranges (obtained 15/01/2026")) << LastBox().toStdString();
  EXPECT_EQ(Rows(2).size(), 1u);

  // Bleues after Oranges: the age, the months and the licence are met, the seasons are not.
  Type(window, "Bleues", "01/06/2027");
  dialogs_.AnswerNext(false);
  Click(window, "ButtonAjouter");
  EXPECT_EQ(dialogs_.boxes().back().kind, ui::BoxKind::Question);
  // The whole text is compared, not just a part, which proves that the rules that are met add no
  // line to the question.
  EXPECT_EQ(LastBox(), QString::fromUtf8("Règles non remplies pour Bleues :\n"
                                         "saisons : 3 saisons de licence requises, 1 au registre\n"
                                         "Enregistrer quand même ?         "));
  EXPECT_EQ(Rows(2).size(), 1u) << "answered no: nothing written";
  EXPECT_EQ(Belt(2), "Oranges");

  // The date has the right form but is no day of the calendar. No answer is queued, and the last
  // box is the date message, so the entry is turned down before any question about the rules.
  Type(window, "Bleues", "31/02/2027");
  Click(window, "ButtonAjouter");
  EXPECT_EQ(LastBox(), QString::fromUtf8(club::grade_texts::kNoDate));
  EXPECT_EQ(Rows(2).size(), 1u);
}

// ---- The rules ----

TEST_F(GradeWindows, TheRulesWindowRefusesABadValueSavesAndRestores) {
  GradeRulesWindow window(Context());
  EXPECT_TRUE(
      Find<QLabel>(&window, "LabelPratique")->text().contains("pratique habituelle d'un club (écrites le 02/01/2027)"));
  auto* grid = Find<QTableWidget>(&window, "GrilleRegles");
  // A grade's number is at once its row in the grid and its index in the saved rules, so this one
  // value serves for both.
  const int vertes = *club::GradeOf("Vertes");
  ASSERT_EQ(grid->rowCount(), club::kGradeCount);
  for (int c : {0, 1, 2}) {  // captions whole
    const QString caption = grid->horizontalHeaderItem(c)->text();
    EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->fontMetrics().horizontalAdvance(caption))
        << caption.toStdString();
  }
  EXPECT_EQ(grid->item(vertes, 0)->text(), "8");
  EXPECT_EQ(grid->item(*club::GradeOf("Marrons"), 3)->text(), "licence,certificat");

  // Column 1 holds the months to wait. The message must name the grade, the column and the
  // rejected value, and one bad cell keeps the whole file from being written.
  grid->item(vertes, 1)->setText("-2");
  Find<QPushButton>(&window, "ButtonEnregistrer")->click();
  EXPECT_EQ(dialogs_.boxes().back().kind, ui::BoxKind::Error);
  EXPECT_EQ(LastBox(),
            QString::fromUtf8("Vertes, délai en mois : « -2 » n'est pas un nombre entier de 0 à 1200.         "));
  EXPECT_FALSE(fs::exists(folder_ / club::kGradeRulesFile)) << "nothing saved";

  grid->item(vertes, 1)->setText("7");
  grid->item(vertes, 3)->setText("licence, photos");
  Find<QPushButton>(&window, "ButtonEnregistrer")->click();
  EXPECT_EQ(LastBox(), QString::fromUtf8(club::grade_texts::kRulesSaved));
  std::string error;
  // Loaded from the folder again, so these checks see the file and not the window's own copy. The
  // blank after the comma in "licence, photos" does not hinder the split into two papers.
  club::GradeRules saved = club::LoadRules(folder_, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(saved.written, "2027-06-20");
  EXPECT_EQ(saved.rules[vertes].minMonths, 7);
  EXPECT_EQ(saved.rules[vertes].papers.size(), 2u);
  EXPECT_TRUE(Find<QLabel>(&window, "LabelPratique")->text().contains("écrites le 20/06/2027"));

  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonRetablir")->click();
  // Only the rules are compared, as the date they were written on may differ from that of the
  // defaults.
  EXPECT_TRUE(club::LoadRules(folder_, &error).rules == club::DefaultRules().rules);
  EXPECT_EQ(grid->item(vertes, 1)->text(), "6");
}

TEST_F(GradeWindows, AClubRulesFileThatDoesNotReadIsSaidAndTheUsualRulesUsed) {
  {
    // The inner block closes the stream, which flushes the line to disk before the window reads
    // the file.
    std::ofstream out(folder_ / club::kGradeRulesFile);
    out << "Rouges; 5; 4; 1; ; 0\n";
  }
  GradeRulesWindow window(Context());
  auto* error = Find<QLabel>(&window, "LabelErreur");
  // isHidden asks for the label's own flag. isVisible would also require its window to be on
  // screen, which these tests do not arrange.
  EXPECT_FALSE(error->isHidden());
  EXPECT_TRUE(error->text().contains("line 1: \"Rouges\" is not a grade")) << error->text().toStdString();
  EXPECT_EQ(Find<QTableWidget>(&window, "GrilleRegles")->item(*club::GradeOf("Vertes"), 0)->text(), "8");
  GradeExamWindow exam(Context(), {});
  EXPECT_FALSE(Find<QLabel>(&exam, "LabelErreur")->isHidden()) << "the exam window says so too";
}

// ---- The exam ----

class GradeExam : public GradeWindows {
 protected:
  // Gives member 1 a dated Jaunes, so the waiting time can be worked out. Member 2 has the same
  // belt but no register row, which makes the pair a met and an unmet case. The base SetUp must
  // run first because it creates the club these changes apply to.
  void SetUp() override {
    GradeWindows::SetUp();
    Record(1, "Jaunes", "20260115");
    // Member 3 is a child: Benjamins in the season of the exam.
    club::MemberTable members(folder_, true);
    members.Update(3, [&](uint8_t* record) {
      members.SetText(record, "NAISSANCE", "20150315");
      return true;
    });
  }
  // Finds a line by the record number kept as user data in column 0, since its position depends on
  // the list's order. Gives nullptr when the member is not listed. Fetch the item again after
  // anything that refills the list, as an item from before may be gone.
  QTreeWidgetItem* ItemOf(QTreeWidget* list, int32_t recNo) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == recNo) return list->topLevelItem(i);
    return nullptr;
  }
  // Gives the record numbers of the lines a filter leaves in view, in list order; hidden lines are
  // still in the tree and have to be skipped.
  QStringList Shown(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (!list->topLevelItem(i)->isHidden())
        out << QString::number(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return out;
  }
  QStringList Lines(QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
    return out;
  }
};

TEST_F(GradeExam, EveryMemberWithTheNextGradeAndOneLinePerUnmetRule) {
  int32_t opened = 0;
  GradeExamWindow window(Context(), [&](int32_t recNo) { opened = recNo; });
  auto* list = Find<QTreeWidget>(&window, "ListeCandidats");
  EXPECT_EQ(Find<QLineEdit>(&window, "EditDATE")->text(), "20/06/2027");
  ASSERT_EQ(list->topLevelItemCount(), 6);
  QTreeWidgetItem* first = ItemOf(list, 1);
  // The columns are name, age category, present belt, next grade and whether the rules are met.
  EXPECT_EQ((QStringList{first->text(0), first->text(1), first->text(2), first->text(3), first->text(4)}),
            (QStringList{"MEMBRE0001 Élodie", "Séniors", "Jaunes", "Jaunes oranges", "Oui"}));
  EXPECT_TRUE(Lines(first).isEmpty());
  QTreeWidgetItem* second = ItemOf(list, 2);
  EXPECT_EQ(second->text(4), "Non");
  EXPECT_EQ(Lines(second), QStringList{"délai : 4 mois requis, la date de Jaunes n'est pas au registre"});

  // A date before member 1 reaches the months: the line says when.
  Find<QLineEdit>(&window, "EditDATE")->setText("01/04/2026");
  // setText does not raise editingFinished, which Qt sends only when the user ends the entry, so
  // the signal is emitted by hand to make the window work out the list for the new date.
  emit Find<QLineEdit>(&window, "EditDATE")->editingFinished();
  first = ItemOf(list, 1);
  // 15/01/2026 plus 4 months is 15/05/2026, after the exam date of 01/04/2026. The test looks for
  // this line among the others, as an earlier date may leave further rules unmet.
  EXPECT_TRUE(Lines(first).contains("délai : 4 mois après Jaunes requis, atteints le 15/05/2026"))
      << Lines(first).join("|").toStdString();
  EXPECT_EQ(first->text(4), "Non");

  Find<QLineEdit>(&window, "EditDATE")->setText("20/06/2027");
  emit Find<QLineEdit>(&window, "EditDATE")->editingFinished();
  Find<QComboBox>(&window, "FiltreCategorie")->setCurrentText("Benjamins");
  EXPECT_EQ(Shown(list), QStringList{"3"});
  // The first entry lifts the filter. Each filter is cleared before the next is tried, because
  // they would otherwise narrow the list together.
  Find<QComboBox>(&window, "FiltreCategorie")->setCurrentIndex(0);
  Find<QCheckBox>(&window, "SeulementAdmissibles")->setChecked(true);
  EXPECT_EQ(Shown(list), QStringList{"1"});
  Find<QCheckBox>(&window, "SeulementAdmissibles")->setChecked(false);
  // Recorded behind the open window, which takes it in when the exam date is edited just below.
  Record(4, "Vertes", "20250101");
  Find<QLineEdit>(&window, "EditDATE")->setText("21/06/2027");
  emit Find<QLineEdit>(&window, "EditDATE")->editingFinished();
  // This filter goes by the next grade, not the belt worn: member 4 now wears Vertes and is found
  // under Vertes bleues.
  Find<QComboBox>(&window, "FiltreGrade")->setCurrentText("Vertes bleues");
  EXPECT_EQ(Shown(list), QStringList{"4"});

  emit list->itemDoubleClicked(ItemOf(list, 4), 0);
  EXPECT_EQ(opened, 4);
}

TEST_F(GradeExam, TheTickedCandidatesArePrintedAndTheirResultsRecordedInOneGo) {
  GradeExamWindow window(Context(), {});
  auto* list = Find<QTreeWidget>(&window, "ListeCandidats");
  Find<QPushButton>(&window, "ButtonEnregistrer")->click();
  EXPECT_EQ(LastBox(), QString::fromUtf8(club::grade_texts::kNoneTicked));
  // Member 2 does not meet the rules and can be ticked all the same; unmet rules come up in the
  // question when recording.
  for (int32_t recNo : {1, 2}) ItemOf(list, recNo)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(Find<QLabel>(&window, "LabelCompte")->text(),
            QString::fromUtf8("2 candidats cochés sur 6 adhérents affichés."));

  Find<QPushButton>(&window, "ButtonImprimer")->click();
  ASSERT_EQ(dialogs_.previews().size(), 1u);
  const std::vector<std::string> printed = dialogs_.previews()[0].Texts();
  for (const char* text : {"Candidats au passage de grade", "MEMBRE0001 Élodie", "MEMBRE0002 Jérôme",
                           "délai : 4 mois requis, la date de Jaunes n'est pas au registre"})
    EXPECT_NE(std::find(printed.begin(), printed.end(), text), printed.end()) << text;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "MEMBRE0003 Élodie"), 0) << "not ticked, not printed";

  Find<QLineEdit>(&window, "EditEXAMINATEU")->setText("Mme Lefèvre");
  // A single answer covers all the ticked members; there is no question for each of them.
  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonEnregistrer")->click();
  EXPECT_TRUE(window.Recorded());
  EXPECT_EQ(LastBox(), "2 grades enregistrés, 0 déjà enregistrés.         ");
  // The report of what was recorded is the last box, so the question asked before it is the one
  // next to last.
  const QString asked = dialogs_.boxes()[dialogs_.boxes().size() - 2].text;
  EXPECT_TRUE(asked.contains("pour les 2 candidats cochés")) << asked.toStdString();
  EXPECT_TRUE(asked.contains("1 d'entre eux ne remplissent pas toutes les règles")) << asked.toStdString();
  for (int32_t member : {1, 2}) {
    EXPECT_EQ(Belt(member), "Jaunes oranges");
    ASSERT_FALSE(Rows(member).empty());
    EXPECT_EQ(Rows(member).back().obtained, "20270620");
    // The test never types an exam name, so this is the text the window supplies by itself.
    EXPECT_EQ(Rows(member).back().exam, "Examen du club");
    EXPECT_EQ(Utf8(Rows(member).back().examiners), "Mme Lefèvre");
  }
  // Member 1 met every rule, so no override is noted, although the same question covered both
  // members.
  EXPECT_EQ(Rows(1).back().override, "");
  EXPECT_EQ(Utf8(Rows(2).back().override), "délai : 4 mois requis, la date de Jaunes n'est pas au registre");
  EXPECT_EQ(Belt(3), "Jaunes");
  // The list is read again: the next grade follows what was recorded.
  EXPECT_EQ(ItemOf(list, 1)->text(3), "Oranges");
}

// ---- From the main window ----

TEST_F(GradeWindows, TheBeltBoxAndTheBeltFilterFollowAGradeRecordedFromTheMemberRecord) {
  ui::ErrorHandler errors{dialogs_};
  // Declared after errors, so the windows are destroyed before the error handler and the fixture's
  // dialogs they were started with.
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  // The clock is a count of days from 30/12/1899, fixed to the same day as in Context.
  StartMainWindow(dialogs_, errors, folder_, windows, form, [] { return 46558.0; });  // 20/06/2027
  ASSERT_NE(form, nullptr);
  bool seen = false;
  // Must be set up before the action is triggered: the grades window is modal, and trigger does
  // not return until that window is closed by the last click in here.
  app_testing::WhenModal([&](QWidget* modal) {
    ASSERT_NE(modal, nullptr);
    seen = modal->objectName() == "GradesAdherentForm";
    ASSERT_TRUE(seen) << modal->objectName().toStdString();
    Find<QComboBox>(modal, "EditGRADE")->setCurrentText("Oranges vertes");
    Find<QLineEdit>(modal, "EditOBTENU")->setText("14/06/2027");
    dialogs_.AnswerNext(true);  // its rules are not met: recorded all the same
    Find<QPushButton>(modal, "ButtonAjouter")->click();
    Find<QPushButton>(modal, "ButtonFermer")->click();
  });
  Find<QAction>(form, "Gradesadherent1")->trigger();
  SettleEvents();
  // A failed ASSERT inside the callback leaves only the callback, and the callback might never
  // run, so the flag is checked again here before going on.
  ASSERT_TRUE(seen) << (dialogs_.boxes().empty() ? std::string() : dialogs_.boxes().back().text.toStdString());
  EXPECT_EQ(Find<QLineEdit>(form, "EditCEINTURES")->text(), "ORANGES VERTES");
  Find<QAction>(form, "Orangesvertes")->trigger();
  SettleEvents();
  // One row is left in the grid, so the filter finds the belt just recorded, and no other member
  // of the club wears it.
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 1);
}

}  // namespace
}  // namespace app
