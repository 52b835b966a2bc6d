// The member window end to end: the real start-up over a member table in a temporary folder,
// the boxes typed into, the commands run from the toolbar, the menu and their keys, every
// question and failure answered by scripted dialogs, and the table read back afterwards.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDate>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "app/application.h"
#include "app/association_window.h"
#include "app/main_window.h"
#include "app/page_controles.h"
#include "app/start_up.h"
#include "app/status_bar.h"
#include "app/toolbar_icon.h"
#include "association/alp_table.h"
#include "association/association_schema.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "main_window_start.h"
#include "members/member_messages.h"
#include "members/member_schema.h"
#include "members/member_table_check.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "platform/regional.h"
#include "support/program_member_table.h"
#include "support/find.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "ui/db_check_box.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_image.h"
#include "ui/db_memo.h"
#include "ui/db_radio_group.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {

using support::Find;
namespace {

using data::DataSetState;
using Record = std::map<std::string, std::string>;

// Field texts in the table are ANSI bytes while the literals in this source are UTF-8, so an
// accented literal has to pass through here before it is seeded or compared. Pure ASCII texts such
// as "MARTIN" have the same bytes in both and are used as they are.
std::string Ansi(const char* utf8) {
  return platform::Utf8ToAnsi(utf8);
}

// Binary mode keeps CR LF pairs and picture bytes as they lie on disk, which the byte-for-byte
// comparisons depend on. A file that cannot be opened reads as an empty string, so a match with
// non-empty text also proves that the file exists.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An existing file is emptied first. Binary mode writes the bytes unchanged, which matters for the
// deliberately damaged picture as well as for plain text.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Splits at CR LF pairs and gives one element more than there are pairs: empty text gives one
// empty line, and text ending in CR LF gives a last empty line. The fixed line numbers used on the
// member sheet rely on empty lines being kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The search resumes at + 2 to step over both bytes of the separator; a lone CR or LF stays
  // inside its line.
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Gives each test its own folder of tables, scripted dialogs and an error handler. A test seeds
// the table, calls Start, works on form, then reads the result back with Stored. form is null
// until Start has run, so the box lookups must come after it.
class MemberWindowTest : public ::testing::Test {
 protected:
  MemberWindowTest() {
    CreateStartUpTables(dir.path());
    std::error_code ec;
    // The current folder belongs to the whole process, not to the fixture, so the old one is kept
    // for the destructor to restore before the next test runs.
    previousFolder = std::filesystem::current_path(ec);
    // This overload throws on failure, so a test cannot run on with its sheet files going to some
    // other folder.
    std::filesystem::current_path(dir.path());  // where the member sheet is saved
  }

  // The destructor body runs before the members are destroyed, so the windows are gone and the
  // process has left the temporary folder by the time dir is destroyed. The error_code overload is
  // used because an exception must not leave a destructor.
  ~MemberWindowTest() override {
    windows.reset();
    std::error_code ec;
    std::filesystem::current_path(previousFolder, ec);
  }

  // Members written into the table before the window opens it (ANSI field texts).
  void Seed(const std::vector<Record>& records) { SeedMembers(dir.path(), records); }

  // Every live record as a fresh view reads it back from the files.
  std::vector<Record> Stored() {
    // A dataset of its own, opened on the files, sees what has been posted and not what is still
    // pending in the window. Tests use this to tell a stored change from one that is merely
    // displayed.
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, dir.path());
    view.Open();
    std::vector<Record> out;
    // Records come in the order of the view: surname order when the table has its index, as in
    // IndexedMemberWindowTest, otherwise the order in which they were added.
    for (view.First(); !view.Eof(); view.Next()) {
      Record record;
      for (int i = 0; i < view.FieldCount(); ++i) {
        data::Field& field = view.FieldAt(i);
        // Blobs are taken as raw bytes so that a photo can be compared with its file. The other
        // fields give their display text, which is why a stored weight reads "62,86" here although
        // the file holds a dot.
        record[field.FieldName()] = field.DataType() == data::FieldType::Blob ? field.AsString() : field.Text();
      }
      out.push_back(record);
    }
    view.Close();
    return out;
  }

  // An empty clock leaves the program on its own time; a test whose result depends on the year
  // passes a fixed one. The call fills both windows and form.
  void Start(std::function<double()> clock = {}) {
    StartMainWindow(dialogs, errors, dir.path(), windows, form, std::move(clock));
  }

  // Click and Trigger call this themselves, but Type does not: a test that depends on queued work
  // after typing has to call it before checking.
  static void Settle() { SettleEvents(); }

  DataSetState State() { return form->Dbf1().State(); }

  // Focus given this way does not select a line edit's text, so the keys are added at the cursor:
  // "Paul" and "e" give "Paule". A test that means to replace the text calls selectAll first, and
  // that selection survives setFocus.
  static void Type(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClicks(box, text);
  }

  // Sends a real press and release to the icon, so the toolbar's own handling runs. Several
  // toolbar commands do more than the menu entry of the same purpose, so Click and Trigger are not
  // interchangeable.
  void Click(ToolbarIcon* icon) {
    QTest::mouseClick(icon, Qt::LeftButton);
    Settle();
  }

  // Fires the action directly, without a menu or a key. Qt ignores trigger on a disabled action,
  // so a command that is wrongly disabled shows up as a missing effect.
  void Trigger(QAction* action) {
    action->trigger();
    Settle();
  }

  // Filters what the dialogs have recorded since the start or the last Clear, keeping the order
  // shown. The count is cumulative, so a later check in the same test expects the earlier boxes
  // too.
  std::vector<ui::ShownBox> Boxes(ui::BoxKind kind) const {
    std::vector<ui::ShownBox> out;
    for (const ui::ShownBox& box : dialogs.boxes())
      if (box.kind == kind) out.push_back(box);
    return out;
  }

  // The order of these members matters, since they are destroyed in reverse: errors holds on to
  // dialogs and must follow it, windows use both and come after them, and dir, which holds the
  // files, goes last.
  testing_support::TempDir dir;
  std::filesystem::path previousFolder;
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  std::unique_ptr<Windows> windows;
  // Set by Start and not to be used once windows has been reset.
  MainWindow* form = nullptr;
};

// Fields left out here are empty in the table, and several tests count on that: no certificate
// gives the greyed check box, and no total gives a sheet line with the currency sign alone.
const Record kMartin = {{"NOM", "MARTIN"}, {"PRENOM", "Paul"}, {"TAILLE", "180"}, {"COTENFANT", "25"},
                        {"NATION", Ansi("Française")}, {"CATEGORIE", Ansi("Séniors")}, {"PHOTOS", "Vrai"}};
// Sorts after MARTIN by surname and is seeded after him, so the expected order is the same with
// and without the surname index.
const Record kRobert = {{"NOM", "ROBERT"}, {"PRENOM", "Lucie"}, {"PHONE", "0320000000"}};

// Checks one box of each kind against kMartin, then moves one member on to show that the boxes,
// the sheet and the grid row change together.
TEST_F(MemberWindowTest, StartUpShowsTheFirstMemberInEveryBoxWithTheGridFocused) {
  Seed({kMartin, kRobert});
  Start();
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "MARTIN");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "Paul");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditTAILLE")->text(), "180");
  EXPECT_EQ(Find<ui::DbComboBox>(form, "DBComboBox1")->currentText(), "Française");
  // Items count from 0, so 7 is the eighth of the group's nine; it is found by matching the stored
  // text "Séniors".
  EXPECT_EQ(Find<ui::DbRadioGroup>(form, "DBRadioGroup2")->ItemIndex(), 7);
  // The box shows capitals, accent included, while the field keeps "Séniors": display and stored
  // text differ for this field.
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditCATEGORIE")->text(), "SÉNIORS");
  EXPECT_EQ(Find<ui::DbCheckBox>(form, "DBCheckBox1")->checkState(), Qt::Checked);
  EXPECT_EQ(Find<ui::DbCheckBox>(form, "DBCheckBox2")->checkState(), Qt::PartiallyChecked);  // empty field: greyed
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 2);
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().Link().CurrentRow(), 0);
  EXPECT_EQ(QApplication::focusWidget(), Find<ui::DbGrid>(form, "DBGrid1"));
  // The grid's columns: the icon, the surname and the first name.
  EXPECT_EQ(
      Find<ui::DbGrid>(form, "DBGrid1")->Model().data(Find<ui::DbGrid>(form, "DBGrid1")->Model().index(0, 0)),
      QVariant());
  // Column 0 holds the icon and has no text, so the surname is in column 1. Row 1 is the second
  // member although the first is the current one.
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")
                ->Model()
                .data(Find<ui::DbGrid>(form, "DBGrid1")->Model().index(1, 1))
                .toString(),
            "ROBERT");
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->columnWidth(0), 20);
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->columnWidth(1), 140);
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->columnWidth(2), 111);
  // The sheet follows the member shown.
  EXPECT_EQ(Lines(form->SheetText()).size(), 37u);
  EXPECT_EQ(Lines(form->SheetText())[0], "Nom : MARTIN");
  Trigger(Find<QAction>(form, "Suivant1"));
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "ROBERT");
  EXPECT_EQ(Lines(form->SheetText())[0], "Nom : ROBERT");
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().Link().CurrentRow(), 1);
  // Questions, errors and failures are all recorded in one list, so an empty list shows that
  // nothing interrupted the start or the move.
  EXPECT_TRUE(dialogs.boxes().empty());
}

// Moves with the menu actions, a mouse click and a key, and checks at the end that the edit state
// which comes with showing a member has written nothing.
TEST_F(MemberWindowTest, NavigationFollowsTheGridAndTheSurnameBoxPutsTheViewInEdit) {
  std::vector<Record> seven;
  for (const char* name : {"A1", "A2", "A3", "A4", "A5", "A6", "A7"}) seven.push_back({{"NOM", name}});
  Seed(seven);
  Start();
  // The surname shown changed from nothing to the first member's: the view is in edit state.
  EXPECT_EQ(State(), DataSetState::Edit);
  struct Step {
    const char* action;
    const char* shown;
  };
  // Avancer1 and Reculer1 move five members: from A7 back to A2, from A2 on to A7, from A1 on to
  // A6. Suivant1 on A7 and Precedent1 on A1 stay where they are. The steps run in sequence, so
  // changing one changes what the following ones should show.
  const Step steps[] = {{"Dernier1", "A7"}, {"Suivant1", "A7"},   {"Reculer1", "A2"}, {"Avancer1", "A7"},
                        {"Premier1", "A1"}, {"Precedent1", "A1"}, {"Avancer1", "A6"}, {"Suivant1", "A7"}};
  for (const Step& step : steps) {
    Trigger(Find<QAction>(form, step.action));
    EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), step.shown)
        << Find<QAction>(form, step.action)->objectName().toStdString();
  }
  // A click in the grid shows that member.
  const QRect third =
      Find<ui::DbGrid>(form, "DBGrid1")->visualRect(Find<ui::DbGrid>(form, "DBGrid1")->Model().index(2, 1));
  // The click goes to the viewport because that is the widget which receives an item view's mouse
  // events, and visualRect gives its coordinates relative to it.
  QTest::mouseClick(Find<ui::DbGrid>(form, "DBGrid1")->viewport(), Qt::LeftButton, {}, third.center());
  Settle();
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "A3");
  EXPECT_EQ(QApplication::focusWidget(), Find<ui::DbGrid>(form, "DBGrid1"));
  // Keys F1 to F4 reach the same commands.
  QTest::keyClick(Find<ui::DbGrid>(form, "DBGrid1"), Qt::Key_F4);
  // F4 is sent while A3 is current, so reaching A7 shows the move to the last member.
  Settle();
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "A7");
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_EQ(Stored().size(), 7u);  // nothing was written by moving around
}

