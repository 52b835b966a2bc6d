// What the main window does with changes not saved yet and with the questions whose yes
// destroys something: quitting by each of its four ways with a member changed, a delete
// answered with Return, the warning when another process has the table open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QCloseEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

#include "app/main_window.h"
#include "app/toolbar_icon.h"
#include "dbf/dataset/dbf_dataset.h"
#include "main_window_start.h"
#include "members/member_views.h"
#include "modal.h"
#include "platform/file.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

using support::Find;
using data::DataSetState;

const MemberRecord kMartin = {{"NOM", "MARTIN"}, {"PRENOM", "Paul"}, {"ADRESSE", "1 rue Haute"}};
const MemberRecord kRobert = {{"NOM", "ROBERT"}, {"PRENOM", "Lucie"}};

class PendingChangesTest : public ::testing::Test {
 protected:
  PendingChangesTest() {
    CreateStartUpTables(dir.path());
    SeedMembers(dir.path(), {kMartin, kRobert});
  }
  ~PendingChangesTest() override { windows.reset(); }

  void Start(ui::Dialogs& with) { StartMainWindow(with, errors, dir.path(), windows, form); }

  // The stored address of the first member, as a fresh view reads it.
  std::string StoredAddress() {
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, dir.path());
    view.SetReadOnly(true);
    view.Open();
    view.First();
    std::string address = view.FieldByName("ADRESSE").Text();
    view.Close();
    return address;
  }

  int StoredCount() {
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, dir.path());
    view.SetReadOnly(true);
    view.Open();
    const int count = view.GetDbfFile()->RecordCount();
    view.Close();
    return count;
  }

  void TypeAddress(const char* text) {
    auto* box = Find<ui::DbEdit>(form, "EditADRESSE");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromUtf8(text));
    SettleEvents();
  }

  testing_support::TempDir dir;
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
};

enum class Way { kMenu, kToolbar, kAltX, kCloseBox };

// Quits by `way`; true when the program ended (the quit signal, or the close accepted).
bool Quit(MainWindow* form, Way way) {
  QSignalSpy quit(form, &MainWindow::QuitConfirmed);
  switch (way) {
    case Way::kMenu: Find<QAction>(form, "Quitter1")->trigger(); break;
    case Way::kToolbar: QTest::mouseClick(Find<ToolbarIcon>(form, "ToolQuitter"), Qt::LeftButton); break;
    case Way::kAltX: QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier); break;
    case Way::kCloseBox: return form->close();
  }
  SettleEvents();
  return quit.count() == 1;
}

TEST_F(PendingChangesTest, QuittingWithAChangedMemberAsksToSaveItByEachOfTheFourWays) {
  const char* kSave = "Voulez-vous enregistrer les modifications de la fiche ?         ";
  struct Case {
    Way way;
    ui::Answer answer;
    bool ends;
    const char* stored;
  };
  const Case cases[] = {
      {Way::kMenu, ui::Answer::kYes, true, "2 rue Basse"},     {Way::kMenu, ui::Answer::kNo, true, "1 rue Haute"},
      {Way::kMenu, ui::Answer::kCancel, false, "1 rue Haute"}, {Way::kToolbar, ui::Answer::kYes, true, "2 rue Basse"},
      {Way::kToolbar, ui::Answer::kCancel, false, "1 rue Haute"}, {Way::kAltX, ui::Answer::kYes, true, "2 rue Basse"},
      {Way::kAltX, ui::Answer::kNo, true, "1 rue Haute"},      {Way::kCloseBox, ui::Answer::kYes, true, "2 rue Basse"},
      {Way::kCloseBox, ui::Answer::kNo, true, "1 rue Haute"},  {Way::kCloseBox, ui::Answer::kCancel, false, "1 rue Haute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(c.way) << ", answer " << static_cast<int>(c.answer));
    dialogs.Clear();
    Start(dialogs);
    TypeAddress("2 rue Basse");
    // The close box asks only about the changes; the others ask the quit question first.
    if (c.way != Way::kCloseBox) dialogs.AnswerNext(true);
    dialogs.AnswerNext(c.answer);
    EXPECT_EQ(Quit(form, c.way), c.ends);
    ASSERT_EQ(dialogs.boxes().size(), c.way == Way::kCloseBox ? 1u : 2u);
    EXPECT_EQ(dialogs.boxes().back().text, kSave);
    EXPECT_TRUE(dialogs.boxes().back().withCancel);
    if (!c.ends) {
      // Still there, the change on screen and unsaved.
      EXPECT_EQ(Find<ui::DbEdit>(form, "EditADRESSE")->text(), "2 rue Basse");
      EXPECT_NE(form->Dbf1().State(), DataSetState::Browse);
    }
    windows.reset();
    EXPECT_EQ(StoredAddress(), c.stored);
    // Undo what a saving case stored, for the next case.
    if (std::string(c.stored) != "1 rue Haute") {
      dbf::DbfDataset view;
      members::ConfigureMemberView(view, dir.path());
      view.Open();
      view.First();
      view.Edit();
      view.FieldByName("ADRESSE").SetText("1 rue Haute");
      view.Post();
      view.Close();
    }
  }
}

TEST_F(PendingChangesTest, WithNothingChangedOnlyTheQuitQuestionIsAskedAndTheCloseBoxAsksNothing) {
  Start(dialogs);
  // Showing a member puts the view in edit state without a change: nothing to save.
  ASSERT_EQ(form->Dbf1().State(), DataSetState::Edit);
  dialogs.AnswerNext(true);
  EXPECT_TRUE(Quit(form, Way::kMenu));
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].text, "Voulez-vous vraiment quitter le programme ?         ");
  EXPECT_TRUE(Quit(form, Way::kCloseBox));
  EXPECT_EQ(dialogs.boxes().size(), 1u);
}

