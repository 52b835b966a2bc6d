/*
 * Drives the association window with simulated clicks and keys over a Paradox table in a temporary
 * folder, and checks the outcome in the widgets, in the table's state and in the file. The fixture
 * writes one record and closes the file before the window opens the table; stored values are read
 * back through a separate file object, so a test sees what reached the disk and not what the
 * window holds. Failures go to a recording list instead of a message box. The last two tests build
 * their own window, over an empty table and over a missing one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sys/resource.h>

#include "association/alp_file.h"
#include "association/association_schema.h"
#include "association/paradox_create.h"
#include "app/association_window.h"
#include "platform/regional.h"
#include "support/find.h"
#include "support/temp_dir.h"

namespace alp_test_bytes {

std::vector<uint8_t> Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before the caller opens it again.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace alp_test_bytes

namespace app {
namespace {

// Keeps the reports in order. An empty list after a click shows that nothing was reported, and no
// box waits for an answer.
class RecordingMessages : public AssociationWindowMessages {
 public:
  void ReportFailure(QWidget*, const QString& text) override { reports.push_back(text); }
  std::vector<QString> reports;
};

// Field values of the stored record, by field name (empty string for an empty field).
std::map<std::string, std::string> Stored(const std::filesystem::path& path) {
  association::AlpFile f;
  // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning a
  // map does not allow.
  EXPECT_EQ(f.Open(path, true, false), association::AlpResult::kOk);
  std::vector<uint8_t> d(f.DataLength());
  EXPECT_EQ(f.Next(d), association::AlpResult::kOk);
  std::map<std::string, std::string> out;
  for (const association::FieldDef& def : f.Fields()) {
    association::Value v;
    f.GetField(def.number, d, v);
    // A value that is not text becomes "" as well. Text comes back with é as \xe9, even from a
    // table in code page 850, so the expected strings are written that way throughout.
    out[def.name] = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
  }
  return out;
}

class AssociationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(association::CreateAssociationFile(path()), association::AlpResult::kOk);
    association::AlpFile f;
    ASSERT_EQ(f.Open(path(), false, false), association::AlpResult::kOk);
    // Next fills the buffer with the only record. The fields set below are changed in it and the
    // others go back as they were read.
    std::vector<uint8_t> d(f.DataLength());
    ASSERT_EQ(f.Next(d), association::AlpResult::kOk);
    // A hexadecimal escape runs on through every hex digit after it; here a space ends \xe9, and
    // in the next line the "o" ends \xe7.
    f.PutField(1, std::string("Karat\xe9 Club"), d);
    f.PutField(11, std::string("Besan\xe7on"), d);
    f.PutField(15, std::string("http://club.fr"), d);
    f.PutField(16, std::string("Jean\r\nMarie"), d);
    ASSERT_EQ(f.Update(d), association::AlpResult::kOk);
    // Closed here so that the window's table is the only one to hold the file when a test starts.
    f.Close();
    table_.SetDatabaseName(dir_.path().string());
    form_ = std::make_unique<AssociationWindow>(table_, messages_);
  }
  std::filesystem::path path() const { return dir_ / "Tatamix.db"; }
  QLineEdit* Edit(const char* name) { return support::Find<QLineEdit>(*form_, name); }
  QPushButton* Button(int n) { return support::Find<QPushButton>(*form_, ("Button" + std::to_string(n)).c_str()); }
  QPlainTextEdit* Memo() { return support::Find<QPlainTextEdit>(*form_, "DBMemo1"); }
  // isHidden tells whether the button itself was hidden, so it also works while the window has not
  // been shown; isVisible would be false for every button then.
  bool Shown(int n) { return !Button(n)->isHidden(); }
  // Buttons 1 and 2 start an edit, 3 stores it and 4 drops it. The two pairs swap places, while 5
  // and 6 stay in both states.
  bool BrowseButtons() { return Shown(1) && Shown(2) && !Shown(3) && !Shown(4) && Shown(5) && Shown(6); }
  bool EditButtons() { return !Shown(1) && !Shown(2) && Shown(3) && Shown(4) && Shown(5) && Shown(6); }

  testing_support::TempDir dir_;
  association::ALPTable table_;
  RecordingMessages messages_;
  // Declared last so that it is destroyed first, while the table and the messages it was given
  // still exist.
  std::unique_ptr<AssociationWindow> form_;
};

TEST_F(AssociationWindowTest, OpensTheTableAndShowsTheRecord) {
  EXPECT_EQ(form_->windowTitle(), " Association");
  EXPECT_EQ(form_->size(), QSize(575, 399));
  EXPECT_TRUE(table_.Active());
  EXPECT_EQ(Edit("EditNOM")->text(), QString::fromUtf8("Karaté Club"));
  EXPECT_EQ(Edit("EditVILLE")->text(), QString::fromUtf8("Besançon"));
  // The stored line break is \r\n; the box shows it as \n.
  EXPECT_EQ(Memo()->toPlainText(), "Jean\nMarie");
  const char* editors[] = {"EditNOM",       "EditNUMERO",   "EditPRESIDENT",     "EditPRESIDENTBIS",
                           "EditSECRETAIRE", "EditSECRETAIREBIS", "EditTRESORIER", "EditTRESORIERBIS",
                           "EditADRESSE",   "EditPOSTAL",   "EditVILLE",         "EditPHONE",
                           "EditFAX",       "EditMAIL",     "EditWEB",           "EditEXAMEN"};
  for (const char* name : editors) EXPECT_NE(Edit(name), nullptr) << name;
  EXPECT_EQ(Edit("EditPOSTAL")->maxLength(), 5);
  EXPECT_EQ(Edit("EditNOM")->maxLength(), 250);
  std::string today = platform::FormatDate(platform::Today());
  // The year is the last four characters of the formatted date: "04/07/2011" would give "2011".
  EXPECT_EQ(Edit("EditEXAMEN")->text().toStdString(), today.substr(today.size() - 4));
  EXPECT_TRUE(BrowseButtons());
  EXPECT_EQ(Button(1)->text(), "Nouveau");
  EXPECT_EQ(Button(6)->text(), "Fermer");
}

TEST_F(AssociationWindowTest, NouveauThenAnnulerShowsTheStoredValues) {
  Button(1)->click();
  EXPECT_TRUE(EditButtons());
  // With a record already in the table, "Nouveau" edits that record instead of inserting one. It
  // empties the line boxes but leaves the contacts alone.
  EXPECT_EQ(table_.State(), data::DataSetState::Edit);
  EXPECT_EQ(Edit("EditNOM")->text(), "");
  EXPECT_EQ(Edit("EditWEB")->text(), "");
  EXPECT_EQ(Memo()->toPlainText(), "Jean\nMarie");
  QTest::mouseClick(Button(4), Qt::LeftButton);
  EXPECT_TRUE(BrowseButtons());
  EXPECT_EQ(table_.State(), data::DataSetState::Browse);
  EXPECT_EQ(Edit("EditNOM")->text(), QString::fromUtf8("Karaté Club"));
  EXPECT_EQ(Edit("EditWEB")->text(), "http://club.fr");
}

TEST_F(AssociationWindowTest, NouveauThenValiderStoresWhatWasTyped) {
  QTest::mouseClick(Button(1), Qt::LeftButton);
  QTest::keyClicks(Edit("EditVILLE"), "Dole");
  QTest::keyClicks(Edit("EditNUMERO"), "25-0042");
  QTest::mouseClick(Button(3), Qt::LeftButton);
  EXPECT_TRUE(messages_.reports.empty());
  EXPECT_TRUE(BrowseButtons());
  auto stored = Stored(path());
  EXPECT_EQ(stored["VILLE"], "Dole");
  EXPECT_EQ(stored["NUMERO"], "25-0042");
  // Boxes that "Nouveau" emptied and nobody filled are stored empty, while the contacts keep their
  // text and their \r\n.
  EXPECT_EQ(stored["TITRE"], "");
  EXPECT_EQ(stored["WEBCLUB"], "");
  EXPECT_EQ(stored["CONTACTS"], "Jean\r\nMarie");
}

// A table in code page 850 has no Œ nor €: the boxes type their stand-ins, as the member
// table's do, instead of a "?" the engine would store.
TEST_F(AssociationWindowTest, ABoxTypesTheStandInOfWhatTheTablesCodePageLacks) {
  // The window goes first, then the table is closed, so that the new window reads the patched
  // header from the file.
  form_.reset();
  table_.Close();
  std::vector<uint8_t> bytes = alp_test_bytes::Read(path());
  // The code page is stored low byte first: 850 is 0x0352, so 0x52 goes to 0x6A and 0x03 to 0x6B.
  bytes[0x6A] = 850 & 0xFF;
  bytes[0x6B] = 850 >> 8;
  alp_test_bytes::Write(path(), bytes);
  form_ = std::make_unique<AssociationWindow>(table_, messages_);
  // Keys typing what an ASCII key cannot, as a French keyboard's compose or AltGr does.
  auto type = [](QWidget* box, const char* utf8) {
    // Key_unknown carries no key of its own, so the box has only the event's text to go by.
    for (QChar c : QString::fromUtf8(utf8)) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), {});
  };
  QTest::mouseClick(Button(1), Qt::LeftButton);
  type(Edit("EditSECRETAIRE"), "Hélène Œil");
  type(Edit("EditNUMERO"), "10 € …");
  EXPECT_EQ(Edit("EditSECRETAIRE")->text(), QString::fromUtf8("Hélène OEil"));
  QTest::mouseClick(Button(3), Qt::LeftButton);
  EXPECT_TRUE(messages_.reports.empty());
  auto stored = Stored(path());
  EXPECT_EQ(stored["SECRET"], "H\xe9l\xe8ne OEil");
  EXPECT_EQ(stored["NUMERO"], "10 EUR ...");
}

TEST_F(AssociationWindowTest, WebAddressHoldsAtMost150Characters) {
  QTest::mouseClick(Button(1), Qt::LeftButton);  // empties the box
  // One character more than fits: the 151st is dropped and the first 150 stay.
  QTest::keyClicks(Edit("EditWEB"), QString(151, 'w'));
  EXPECT_EQ(Edit("EditWEB")->text(), QString(150, 'w'));
  QTest::mouseClick(Button(3), Qt::LeftButton);
  EXPECT_EQ(Stored(path())["WEBCLUB"], std::string(150, 'w'));
}

TEST_F(AssociationWindowTest, ButtonStatesFollowTheRecordAndSurviveClosing) {
  form_->show();
  QTest::mouseClick(Button(2), Qt::LeftButton);
  EXPECT_TRUE(EditButtons());
  QTest::mouseClick(Button(6), Qt::LeftButton);
  EXPECT_FALSE(form_->isVisible());
  // Closing neither stores nor cancels, so the window comes back with the edit buttons and
  // "Annuler" still works.
  EXPECT_EQ(table_.State(), data::DataSetState::Edit);  // a pending edit stays pending
  form_->show();
  EXPECT_TRUE(EditButtons());
  QTest::mouseClick(Button(4), Qt::LeftButton);
  EXPECT_TRUE(BrowseButtons());
  form_->hide();
}

TEST_F(AssociationWindowTest, TypingStartsEditingWithoutChangingTheButtons) {
  QTest::keyClicks(Edit("EditPHONE"), "0381");
  EXPECT_EQ(table_.State(), data::DataSetState::Edit);
  EXPECT_TRUE(BrowseButtons());
  // Typing alone leaves "Valider" hidden. Button 2 brings it up and must not lose the digits
  // already typed.
  QTest::mouseClick(Button(2), Qt::LeftButton);
  QTest::mouseClick(Button(3), Qt::LeftButton);
  EXPECT_EQ(Stored(path())["PHONECLUB"], "0381");
}

// Another program changes the record while the window shows it: "Valider" stores what was
// typed and keeps the other change.
TEST_F(AssociationWindowTest, ValiderKeepsAChangeStoredMeanwhileByAnotherProgram) {
  QTest::mouseClick(Button(2), Qt::LeftButton);
  QTest::keyClicks(Edit("EditPHONE"), "0381");
  {
    // The block ends before "Valider" is clicked, so the lock is released and then the file
    // closed, in the reverse order of their declaration.
    association::AlpFile other;
    ASSERT_EQ(other.Open(path(), false, false), association::AlpResult::kOk);
    association::ChangeLock lock(other);
    ASSERT_EQ(lock.result(), association::AlpResult::kOk);
    std::vector<uint8_t> d(other.DataLength());
    ASSERT_EQ(other.Next(d), association::AlpResult::kOk);
    // Field 11 is VILLE, a field the window's user has not touched; the typed one is PHONECLUB.
    // Storing the window's whole old record would bring "Besançon" back.
    ASSERT_EQ(other.PutField(11, std::string("Dole"), d), association::AlpResult::kOk);
    ASSERT_EQ(other.Update(d), association::AlpResult::kOk);
  }
  QTest::mouseClick(Button(3), Qt::LeftButton);
  EXPECT_TRUE(messages_.reports.empty());
  auto stored = Stored(path());
  EXPECT_EQ(stored["PHONECLUB"], "0381");
  EXPECT_EQ(stored["VILLE"], "Dole");
  EXPECT_EQ(stored["TITRE"], "Karat\xe9 Club");
  EXPECT_EQ(Edit("EditVILLE")->text(), "Dole");  // the window shows the record as stored
}

TEST_F(AssociationWindowTest, EscapeInEitherBoxBringsBackTheStoredText) {
  QTest::keyClicks(Edit("EditVILLE"), "x");
  EXPECT_EQ(Edit("EditVILLE")->text(), QString::fromUtf8("Besançonx"));
  QTest::keyClick(Edit("EditVILLE"), Qt::Key_Escape);
  EXPECT_EQ(Edit("EditVILLE")->text(), QString::fromUtf8("Besançon"));
  auto* memo = Memo();
  // The cursor is moved to the end first, so that the line break and "Paul" follow "Marie". Escape
  // then undoes both at once.
  memo->moveCursor(QTextCursor::End);
  QTest::keyClick(memo, Qt::Key_Return);  // a line break alone edits
  QTest::keyClicks(memo, "Paul");
  EXPECT_EQ(memo->toPlainText(), "Jean\nMarie\nPaul");
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_EQ(memo->toPlainText(), "Jean\nMarie");
}

// The contacts page holds one box: typing there adds to the end, and Tab types a tab
// instead of leaving the box.
TEST_F(AssociationWindowTest, TheContactsTakeTypingAtTheEndAndTabTypesATab) {
  form_->show();
  QPlainTextEdit* memo = Memo();
  // The test does not move the cursor: the tab landing after "Marie" shows that the box puts it at
  // the end by itself.
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Tab);
  QTest::keyClicks(memo, "Paul");
  EXPECT_EQ(memo->toPlainText(), "Jean\nMarie\tPaul");
  EXPECT_EQ(table_.State(), data::DataSetState::Edit);
  form_->hide();
}

TEST_F(AssociationWindowTest, FailedValiderReportsAndStaysInEditState) {
  QTest::mouseClick(Button(2), Qt::LeftButton);
  QTest::keyClicks(Edit("EditFAX"), "0381");
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error that the table can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit none = saved;
  // Only the soft limit is lowered; the hard one stays, so the process may raise it again without
  // special rights.
  none.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &none);  // every write to a file fails
  QTest::mouseClick(Button(3), Qt::LeftButton);
  // Restored before any check, because a failed ASSERT leaves the test at once and would keep the
  // limit for the tests that follow.
  setrlimit(RLIMIT_FSIZE, &saved);
  ASSERT_EQ(messages_.reports.size(), 1u);
  EXPECT_EQ(messages_.reports[0], "Cannot write file");
  EXPECT_TRUE(EditButtons());
  EXPECT_EQ(table_.State(), data::DataSetState::Edit);
  // The edit was kept, so a second click stores the same digits without typing them again.
  QTest::mouseClick(Button(3), Qt::LeftButton);
  EXPECT_TRUE(BrowseButtons());
  EXPECT_EQ(Stored(path())["FAXCLUB"], "0381");
}

TEST_F(AssociationWindowTest, ImprimerNeedsAWholeYear) {
  int printed = 0;
  // printed stays 0 unless the window calls this. std::stoi would read "20a6" as 20, so the
  // refusal below has to come from the window, before the call.
  form_->OnPrint = [&](const std::string& year) { printed = std::stoi(year); };
  Edit("EditEXAMEN")->setText("2026");
  QTest::mouseClick(Button(5), Qt::LeftButton);
  EXPECT_EQ(printed, 2026);
  printed = 0;
  Edit("EditEXAMEN")->setText("20a6");
  QTest::mouseClick(Button(5), Qt::LeftButton);
  EXPECT_EQ(printed, 0);
  ASSERT_EQ(messages_.reports.size(), 1u);
  EXPECT_EQ(messages_.reports[0], QString::fromUtf8("'20a6' n'est pas une valeur entière correcte"));
}

TEST(AssociationWindowEmptyTable, NouveauInsertsAndValiderStoresTheRecord) {
  testing_support::TempDir dir;
  std::vector<association::ParadoxFieldSpec> specs;
  // Every field is created as alphanumeric with the size the schema gives it. No record is added,
  // unlike in the fixture's file.
  for (const association::AssociationField& f : association::AssociationFields()) specs.push_back({f.name, association::paradox_type::kAlpha, f.size});
  ASSERT_EQ(CreateParadoxTable(dir / "Tatamix.db", specs, 0), association::AlpResult::kOk);
  association::ALPTable table;
  table.SetDatabaseName(dir.path().string());
  RecordingMessages messages;
  AssociationWindow form(table, messages);
  support::Find<QPushButton>(form, "Button1")->click();
  // Without a record to edit, the same button inserts one, and "Valider" then makes it the table's
  // first.
  EXPECT_EQ(table.State(), data::DataSetState::Insert);
  QTest::keyClicks(support::Find<QLineEdit>(form, "EditNOM"), "Dojo");
  support::Find<QPushButton>(form, "Button3")->click();
  EXPECT_TRUE(messages.reports.empty());
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(Stored(dir / "Tatamix.db")["TITRE"], "Dojo");
}

TEST(AssociationWindowStartup, MissingTableStopsWithTheEngineMessage) {
  testing_support::TempDir dir;
  association::ALPTable table;
  table.SetDatabaseName(dir.path().string());
  RecordingMessages messages;
  try {
    // The constructor opens the table, so the exception leaves it and no window exists. FAIL is
    // reached only if nothing was thrown.
    AssociationWindow form(table, messages);
    FAIL() << "opened a missing table";
  } catch (const association::ALPException& e) {
    EXPECT_STREQ(e.what(), "Cannot open file");
  }
}

}  // namespace
}  // namespace app

int main(int argc, char** argv) {
  // Set before QApplication, which picks its platform when constructed. A value already in the
  // environment wins, so the tests can also run on a real display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Widgets need a QApplication, so it is created before the tests run and outlives them all.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