// The member table with its production index, so the grid shows surname order.
class IndexedMemberWindowTest : public MemberWindowTest {
 protected:
  // The base constructor has already created the tables, so the index is added to an empty member
  // table before a test seeds it. The members seeded afterwards then appear in surname order.
  IndexedMemberWindowTest() { testing_support::AddSurnameIndex(dir.path()); }

  // Scrolls the view without changing the current member, which leaves the current row out of
  // sight: the situation a click then has to cope with.
  void ScrollToTop(int row) {
    Find<ui::DbGrid>(form, "DBGrid1")
        ->scrollTo(Find<ui::DbGrid>(form, "DBGrid1")->Model().index(row, 1), QAbstractItemView::PositionAtTop);
    Settle();
  }
  void ClickRow(int row) {
    const QRect cell = Find<ui::DbGrid>(form, "DBGrid1")
                           ->visualRect(Find<ui::DbGrid>(form, "DBGrid1")->Model().index(row, 1));
    // A row that is scrolled out has a rectangle outside the viewport, and a click there would
    // prove nothing. ASSERT_TRUE returns from this helper alone, so the calling test continues to
    // its own checks.
    ASSERT_TRUE(Find<ui::DbGrid>(form, "DBGrid1")->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(Find<ui::DbGrid>(form, "DBGrid1")->viewport(), Qt::LeftButton, {}, cell.center());
    Settle();
  }
};

// The click makes the window leave the record being edited first, and that may reorder the rows
// between the mouse press and the move. The member that was under the mouse must be shown, not the
// one which ends up at the same row number.
TEST_F(IndexedMemberWindowTest, AClickOnARowScrolledIntoViewShowsThatMemberWhateverLeavingTheEditDoes) {
  std::vector<Record> sixty;
  // Seeded from M59 down to M00, so the record order is the reverse of the surname order and the
  // checks pass only with the index in use. Two digits make alphabetical order agree with
  // numerical order.
  for (int i = 59; i >= 0; --i) {
    char name[8];
    std::snprintf(name, sizeof name, "M%02d", i);
    sixty.push_back({{"NOM", name}});
  }
  Seed(sixty);
  Start();
  ASSERT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "M00");
  // The edit every shown member starts is dropped; the grid had scrolled away from its row.
  ASSERT_EQ(State(), DataSetState::Edit);
  ScrollToTop(40);
  ClickRow(45);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "M45");
  // The dropped edit changed no surname, so no row moved and M45 is still at row 45.
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().Link().CurrentRow(), 45);
  // A changed surname is posted and its member moves to the end, across the row clicked.
  Find<ui::DbEdit>(form, "EditNOM")->setFocus();
  Find<ui::DbEdit>(form, "EditNOM")->selectAll();
  // M45 is being renamed; the edit stays pending until the click below makes the window leave the
  // record.
  QTest::keyClicks(Find<ui::DbEdit>(form, "EditNOM"), "ZZ");
  ScrollToTop(35);
  ClickRow(50);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "M50");
  // When clicked, M50 was at row 50. Posting "ZZ" takes M45 out of row 45 and puts it at the end,
  // so the rows after it move up by one and M50 lands on row 49.
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().Link().CurrentRow(), 49);
  // And across it the other way: M50 becomes the first.
  Find<ui::DbEdit>(form, "EditNOM")->setFocus();
  Find<ui::DbEdit>(form, "EditNOM")->selectAll();
  // "A" sorts before M00, so this time the renamed member travels to row 0.
  QTest::keyClicks(Find<ui::DbEdit>(form, "EditNOM"), "A");
  ScrollToTop(20);
  ClickRow(30);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "M30");
  // M50 leaves row 49 for row 0, which pushes the rows in between down by one: M30, clicked at row
  // 30, is now at row 31.
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().Link().CurrentRow(), 31);
  std::vector<std::string> names;
  for (const Record& r : Stored()) names.push_back(r.at("NOM"));
  // A count of exactly one shows both that the rename reached the file and that moving the member
  // in the index did not list it twice.
  EXPECT_EQ(std::count(names.begin(), names.end(), "ZZ"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "A"), 1);
  EXPECT_TRUE(dialogs.boxes().empty());
}

// The table stays empty, since names, bindings, pick lists and positions do not depend on a member
// being shown.
TEST_F(MemberWindowTest, EveryBoxIsNamedAndBoundToItsField) {
  Start();
  const std::pair<const char*, const char*> boxes[] = {
      {"EditNOM", "NOM"},           {"EditPRENOM", "PRENOM"},       {"EditNAISSANCE", "NAISSANCE"},
      {"DBComboBox1", "NATION"},    {"DBComboBox2", "PROFESSION"},  {"EditTAILLE", "TAILLE"},
      {"EditIDEAL", "POIDS"},       {"EditADRESSE", "ADRESSE"},     {"EditCODE", "CODE"},
      {"EditVILLE", "VILLE"},       {"EditPHONE", "PHONE"},         {"EditFAX", "FAX"},
      {"EditMAIL", "MAIL"},         {"EditPHOTOS", "PHOTOS"},       {"EditCERTIFICAT", "CERTIFICAT"},
      {"EditPARENTAL", "AUTORISAT1"}, {"EditCOMPETITION", "AUTORISAT2"}, {"EditMUTUELLE", "MUTUELLE"},
      {"EditEnfants", "COTENFANT"}, {"EditADULTES", "COTADULTE"},   {"EditLICENCE", "LICENCE"},
      {"EditFORFAIT", "FORFAIT"},   {"EditPASSEPORT", "PASSEPORT"}, {"EditREDUCTION", "REDUCTION"},
      {"EditTOTAL", "TOTAL"},       {"DBMemo2", "CONTACTS"},        {"DBMemo1", "RESULTATS"},
      {"EditSAISON", "SAISON"},     {"EditCATEGORIE", "CATEGORIE"}, {"EditCEINTURES", "CEINTURES"},
      {"DBComboBox4", "SEXE"},      {"EditACTUEL", "ACTUEL"}};
  for (const auto& [name, field] : boxes) {
    // The boxes of this list have different classes, so they are looked up as plain widgets, and
    // the assertion names the one that is missing.
    QWidget* box = form->findChild<QWidget*>(name);
    ASSERT_NE(box, nullptr) << name;
    std::string bound;
    // At most one of the three casts succeeds. A box of another class leaves bound empty and fails
    // the comparison, so a new kind of box needs its own cast here.
    if (auto* edit = qobject_cast<ui::DbEdit*>(box)) bound = edit->Link().FieldName();
    if (auto* combo = qobject_cast<ui::DbComboBox*>(box)) bound = combo->Link().FieldName();
    if (auto* memo = qobject_cast<ui::DbMemo*>(box)) bound = memo->Link().FieldName();
    EXPECT_EQ(bound, field) << name;
  }
  // The picture, the radio groups and the check boxes are checked separately because their classes
  // are not among the three casts above. DBRadioGroup4 and EditCEINTURES share one field, as do
  // DBCheckBox5 and EditMUTUELLE.
  EXPECT_EQ(Find<ui::DbImage>(form, "DBImage1")->Link().FieldName(), "IMAGEKAR");
  EXPECT_EQ(Find<ui::DbImage>(form, "DBImage1")->parentWidget(), Find<QWidget>(form, "TabSheet1"));
  EXPECT_EQ(Find<ui::DbImage>(form, "DBImage1")->geometry(), QRect(306, 12, 122, 131));
  EXPECT_EQ(Find<ui::DbRadioGroup>(form, "DBRadioGroup4")->Link().FieldName(), "CEINTURES");
  EXPECT_EQ(Find<ui::DbCheckBox>(form, "DBCheckBox5")->Link().FieldName(), "MUTUELLE");
  // Pick lists: the sex list admits no typing; the fee lists are built with the comma.
  EXPECT_FALSE(Find<ui::DbComboBox>(form, "DBComboBox4")->isEditable());
  EXPECT_EQ(Find<ui::DbComboBox>(form, "DBComboBox4")->count(), 2);
  EXPECT_EQ(Find<ui::DbComboBox>(form, "DBComboBox4")->maxVisibleItems(), 10);
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")->maxVisibleItems(), 8);
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditLICENCE")->count(), 8);
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditLICENCE")->itemText(0), "15,00");
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")->itemText(0), "2000");
  // The last season is found by counting from the end, because the length of the list grows with
  // the current year.
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")
                ->itemText(Find<ui::DbComboBox>(form, "EditSAISON")->count() - 1),
            QString::number(platform::DecodeDate(platform::Today()).year + 1));
  EXPECT_EQ(Find<ui::DbRadioGroup>(form, "DBRadioGroup2")->Link().Items().size(), 9u);
  EXPECT_EQ(Find<ui::DbRadioGroup>(form, "DBRadioGroup4")->Link().Items().size(), 11u);
  // The hidden boxes sit outside the client area and take no focus.
  for (QWidget* hidden : std::initializer_list<QWidget*>{Find<ui::DbEdit>(form, "EditPHOTOS"),
                                                         Find<ui::DbEdit>(form, "EditCATEGORIE"),
                                                         Find<QPlainTextEdit>(form, "RichEdit1")})
    EXPECT_FALSE(form->centralWidget()->rect().intersects(hidden->geometry())) << hidden->objectName().toStdString();
}

