// The framework's state rules, navigation, bookmarks, locate and the links controls use.
#include <gtest/gtest.h>

#include <functional>

#include "data/data_source.h"
#include "data/memory_data_set.h"
#include "controls/text_control_link.h"

using data::DataSetState;
using data::Value;
using testing_support::MemberDefs;
using testing_support::MemoryDataSet;

namespace {

// A dataset with a data source and two bound boxes (surname and height), as a form has them.
struct Form {
  // There are three names, so at most three members. The boxes are linked before the dataset opens
  // and take their first text from the opening; the heights are 150, 151 and 152.
  explicit Form(int members) : ds(MemberDefs()), source(&ds) {
    const char* names[] = {"DUPONT", "MARTIN", "PETIT"};
    for (int i = 0; i < members; ++i) ds.AddRow({std::string(names[i]), int64_t{150 + i}});
    nom.SetDataSource(&source);
    nom.SetFieldName("NOM");
    taille.SetDataSource(&source);
    taille.SetFieldName("TAILLE");
    ds.Open();
  }
  // The user types `text` over the box's content.
  static bool Type(controls::TextControlLink& box, const std::string& text) {
    // The first character goes through the key handling, which starts the edit or refuses it; the
    // whole text then replaces the content, as a paste would. An empty text is typed as a
    // backspace.
    if (!box.KeyPress(text.empty() ? '\b' : text[0])) return false;
    box.TextEdited(text);
    return true;
  }
  // Reads the surname in the stored row, not the record being edited, with a null given as empty
  // text.
  std::string Stored(size_t row) const {
    const Value& v = ds.rows[row].values[0];
    return data::IsNull(v) ? "" : std::get<std::string>(v);
  }

  // The order matters: the source points to the dataset and the boxes to the source, so they are
  // built in this order and destroyed in reverse.
  MemoryDataSet ds;
  data::DataSource source;
  controls::TextControlLink nom, taille;
};

// One rule as a table row: the form starts with this many members, the action runs, the state is
// compared, then the check looks at the details.
struct StateCase {
  const char* name;
  int members;
  std::function<void(Form&)> act;
  DataSetState state;
  std::function<void(Form&)> check;
};

class StateRules : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateRules, Hold) {
  const StateCase& c = GetParam();
  Form form(c.members);
  c.act(form);
  // A wrong state does not stop the test, so the check still reports what the boxes and rows hold.
  EXPECT_EQ(form.ds.State(), c.state);
  c.check(form);
}

