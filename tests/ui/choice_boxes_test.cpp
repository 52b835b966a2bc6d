// The check box, radio group, search box and command buttons through clicks and keys.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

#include "ui/db_action_button.h"
#include "ui/db_check_box.h"
#include "ui/db_radio_group.h"
#include "ui/locate_edit.h"
#include "widgets_fixture.h"

namespace ui {
namespace {

using widgets_test::WidgetFixture;

using ChoiceBoxTest = WidgetFixture;

// Binds each kind of control to the fixture's `source` and checks both directions: a click or a
// key changes the dataset's state or record, and a post, a cancel or a move changes what the
// control shows. A test opens the table with its own rows, attaches the control, then drives it.
// Stored values are read back through Field.
TEST_F(ChoiceBoxTest, CheckBoxShowsGreyedAndClicksStoreVraiFaux) {
  Open({{"DUPONT", "Jean"}});
  DbCheckBox box(QString::fromUtf8("2 photos d' identité"), &window);
  box.SetDataSource(&source);
  box.SetDataField("PHOTOS");
  // Open was given only a surname and a first name, so PHOTOS has been set to neither Vrai nor
  // Faux and the box shows its third state.
  EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
  box.click();
  EXPECT_EQ(box.checkState(), Qt::Checked);
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  view.Post();
  EXPECT_EQ(Field("PHOTOS"), "Vrai");
  box.click();
  view.Post();
  EXPECT_EQ(Field("PHOTOS"), "Faux");
  EXPECT_EQ(box.checkState(), Qt::Unchecked);
  // This click would turn the stored Faux into Vrai; the cancel drops the edit, and the box has to
  // follow the field back to unchecked.
  box.click();
  view.Cancel();
  EXPECT_EQ(box.checkState(), Qt::Unchecked);
}

TEST_F(ChoiceBoxTest, RadioGroupStoresTheChosenItem) {
  Open({{"DUPONT", "Jean"}});
  DbRadioGroup group(QString::fromUtf8(" Catégories  "), &window);
  group.SetDataSource(&source);
  group.SetDataField("CATEGORIE");
  group.SetItems({"Poussins 1", "Poussins 2", "Pupilles"}, 2);
  // CATEGORIE has not been set to one of the three items, so the index is -1 and no button is
  // checked.
  EXPECT_EQ(group.ItemIndex(), -1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(group.Button(i)->isChecked());
  group.Button(2)->click();
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  view.Post();
  EXPECT_EQ(Field("CATEGORIE"), "Pupilles");
  EXPECT_TRUE(group.Button(2)->isChecked());

  group.Link().SetReadOnly(true);
  group.Button(0)->click();  // refused: the stored item stays checked
  EXPECT_TRUE(group.Button(2)->isChecked());
  EXPECT_FALSE(group.Button(0)->isChecked());
}

TEST_F(ChoiceBoxTest, SearchBoxLocatesWhileFocused) {
  Open({{"ALBERT", "Anne"}, {"BERNARD", "Bob"}, {"BERTIN", "Carl"}});
  LocateEdit search(&window);
  search.SetDataSource(&source);
  search.SetDataField("NOM");
  EXPECT_EQ(search.text(), "ALBERT");
  EXPECT_EQ(search.selectedText(), "ALBERT");
  Focus(&search);
  search.clear();
  // Typed in lower case against upper-case names. "ber" still fits BERNARD as well; the fourth
  // letter is what singles out BERTIN.
  QTest::keyClicks(&search, "bert");
  EXPECT_EQ(Field("NOM"), "BERTIN");
  EXPECT_EQ(search.text(), "bert");  // never replaced while focused
  QTest::keyClicks(&search, "z");
  EXPECT_FALSE(search.LastFound());
  EXPECT_EQ(Field("NOM"), "BERTIN");  // no match: the member stays
  // Losing the focus ends the search, so the unmatched "bertz" gives way to the current record's
  // surname.
  search.clearFocus();
  EXPECT_EQ(search.text(), "BERTIN");
}

TEST_F(ChoiceBoxTest, CommandButtonsDriveTheDataset) {
  Open({{"ALBERT", "Anne"}});
  DbActionButton insert(DataSetAction::kInsert, "Nouveau", &window);
  DbActionButton cancel(DataSetAction::kCancel, "Annuler", &window);
  insert.SetDataSource(&source);
  cancel.SetDataSource(&source);
  insert.click();
  EXPECT_EQ(view.State(), data::DataSetState::Insert);
  cancel.click();
  EXPECT_EQ(view.State(), data::DataSetState::Browse);
  EXPECT_TRUE(cancel.Execute());  // a cancel while browsing does nothing
  EXPECT_EQ(Field("NOM"), "ALBERT");
  EXPECT_TRUE(ExecuteDataSetAction(&source, DataSetAction::kEdit));
  EXPECT_TRUE(ExecuteDataSetAction(&source, DataSetAction::kEdit));  // an edit while editing too
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  // Without a source there is no dataset to act on, and the call answers false.
  EXPECT_FALSE(ExecuteDataSetAction(nullptr, DataSetAction::kPost));
}

}  // namespace
}  // namespace ui