// Follows one new member from the toolbar icon through typing and both calculations to the record
// in the file and its row in the grid.
TEST_F(MemberWindowTest, NewFromTheToolbarPrefillsTypesValidatesAndComputes) {
  Seed({kMartin});
  Start();
  // Starting from another page makes the return to the first page visible.
  Find<app::PageControles>(form, "PageControl1")->setCurrentWidget(Find<QWidget>(form, "TabSheet3"));
  // A text put there by hand, so that its disappearance after validation can be seen.
  Find<app::StatusBar>(form, "StatusBar1")->setText("12 fiches");
  Click(Find<app::ToolbarIcon>(form, "ToolNouveau"));
  EXPECT_EQ(State(), DataSetState::Insert);
  EXPECT_EQ(Find<app::PageControles>(form, "PageControl1")->currentWidget(), Find<QWidget>(form, "TabSheet1"));
  EXPECT_EQ(QApplication::focusWidget(), Find<ui::DbEdit>(form, "EditNOM"));
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")->currentText(), QString::number(QDate::currentDate().year()));
  EXPECT_EQ(Find<ui::DbComboBox>(form, "DBComboBox1")->currentText(), "Française");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "");

  // Typed in small letters on purpose: the surname box turns them all into capitals, the first
  // name box just the first one.
  Type(Find<ui::DbEdit>(form, "EditNOM"), "dupont");
  Type(Find<ui::DbEdit>(form, "EditPRENOM"), "jean");
  Type(Find<ui::DbEdit>(form, "EditTAILLE"), "170");
  Type(Find<ui::DbComboBox>(form, "EditEnfants"), "25,00");
  Type(Find<ui::DbComboBox>(form, "EditADULTES"), "30,00");
  Type(Find<ui::DbComboBox>(form, "EditLICENCE"), "15,00");
  Type(Find<ui::DbComboBox>(form, "EditFORFAIT"), "5,00");
  Type(Find<ui::DbComboBox>(form, "EditPASSEPORT"), "15,00");
  Type(Find<ui::DbComboBox>(form, "EditREDUCTION"), "5,00");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "DUPONT");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "Jean");
  // The two calculations the toolbar's Validate runs, seen before the post rounds them.
  Find<QPushButton>(form, "ButtonPOIDS")->click();
  // The total adds the fees and takes off the reduction: 25 + 30 + 15 + 5 + 15 - 5 = 85. It is
  // shown without decimals when there are none.
  Find<QPushButton>(form, "ButtonCOTISATION")->click();
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditIDEAL")->text(), "62,8575");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditTOTAL")->text(), "85");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditACTUEL")->text(), "00,00");  // the empty current weight is filled
  Click(Find<app::ToolbarIcon>(form, "ToolValider"));
  // The calculated 62,8575 became 62,86 when it was posted, because the field keeps two decimals,
  // and the sheet shows the stored value.
  EXPECT_EQ(Lines(form->SheetText())[17], Ansi("Poids idéal : 62,86 kg"));
  EXPECT_TRUE(Boxes(ui::BoxKind::Failure).empty());
  std::vector<Record> stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  // Picks the new member by name, so the test does not depend on where the record is listed.
  const Record& added = stored[0]["NOM"] == "DUPONT" ? stored[0] : stored[1];
  EXPECT_EQ(added.at("NOM"), "DUPONT");
  EXPECT_EQ(added.at("PRENOM"), "Jean");
  EXPECT_EQ(added.at("SAISON"), std::to_string(QDate::currentDate().year()));
  EXPECT_EQ(added.at("NATION"), Ansi("Française"));
  EXPECT_EQ(added.at("TAILLE"), "170");
  EXPECT_EQ(added.at("TOTAL"), "85");
  EXPECT_EQ(added.at("POIDS"), "62,86");  // as the field's two decimals keep it
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->text(), "");
  // The new member is listed and is the current one.
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 2);
  // The row is asked of the grid's link rather than assumed; the test requires that it is the new
  // member's, wherever that is listed.
  const int row = Find<ui::DbGrid>(form, "DBGrid1")->Model().Link().CurrentRow();
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")
                ->Model()
                .data(Find<ui::DbGrid>(form, "DBGrid1")->Model().index(row, 1))
                .toString(),
            "DUPONT");
}

// Runs the calculations through their buttons and the toolbar for three sets of fees, then shows
// with the menu's command that posting alone leaves both results empty.
TEST_F(MemberWindowTest, FeeTotalsFromTheToolbarOnly) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> fees;
    const char* total;
  };
  // An empty fee counts as zero, so a single 12,5 is the whole total and no fee at all gives 0.
  // The reduction may exceed the fees: 10 - 15 gives -5 and is not cut off at zero.
  const Case cases[] = {
      {{{"EditEnfants", "12,5"}}, "12,5"},
      {{{"EditEnfants", "10"}, {"EditREDUCTION", "15"}}, "-5"},
      {{}, "0"},
  };
  Start();
  for (const Case& c : cases) {
    Trigger(Find<QAction>(form, "Nouveau1"));
    // A surname is required before a member can be validated; its value plays no part in the sums.
    Type(Find<ui::DbEdit>(form, "EditNOM"), "X");
    for (const auto& [box, text] : c.fees) Type(Find<ui::DbComboBox>(form, box), text);
    Find<QPushButton>(form, "ButtonPOIDS")->click();
    Find<QPushButton>(form, "ButtonCOTISATION")->click();
    EXPECT_EQ(Find<ui::DbEdit>(form, "EditTOTAL")->text(), c.total);
    // With no height there is nothing to calculate from: the result is 0 and the empty height box
    // is filled with "000".
    EXPECT_EQ(Find<ui::DbEdit>(form, "EditIDEAL")->text(), "0");
    EXPECT_EQ(Find<ui::DbEdit>(form, "EditTAILLE")->text(), "000");
    // Checked in the first case, where one fee alone was typed: the calculation fills the fee
    // boxes left empty with "00,00".
    if (c.fees.size() == 1) {
      EXPECT_EQ(Find<ui::DbComboBox>(form, "EditADULTES")->currentText(), "00,00");
    }
    Click(Find<app::ToolbarIcon>(form, "ToolValider"));
    // The toolbar calculates again before it posts, so the zeros filled in by the first
    // calculation must not change the total.
    EXPECT_EQ(Find<ui::DbEdit>(form, "EditTOTAL")->text(), c.total);
  }
  EXPECT_TRUE(Boxes(ui::BoxKind::Failure).empty());
  // One member for each of the three cases, in a table that began empty.
  EXPECT_EQ(Stored().size(), 3u);

  // The menu's Validate posts without computing.
  Trigger(Find<QAction>(form, "Nouveau1"));
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")->currentText(), "");  // no pre-filling from the menu
  Type(Find<ui::DbEdit>(form, "EditNOM"), "Y");
  Type(Find<ui::DbEdit>(form, "EditTAILLE"), "170");
  Type(Find<ui::DbComboBox>(form, "EditEnfants"), "25");
  Trigger(Find<QAction>(form, "Validerlesmodifications1"));
  // Height and a fee were both typed, so the empty results show that the menu's command did not
  // calculate, not that there was nothing to calculate.
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditIDEAL")->text(), "");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditTOTAL")->text(), "");
  EXPECT_EQ(Stored().size(), 4u);
}

// Besides the choices made, the record carries values that no list or box here offers; they must
// come through the post unchanged.
TEST_F(MemberWindowTest, ListChoicesRadioGroupsAndCheckBoxesStoreTheirTexts) {
  Record odd = kMartin;
  odd["PRATIQUE"] = "libre";
  odd["NUMERO"] = "0042";
  odd["CEINTURES"] = "Ceinture rouge";  // no item of the list: none selected
  Seed({odd});
  Start();
  EXPECT_EQ(Find<ui::DbRadioGroup>(form, "DBRadioGroup4")->ItemIndex(), -1);
  Find<app::PageControles>(form, "PageControl1")->setCurrentWidget(Find<QWidget>(form, "TabSheet2"));
  Settle();
  // Buttons count from 0, so this is the third category.
  Find<ui::DbRadioGroup>(form, "DBRadioGroup2")->Button(2)->click();  // "Pupilles"
  Find<ui::DbCheckBox>(form, "DBCheckBox2")->click();                 // greyed: a click ticks it
  Find<ui::DbCheckBox>(form, "DBCheckBox1")->click();                 // ticked: cleared
  // The item carries two trailing spaces and findText compares the whole text by default, so the
  // spaces are part of the search.
  const int french = Find<ui::DbComboBox>(form, "DBComboBox1")->findText("Française  ");
  ASSERT_GE(french, 0);
  // Emitting the signal stands for picking the item with the mouse, without opening the list.
  Find<ui::DbComboBox>(form, "DBComboBox1")->activated(french);
  Find<ui::DbComboBox>(form, "DBComboBox4")->activated(0);  // "Masculin"
  EXPECT_EQ(Find<ui::DbCheckBox>(form, "DBCheckBox2")->checkState(), Qt::Checked);
  Trigger(Find<QAction>(form, "Validerlesmodifications1"));
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditCATEGORIE")->text(), "PUPILLES");

  const Record stored = Stored()[0];
  EXPECT_EQ(stored.at("CATEGORIE"), "Pupilles");
  EXPECT_EQ(stored.at("CERTIFICAT"), "Vrai");
  EXPECT_EQ(stored.at("PHOTOS"), "Faux");
  EXPECT_EQ(stored.at("SEXE"), "Masculin");
  // The list item brings its trailing spaces along, so only the name is compared: nine bytes in
  // ANSI, where "ç" takes one byte.
  EXPECT_EQ(stored.at("NATION").substr(0, 9), Ansi("Française"));
  // The belt matched no item, so the group showed no selection, yet posting the other changes has
  // not cleared the field.
  EXPECT_EQ(stored.at("CEINTURES"), "Ceinture rouge");
  EXPECT_EQ(stored.at("PRATIQUE"), "libre");
  EXPECT_EQ(stored.at("NUMERO"), "0042");
  std::vector<std::string> lines = Lines(form->SheetText());
  EXPECT_EQ(lines[18], Ansi("Catégorie : PUPILLES"));
  EXPECT_EQ(lines[19], "Ceinture : CEINTURE ROUGE");
  EXPECT_EQ(lines[30], Ansi("Certificat médical de moins de 3 mois : Vrai"));
}

// Covers both ways of leaving an edit: Cancel drops it, while moving to another member posts it
// without being asked.
TEST_F(MemberWindowTest, ModifyThenCancelPutsTheStoredValuesBack) {
  Seed({kMartin});
  Start();
  Click(Find<app::ToolbarIcon>(form, "ToolModifier"));
  EXPECT_EQ(State(), DataSetState::Edit);
  // Type sets the focus but keeps this selection, so "Pierre" replaces "Paul" instead of being
  // added to it.
  Find<ui::DbEdit>(form, "EditPRENOM")->selectAll();
  Type(Find<ui::DbEdit>(form, "EditPRENOM"), "Pierre");
  Type(Find<ui::DbEdit>(form, "EditPHONE"), "0611");
  Click(Find<app::ToolbarIcon>(form, "ToolAnnuler"));
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "Paul");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPHONE")->text(), "");
  EXPECT_EQ(Stored()[0].at("PRENOM"), "Paul");

  // Typing starts editing on its own; moving away stores the change without Validate.
  Seed({kRobert});
  // The second member went straight into the files through Seed while the window was open, so the
  // window has to read the table again before it can move there.
  form->Dbf1().Refresh();  // the member added behind the window's back
  Settle();
  Find<ui::DbEdit>(form, "EditPHONE")->setFocus();
  Type(Find<ui::DbEdit>(form, "EditPHONE"), "0612");
  Trigger(Find<QAction>(form, "Dernier1"));
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "ROBERT");
  // Record 0 is MARTIN, the member left behind, which shows that the typed phone number went to
  // him and not to the member moved to.
  EXPECT_EQ(Stored()[0].at("PHONE"), "0612");
}

// Answers No through the menu, then Yes through the toolbar, and compares what the file, the grid
// and the status text show after each.
TEST_F(MemberWindowTest, DeleteAsksAndRefreshesWhateverTheAnswer) {
  Seed({kMartin, kRobert});
  Start();
  Find<app::StatusBar>(form, "StatusBar1")->setText("2 fiches");
  // The question is asked and answered inside Trigger, so the answer must be queued before the
  // command runs.
  dialogs.AnswerNext(false);
  Trigger(Find<QAction>(form, "Supprimerlafiche1"));
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Question);
  EXPECT_EQ(dialogs.boxes()[0].text, "Voulez-vous supprimer cet enregistrement ?         ");
  EXPECT_EQ(Stored().size(), 2u);
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->text(), "2 fiches");  // the menu's delete leaves the status text

  dialogs.AnswerNext(true);
  Click(Find<app::ToolbarIcon>(form, "ToolSupprimer"));
  std::vector<Record> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  // MARTIN was the current member, so he is the one deleted, and the window moves to the member
  // that is left.
  EXPECT_EQ(stored[0].at("NOM"), "ROBERT");
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 1);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "ROBERT");
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->text(), "");
  // No scripted answer is left over, so both deletions did ask.
  EXPECT_TRUE(dialogs.Exhausted());
}