// The names become part of the test names, so they are made of letters only and must differ from
// one another.
const StateCase kStateCases[] = {
    {"TypingInBrowseStartsEditing", 2, [](Form& f) { EXPECT_TRUE(Form::Type(f.nom, "DURAND")); }, DataSetState::Edit,
     [](Form& f) {
       EXPECT_EQ(f.nom.Text(), "DURAND");
       EXPECT_EQ(f.Stored(0), "DUPONT");  // nothing stored before the record is posted
     }},
    {"TypingWithoutAutoEditIsRefused", 2,
     [](Form& f) {
       // Without automatic editing the first key is refused, so the typing stops there and the box
       // keeps its text.
       f.source.SetAutoEdit(false);
       EXPECT_FALSE(Form::Type(f.nom, "DURAND"));
     },
     DataSetState::Browse, [](Form& f) { EXPECT_EQ(f.nom.Text(), "DUPONT"); }},
    {"EditingAnEmptyViewInserts", 0, [](Form& f) { EXPECT_TRUE(Form::Type(f.nom, "NEUF")); }, DataSetState::Insert,
     [](Form& f) { EXPECT_TRUE(f.ds.rows.empty()); }},
    {"NavigatingAwayPostsAChangedRecord", 2,
     [](Form& f) {
       // Only the box holds 171 at this point. The move must first bring it into the record and
       // then post it, before it shows the next member.
       Form::Type(f.taille, "171");
       f.ds.Next();
     },
     DataSetState::Browse,
     [](Form& f) {
       EXPECT_EQ(std::get<int64_t>(f.ds.rows[0].values[1]), 171);
       EXPECT_EQ(f.ds.posts, 1);
       EXPECT_EQ(f.nom.Text(), "MARTIN");
     }},
    {"NavigatingAwayCancelsAnUnchangedRecord", 2,
     [](Form& f) {
       // An edit is open but nothing was changed, so the move drops it: the post counter stays at
       // zero.
       f.ds.Edit();
       f.ds.Next();
     },
     DataSetState::Browse,
     [](Form& f) {
       EXPECT_EQ(f.ds.posts, 0);
       EXPECT_EQ(f.nom.Text(), "MARTIN");
     }},
    {"AnUntouchedInsertIsDroppedOnRefresh", 2,
     [](Form& f) {
       // Nothing was entered in the new record, so the refresh gives it up instead of posting an
       // empty member.
       f.ds.Insert();
       f.ds.Refresh();
     },
     DataSetState::Browse,
     [](Form& f) {
       EXPECT_EQ(f.ds.rows.size(), 2u);
       EXPECT_EQ(f.nom.Text(), "DUPONT");
     }},
    {"CancelRestoresTheStoredValues", 2,
     [](Form& f) {
       Form::Type(f.nom, "DURAND");
       // Brings the typed text into the record first, so the cancel has to undo the record's value
       // as well as the box's text.
       f.nom.UpdateRecord();
       EXPECT_EQ(f.ds.FieldByName("NOM").AsString(), "DURAND");
       f.ds.Cancel();
     },
     DataSetState::Browse,
     [](Form& f) {
       EXPECT_EQ(f.ds.FieldByName("NOM").AsString(), "DUPONT");
       EXPECT_EQ(f.nom.Text(), "DUPONT");
       EXPECT_EQ(f.Stored(0), "DUPONT");
     }},
    {"CancelOfAnInsertShowsTheRecordBefore", 2,
     [](Form& f) {
       // Moves to the second member first: coming back to MARTIN after the cancel then differs
       // from simply returning to the first record.
       f.ds.Next();
       f.ds.Insert();
       f.ds.FieldByName("NOM").SetAsString("NOUVEAU");
       f.ds.Cancel();
     },
     DataSetState::Browse,
     [](Form& f) {
       EXPECT_EQ(f.nom.Text(), "MARTIN");
       EXPECT_EQ(f.ds.rows.size(), 2u);
     }},
    {"DeleteOnAnEmptyViewRaisesAndDeletesNothing", 0,
     [](Form& f) {
       // Caught by hand because the message is compared too; reaching the line after the delete is
       // itself a failure.
       try {
         f.ds.Delete();
         ADD_FAILURE() << "deleted";
       } catch (const data::DatabaseError& e) {
         // The accents are single ANSI bytes. The literal is cut after the last one because the e
         // that follows is a hexadecimal digit and would be read as part of the escape.
         EXPECT_STREQ(e.what(),
                      "Impossible d'effectuer cette op\xE9ration sur un ensemble de donn\xE9"
                      "es vide");
       }
     },
     DataSetState::Browse, [](Form& f) { EXPECT_TRUE(f.ds.IsEmpty()); }},
    {"DeleteInInsertStateCancels", 1,
     [](Form& f) {
       f.ds.Append();
       // In insert state there is no stored record to remove; the delete gives up the new one and
       // the existing row stays unmarked.
       f.ds.Delete();
     },
     DataSetState::Browse,
     [](Form& f) {
       EXPECT_FALSE(f.ds.rows[0].deleted);
       EXPECT_EQ(f.nom.Text(), "DUPONT");
     }},
    {"ARefusedTextKeepsEditStateAndStoresNothing", 2,
     [](Form& f) {
       Form::Type(f.taille, "1");
       f.taille.TextEdited("1x5");  // pasted text is not filtered by the keys
       EXPECT_THROW(f.ds.Post(), data::DatabaseError);
       // Moving away posts first, so it fails for the same reason as the post and the view stays
       // on the record.
       EXPECT_THROW(f.ds.Next(), data::DatabaseError);
     },
     DataSetState::Edit,
     [](Form& f) {
       EXPECT_EQ(f.ds.FieldByName("TAILLE").AsInteger(), 150);
       // The refused text stays in the box, where the user can correct it, while the field keeps
       // 150.
       EXPECT_EQ(f.taille.Text(), "1x5");
       EXPECT_EQ(f.ds.posts, 0);
       EXPECT_EQ(f.ds.FieldByName("NOM").AsString(), "DUPONT");
     }},
    {"EscapePutsBackTheStoredValueAndStaysInEdit", 2,
     [](Form& f) {
       Form::Type(f.nom, "X");
       // The escape key puts the stored text back but does not leave edit state. The move then
       // finds nothing changed and posts nothing.
       f.nom.KeyPress('\x1b');
       f.ds.Next();
     },
     DataSetState::Browse,
     [](Form& f) {
       EXPECT_EQ(f.Stored(0), "DUPONT");
       EXPECT_EQ(f.ds.posts, 0);
     }},
    {"ARefusedEditStaysInBrowse", 2,
     [](Form& f) {
       // The dataset's refusal is thrown through the key press, before the typed text reaches the
       // box.
       f.ds.refuseEdit = true;
       EXPECT_THROW(Form::Type(f.nom, "X"), std::runtime_error);
     },
     DataSetState::Browse, [](Form& f) { EXPECT_EQ(f.nom.Text(), "DUPONT"); }},
    {"PostOfAnInsertShowsTheNewRecord", 1,
     [](Form& f) {
       f.ds.Append();
       Form::Type(f.nom, "ZOLA");
       f.ds.Post();
     },
     DataSetState::Browse,
     [](Form& f) {
       EXPECT_EQ(f.ds.rows.size(), 2u);
       EXPECT_EQ(f.nom.Text(), "ZOLA");
       // Record numbers start at 1, so the appended member is number 2.
       EXPECT_EQ(f.ds.RecNo(), 2);
     }},
};

