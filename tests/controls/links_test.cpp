// The rules of the check box, radio group and grid links, without widgets.
#include <gtest/gtest.h>

#include <functional>

#include "controls/check_box_link.h"
#include "controls/grid_link.h"
#include "controls/radio_group_link.h"
#include "data/memory_data_set.h"

namespace controls {
namespace {

using testing_support::MemoryDataSet;

// The order matters: Add fills the values in this order and Stored takes an index into it, so 2 is
// PHOTOS and 3 is CATEGORIE.
std::vector<data::FieldDef> Defs() {
  return {{"NOM", data::FieldType::String, 30}, {"PRENOM", data::FieldType::String, 30},
          {"PHOTOS", data::FieldType::String, 50}, {"CATEGORIE", data::FieldType::String, 50}};
}

struct LinkFixture : testing::Test {
  LinkFixture() : dataset(Defs()), source(&dataset) {}

  // Rows go straight into the memory store, without passing through an insert and a post, so no
  // event or state change comes from preparing a test.
  void Add(const char* nom, const char* prenom, const char* photos = "", const char* categorie = "") {
    dataset.AddRow({std::string(nom), std::string(prenom), std::string(photos), std::string(categorie)});
  }
  // Reads the stored row and not the record being edited, which is how a test tells a posted value
  // from one only typed.
  std::string Stored(size_t row, size_t field) const { return std::get<std::string>(dataset.rows[row].values[field]); }

  // Declared before the source, which keeps a pointer to it: the dataset is built first and
  // destroyed last.
  MemoryDataSet dataset;
  data::DataSource source;
};

using CheckBoxLinkTest = LinkFixture;

TEST_F(CheckBoxLinkTest, FieldTextGivesTheState) {
  struct Case {
    const char* text;
    CheckState state;
  };
  // Case does not matter, since vrai ticks the box as Vrai does; any other word, such as Oui, is
  // shown greyed like an empty field.
  const Case cases[] = {{"Vrai", CheckState::kChecked}, {"Faux", CheckState::kUnchecked}, {"", CheckState::kGrayed},
                        {"Oui", CheckState::kGrayed},   {"vrai", CheckState::kChecked}};
  // One row per case, in the same order, so that the loop below can step through rows and cases
  // together.
  for (const Case& c : cases) Add("A", "a", c.text);
  dataset.Open();
  CheckBoxLink link;
  link.SetDataSource(&source);
  link.SetFieldName("PHOTOS");
  for (const Case& c : cases) {
    EXPECT_EQ(link.State(), c.state) << c.text;
    dataset.Next();
  }
}

TEST_F(CheckBoxLinkTest, ClickTicksGreyedEditsAndPostsVraiFaux) {
  Add("A", "a");
  dataset.Open();
  CheckBoxLink link;
  link.SetDataSource(&source);
  link.SetFieldName("PHOTOS");
  ASSERT_EQ(link.State(), CheckState::kGrayed);
  // From greyed, the first click ticks. It also puts the dataset in edit state by itself, with no
  // call to Edit before it.
  ASSERT_TRUE(link.Toggle());
  EXPECT_EQ(dataset.State(), data::DataSetState::Edit);
  EXPECT_EQ(link.State(), CheckState::kChecked);
  dataset.Post();
  EXPECT_EQ(Stored(0, 2), "Vrai");
  link.Toggle();
  dataset.Post();
  EXPECT_EQ(Stored(0, 2), "Faux");
  EXPECT_EQ(link.State(), CheckState::kUnchecked);

  link.Toggle();
  link.Escape();  // back to what is stored
  EXPECT_EQ(link.State(), CheckState::kUnchecked);
  // Ends the edit the click opened, so that the refusal below starts again from browse state.
  dataset.Cancel();

  dataset.refuseEdit = true;  // a record held elsewhere
  // The refusal comes out of the click as an exception, and the box must still show the stored
  // state afterwards.
  EXPECT_THROW(link.Toggle(), std::runtime_error);
  EXPECT_EQ(link.State(), CheckState::kUnchecked);
}

TEST_F(CheckBoxLinkTest, ReadOnlyLinkRefusesClicks) {
  Add("A", "a", "Vrai");
  dataset.Open();
  CheckBoxLink link;
  link.SetDataSource(&source);
  link.SetFieldName("PHOTOS");
  link.SetReadOnly(true);
  // A refused click returns false and throws nothing; the dataset is not even put in edit state.
  EXPECT_FALSE(link.Toggle());
  EXPECT_EQ(link.State(), CheckState::kChecked);
  EXPECT_EQ(dataset.State(), data::DataSetState::Browse);
}

using RadioGroupLinkTest = LinkFixture;

TEST_F(RadioGroupLinkTest, FieldTextSelectsItemAndChoiceIsStored) {
  Add("A", "a", "", "Pupilles");
  Add("B", "b", "", "Inconnue");
  dataset.Open();
  RadioGroupLink link({"Poussins 1", "Poussins 2", "Pupilles"});
  link.SetDataSource(&source);
  link.SetFieldName("CATEGORIE");
  EXPECT_EQ(link.ItemIndex(), 2);
  dataset.Next();
  EXPECT_EQ(link.ItemIndex(), -1);  // a value outside the items selects none
  // A choice can be made while no item is selected, and it replaces the unknown text in the second
  // row.
  ASSERT_TRUE(link.Choose(1));
  EXPECT_EQ(dataset.State(), data::DataSetState::Edit);
  dataset.Post();
  EXPECT_EQ(Stored(1, 3), "Poussins 2");
  // There are three items, 0 to 2; an index past them is refused.
  EXPECT_FALSE(link.Choose(7));
}

// The dataset is already open when the grid is linked, so the link must read the rows at that
// moment and not wait for an opening.
struct GridLinkTest : LinkFixture {
  void SetUp() override {
    Add("ALBERT", "Anne");
    Add("BRUNO", "Bob");
    Add("CLAUDE", "Carl");
    dataset.Open();
    link.SetDataSource(&source);
  }
  // Goes through the link and not the dataset, so it gives the rows as the grid would show them.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int r = 0; r < link.RowCount(); ++r) names.push_back(link.Text(r, 0));
    return names;
  }
  // ABSENT is no field of the dataset; its column must come out as empty text. As a member of the
  // derived fixture, the link is destroyed before the source it is tied to.
  GridLink link{{"NOM", "PRENOM", "ABSENT"}};
};

TEST_F(GridLinkTest, ListsRowsInOrderAndFollowsTheActiveRecord) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"ALBERT", "BRUNO", "CLAUDE"}));
  EXPECT_EQ(link.Text(1, 1), "Bob");
  EXPECT_EQ(link.Text(1, 2), "");
  // A row past the end gives empty text, not an error.
  EXPECT_EQ(link.Text(9, 0), "");
  EXPECT_EQ(link.CurrentRow(), 0);
  dataset.Next();
  EXPECT_EQ(link.CurrentRow(), 1);
  dataset.Last();
  EXPECT_EQ(link.CurrentRow(), 2);
  // Picking a row works the other way round: the grid moves the dataset.
  link.SelectRow(0);
  EXPECT_EQ(dataset.FieldByName("NOM").AsString(), "ALBERT");
  EXPECT_EQ(link.CurrentRow(), 0);
}