// The deletion only marks the record: " Récupérer la fiche" brings the member deleted last
// back, in its place in surname order, and the index agrees with the table afterwards.
TEST_F(IndexedMemberWindowTest, TheMemberDeletedLastComesBackWithItsIndexKey) {
  // Added out of surname order: the index lists DUBOIS, MARTIN, ROBERT, which makes ROBERT the
  // last member and his position after recovery a test of the index.
  Seed({kMartin, kRobert, {{"NOM", "DUBOIS"}, {"PRENOM", "Anne"}}});
  Start();
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Recupererlafiche1"));  // nothing deleted yet
  ASSERT_EQ(Boxes(ui::BoxKind::Information).size(), 1u);
  EXPECT_EQ(Boxes(ui::BoxKind::Information)[0].text, QString::fromUtf8("Aucune fiche supprimée à récupérer.         "));
  // Starts the record of boxes afresh, so that the single information box expected at the end
  // comes from the second recovery and not from this one.
  dialogs.Clear();

  Trigger(Find<QAction>(form, "Dernier1"));
  ASSERT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "ROBERT");
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Supprimerlafiche1"));
  ASSERT_EQ(Stored().size(), 2u);
  ASSERT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 2);
  // Moves away from where the deletion took place, so that showing ROBERT afterwards is the work
  // of the recovery and not of the position.
  Trigger(Find<QAction>(form, "Premier1"));

  Trigger(Find<QAction>(form, "Recupererlafiche1"));
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "ROBERT");
  EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->text(), QString::fromUtf8(" Fiche récupérée"));
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 3);
  std::vector<Record> stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2].at("NOM"), "ROBERT");  // surname order: the index holds its key
  EXPECT_EQ(stored[2].at("PRENOM"), "Lucie");
  // Once only: it is no longer deleted.
  Trigger(Find<QAction>(form, "Recupererlafiche1"));
  // The second recovery finds nothing deleted and says so again; the first, successful one showed
  // no information box.
  EXPECT_EQ(Boxes(ui::BoxKind::Information).size(), 1u);
  EXPECT_TRUE(Boxes(ui::BoxKind::Failure).empty());
  // The window's own table handles are closed before the files are verified, and the view that
  // checks them is opened read-only so that the check itself changes nothing.
  windows.reset();
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, dir.path());
  view.SetReadOnly(true);
  view.Open();
  const members::TableVerdict verdict = members::VerifyMemberTable(*view.GetDbfFile());
  EXPECT_EQ(verdict.state, members::TableState::kSound) << verdict.Summary();
}

// The town and profession boxes propose, by their first letters in any case, what the table
// already holds; a text chosen is stored as if typed.
TEST_F(MemberWindowTest, TheTownAndProfessionBoxesProposeWhatTheTableHolds) {
  // LILLE occurs twice, once beside a profession and once without, to show that a repeated town is
  // proposed once and that empty professions are left out.
  Seed({{{"NOM", "A"}, {"VILLE", "LILLE"}, {"PROFESSION", "Professeur"}},
        {{"NOM", "B"}, {"VILLE", "Lens"}, {"PROFESSION", "Pompier"}},
        {{"NOM", "C"}, {"VILLE", "LILLE"}},
        {{"NOM", "D"}, {"VILLE", "Roubaix"}}});
  Start();
  struct Case {
    const char* box;
    const char* typed;
    QStringList proposed;
  };
  // The prefix is matched without regard to case, and the proposals are sorted the same way: "l"
  // gives Lens before LILLE. A prefix nobody uses gives an empty list rather than the full one.
  const Case cases[] = {{"EditVILLE", "l", {"Lens", "LILLE"}},
                        {"EditVILLE", "ro", {"Roubaix"}},
                        {"DBComboBox2", "P", {"Pompier", "Professeur"}},
                        {"DBComboBox2", "x", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box << " " << c.typed);
    auto* box = Find<ui::DbComboBox>(form, c.box);
    box->lineEdit()->setFocus();
    // The text already in the box is selected so that the keys replace it; otherwise they would
    // extend the stored town and the prefix would be wrong.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), c.typed);
    Settle();
    ASSERT_NE(box->completer(), nullptr);
    QStringList proposed;
    // setCurrentRow returns false as soon as the row does not exist, which ends the loop after the
    // last proposal.
    for (int i = 0; box->completer()->setCurrentRow(i); ++i) proposed << box->completer()->currentCompletion();
    EXPECT_EQ(proposed, c.proposed);
  }
  // Chosen from the list: stored with the member.
  auto* town = Find<ui::DbComboBox>(form, "EditVILLE");
  town->lineEdit()->setFocus();
  town->lineEdit()->selectAll();
  QTest::keyClicks(town->lineEdit(), "rou");
  Settle();
  ASSERT_TRUE(town->completer()->popup()->isVisible());
  // The keys are sent to the popup because it takes the keyboard while it is open: Down selects
  // the first proposal and Return accepts it.
  QTest::keyClick(town->completer()->popup(), Qt::Key_Down);
  QTest::keyClick(town->completer()->popup(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(town->lineEdit()->text(), "Roubaix");
  Trigger(Find<QAction>(form, "Validerlesmodifications1"));
  // The first member held LILLE, so Roubaix can only have come from the list.
  EXPECT_EQ(Stored()[0].at("VILLE"), "Roubaix");
  EXPECT_TRUE(dialogs.boxes().empty());
}

// The refusal must leave the pending record as it is, both for a new member and for an existing
// one whose surname was wiped, so that the user can correct it or cancel.
TEST_F(MemberWindowTest, AnEmptySurnameOnValidateIsRefusedAndWhatWasTypedStays) {
  Seed({kMartin});
  Start();
  QTest::keyClick(Find<ui::DbGrid>(form, "DBGrid1"), Qt::Key_N, Qt::ControlModifier);
  Settle();
  Type(Find<ui::DbEdit>(form, "EditPRENOM"), "sans nom");
  // Validating from the second page shows that the refusal brings back the page holding the
  // surname box.
  Find<PageControles>(form, "PageControl1")->setCurrentWidget(Find<QWidget>(form, "TabSheet2"));
  QTest::keyClick(Find<ui::DbEdit>(form, "EditTAILLE"), Qt::Key_E, Qt::ControlModifier);
  Settle();
  std::vector<ui::ShownBox> errorsShown = Boxes(ui::BoxKind::Error);
  ASSERT_EQ(errorsShown.size(), 1u);
  EXPECT_EQ(errorsShown[0].title, "Erreur");
  EXPECT_EQ(errorsShown[0].text, "Le nom de l' adhérent est indispensable !            ");
  // Still the new member, on the first page, the surname box ready for the name.
  EXPECT_EQ(State(), DataSetState::Insert);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "Sans nom");
  EXPECT_EQ(Find<PageControles>(form, "PageControl1")->currentWidget(), Find<QWidget>(form, "TabSheet1"));
  EXPECT_EQ(QApplication::focusWidget(), Find<ui::DbEdit>(form, "EditNOM"));
  EXPECT_EQ(Stored().size(), 1u);
  // No setFocus here: the keys go to the surname box that the refusal has just focused.
  QTest::keyClicks(Find<ui::DbEdit>(form, "EditNOM"), "DUBOIS");
  Trigger(Find<QAction>(form, "Validerlesmodifications1"));
  std::vector<Record> stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  const Record& dubois = stored[0].at("NOM") == "DUBOIS" ? stored[0] : stored[1];
  EXPECT_EQ(dubois.at("NOM"), "DUBOIS");
  EXPECT_EQ(dubois.at("PRENOM"), "Sans nom");

  // An edited member whose surname was wiped keeps its other changes until cancelled.
  Trigger(Find<QAction>(form, "Premier1"));
  // Read from the boxes instead of written out, so the check holds whichever member comes first in
  // the view.
  const QString surname = Find<ui::DbEdit>(form, "EditNOM")->text();
  const QString firstName = Find<ui::DbEdit>(form, "EditPRENOM")->text();
  Type(Find<ui::DbEdit>(form, "EditPRENOM"), "x");
  Find<ui::DbEdit>(form, "EditNOM")->setFocus();
  Find<ui::DbEdit>(form, "EditNOM")->selectAll();
  QTest::keyClick(Find<ui::DbEdit>(form, "EditNOM"), Qt::Key_Backspace);
  Trigger(Find<QAction>(form, "Validerlesmodifications1"));
  // Both refusals of this test are counted, the new member's and this one's.
  EXPECT_EQ(Boxes(ui::BoxKind::Error).size(), 2u);
  EXPECT_EQ(State(), DataSetState::Edit);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), firstName + "x");
  Click(Find<app::ToolbarIcon>(form, "ToolAnnuler"));
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), surname);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), firstName);
  EXPECT_EQ(Stored().size(), 2u);
}

// Takes the window through a table with no member, then with its last member deleted, and shows
// that an insert nobody typed into leaves no record behind.
TEST_F(MemberWindowTest, AnEmptyTableOpensBlankAndKeepsAPendingInsertOnlyUntilLeft) {
  Start();
  EXPECT_EQ(State(), DataSetState::Browse);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "");
  EXPECT_EQ(Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(), 0);
  // The same 37 lines as with a member: the labels stay and just the values are missing.
  EXPECT_EQ(Lines(form->SheetText()).size(), 37u);
  // Delete on a view that shows no record: the dataset's message, nothing else.
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Supprimerlafiche1"));
  ASSERT_EQ(Boxes(ui::BoxKind::Failure).size(), 1u);
  EXPECT_EQ(Boxes(ui::BoxKind::Failure)[0].text,
            "Impossible d'effectuer cette opération sur un ensemble de données vide.");

  // The last member deleted: the surname box empties, which asks for an edit, which the
  // dataset turns into an empty insert.
  Seed({kRobert});
  form->Dbf1().Refresh();
  Settle();
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Supprimerlafiche1"));
  EXPECT_EQ(State(), DataSetState::Insert);
  // The insert is pending in the window alone; nothing of it has been written.
  EXPECT_TRUE(Stored().empty());
  // Validating it runs into the surname rule and drops it.
  Trigger(Find<QAction>(form, "Validerlesmodifications1"));
  EXPECT_EQ(Boxes(ui::BoxKind::Error).size(), 1u);
  // Nothing was typed into this insert. In the test above, where a first name had been typed, the
  // same refusal left the state at Insert.
  EXPECT_EQ(State(), DataSetState::Browse);
  EXPECT_TRUE(Stored().empty());

  // An untouched pending insert does not outlive the grid's focus.
  Find<ui::DbGrid>(form, "DBGrid1")->setFocus();
  Trigger(Find<QAction>(form, "Nouveau1"));  // gives the surname box the focus, then inserts
  EXPECT_EQ(State(), DataSetState::Insert);
  // The grid has to receive the focus and then lose it, so both moves are needed: it is on leaving
  // the grid that the untouched insert is dropped.
  Find<ui::DbGrid>(form, "DBGrid1")->setFocus();
  Find<ui::DbEdit>(form, "EditMAIL")->setFocus();
  Settle();
  EXPECT_EQ(State(), DataSetState::Browse);
  EXPECT_TRUE(Stored().empty());
}