// The case's name replaces the index in the test's name, so a failure tells which rule broke.
INSTANTIATE_TEST_SUITE_P(DataSet, StateRules, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextControlLink, LeavingTheBoxWritesItsTextBackOrKeepsTheFocus) {
  Form form(2);
  form.nom.SetCharCase(controls::CharCase::Upper);
  form.nom.SetFocused(true);
  Form::Type(form.nom, "durand");
  EXPECT_EQ(form.nom.Text(), "DURAND");
  // The limit is the length of the field the box is bound to.
  EXPECT_EQ(form.nom.MaxLength(), 20);
  // Losing the focus is what carries the text from the box into the record; storing it still takes
  // a post.
  form.nom.SetFocused(false);
  EXPECT_EQ(form.ds.FieldByName("NOM").AsString(), "DURAND");  // in the record, not yet posted
  EXPECT_TRUE(form.ds.Modified());
  EXPECT_EQ(form.Stored(0), "DUPONT");

  form.taille.SetFocused(true);
  Form::Type(form.taille, "1");
  form.taille.TextEdited("abc");
  // The text is no number, so writing it back fails. The exception leaves the focus in the box,
  // and the user cannot go on with a wrong value.
  EXPECT_THROW(form.taille.SetFocused(false), data::DatabaseError);
  EXPECT_TRUE(form.taille.Focused());
  EXPECT_FALSE(form.taille.KeyPress('x'));  // a letter is refused by the numeric field
  EXPECT_TRUE(form.taille.KeyPress('7'));
  // Puts 150 back, after which the box can be left without an error.
  form.taille.Escape();
  EXPECT_EQ(form.taille.Text(), "150");
  form.taille.SetFocused(false);
  // Stores the surname written back earlier; the height given up with escape goes in unchanged.
  form.ds.Post();
  EXPECT_EQ(form.Stored(0), "DURAND");
  EXPECT_EQ(std::get<int64_t>(form.ds.rows[0].values[1]), 150);
}

