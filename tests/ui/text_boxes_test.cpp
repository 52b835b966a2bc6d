// The edit box, combo box and memo through their keys and focus.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QTest>

#include "ui/ansi_text.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"
#include "ui/db_memo.h"
#include "widgets_fixture.h"

namespace ui {
namespace {

using widgets_test::WidgetFixture;

// Adds one helper to the shared fixture. Edit boxes are made on the heap and belong to the
// fixture's window, which is its last member and so is destroyed first, taking the boxes with it
// while the data source and dataset still exist. Tests that need a combo box or memo put it on the
// stack; it dies at the end of the test and detaches itself from the window.
struct TextBoxTest : WidgetFixture {
  DbEdit* Edit(const char* field) {
    auto* box = new DbEdit(&window);
    box->SetDataSource(&source);
    box->SetDataField(field);
    return box;
  }
};

TEST_F(TextBoxTest, TypingStartsEditingAndLeavingWritesBack) {
  Open({{"DUPONT", "Jean"}});
  DbEdit* prenom = Edit("PRENOM");
  DbEdit* other = Edit("NOM");
  EXPECT_EQ(prenom->text(), "Jean");
  Focus(prenom);
  // Drops any selection and puts the cursor last, so the keys append to "Jean" instead of
  // replacing it.
  prenom->end(false);
  QTest::keyClicks(prenom, "ne");
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  EXPECT_EQ(prenom->text(), "Jeanne");
  EXPECT_EQ(Field("PRENOM"), "Jean");  // still in the box only
  // Moving the focus is what carries the box's text into the field; the record itself is not
  // posted until Post.
  Focus(other);
  EXPECT_EQ(Field("PRENOM"), "Jeanne");
  view.Post();
  view.Refresh();
  EXPECT_EQ(Field("PRENOM"), "Jeanne");
}

TEST_F(TextBoxTest, EscapePutsTheStoredValueBackAllSelected) {
  Open({{"DUPONT", "Jean"}});
  DbEdit* prenom = Edit("PRENOM");
  Focus(prenom);
  prenom->end(false);
  QTest::keyClicks(prenom, "xyz");
  QTest::keyClick(prenom, Qt::Key_Escape);
  EXPECT_EQ(prenom->text(), "Jean");
  EXPECT_EQ(prenom->selectedText(), "Jean");
  // A post after Escape must not bring back "Jeanxyz": the dropped text may not linger as a
  // pending change.
  view.Post();
  EXPECT_EQ(Field("PRENOM"), "Jean");
}

// The focus never leaves the box here, so Post itself has to collect the text still being typed.
TEST_F(TextBoxTest, PostWritesTheTextOfTheFocusedBox) {
  Open({{"DUPONT", "Jean"}});
  DbEdit* nom = Edit("NOM");
  nom->SetCharCase(controls::CharCase::Upper);
  Focus(nom);
  nom->selectAll();
  QTest::keyClicks(nom, "martin");
  EXPECT_EQ(nom->text(), "MARTIN");  // the surname box shows capitals
  view.Post();
  EXPECT_EQ(Field("NOM"), "MARTIN");
}

TEST_F(TextBoxTest, KeyFiltersDropOrChangeKeysBeforeTheBox) {
  Open({{"DUPONT", ""}});
  DbEdit* code = Edit("CODE");
  code->SetKeyFilter(controls::DigitsOnly);
  Focus(code);
  // The letter and the dash are dropped one key at a time, which leaves 7 and 5.
  QTest::keyClicks(code, "7a-5");
  EXPECT_EQ(code->text(), "75");
  // Backspace has to get past the digit filter, or a typing mistake could not be corrected.
  QTest::keyClick(code, Qt::Key_Backspace);
  EXPECT_EQ(code->text(), "7");
  // "7" is already there, so 1 to 4 fill the five places and 5 to 7 are lost.
  QTest::keyClicks(code, "1234567");
  EXPECT_EQ(code->text(), "71234");  // the field's width

  DbEdit* prenom = Edit("PRENOM");
  prenom->SetKeyFilter(controls::CapitalAtStart);
  Focus(prenom);
  QTest::keyClicks(prenom, "jean");
  EXPECT_EQ(prenom->text(), "Jean");
  // The filter goes by the cursor position, not by whether the box is empty: "m" typed before
  // "Jean" becomes a capital too.
  prenom->home(false);
  QTest::keyClicks(prenom, "m");
  EXPECT_EQ(prenom->text(), "MJean");
}

TEST_F(TextBoxTest, NumericFieldRefusesLetters) {
  Open({{"DUPONT", ""}});
  DbEdit* taille = Edit("TAILLE");
  Focus(taille);
  // No key filter is set, so the refusal of x and y comes from the numeric field the box is bound
  // to.
  QTest::keyClicks(taille, "1x8y0");
  EXPECT_EQ(taille->text(), "180");
  view.Post();
  EXPECT_EQ(view.FieldByName("TAILLE").AsInteger(), 180);
}

// A Qt line edit normally claims Ctrl+C for its own copy, and the window's action would then never
// fire.
TEST_F(TextBoxTest, BoxesLeaveMenuShortcutsToTheWindow) {
  Open({{"DUPONT", "Jean"}});
  DbEdit* prenom = Edit("PRENOM");
  int copies = 0;
  auto* action = new QAction(&window);
  action->setShortcut(QKeySequence("Ctrl+C"));
  window.addAction(action);
  QObject::connect(action, &QAction::triggered, [&] { ++copies; });
  Focus(prenom);
  QTest::keyClick(prenom, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(copies, 1);
}

TEST_F(TextBoxTest, ComboBoxChoiceAndTyping) {
  Open({{"DUPONT", "Jean"}});
  DbComboBox combo(ComboStyle::kDropDown, &window);
  combo.SetDataSource(&source);
  combo.SetDataField("SEXE");
  combo.SetItems({"Masculin", ToAnsi(QString::fromUtf8("Féminin"))});
  EXPECT_EQ(combo.currentText(), "");
  Focus(&combo);
  QTest::keyClicks(&combo, "Autre");
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  view.Post();
  EXPECT_EQ(Field("SEXE"), "Autre");
  combo.setCurrentIndex(1);
  // Qt sends activated only for a choice made by the user, so setCurrentIndex alone would not
  // count as one.
  emit combo.activated(1);  // as a choice in the list
  view.Post();
  EXPECT_EQ(Field("SEXE"), ToAnsi(QString::fromUtf8("Féminin")));
}

TEST_F(TextBoxTest, TextPutAsIfTypedIsPostedWithTheRecord) {
  Open({{"DUPONT", "Jean"}});
  DbComboBox season(ComboStyle::kDropDown, &window);
  season.SetDataSource(&source);
  season.SetDataField("SEXE");
  // The second argument has the items sorted: 2026 is given first, yet 2025 ends up at index 0.
  season.SetItems({"2026", "2025"}, true);
  EXPECT_EQ(season.itemText(0), "2025");
  DbEdit* code = Edit("CODE");
  // Neither box has the focus, so Post must gather text from both without relying on a focus
  // change.
  ASSERT_TRUE(season.TypeText("2026"));
  ASSERT_TRUE(code->TypeText("75001"));
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  EXPECT_EQ(season.currentText(), "2026");
  view.Post();
  EXPECT_EQ(Field("SEXE"), "2026");
  EXPECT_EQ(Field("CODE"), "75001");
}

TEST_F(TextBoxTest, DropDownListShowsOnlyItems) {
  Open({{"DUPONT", "Jean"}, {"MARTIN", "Paul"}});
  view.Edit();
  view.FieldByName("SEXE").SetAsString("Masculin");
  view.Post();
  DbComboBox list(ComboStyle::kDropDownList, &window);
  list.SetDataSource(&source);
  list.SetDataField("SEXE");
  list.SetItems({"Masculin", "Feminin"});
  EXPECT_EQ(list.currentIndex(), 0);
  // The second member was appended without a value in this field, so the list must clear the
  // choice left from the first.
  view.Next();
  EXPECT_EQ(list.currentIndex(), -1);  // no value: nothing shown
  list.setCurrentIndex(1);
  emit list.activated(1);
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  view.Post();
  EXPECT_EQ(Field("SEXE"), "Feminin");
}

TEST_F(TextBoxTest, MemoKeepsLineBreaksAndEnterStartsEditing) {
  Open({{"DUPONT", "Jean"}});
  view.Edit();
  view.FieldByName("CONTACTS").SetAsString("un\r\ndeux");
  view.Post();
  DbMemo memo(&window);
  memo.SetDataSource(&source);
  memo.SetDataField("CONTACTS");
  EXPECT_EQ(memo.toPlainText(), "un\ndeux");
  Focus(&memo);
  memo.moveCursor(QTextCursor::End);
  // Enter alone must start the edit, before any printable key arrives.
  QTest::keyClick(&memo, Qt::Key_Return);
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  QTest::keyClicks(&memo, "trois");
  view.Post();
  EXPECT_EQ(Field("CONTACTS"), "un\r\ndeux\r\ntrois");
}

// The association window's contacts box is a memo over a sized text field: what the box
// shows must fit the field as stored, line breaks as CR LF.
TEST_F(TextBoxTest, MemoOverASizedFieldCountsLineBreaksAsTwoAndStopsWhenFull) {
  Open({{"DUPONT", "Jean"}});
  DbMemo memo(&window);
  memo.SetDataSource(&source);
  memo.SetDataField("CODE");  // five characters
  Focus(&memo);
  // "ab" takes two places and the break two more, so "c" is the fifth and "d" is dropped.
  QTest::keyClicks(&memo, "ab");
  QTest::keyClick(&memo, Qt::Key_Return);
  QTest::keyClicks(&memo, "cd");
  EXPECT_EQ(memo.toPlainText(), "ab\nc");
  QTest::keyClick(&memo, Qt::Key_Return);  // needs two, one is left
  EXPECT_EQ(memo.toPlainText(), "ab\nc");
  view.Post();
  EXPECT_EQ(Field("CODE"), "ab\r\nc");

  // With everything selected the paste replaces the old text, so the full five places are free
  // again.
  memo.selectAll();
  // Mixed line endings count alike: 1, a break and 2 make four, and the paste is cut before the
  // second break, so the 3 is lost with it.
  QApplication::clipboard()->setText("1\r\n2\n3");
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo.toPlainText(), "1\n2");  // the second break would make six
  view.Post();
  EXPECT_EQ(Field("CODE"), "1\r\n2");
}

TEST_F(TextBoxTest, EmptyTableTypingPendsAnInsert) {
  Open();
  DbEdit* nom = Edit("NOM");
  EXPECT_EQ(nom->text(), "");
  Focus(nom);
  QTest::keyClicks(nom, "NEUF");
  // With no record to edit, the first key opens a new one, and Post then makes it the table's only
  // row.
  EXPECT_EQ(view.State(), data::DataSetState::Insert);
  view.Post();
  EXPECT_EQ(view.RecordCount(), 1);
  EXPECT_EQ(Field("NOM"), "NEUF");
}

}  // namespace
}  // namespace ui