// Compares the sheet in memory with the clipboard, which receives it as Unicode, and with the
// saved file, which must hold the same ANSI bytes.
TEST_F(MemberWindowTest, TheSheetIsCopiedAndSavedAsWindows1252WithTheEuroByte) {
  Record full = kMartin;
  // The CR LF inside the memo is kept in the sheet, which adds one line and moves the following
  // ones: the belt is at 20 here and at 19 for a member without contacts.
  full["CONTACTS"] = "Tel. soir\r\nou week-end";
  full["RESULTATS"] = "Open 2007 : 2e";
  full["CEINTURES"] = "Vertes bleues";
  Seed({full});
  Start();
  const std::string sheet = form->SheetText();
  std::vector<std::string> lines = Lines(sheet);
  ASSERT_EQ(lines.size(), 38u);  // the two-line contacts memo spans two lines
  EXPECT_EQ(lines[12], "Contacts : Tel. soir");
  EXPECT_EQ(lines[13], "ou week-end");
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[20], "Ceinture : VERTES BLEUES");
  // The euro sign is byte 80 in Windows-1252. A hexadecimal escape takes in the hexadecimal digits
  // that follow it, so in these texts each one is followed by a space or the closing quote.
  EXPECT_EQ(lines[22], "Cotisation enfants : 25 \x80");
  EXPECT_EQ(lines[30], "2 photos d' identit\xE9 : Vrai");
  EXPECT_EQ(lines[37], "Open 2007 : 2e");

  // Copy: asked first; No leaves the clipboard alone.
  QApplication::clipboard()->setText("avant");
  dialogs.AnswerNext(false);
  Trigger(Find<QAction>(form, "Copierlafiche1"));
  EXPECT_EQ(QApplication::clipboard()->text(), "avant");
  dialogs.AnswerNext(true);
  Click(Find<app::ToolbarIcon>(form, "ToolCopier"));  // the toolbar's "Copier" copies the sheet too
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(platform::AnsiToUtf8(sheet)));
  EXPECT_EQ(dialogs.boxes()[0].text, "Copier la fiche vers le presse papiers ?         ");

  // Ctrl+F saves it, and never reaches the empty-table question.
  dialogs.Clear();
  dialogs.AnswerNext(true);
  QTest::keyClick(form, Qt::Key_F, Qt::ControlModifier);
  Settle();
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].text, "Enregistrer la fiche au format TXT ?         ");
  // The file is named after the surname and the first name and goes to the current folder, which
  // the fixture has set to its own.
  const std::string saved = ReadFile(dir / "MARTIN Paul.txt");
  EXPECT_EQ(saved, sheet);
  // MARTIN was seeded without a total, so nothing stands between the two spaces.
  EXPECT_NE(saved.find("Total :  \x80"), std::string::npos);

  // A box left after a change updates the sheet before any Validate.
  Find<ui::DbComboBox>(form, "DBComboBox1")->setFocus();
  Find<ui::DbComboBox>(form, "DBComboBox1")->lineEdit()->selectAll();
  QTest::keyClicks(Find<ui::DbComboBox>(form, "DBComboBox1"), "Belge");
  // Moving the focus makes the nationality box pass its text on; the sheet then shows it although
  // the record has not been posted.
  Find<ui::DbEdit>(form, "EditMAIL")->setFocus();
  EXPECT_EQ(Lines(form->SheetText())[4], Ansi("Nationalité : Belge"));
}

TEST_F(MemberWindowTest, ANameThatIsNoBareFileNameRefusesTheSave) {
  Seed({{{"NOM", "AC/DC"}, {"PRENOM", "Angus"}}});
  Start();
  // The question is answered Yes, so the failure that follows comes from the name and not from a
  // refusal to save.
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Enregistrerlafiche1"));
  std::vector<ui::ShownBox> failures = Boxes(ui::BoxKind::Failure);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].text, "Impossible de créer le fichier AC/DC Angus.txt.");
  EXPECT_EQ(failures[0].title, " TATAMIX 2.0");
  // The slash would otherwise read as a folder "AC" holding a file "DC Angus.txt".
  EXPECT_FALSE(std::filesystem::exists(dir / "AC"));
}

// Types mixed keys into each box and compares what is left, then checks the capital and the Escape
// key on the first name.
TEST_F(MemberWindowTest, BoxesRefuseTheKeysTheirFieldsCannotTake) {
  Seed({kMartin});
  Start();
  struct Case {
    const char* box;
    const char* typed;
    const char* shown;
  };
  // Code, phone, fax and height keep the digits alone. The weights also accept a decimal sign, the
  // point becoming a comma, but no minus: "-70,1" leaves "70,1". Refused keys are skipped and
  // typing goes on with the next one.
  const Case cases[] = {{"EditCODE", "59a-1 00", "59100"},      {"EditPHONE", "03.20+x", "0320"},
                        {"EditFAX", "(03)20", "0320"},          {"EditTAILLE", "1m75", "175"},
                        {"EditACTUEL", "6a2.5", "62,5"},        {"EditIDEAL", "-70,1", "70,1"},
                        {"EditNOM", "de la tour", "DE LA TOUR"}};
  for (const Case& c : cases) {
    ui::DbEdit* box = Find<ui::DbEdit>(form, c.box);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, c.typed);
    EXPECT_EQ(box->text(), c.shown) << box->objectName().toStdString();
  }
  // The first name takes a capital only at its very start.
  ui::DbEdit* first = Find<ui::DbEdit>(form, "EditPRENOM");
  first->setFocus();
  first->selectAll();
  QTest::keyClick(first, Qt::Key_Backspace);
  QTest::keyClicks(first, "jean marc");
  EXPECT_EQ(first->text(), "Jean marc");
  first->setCursorPosition(0);
  QTest::keyClicks(first, "x");
  // The capital depends on the cursor position, not on the box being empty: "x" typed before "Jean
  // marc" becomes "X" and the rest is left as it was.
  EXPECT_EQ(first->text(), "XJean marc");

  // Escape puts the stored value back.
  QTest::keyClick(first, Qt::Key_Escape);
  EXPECT_EQ(first->text(), "Paul");
  EXPECT_EQ(first->selectedText(), "Paul");
}

// The key filters let no letter and no second box-breaking sign be typed, so the text is pasted:
// the conversion at validation is then what has to stop it.
TEST_F(MemberWindowTest, NonNumbersPastedIntoTheHeightOrAFeeStopValidateWithTheirMessage) {
  Seed({kMartin});
  Start();
  struct Case {
    const char* box;
    const char* pasted;
    const char* message;
  };
  const Case cases[] = {
      {"EditTAILLE", "17O", "'17O' n'est pas une valeur entière correcte."},
      {"EditEnfants", "2,5,0", "'2,5,0' n'est pas une valeur en virgule flottante correcte."},
  };
  for (const Case& c : cases) {
    // Cleared on each pass so that exactly one failure can be expected for the case at hand.
    dialogs.Clear();
    Trigger(Find<QAction>(form, "Premier1"));
    QWidget* box = Find<QWidget>(form, c.box);
    box->setFocus();
    QApplication::clipboard()->setText(c.pasted);
    // A combo box edits through its inner line edit, so the selection is made there. The other
    // branch may cast without a check because the height box, the one case that is no combo box,
    // is a line edit.
    if (auto* combo = qobject_cast<QComboBox*>(box)) combo->lineEdit()->selectAll();
    else static_cast<QLineEdit*>(box)->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    Click(Find<app::ToolbarIcon>(form, "ToolValider"));
    std::vector<ui::ShownBox> failures = Boxes(ui::BoxKind::Failure);
    ASSERT_EQ(failures.size(), 1u) << c.pasted;
    EXPECT_EQ(failures[0].text, QString::fromUtf8(c.message));
    // The record is still being edited after the message, so the user can correct the text; the
    // two lines below confirm that the file keeps its old values.
    EXPECT_NE(State(), DataSetState::Browse);
    EXPECT_EQ(Stored()[0].at("TAILLE"), "180");
    EXPECT_EQ(Stored()[0].at("COTENFANT"), "25");
    // Cancels the refused text so that the next case starts from the stored member.
    Trigger(Find<QAction>(form, "Annulerlesmodifications1"));
  }
}

TEST_F(MemberWindowTest, AValueItsFieldRefusesIsReportedWhenTheBoxIsLeftAndNotStored) {
  Seed({kMartin});
  Start();
  auto* application = static_cast<Application*>(QApplication::instance());
  // The application object outlives this test while errors belongs to the fixture, so the handler
  // must be taken off again before the test ends.
  application->SetErrorHandler(&errors);  // as the program does: failures in event handlers
  Find<ui::DbEdit>(form, "EditNAISSANCE")->setFocus();
  // February has no 31st day: the text has the form of a date and consists of accepted keys, so
  // the refusal can only come when the field converts it.
  QTest::keyClicks(Find<ui::DbEdit>(form, "EditNAISSANCE"), "31/02/2001");
  Find<ui::DbEdit>(form, "EditMAIL")->setFocus();
  Settle();
  application->SetErrorHandler(nullptr);
  std::vector<ui::ShownBox> failures = Boxes(ui::BoxKind::Failure);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].text, "'31/02/2001' n'est pas une date correcte.");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNAISSANCE")->text(), "31/02/2001");  // what was typed stays in the box
  EXPECT_EQ(Stored()[0].at("NAISSANCE"), "");
}

// Two workstations on one data folder: two main windows, each with its own table handles
// (open-file-description locks, as two processes have).
class TwoWorkstationsTest : public IndexedMemberWindowTest {
 protected:
  // The application must let go of errors before the fixture that owns it is destroyed. The second
  // set of windows is closed here too, while the dialogs and the folder in the base class still
  // exist.
  ~TwoWorkstationsTest() override {
    static_cast<Application*>(QApplication::instance())->SetErrorHandler(nullptr);
    windowsB.reset();
  }
  // Both windows open the same folder and share one set of dialogs and one error handler, so the
  // boxes recorded are those of both workstations together.
  void StartBoth() {
    Start();
    StartMainWindow(dialogs, errors, dir.path(), windowsB, formB);
    // As the program does: failures in event handlers, such as a key refused, are shown.
    static_cast<Application*>(QApplication::instance())->SetErrorHandler(&errors);
  }
  // Refusals reach the user as either kind of box, and a test that expects no conflict must rule
  // out both, on either workstation.
  size_t Failures() const { return Boxes(ui::BoxKind::Failure).size() + Boxes(ui::BoxKind::Error).size(); }

  std::unique_ptr<Windows> windowsB;
  MainWindow* formB = nullptr;
};