TEST(DataSet, NavigationSkipsDeletedRowsAndKeepsTheRecordAtTheEnds) {
  MemoryDataSet ds(MemberDefs());
  for (const char* n : {"A", "B", "C", "D"}) ds.AddRow({std::string(n)});
  // Leaves B and D to be shown, with one hidden row before each.
  ds.rows[0].deleted = true;
  ds.rows[2].deleted = true;
  ds.Open();
  auto nom = [&] { return ds.FieldByName("NOM").AsString(); };
  EXPECT_EQ(nom(), "B");
  EXPECT_TRUE(ds.Bof());
  ds.Prior();
  EXPECT_EQ(nom(), "B");
  ds.Next();
  EXPECT_EQ(nom(), "D");
  // Standing on the last record is not yet the end: the end is reported once a move past it has
  // been tried, and D stays shown.
  EXPECT_FALSE(ds.Eof());
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(nom(), "D");
  ds.Prior();
  EXPECT_EQ(nom(), "B");
  ds.Last();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(nom(), "D");
  ds.First();
  // The return value is the number of steps really made: from B only D can be reached, so 1 for
  // five asked, and -1 on the way back.
  EXPECT_EQ(ds.MoveBy(5), 1);
  EXPECT_EQ(ds.MoveBy(-5), -1);
  // The count includes the deleted rows, unlike navigation, which skips them.
  EXPECT_EQ(ds.RecordCount(), 4);

  int walked = 0;
  // The usual walk visits B and D once each, since the end is set by the move that fails after D.
  for (ds.First(); !ds.Eof(); ds.Next()) ++walked;
  EXPECT_EQ(walked, 2);

  ds.rows[1].deleted = ds.rows[3].deleted = true;
  ds.Refresh();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.Eof() && ds.Bof());
  // With no record to show, the field still exists and reads as null.
  EXPECT_TRUE(ds.FieldByName("NOM").IsNull());
}

TEST(DataSet, AVanishedRecordMovesTheViewToANeighbour) {
  MemoryDataSet ds(MemberDefs());
  for (const char* n : {"A", "B", "C"}) ds.AddRow({std::string(n)});
  ds.Open();
  ds.Next();
  ds.rows[1].deleted = true;  // deleted elsewhere
  ds.Refresh();
  // The view goes to the record after the vanished one; when there is none, as for C below, it
  // goes back to the one before.
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "C");
  ds.rows[2].deleted = true;
  ds.Refresh();
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "A");
}

TEST(DataSet, BookmarksReturnAndCompare) {
  MemoryDataSet ds(MemberDefs());
  for (const char* n : {"A", "B", "C"}) ds.AddRow({std::string(n)});
  ds.Open();
  ds.Next();
  data::Bookmark b = ds.GetBookmark();
  ds.Last();
  ds.GotoBookmark(b);
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "B");
  EXPECT_EQ(ds.CompareBookmarks(b, ds.GetBookmark()), 0);
  EXPECT_EQ(ds.CompareBookmarks({}, {}), 0);
  // An empty bookmark sorts after a set one, and two empty ones are equal.
  EXPECT_EQ(ds.CompareBookmarks({}, b), 1);
  EXPECT_EQ(ds.CompareBookmarks(b, {}), -1);
  EXPECT_EQ(ds.CompareBookmarks(int64_t{1}, int64_t{3}), -1);
  ds.Insert();
  // The new record has no place in the store before it is posted, so there is nothing to return
  // to.
  EXPECT_FALSE(ds.GetBookmark());
}

TEST(DataSet, LocateScansWithPartialAndCaseInsensitiveKeys) {
  MemoryDataSet ds(MemberDefs());
  for (const char* n : {"MARTIN", "Dupont", "DURAND", "PETIT"}) ds.AddRow({std::string(n), int64_t{160}});
  ds.Open();
  // Starts from the end to show that the search looks from the first record and not from the
  // current one.
  ds.Last();
  data::LocateOptions both{true, true};
  EXPECT_TRUE(ds.Locate("NOM", Value{std::string("du")}, both));
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "Dupont");  // the first match in cursor order
  EXPECT_FALSE(ds.Locate("NOM", Value{std::string("DUR")}, {false, false}));
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "Dupont");  // not found: the record stays
  // The second option alone allows a partial key: DUR finds DURAND, but dur, tried below, finds
  // nothing because case still counts.
  EXPECT_TRUE(ds.Locate("NOM", Value{std::string("DUR")}, {false, true}));
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "DURAND");
  EXPECT_FALSE(ds.Locate("NOM", Value{std::string("dur")}, {false, true}));
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "DURAND");
  EXPECT_TRUE(ds.Locate("NOM", Value{std::string()}, {false, true}));
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "MARTIN");  // an empty partial key matches the first
  // Several fields are separated by a semicolon, with one value for each. The text 160 matches the
  // whole number 160.
  EXPECT_TRUE(ds.Locate("NOM;TAILLE", std::vector<Value>{std::string("PETIT"), std::string("160")}, {}));
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "PETIT");
  // One value for two fields finds nothing, even though PETIT exists.
  EXPECT_FALSE(ds.Locate("NOM;TAILLE", std::vector<Value>{std::string("PETIT")}, {}));
}