TEST_F(PendingChangesTest, AFreshMemberIsSavedOnQuitAsAMoveWouldSaveIt) {
  Start(dialogs);
  Find<QAction>(form, "Nouveau1")->trigger();
  QTest::keyClicks(Find<ui::DbEdit>(form, "EditNOM"), "DUBOIS");
  SettleEvents();
  dialogs.AnswerNext(ui::Answer::kYes);
  EXPECT_TRUE(Quit(form, Way::kCloseBox));
  windows.reset();
  EXPECT_EQ(StoredCount(), 3);
}

// Ctrl+Z in a box takes back what was typed there and the member stays in edit; once there is
// nothing left to undo, it is the menu's " Annuler les modifications" again. The toolbar's
// " Annuler" cancels the member whatever the box holds.
TEST_F(PendingChangesTest, CtrlZInABoxUndoesItsTypingBeforeCancellingTheMember) {
  Start(dialogs);
  QSignalSpy cancel(Find<QAction>(form, "Annulerlesmodifications1"), &QAction::triggered);
  auto* address = Find<ui::DbEdit>(form, "EditADRESSE");
  auto* town = Find<ui::DbEdit>(form, "EditCODE");
  town->setFocus();
  QTest::keyClicks(town, "59000");
  // 59000 is two communes: they are offered in the town box, not while the code is typed, so
  // the keys go on reaching the member window.
  EXPECT_EQ(form->findChild<QMenu*>("PostalCodeTowns"), nullptr);
  TypeAddress("2 rue Basse");
  QTest::keyClick(address, Qt::Key_Z, Qt::ControlModifier);
  SettleEvents();
  EXPECT_EQ(address->text(), "1 rue Haute");
  EXPECT_EQ(cancel.count(), 0);
  EXPECT_EQ(town->text(), "59000");  // the other box keeps its change
  EXPECT_EQ(form->Dbf1().State(), DataSetState::Edit);
  Find<QAction>(form, "Validerlesmodifications1")->trigger();
  SettleEvents();
  EXPECT_EQ(StoredAddress(), "1 rue Haute");

  // Nothing typed since the member was shown: Ctrl+Z is the menu's cancel.
  address->setFocus();
  QTest::keyClick(address, Qt::Key_Z, Qt::ControlModifier);
  SettleEvents();
  EXPECT_EQ(cancel.count(), 1);

  TypeAddress("3 place Verte");
  QTest::mouseClick(Find<ToolbarIcon>(form, "ToolAnnuler"), Qt::LeftButton);
  SettleEvents();
  EXPECT_EQ(address->text(), "1 rue Haute");
  EXPECT_EQ(StoredAddress(), "1 rue Haute");
  EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(PendingChangesTest, AnAltLetterThatOpensNoMenuTypesNothingIntoABox) {
  Start(dialogs);
  auto* box = Find<ui::DbEdit>(form, "EditADRESSE");
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  for (Qt::Key letter : {Qt::Key_Z, Qt::Key_O, Qt::Key_Q}) QTest::keyClick(box, letter, Qt::AltModifier);
  SettleEvents();
  EXPECT_EQ(box->text(), "");
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  QTest::keyClick(box, Qt::Key_Q);
  EXPECT_EQ(box->text(), "q");  // plain letters still type
  EXPECT_TRUE(dialogs.boxes().empty());
}

// The real question box: Ctrl+S, which many press to save, then Return keeps the member.
TEST_F(PendingChangesTest, CtrlSThenReturnKeepsTheMember) {
  ui::QtDialogs real;
  Start(real);
  QString asked;
  app_testing::WhenModal([&asked](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    asked = box->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::keyClick(Find<ui::DbGrid>(form, "DBGrid1"), Qt::Key_S, Qt::ControlModifier);
  SettleEvents();
  EXPECT_EQ(asked, "Voulez-vous supprimer cet enregistrement ?         ");
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 2);
  windows.reset();
  EXPECT_EQ(StoredCount(), 2);
}

// A child process holding the table open for writing, as another workstation does, until the
// pipe it reads is closed.
class OtherWorkstation {
 public:
  explicit OtherWorkstation(const std::filesystem::path& table) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      char ready = '0';
      try {
        platform::File file = platform::File::Open(table, platform::Access::ReadWrite, platform::Share::DenyNone);
        ready = '1';
        (void)!write(fromChild[1], &ready, 1);
        char end;
        (void)!read(toChild[0], &end, 1);
      } catch (...) {
        (void)!write(fromChild[1], &ready, 1);
      }
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    release_ = toChild[1];
    char ready = '0';
    open_ = read(fromChild[0], &ready, 1) == 1 && ready == '1';
    close(fromChild[0]);
  }
  ~OtherWorkstation() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool open() const { return open_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool open_ = false;
};

TEST_F(PendingChangesTest, EmptyingSaysWhenAnotherWorkstationHasTheTableOpen) {
  Start(dialogs);
  const QString question = QString::fromUtf8("Effacer le contenu de la table ?         ");
  // This program's own second view is no other workstation.
  Find<QAction>(form, "Effacerlefichier1")->trigger();
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].text, question);
  dialogs.Clear();
  {
    OtherWorkstation other(dir.path() / members::kMemberTableFile);
    ASSERT_TRUE(other.open());
    Find<QAction>(form, "Effacerlefichier1")->trigger();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QString::fromUtf8("Attention : le fichier est ouvert sur un autre poste, qui perdra lui aussi toutes "
                                "les fiches.\n\n") +
                  question);
    EXPECT_TRUE(dialogs.boxes()[0].noByDefault);
  }
  EXPECT_EQ(StoredCount(), 2);
}

}  // namespace
}  // namespace app