// Both windows show the same member without conflict; the first key typed in one makes the other
// wait until that change is posted.
TEST_F(TwoWorkstationsTest, ShowingAMemberLocksNothingAndTheFirstChangeLocksIt) {
  Seed({kMartin, kRobert});
  StartBoth();
  EXPECT_EQ(Failures(), 0u);  // neither start-up meets a lock
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "MARTIN");
  EXPECT_EQ(Find<ui::DbEdit>(formB, "EditNOM")->text(), "MARTIN");

  // Type adds at the cursor, so A now holds "Paule" and has it pending, not yet in the file.
  Type(Find<ui::DbEdit>(form, "EditPRENOM"), "e");  // A locks Martin
  Settle();
  Type(Find<ui::DbEdit>(formB, "EditPRENOM"), "x");
  Settle();
  std::vector<ui::ShownBox> failures = Boxes(ui::BoxKind::Failure);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].text, QString::fromUtf8("Cette fiche est en cours de modification sur un autre poste. "
                                                "Attendez qu'elle y soit validée ou annulée, puis recommencez."));
  EXPECT_EQ(Find<ui::DbEdit>(formB, "EditPRENOM")->text(), "Paul");  // the key was not applied

  // Just one window of an application is active at a time and focus follows it, so each change of
  // workstation begins by activating its window.
  QApplication::setActiveWindow(form);
  Click(Find<app::ToolbarIcon>(form, "ToolValider"));
  EXPECT_EQ(Stored()[0].at("PRENOM"), "Paule");

  // B tries again: now it holds the record, and edits what A stored.
  QApplication::setActiveWindow(formB);
  Find<ui::DbEdit>(formB, "EditPRENOM")->setFocus();
  Find<ui::DbEdit>(formB, "EditPRENOM")
      ->setCursorPosition(Find<ui::DbEdit>(formB, "EditPRENOM")->text().size());
  // B still showed "Paul" when its first key was refused. Beginning the edit reads the record
  // again, so the "t" is added to what A stored and gives "Paulet".
  QTest::keyClicks(Find<ui::DbEdit>(formB, "EditPRENOM"), "t");
  Settle();
  EXPECT_EQ(Failures(), 1u);
  EXPECT_EQ(Find<ui::DbEdit>(formB, "EditPRENOM")->text(), "Paulet");
  Click(Find<app::ToolbarIcon>(formB, "ToolValider"));
  EXPECT_EQ(Stored()[0].at("PRENOM"), "Paulet");
  // Still the single refusal from the beginning: A's validation released the record.
  EXPECT_EQ(Failures(), 1u);
}

TEST_F(TwoWorkstationsTest, AMemberAddedElsewhereIsListedWithinTwoSecondsUnlessBIsEditing) {
  Seed({kMartin, kRobert});
  StartBoth();
  ASSERT_EQ(Find<ui::DbGrid>(formB, "DBGrid1")->Model().rowCount(), 2);

  QApplication::setActiveWindow(form);
  Click(Find<app::ToolbarIcon>(form, "ToolNouveau"));
  Type(Find<ui::DbEdit>(form, "EditNOM"), "DURAND");
  Click(Find<app::ToolbarIcon>(form, "ToolValider"));
  // Polls until the row appears instead of waiting a fixed time; the limit is the two seconds of
  // the rule plus half a second of margin.
  QTRY_COMPARE_WITH_TIMEOUT(Find<ui::DbGrid>(formB, "DBGrid1")->Model().rowCount(), 3, 2500);
  // DURAND sorts before MARTIN, so the rows of B have shifted, but the member on display must not
  // change with them.
  EXPECT_EQ(Find<ui::DbEdit>(formB, "EditNOM")->text(), "MARTIN");  // B stays on its member

  // While B changes its member, what A adds waits until B is done.
  QApplication::setActiveWindow(formB);
  // This key puts B in the middle of a change, the condition under which its list must stay still.
  Type(Find<ui::DbEdit>(formB, "EditPRENOM"), "s");
  Settle();
  QApplication::setActiveWindow(form);
  Click(Find<app::ToolbarIcon>(form, "ToolNouveau"));
  Type(Find<ui::DbEdit>(form, "EditNOM"), "BERNARD");
  Click(Find<app::ToolbarIcon>(form, "ToolValider"));
  // Here the wait has to be a full one: longer than the two seconds after which the new member
  // would have been listed, so that an unchanged count means something.
  QTest::qWait(2200);
  EXPECT_EQ(Find<ui::DbGrid>(formB, "DBGrid1")->Model().rowCount(), 3);
  EXPECT_EQ(Find<ui::DbEdit>(formB, "EditPRENOM")->text(), "Pauls");
  QApplication::setActiveWindow(formB);
  Click(Find<app::ToolbarIcon>(formB, "ToolValider"));
  // B's post ends the edit, and BERNARD, held back until now, appears as the fourth row.
  QTRY_COMPARE_WITH_TIMEOUT(Find<ui::DbGrid>(formB, "DBGrid1")->Model().rowCount(), 4, 2500);
  EXPECT_EQ(Failures(), 0u);
}

// The fee and weight boxes as a French keypad types: its decimal key gives ".".
TEST_F(MemberWindowTest, TheDecimalPointOfTheKeyboardAndTheKeypadEntersTheComma) {
  // Whole numbers in the table, as the record may hold them, beside a fee that is typed below with
  // decimals.
  Seed({{{"NOM", "BAUDRIER"}, {"COTENFANT", "25"}, {"COTADULTE", "100"}, {"LICENCE", "25"}}});
  Start();
  Find<app::PageControles>(form, "PageControl1")->setCurrentWidget(Find<QWidget>(form, "TabSheet2"));
  Find<ui::DbComboBox>(form, "EditEnfants")->setFocus();
  Find<ui::DbComboBox>(form, "EditEnfants")->lineEdit()->selectAll();
  QTest::keyClicks(Find<ui::DbComboBox>(form, "EditEnfants"), "12.50");
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditEnfants")->currentText(), "12,50");
  Find<ui::DbEdit>(form, "EditACTUEL")->setFocus();
  Find<ui::DbEdit>(form, "EditACTUEL")->selectAll();
  QTest::keyClicks(Find<ui::DbEdit>(form, "EditACTUEL"), "61");
  // The keypad's key arrives as a period with the keypad modifier; it must give the comma just as
  // the period of the main keyboard does.
  QTest::keyClick(Find<ui::DbEdit>(form, "EditACTUEL"), Qt::Key_Period, Qt::KeypadModifier);
  QTest::keyClick(Find<ui::DbEdit>(form, "EditACTUEL"), Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditACTUEL")->text(), "61,5");
  Click(Find<app::ToolbarIcon>(form, "ToolValider"));
  EXPECT_TRUE(dialogs.boxes().empty());
  // 12,5 + 100 + 25 = 137,5: the total takes the decimals that were typed with a point.
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditTOTAL")->text(), "137,5");
  const Record stored = Stored().at(0);
  // Compared as numbers, so the way the text is written does not matter. These values end in .5,
  // which a double holds exactly, so no tolerance is needed.
  EXPECT_EQ(platform::ParseFloat(stored.at("COTENFANT")), 12.5);
  EXPECT_EQ(platform::ParseFloat(stored.at("TOTAL")), 137.5);
  EXPECT_EQ(platform::ParseFloat(stored.at("ACTUEL")), 61.5);
}

// A French desktop's C library writes "80,00" for %.2f: the weights typed must still reach
// the file in dBase form, whoever reads it next. Runs under the caller's LANG (scripts/test
// passes fr_FR.UTF-8, de_DE.UTF-8 and C); the application took its locale from it.
TEST_F(MemberWindowTest, WeightsTypedUnderTheDesktopLocaleAreStoredWithADot) {
  // getenv returns null when LANG is not set, and a std::string must not be built from that.
  const char* lang = std::getenv("LANG");
  const std::string shown = lang ? lang : "";
  // rfind with position 0 tests whether the text begins with the language. Under these two
  // languages the C library must really be using the comma, or the rest of the test would not
  // exercise the case it is meant for.
  if (shown.rfind("fr_FR", 0) == 0 || shown.rfind("de_DE", 0) == 0) {
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the process does not run under LANG=" << shown;
  }
  Seed({{{"NOM", "MARTIN"}, {"PRENOM", "Paul"}}});
  Start();
  Click(Find<app::ToolbarIcon>(form, "ToolModifier"));
  Find<app::PageControles>(form, "PageControl1")->setCurrentWidget(Find<QWidget>(form, "TabSheet2"));
  auto* weight = Find<ui::DbEdit>(form, "EditACTUEL");
  weight->setFocus();
  weight->selectAll();
  QTest::keyClicks(weight, "80");
  Click(Find<app::ToolbarIcon>(form, "ToolValider"));
  EXPECT_TRUE(dialogs.boxes().empty());

  Click(Find<app::ToolbarIcon>(form, "ToolNouveau"));
  Type(Find<ui::DbEdit>(form, "EditNOM"), "ROBERT");
  Type(Find<ui::DbEdit>(form, "EditPRENOM"), "Lucie");
  Find<app::PageControles>(form, "PageControl1")->setCurrentWidget(Find<QWidget>(form, "TabSheet2"));
  weight->setFocus();
  weight->selectAll();
  QTest::keyClicks(weight, "62,84");
  Click(Find<app::ToolbarIcon>(form, "ToolValider"));
  EXPECT_TRUE(dialogs.boxes().empty());
  // The box keeps the comma of the display; the dot belongs to the file and is checked below.
  EXPECT_EQ(weight->text(), "62,84");

  const std::filesystem::path table = dir.path() / members::kMemberTableFile;
  dbf::DbfFile file(table);
  // Reads at the level of the file, below the dataset and its conversions, because the stored
  // characters themselves are what counts here.
  file.SetMode(dbf::pmReadOnly);
  file.Open();
  ASSERT_EQ(file.RecordCount(), 2);
  std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
  std::vector<std::string> bytes;
  // Records are numbered from 1 in the order they were added: the edited member first, the new one
  // second.
  for (int32_t n = 1; n <= 2; ++n) {
    ASSERT_TRUE(file.ReadRecord(n, record.data()));
    // The field is copied into a string of its own because the next pass reads into the same
    // buffer.
    bytes.emplace_back(file.FieldBytes(file.FieldIndex("ACTUEL"), record.data()));
  }
  file.Close();
  // Ten characters, aligned to the right, with two decimals and a dot: five spaces and "80.00".
  EXPECT_EQ(bytes, (std::vector<std::string>{"     80.00", "     62.84"}));

  // The command-line dump and an outside reader see the same two numbers.
  const auto run = testing_support::RunProgram(TATAMIX_ADMIN, {"dump", "--record-order", "--data", dir.path().string()},
                                               dir.path() / "dump.err");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"NOM\":\"MARTIN\""), std::string::npos);
  // The comma after the number belongs to the search, so a value such as 80.5 would not match.
  EXPECT_NE(run.out.find("\"ACTUEL\":80,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"ACTUEL\":62.84,"), std::string::npos) << run.out;
  // Skipping ends the test at this point, so the check that needs the outside library comes last
  // and the ones before it have run in any case.
  if (!testing_support::PythonHas("dbfread")) GTEST_SKIP() << "/usr/bin/python3 has no dbfread";
  const auto theirs = testing_support::RunProgram(
      "/usr/bin/python3",
      {"-c", "import sys\nfrom dbfread import DBF\nfor r in DBF(sys.argv[1], encoding='cp850'): print(r['NOM'], r['ACTUEL'])",
       table.string()},
      dir.path() / "python.err");
  EXPECT_EQ(theirs.status, 0) << theirs.err;
  EXPECT_EQ(theirs.out, "MARTIN 80.0\nROBERT 62.84\n");
}