TEST(DataSet, DisabledControlsHearOneChangeWhenEnabledAgain) {
  MemoryDataSet ds(MemberDefs());
  for (const char* n : {"A", "B", "C"}) ds.AddRow({std::string(n)});
  data::DataSource source(&ds);
  controls::TextControlLink box;
  box.SetDataSource(&source);
  box.SetFieldName("NOM");
  int shown = 0;
  box.OnTextChanged = [&](const std::string&) { ++shown; };
  ds.Open();
  EXPECT_EQ(box.Text(), "A");
  // The opening has already told the box its first text; the count starts again from here.
  shown = 0;
  ds.DisableControls();
  ds.Next();
  ds.Next();
  EXPECT_EQ(box.Text(), "A");
  ds.EnableControls();
  EXPECT_EQ(box.Text(), "C");
  // Two moves were made while the controls were disabled, yet the box is told once and goes
  // straight from A to C.
  EXPECT_EQ(shown, 1);
  ds.Close();
  EXPECT_EQ(box.Text(), "");
  // Once the dataset is closed the box shows nothing and is tied to no field.
  EXPECT_EQ(box.GetField(), nullptr);
}

TEST(DataSet, FilterAndCalculatedFieldsUseTheirOwnStates) {
  MemoryDataSet ds(MemberDefs());
  for (int i = 0; i < 5; ++i) ds.AddRow({std::string(1, static_cast<char>('A' + i)), int64_t{150 + i}});
  data::Field& doubled = ds.AddCalculatedField("DOUBLE", data::FieldType::Integer);
  ds.AddField("NOM", data::FieldType::String, 20);
  ds.AddField("TAILLE", data::FieldType::Smallint);
  std::vector<DataSetState> seen;
  ds.OnCalcFields = [&](data::DataSet& d) {
    // Notes the state in which the dataset calls each handler, to be looked up after the walk.
    seen.push_back(d.State());
    doubled.SetAsInteger(d.FieldByName("TAILLE").AsInteger() * 2);
  };
  ds.OnFilterRecord = [&](data::DataSet& d, bool& accept) {
    seen.push_back(d.State());
    // Only odd heights pass: of 150 to 154 those are 151 and 153, members B and D.
    accept = d.FieldByName("TAILLE").AsInteger() % 2 == 1;
  };
  ds.Open();
  EXPECT_EQ(doubled.AsInteger(), 300);
  ds.SetFiltered(true);
  // A was shown and does not pass the filter, so the view moves on to B, whose calculated field
  // follows with 302.
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "B");
  EXPECT_EQ(doubled.AsInteger(), 302);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "D");
  EXPECT_EQ(ds.State(), DataSetState::Browse);
  EXPECT_NE(std::find(seen.begin(), seen.end(), DataSetState::Filter), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), DataSetState::CalcFields), seen.end());
  ds.SetFiltered(false);
  // Taking the filter off keeps the record shown instead of returning to the first.
  EXPECT_EQ(ds.FieldByName("NOM").AsString(), "D");
}

TEST(DataSet, EventsComeInTheirOrder) {
  MemoryDataSet ds(MemberDefs());
  ds.AddRow({std::string("A")});
  std::vector<std::string> log;
  // The log is captured by reference and the name by value, because the handler outlives the call
  // that made it.
  auto note = [&](const char* what) { return [&log, what](data::DataSet&) { log.push_back(what); }; };
  ds.BeforeEdit = note("BeforeEdit");
  ds.AfterEdit = note("AfterEdit");
  ds.BeforePost = note("BeforePost");
  ds.AfterPost = note("AfterPost");
  ds.BeforeScroll = note("BeforeScroll");
  ds.AfterScroll = note("AfterScroll");
  // The handlers are set before the opening, and the expected list begins with the edit: opening
  // raises none of these events.
  ds.Open();
  ds.Edit();
  ds.FieldByName("NOM").SetAsString("B");
  // There is a single record, so the view cannot move, yet the changed record is posted and both
  // scroll events still follow, after the post.
  ds.Next();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll",
                                           "AfterScroll"}));
}

}  // namespace