TEST_F(GridLinkTest, FilterAndDeleteChangeTheRows) {
  dataset.OnFilterRecord = [](data::DataSet& d, bool& accept) { accept = d.FieldByName("NOM").AsString() != "BRUNO"; };
  dataset.SetFiltered(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ALBERT", "CLAUDE"}));
  dataset.SetFiltered(false);
  // The filter is off again and ALBERT is the active record, so this step leads to BRUNO, the one
  // deleted next.
  dataset.Next();
  dataset.Delete();
  EXPECT_EQ(Names(), (std::vector<std::string>{"ALBERT", "CLAUDE"}));
  EXPECT_EQ(link.Text(link.CurrentRow(), 0), dataset.FieldByName("NOM").AsString());
}

TEST_F(GridLinkTest, InsertShowsAPendingRowAndPostListsIt) {
  dataset.Next();
  dataset.Insert();
  // The record being inserted counts as a row before it is posted, here between ALBERT and BRUNO.
  ASSERT_EQ(link.RowCount(), 4);
  EXPECT_EQ(link.CurrentRow(), 1);  // before the record shown
  dataset.FieldByName("NOM").SetAsString("BASILE");
  EXPECT_EQ(link.Text(1, 0), "BASILE");
  dataset.Post();
  EXPECT_EQ(Names(), (std::vector<std::string>{"ALBERT", "BRUNO", "CLAUDE", "BASILE"}));  // record order here
  EXPECT_EQ(link.CurrentRow(), 3);

  dataset.Insert();
  dataset.Cancel();
  EXPECT_EQ(link.RowCount(), 4);
  // Cancelling takes the pending row away and goes back to the record shown before the insert,
  // BASILE at row 3.
  EXPECT_EQ(link.CurrentRow(), 3);
}

TEST_F(GridLinkTest, EditedRowFollowsTheTypingAndWaitsForThePost) {
  dataset.Edit();
  dataset.FieldByName("PRENOM").SetAsString("Annie");
  EXPECT_EQ(link.Text(0, 1), "Annie");
  link.Reload();  // the record holds a change: the rows wait
  EXPECT_TRUE(link.ReloadPending());
  EXPECT_EQ(dataset.State(), data::DataSetState::Edit);
  EXPECT_EQ(dataset.FieldByName("PRENOM").AsString(), "Annie");
  // The post ends the wait: the reload asked for during the edit is done, and nothing stays
  // pending.
  dataset.Post();
  EXPECT_FALSE(link.ReloadPending());
  EXPECT_EQ(link.Text(0, 1), "Annie");
}

TEST_F(GridLinkTest, AnUntouchedEditIsKeptAcrossTheWalk) {
  // The window edits each member shown, from a box notified before the grid: a delete then
  // reaches the grid with the neighbour already in edit state.
  data::FieldDataLink editor;
  // Unlinked here and linked again after the editor, so that the editor is notified before the
  // grid.
  link.SetDataSource(nullptr);
  editor.SetDataSource(&source);
  editor.SetFieldName("NOM");
  editor.OnDataChange = [this] {
    // Browse state is required so that an edit or insert under way is not touched, and the empty
    // dataset is left out because editing it would start an insert.
    if (dataset.State() == data::DataSetState::Browse && !dataset.IsEmpty()) dataset.Edit();
  };
  link.SetDataSource(&source);
  dataset.Next();
  ASSERT_EQ(dataset.State(), data::DataSetState::Edit);
  // BRUNO goes and CLAUDE is shown; the editor opens an edit on it before the grid hears of the
  // change. Reading the rows must then leave that edit alone.
  dataset.Delete();
  EXPECT_EQ(dataset.State(), data::DataSetState::Edit);
  EXPECT_EQ(dataset.FieldByName("NOM").AsString(), "CLAUDE");
  EXPECT_EQ(Names(), (std::vector<std::string>{"ALBERT", "CLAUDE"}));
  EXPECT_EQ(link.CurrentRow(), 1);
}

TEST_F(GridLinkTest, EmptyAndClosedDatasets) {
  dataset.Close();
  EXPECT_EQ(link.RowCount(), 0);
  // With nothing shown there is no current row, which is -1 and not 0.
  EXPECT_EQ(link.CurrentRow(), -1);
  dataset.rows.clear();
  dataset.Open();
  EXPECT_EQ(link.RowCount(), 0);
  dataset.Edit();  // no record shown: an insert
  EXPECT_EQ(link.RowCount(), 1);
  EXPECT_EQ(link.CurrentRow(), 0);
  dataset.Cancel();
  EXPECT_EQ(link.RowCount(), 0);
}

TEST_F(GridLinkTest, TenThousandMembers) {
  dataset.Close();
  dataset.rows.clear();
  // Starting at 100000 gives all names the same width, and the row can be read from the name: row
  // 9876 is M109876.
  for (int i = 0; i < 10000; ++i) Add(("M" + std::to_string(100000 + i)).c_str(), "x");
  dataset.Open();
  ASSERT_EQ(link.RowCount(), 10000);
  link.SelectRow(9876);
  EXPECT_EQ(dataset.FieldByName("NOM").AsString(), "M109876");
  EXPECT_EQ(link.CurrentRow(), 9876);
}

TEST_F(GridLinkTest, OnlyAnEditThatChangedSomethingReadsTheRowsAgain) {
  int reads = 0;
  link.OnReset = [&reads] { ++reads; };
  dataset.Next();
  dataset.Edit();
  dataset.Cancel();  // the window's automatic edit, left untouched
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(link.CurrentRow(), 1);

  dataset.Edit();
  dataset.FieldByName("NOM").SetAsString("ZOE");
  dataset.Post();
  // Counts from zero: the cancelled edit above read nothing, and this posted change is the first
  // reading.
  EXPECT_EQ(reads, 1);

  dataset.Edit();
  dataset.Delete();  // a delete from an untouched edit still changes the rows
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ALBERT", "CLAUDE"}));
}

TEST_F(GridLinkTest, MovesAndSearchesShowAnotherRowWithoutReadingTheRows) {
  int reads = 0;
  // Counts the times the link tells the grid to read its rows again; the moves below must leave it
  // at zero.
  link.OnReset = [&reads] { ++reads; };
  struct Move {
    const char* what;
    std::function<void()> move;
    int row;
  };
  const Move moves[] = {
      {"Last", [this] { dataset.Last(); }, 2},
      {"First", [this] { dataset.First(); }, 0},
      {"a search", [this] { dataset.Locate("NOM", data::Value{std::string("BRU")}, {true, true}); }, 1},
      {"a step", [this] { dataset.MoveBy(1); }, 2},
      {"a row picked", [this] { link.SelectRow(0); }, 0},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.move();
    EXPECT_EQ(link.CurrentRow(), m.row);
    EXPECT_EQ(reads, 0);
  }
  // What may change the rows reads them again, a move after it too when it had to wait.
  dataset.Refresh();
  EXPECT_EQ(reads, 1);
  dataset.OnFilterRecord = [](data::DataSet& d, bool& accept) { accept = d.FieldByName("NOM").AsString() != "ALBERT"; };
  dataset.SetFiltered(true);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"BRUNO", "CLAUDE"}));
  // ALBERT is filtered out and BRUNO is now the first row, so this edit and the new name land on
  // BRUNO.
  dataset.Edit();
  dataset.FieldByName("NOM").SetAsString("ZOE");
  dataset.Last();  // posts the change first
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ZOE", "CLAUDE"}));  // record order here
  EXPECT_EQ(link.CurrentRow(), 1);
}

}  // namespace
}  // namespace controls