// Text from a word processor holds signs code page 850 has no place for.
TEST_F(MemberWindowTest, PastedAndTypedSignsTheTableLacksAreStoredAsTheirStandInsAndTheRestRefused) {
  Seed({kMartin});
  Start();
  auto* application = static_cast<Application*>(QApplication::instance());
  application->SetErrorHandler(&errors);
  // Keys typing what an ASCII key cannot, as a French keyboard's compose or AltGr does.
  auto type = [](QWidget* box, const char* utf8) {
    // The key code is left unknown and the character travels as the event's text, which is how
    // signs without a key of their own reach a box.
    for (QChar c : QString::fromUtf8(utf8)) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), {});
  };
  auto paste = [](QWidget* box, const char* utf8) {
    QApplication::clipboard()->setText(QString::fromUtf8(utf8));
    // A selection made before the call is kept, so the pasted text replaces it.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  };
  Find<ui::DbEdit>(form, "EditNOM")->selectAll();
  paste(Find<ui::DbEdit>(form, "EditNOM"), "L’ADOUR");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "L'ADOUR");
  Find<ui::DbEdit>(form, "EditPRENOM")->selectAll();
  paste(Find<ui::DbEdit>(form, "EditPRENOM"), "lefèvre-œil");
  // "è" exists in the table's code page and is kept, while "œ" does not and becomes "oe". A paste
  // is not capitalised, unlike the first key typed into this box.
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "lefèvre-oeil");
  Find<ui::DbMemo>(form, "DBMemo2")->selectAll();
  paste(Find<ui::DbMemo>(form, "DBMemo2"), "“Judo” — 12 € …");
  // One sign may become several characters: the euro gives "EUR" and the ellipsis three points, so
  // the text that is stored can be longer than the one pasted.
  EXPECT_EQ(Find<ui::DbMemo>(form, "DBMemo2")->toPlainText(), "\"Judo\" - 12 EUR ...");
  type(Find<ui::DbMemo>(form, "DBMemo2"), " Œ");
  Find<ui::DbEdit>(form, "EditADRESSE")->setFocus();
  type(Find<ui::DbEdit>(form, "EditADRESSE"), "rue de l’Œuf");
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditADRESSE")->text(), "rue de l'OEuf");
  Settle();
  EXPECT_TRUE(dialogs.boxes().empty());

  // A character nothing stands in for is refused by name, and the box keeps what it had.
  paste(Find<ui::DbEdit>(form, "EditPRENOM"), "Łukasz");
  Settle();
  // The refusal covers the whole paste: neither the rest of the word nor an emptied box is left
  // behind.
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "lefèvre-oeil");
  Find<ui::DbMemo>(form, "DBMemo2")->setFocus();
  type(Find<ui::DbMemo>(form, "DBMemo2"), "Ł");
  Settle();
  EXPECT_EQ(Find<ui::DbMemo>(form, "DBMemo2")->toPlainText(), "\"Judo\" - 12 EUR ... OE");
  application->SetErrorHandler(nullptr);
  std::vector<ui::ShownBox> failures = Boxes(ui::BoxKind::Failure);
  // One failure for the paste and one for the key, with the same text from a line edit and from a
  // memo.
  ASSERT_EQ(failures.size(), 2u);
  for (const ui::ShownBox& failure : failures)
    EXPECT_EQ(failure.text, QString::fromUtf8("Le caractère « Ł » (U+0141) ne peut pas être enregistré dans ce "
                                              "fichier : tapez-le autrement."));

  QTest::keyClick(Find<ui::DbEdit>(form, "EditNOM"), Qt::Key_E, Qt::ControlModifier);
  Settle();
  const Record stored = Stored().at(0);
  EXPECT_EQ(stored.at("NOM"), "L'ADOUR");
  // Of the four fields compared, this is the one with a letter outside ASCII, so it alone is
  // converted.
  EXPECT_EQ(stored.at("PRENOM"), Ansi("lefèvre-oeil"));
  EXPECT_EQ(stored.at("ADRESSE"), "rue de l'OEuf");
  EXPECT_EQ(stored.at("CONTACTS"), "\"Judo\" - 12 EUR ... OE");
}

TEST_F(MemberWindowTest, TheSeasonListRunsToTheYearAfterTheOneNouveauFillsIn) {
  Seed({kMartin});
  // A fixed clock, at noon on 14 March 2026: the whole part of the number is the day and the half
  // is the time. It makes the years below exact whatever the real date is.
  Start([] { return platform::EncodeDate(2026, 3, 14) + 0.5; });
  const int last = Find<ui::DbComboBox>(form, "EditSAISON")->count() - 1;
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")->itemText(0), "2000");
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")->itemText(last), "2027");
  // The year filled in by New must be in the list, just before its last entry, 2027.
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")->findText("2026"), last - 1);
  Click(Find<app::ToolbarIcon>(form, "ToolNouveau"));
  EXPECT_EQ(Find<ui::DbComboBox>(form, "EditSAISON")->currentText(), "2026");
  Trigger(Find<QAction>(form, "Annulerlesmodifications1"));
}

// A list opens on the item of the box's text, not on its first item.
TEST_F(MemberWindowTest, ADropDownOpensOnTheItemMatchingItsText) {
  // The fee is seeded as "125" although the list writes "125,00", so the item has to be matched by
  // value and not by spelling.
  Seed({{{"NOM", "BAUDRIER"}, {"NATION", "Belge"}, {"COTADULTE", "125"}, {"SAISON", "2004"}, {"SEXE", Ansi("Féminin")}}});
  Start();
  struct Case {
    QComboBox* box;
    const char* item;  // "" for none
  };
  const Case cases[] = {{Find<ui::DbComboBox>(form, "DBComboBox1"), "Belge"},
                        {Find<ui::DbComboBox>(form, "EditADULTES"), "125,00"},
                        {Find<ui::DbComboBox>(form, "EditSAISON"), "2004"},
                        {Find<ui::DbComboBox>(form, "DBComboBox4"), "Féminin"},
                        {Find<ui::DbComboBox>(form, "EditLICENCE"), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    c.box->showPopup();
    const QModelIndex current = c.box->view()->currentIndex();
    // The licence fee was not seeded, and a box without text must open with nothing selected.
    if (*c.item == '\0') {
      EXPECT_FALSE(c.box->view()->selectionModel()->hasSelection());
    } else {
      ASSERT_TRUE(current.isValid());
      // Trimmed because list items may carry trailing spaces, as the nationalities do.
      EXPECT_EQ(current.data().toString().trimmed(), QString::fromUtf8(c.item));
      // Being current is not enough: the item must also have been scrolled into the visible part
      // of the list.
      EXPECT_TRUE(c.box->view()->visualRect(current).intersects(c.box->view()->viewport()->rect()));
    }
    c.box->hidePopup();
  }
  // Opening the list chose nothing: the member is unchanged.
  EXPECT_EQ(Find<ui::DbComboBox>(form, "DBComboBox1")->currentText(), "Belge");
  EXPECT_EQ(Stored().at(0).at("NATION"), "Belge");
}

// The limit applies to the text as it is stored, where a line break takes two characters, so the
// box has to count differently from what it displays.
TEST_F(MemberWindowTest, TheAssociationContactsBoxStopsAtTheFieldsTwoHundredFiftyCharacters) {
  Start();
  app::AssociationWindow& associationWindow = *windows->associationWindow;
  associationWindow.show();
  Find<QPushButton>(associationWindow, "Button2")->click();  // "Modifier"
  auto* memo = associationWindow.findChild<QPlainTextEdit*>("DBMemo1");
  ASSERT_NE(memo, nullptr);
  memo->setFocus();
  QTest::keyClicks(memo, QString(240, QLatin1Char('a')));
  QTest::keyClick(memo, Qt::Key_Return);  // a line break counts two, CR LF
  // 240 letters and 2 for the line break leave room for 8 of the 60 typed, which makes 250; the
  // others are refused.
  QTest::keyClicks(memo, QString(60, QLatin1Char('b')));
  const QString full = QString(240, QLatin1Char('a')) + "\n" + QString(8, QLatin1Char('b'));
  EXPECT_EQ(memo->toPlainText(), full);
  // Neither a key in the middle nor a paste gets past the limit; replacing a selection may.
  memo->moveCursor(QTextCursor::Start);
  // The box is full, so a key at the very start must be refused as well, instead of pushing out
  // the end of the text.
  QTest::keyClick(memo, Qt::Key_X);
  QApplication::clipboard()->setText("XYZ");
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText(), full);
  QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
  // Replacing the one selected character frees one place, so only the "X" of "XYZ" goes in.
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText(), "X" + full.mid(1));
  Find<QPushButton>(associationWindow, "Button3")->click();  // "Valider"
  associationWindow.hide();

  association::ALPTable table;
  table.SetDatabaseName(dir.path().string());
  table.SetTableName(association::kAssociationTableFile);
  table.Open();
  const std::string contacts = table.FieldByName("CONTACTS").AsString();
  EXPECT_EQ(contacts.size(), 250u);
  // As stored: 1 + 239 + 2 + 8 = 250 bytes, the break now written as CR LF.
  EXPECT_EQ(contacts, "X" + std::string(239, 'a') + "\r\n" + std::string(8, 'b'));
  EXPECT_TRUE(dialogs.boxes().empty());
}

class PhotoTest : public MemberWindowTest {
 protected:
  // Writes a picture of varying colours into the test's folder. The remainders keep each colour
  // part within 0 to 255 for widths and heights above that. EXPECT_TRUE is used because a fatal
  // assertion cannot stand in a function that returns a value.
  std::filesystem::path Jpeg(const char* name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
    const std::filesystem::path path = dir / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "JPG", 90));
    return path;
  }
};

// The photo field must hold the file's own bytes and not a picture encoded again, so both
// directions are compared with the source file.
TEST_F(PhotoTest, AnInsertedJpegIsStoredAndExportedByteForByte) {
  Seed({kMartin});
  Start();
  const std::filesystem::path photo = Jpeg("photo.jpg", 640, 480);
  dialogs.PickNext(QString::fromStdString(photo.string()));
  Trigger(Find<QAction>(form, "Inserer1"));
  // The message after the assertion is evaluated only on failure, when there is a first box to
  // read.
  ASSERT_TRUE(Boxes(ui::BoxKind::Failure).empty()) << Boxes(ui::BoxKind::Failure)[0].text.toStdString();
  ASSERT_EQ(dialogs.pickers().size(), 1u);
  EXPECT_EQ(dialogs.pickers()[0].caption, " Importer une image");
  EXPECT_EQ(Find<ui::DbImage>(form, "DBImage1")->Picture().size(), QSize(640, 480));
  EXPECT_EQ(Stored()[0].at("IMAGEKAR"), ReadFile(photo));  // posted at once, bytes unchanged

  const std::filesystem::path out = dir / "export.jpg";
  dialogs.PickNext(QString::fromStdString(out.string()));
  Trigger(Find<QAction>(form, "Exporter1"));
  ASSERT_EQ(dialogs.pickers().size(), 2u);
  EXPECT_EQ(dialogs.pickers()[1].caption, " Sauvegarder l' image ");
  // The picker is offered a name made from the member's surname and first name, with the extension
  // of the stored kind.
  EXPECT_TRUE(dialogs.pickers()[1].start.endsWith("MARTIN Paul.jpg"));
  EXPECT_EQ(ReadFile(out), ReadFile(photo));
  // A folder that cannot be written stops the export with the platform's message.
  const std::filesystem::path nowhere = dir / "missing" / "photo.jpg";
  // The folder "missing" was not created, so the file cannot be created there.
  dialogs.PickNext(QString::fromStdString(nowhere.string()));
  Trigger(Find<QAction>(form, "Exporter1"));
  ASSERT_EQ(Boxes(ui::BoxKind::Failure).size(), 1u);
  EXPECT_TRUE(Boxes(ui::BoxKind::Failure)[0].text.startsWith("Impossible de créer le fichier "));
  dialogs.Clear();

  // An unreadable picture stops the insert and keeps the previous one.
  const std::filesystem::path broken = dir / "broken.jpg";
  // Starts with the two bytes that open a JPEG file, so it is taken for one and fails in the
  // decoder. The escape ends at the "n", which is no hexadecimal digit.
  WriteFile(broken, "\xFF\xD8not a picture at all");
  form->Dbf1().Edit();
  dialogs.PickNext(QString::fromStdString(broken.string()));
  Trigger(Find<QAction>(form, "Inserer1"));
  ASSERT_EQ(Boxes(ui::BoxKind::Failure).size(), 1u);
  // The decoder's "JPEG error #n" in French.
  EXPECT_TRUE(Boxes(ui::BoxKind::Failure)[0].text.startsWith("Ce fichier n'est pas une image que Tatamix sait lire"))
      << Boxes(ui::BoxKind::Failure)[0].text.toStdString();
  EXPECT_EQ(Find<ui::DbImage>(form, "DBImage1")->Picture().size(), QSize(640, 480));
  // Neither the picture on screen nor the stored one has been touched by the failed insert.
  EXPECT_EQ(Stored()[0].at("IMAGEKAR"), ReadFile(photo));
}

// A name typed without an extension takes the picture's own kind; the completed name, which
// the picker never saw, is asked about before an existing file is replaced.
TEST_F(PhotoTest, AnExportNameWithoutExtensionTakesThePicturesKind) {
  Seed({kMartin});
  Start();
  struct Case {
    const char* source;
    const char* format;
    const char* typed;
    const char* written;
  };
  // One name lacks the dot as well and the other already ends in one, which must not be doubled.
  // The extension comes from the picture in the record, and the second pass replaces the JPEG with
  // a bitmap first.
  const Case cases[] = {{"photo.jpg", "JPG", "sans extension", "sans extension.jpg"},
                        {"photo.bmp", "BMP", "bitmap.", "bitmap.bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    QImage image(40, 30, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    const std::filesystem::path source = dir / c.source;
    ASSERT_TRUE(image.save(QString::fromStdString(source.string()), c.format));
    dialogs.PickNext(QString::fromStdString(source.string()));
    Trigger(Find<QAction>(form, "Inserer1"));
    dialogs.PickNext(QString::fromStdString((dir / c.typed).string()));
    Trigger(Find<QAction>(form, "Exporter1"));
    EXPECT_EQ(ReadFile(dir / c.written), ReadFile(source));
    // The name exactly as typed must not appear as a file beside the completed one.
    EXPECT_FALSE(std::filesystem::exists(dir / c.typed));
  }
  // Neither target existed before, so there was nothing to ask.
  ASSERT_TRUE(Boxes(ui::BoxKind::Question).empty());
  // Again onto the file now there: "&Non" (the default) keeps it, "&Oui" replaces it.
  WriteFile(dir / "bitmap.bmp", "kept");
  // No comes first, so the file still holds "kept" when Yes is tried. The record's picture is the
  // bitmap from the last case above, so "bitmap" is completed to the same file.
  for (bool replace : {false, true}) {
    dialogs.AnswerNext(replace);
    dialogs.PickNext(QString::fromStdString((dir / "bitmap").string()));
    Trigger(Find<QAction>(form, "Exporter1"));
    EXPECT_EQ(ReadFile(dir / "bitmap.bmp") == "kept", !replace);
  }
  const std::vector<ui::ShownBox> asked = Boxes(ui::BoxKind::Question);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].noByDefault);
  EXPECT_EQ(asked[0].text, QString::fromUtf8("Le fichier « %1 » existe déjà.\nVoulez-vous le remplacer ?")
                               .arg(QString::fromStdString((dir / "bitmap.bmp").string())));
}

// The photo menu's Ctrl+Z is its " Annuler", which cancels the record's changes as the main
// menu's does; the spies tell which entry the key reached.
TEST_F(PhotoTest, WithThePhotoFocusedItsMenuKeysComeFirst) {
  Seed({kMartin});
  Start();
  // Inserting posts at once, so the photo is already in the table and the cancel below must not
  // take it away.
  dialogs.PickNext(QString::fromStdString(Jpeg("small.jpg", 40, 30).string()));
  Trigger(Find<QAction>(form, "Inserer1"));
  form->Dbf1().Edit();
  Type(Find<ui::DbEdit>(form, "EditPRENOM"), "x");  // a change a cancel would lose

  // The spies are connected before the keys are sent, since a signal emitted earlier would not be
  // counted.
  QSignalSpy sheetCopy(Find<QAction>(form, "Copierlafiche1"), &QAction::triggered);
  QSignalSpy recordCancel(Find<QAction>(form, "Annulerlesmodifications1"), &QAction::triggered);
  QSignalSpy photoCancel(Find<QAction>(form, "Annuler1"), &QAction::triggered);
  Find<ui::DbImage>(form, "DBImage1")->setFocus();
  QApplication::clipboard()->clear();
  dialogs.Clear();
  dialogs.AnswerNext(true);
  // The copy asks its question and the cancel does not, so the one queued answer is enough for
  // both keys.
  QTest::keyClick(Find<ui::DbImage>(form, "DBImage1"), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(Find<ui::DbImage>(form, "DBImage1"), Qt::Key_Z, Qt::ControlModifier);
  Settle();
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].text, "Copier l' image dans le presse-papiers ? ");
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(40, 30));
  EXPECT_EQ(sheetCopy.count(), 0);
  EXPECT_EQ(recordCancel.count(), 0);
  EXPECT_EQ(photoCancel.count(), 1);
  EXPECT_EQ(State(), DataSetState::Browse);
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditPRENOM")->text(), "Paul");
  EXPECT_EQ(Stored()[0].at("PRENOM"), "Paul");
  EXPECT_TRUE(Find<ui::DbImage>(form, "DBImage1")->HasPicture());

  // Elsewhere Ctrl+C is the sheet's copy.
  Find<ui::DbEdit>(form, "EditPRENOM")->setFocus();
  QTest::keyClick(Find<ui::DbEdit>(form, "EditPRENOM"), Qt::Key_C, Qt::ControlModifier);
  // Counted from the spy made above, so this is the first time the sheet's copy was reached.
  EXPECT_EQ(sheetCopy.count(), 1);

  // Delete, answered No then Yes; cancelling the record brings the stored photo back.
  dialogs.AnswerNext(false);
  Trigger(Find<QAction>(form, "Supprimer1"));
  EXPECT_TRUE(Find<ui::DbImage>(form, "DBImage1")->HasPicture());
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Supprimer1"));
  EXPECT_FALSE(Find<ui::DbImage>(form, "DBImage1")->HasPicture());
  // The deletion was not posted, so cancelling restores the photo from the table.
  Trigger(Find<QAction>(form, "Annulerlesmodifications1"));
  EXPECT_TRUE(Find<ui::DbImage>(form, "DBImage1")->HasPicture());
}

// Follows a bitmap from the clipboard into the record and out again by Cut, with text on the
// clipboard and a refused question as the cases that change nothing.
TEST_F(PhotoTest, APastedBitmapIsStoredAsABitmapAndPastedTextDoesNothing) {
  Seed({kMartin, kRobert});
  Start();
  QApplication::clipboard()->setText("du texte");
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Coller1"));
  EXPECT_FALSE(Find<ui::DbImage>(form, "DBImage1")->HasPicture());
  EXPECT_EQ(dialogs.boxes().size(), 1u);  // the question only

  QImage bitmap(20, 10, QImage::Format_RGB888);
  bitmap.fill(QColor(200, 10, 10));
  QApplication::clipboard()->setImage(bitmap);
  dialogs.AnswerNext(false);
  Trigger(Find<QAction>(form, "Coller1"));
  EXPECT_FALSE(Find<ui::DbImage>(form, "DBImage1")->HasPicture());
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Coller1"));
  EXPECT_EQ(Find<ui::DbImage>(form, "DBImage1")->Picture().size(), QSize(20, 10));
  Trigger(Find<QAction>(form, "Validerlesmodifications1"));
  // "BM" are the first two bytes of a bitmap file, which shows that the image was not stored as a
  // JPEG.
  EXPECT_EQ(Stored()[0].at("IMAGEKAR").substr(0, 2), "BM");
  Trigger(Find<QAction>(form, "Suivant1"));
  EXPECT_FALSE(Find<ui::DbImage>(form, "DBImage1")->HasPicture());
  Trigger(Find<QAction>(form, "Precedent1"));
  EXPECT_EQ(Find<ui::DbImage>(form, "DBImage1")->Picture().size(), QSize(20, 10));
  // Leaving the member and coming back makes the window load the picture from the table. A bitmap
  // loses nothing, so the exact colour can be expected.
  EXPECT_EQ(Find<ui::DbImage>(form, "DBImage1")->Picture().pixelColor(5, 5), QColor(200, 10, 10));

  // Cut: the picture goes to the clipboard and the field is cleared once posted.
  QApplication::clipboard()->clear();
  dialogs.AnswerNext(true);
  Trigger(Find<QAction>(form, "Couper1"));
  EXPECT_FALSE(Find<ui::DbImage>(form, "DBImage1")->HasPicture());
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(20, 10));
  Trigger(Find<QAction>(form, "Validerlesmodifications1"));
  // The cut leaves the photo on the clipboard, but the field in the file is emptied only by this
  // post.
  EXPECT_EQ(Stored()[0].at("IMAGEKAR"), "");
  // Nothing to export: no file.
  dialogs.PickNext(QString::fromStdString((dir / "none.jpg").string()));
  Trigger(Find<QAction>(form, "Exporter1"));
  // The picker has a name ready, so the absence of the file is due to the missing picture.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.jpg"));
  EXPECT_TRUE(Boxes(ui::BoxKind::Failure).empty());
}

// Calls the real StartUp instead of the fixture's Start, because the outcome of a failed start is
// what is tested.
TEST_F(MemberWindowTest, ATableThatCannotBeOpenedEndsStartUpWithTheReport) {
  // The fixture's constructor has created the tables, so one of them is taken away before the
  // program looks for it.
  std::filesystem::remove(dir / members::kMemberTableFile);
  EXPECT_EQ(StartUp(dialogs, errors, LauncherOptions(dir.path())), nullptr);
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
  EXPECT_FALSE(dialogs.boxes()[0].text.isEmpty());
  // The cast gives null for top-level widgets of other kinds, so this fails just when a main
  // window was left behind.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<MainWindow*>(w), nullptr);
}

}  // namespace
}  // namespace app
