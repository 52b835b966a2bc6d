// The report commands through the real main window and association window, the previews
// scripted: which document each command lays out (title, pages, key texts), the season
// failure, the age sheet on either side of the new year, and where the list leaves the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <map>

#include "app/association_window.h"
#include "app/main_window.h"
#include "app/toolbar_icon.h"
#include "app/windows.h"
#include "association/alp_file.h"
#include "main_window_start.h"
#include "platform/regional.h"
#include "reports/member_card.h"
#include "reports/member_list.h"
#include "reports/report_pictures.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/preview_window.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

using support::Find;
using Record = MemberRecord;
using Texts = std::vector<std::string>;

// The three records cross belt and season: two yellow belts from different seasons (2006 and 2007)
// and one green. A filter on "Jaunes" must therefore keep DUPONT and LEROY and drop MARTIN,
// whichever season they belong to.
const Record kDupont = {{"NOM", "DUPONT"}, {"PRENOM", "Marc"}, {"SAISON", "2006"}, {"CEINTURES", "Jaunes"}};
const Record kLeroy = {{"NOM", "LEROY"}, {"PRENOM", "Anne"}, {"SAISON", "2007"}, {"CEINTURES", "Jaunes"}};
const Record kMartin = {{"NOM", "MARTIN"}, {"PRENOM", "Paul"}, {"SAISON", "2006"}, {"CEINTURES", "Vertes"}};

// Compares whole texts, not parts of them: a caption laid out with a leading blank is found only
// if the blank is given too, and "DUPONT Marc" in a single text would not count as "DUPONT".
bool Holds(const Texts& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class ReportCommandsTest : public ::testing::Test {
 protected:
  ReportCommandsTest() { CreateIndexedStartUpTables(dir.path()); }
  // The windows go while `dialogs`, `errors` and `now` still exist; the clock passed in Start
  // reads `now` through `this`.
  ~ReportCommandsTest() override { windows.reset(); }

  // Seeds the table before the main window opens it. The clock is a lambda that reads `now` at
  // each call, so a test can move the date after the windows exist without starting again.
  void Start(const std::vector<Record>& records) {
    SeedMembers(dir.path(), records);
    StartMainWindow(dialogs, errors, dir.path(), windows, form, [this] { return now; });
  }

  void Trigger(const char* action) {
    Find<QAction>(form, action)->trigger();
    SettleEvents();
  }
  // The one preview shown since the last call, checked for what every report shares.
  ui::ShownPreview OnlyPreview() {
    // EXPECT, not ASSERT, because an ASSERT can't be used in a function that returns a value. The
    // next line then guards back() against an empty list.
    EXPECT_EQ(dialogs.previews().size(), 1u);
    if (dialogs.previews().empty()) return {};
    ui::ShownPreview shown = dialogs.previews().back();
    EXPECT_EQ(shown.title, QString::fromUtf8(" Aperçu avant impression"));
    // Compares addresses: the preview must work with the main window's own printer object, not one
    // with equal settings.
    EXPECT_EQ(shown.printer, &form->Printer());
    EXPECT_EQ(static_cast<int>(shown.pages.size()), shown.pageCount);
    // Clearing after the copy is what makes the next call count from zero; without it the second
    // command of a loop would find two previews. It also lets a test claim later that nothing more
    // was previewed.
    dialogs.Clear();
    return shown;
  }

  testing_support::TempDir dir;
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  // Declared after `dialogs` and `errors`, which the windows are started with. `form` below is a
  // plain pointer that Start fills again; it dangles once `windows` is reset.
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  // Days are the whole part and the time of day the fraction, so EncodeDate plus EncodeTime gives
  // one moment.
  double now = platform::EncodeDate(2026, 3, 5);
};

// Three entries lead to the same card, so each run must give the same texts. MARTIN is in the
// table as well, and his absence shows that the card holds the member shown and not the whole
// table.
TEST_F(ReportCommandsTest, TheMenusAndTheToolbarPreviewTheCardOfTheMemberShown) {
  Start({kDupont, kMartin});
  struct Command {
    const char* name;
    std::function<void()> run;
  };
  const Command commands[] = {
      {"Aperuavantimpression1", [this] { Trigger("Aperuavantimpression1"); }},
      {"ToolImprimer", [this] { QTest::mouseClick(Find<ToolbarIcon>(form, "ToolImprimer"), Qt::LeftButton); }},
      {"Imprimer1", [this] { Trigger("Imprimer1"); }},  // the photo box's menu
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    command.run();
    ui::ShownPreview card = OnlyPreview();
    EXPECT_EQ(card.pageCount, 1);
    const Texts texts = card.Texts();
    // The season field holds the first year alone; the title adds the next one, 2006 giving "2006
    // - 2007".
    EXPECT_TRUE(Holds(texts, "SAISON 2006 - 2007"));
    EXPECT_TRUE(Holds(texts, "CEINTURES JAUNES"));
    EXPECT_TRUE(Holds(texts, "DUPONT"));
    EXPECT_TRUE(Holds(texts, "Marc"));
    EXPECT_FALSE(Holds(texts, "MARTIN"));
  }
  // The card follows the member the window moves to.
  Trigger("Suivant1");
  Trigger("Aperuavantimpression1");
  const Texts texts = OnlyPreview().Texts();
  EXPECT_TRUE(Holds(texts, "MARTIN"));
  EXPECT_TRUE(Holds(texts, "CEINTURES VERTES"));
}

// A good card is previewed first so that the captions have a known value. The failing one must
// then stop on the season before it touches either caption.
TEST_F(ReportCommandsTest, ASeasonThatIsNoWholeNumberPreviewsNothingAndKeepsTheCaptions) {
  Start({kDupont, {{"NOM", "ZOLA"}, {"SAISON", "abc"}, {"CEINTURES", "Noires"}}});
  Trigger("Aperuavantimpression1");
  // Checks and clears DUPONT's preview, so that the empty list below speaks of ZOLA's attempt
  // alone.
  OnlyPreview();
  Trigger("Dernier1");
  Trigger("Aperuavantimpression1");
  EXPECT_TRUE(dialogs.previews().empty());
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8("'abc' n'est pas une valeur entière correcte."));
  ASSERT_NE(form->MemberCard(), nullptr);
  EXPECT_EQ(form->MemberCard()->Title(), "SAISON 2006 - 2007");
  // "CEINTURES NOIRES" here would mean that the belt caption was changed before the season was
  // converted.
  EXPECT_EQ(form->MemberCard()->BeltCaption(), "CEINTURES JAUNES");
}

TEST_F(ReportCommandsTest, TheAgeSheetTakesItsYearFromTheWindowsClock) {
  Start({});
  struct Day {
    double date;
    const char* season;
    const char* poussin;  // the oldest Poussins year
    const char* senior;   // the youngest Séniors year
  };
  // The two moments are one second apart, and everything moves up by a year between them: in 2006
  // the season starts in 2005 and the oldest Poussins are from 1997, in 2007 it starts in 2006 and
  // they are from 1998.
  const Day days[] = {
      {platform::EncodeDate(2006, 12, 31) + platform::EncodeTime(23, 59, 59), "SAISON 2005 - 2006", "1997", "1985"},
      {platform::EncodeDate(2007, 1, 1), "SAISON 2006 - 2007", "1998", "1986"},
  };
  for (const Day& day : days) {
    SCOPED_TRACE(day.season);
    // Only the clock moves; the window stays open, so the sheet has to read the date at each
    // preview and not once at start-up.
    now = day.date;
    Trigger("Rafrachirlaliste1");
    ui::ShownPreview sheet = OnlyPreview();
    EXPECT_EQ(sheet.pageCount, 1);
    const Texts texts = sheet.Texts();
    EXPECT_TRUE(Holds(texts, day.season));
    EXPECT_TRUE(Holds(texts, day.poussin));
    EXPECT_TRUE(Holds(texts, day.senior));
    EXPECT_TRUE(Holds(texts, "Avant"));
  }
}

TEST_F(ReportCommandsTest, TheBeltSheetIsTheFixedTableOfGrades) {
  Start({kDupont});
  Trigger("Rinitialiserlatable1");
  ui::ShownPreview sheet = OnlyPreview();
  EXPECT_EQ(sheet.pageCount, 1);
  const Texts texts = sheet.Texts();
  for (const char* text : {"Ceintures de karaté", "Grades officiels", "Ceinture marron", "1er kyu", "8ème dan"})
    EXPECT_TRUE(Holds(texts, text)) << text;
  // A member is in the table, yet the sheet must not draw on it.
  EXPECT_FALSE(Holds(texts, "DUPONT"));
}

// Filter, captions and record position are checked together because printing walks the same data
// set that the window shows: it has to respect the filter, and it leaves the window on the last
// member printed.
TEST_F(ReportCommandsTest, TheListPrintsTheFilteredMembersUnderTheFiltersCaptionsAndEndsOnTheLast) {
  Start({kDupont, kLeroy, kMartin});
  Trigger("Jaunes");
  Trigger("Imprimerlaliste1");
  ui::ShownPreview list = OnlyPreview();
  EXPECT_EQ(list.pageCount, 1);
  const Texts texts = list.Texts();
  EXPECT_TRUE(Holds(texts, "Liste des adhérents"));
  EXPECT_TRUE(Holds(texts, "CEINTURES JAUNES"));
  // DUPONT is from 2006 and LEROY from 2007, so both names can stand only under a caption that
  // covers all seasons.
  EXPECT_TRUE(Holds(texts, "TOUTES SAISONS"));
  EXPECT_TRUE(Holds(texts, "DUPONT"));
  EXPECT_TRUE(Holds(texts, "LEROY"));
  EXPECT_FALSE(Holds(texts, "MARTIN"));
  // The window shows the member the list ended on, in the boxes and in the grid.
  EXPECT_EQ(Find<ui::DbEdit>(form, "EditNOM")->text(), "LEROY");
  const auto& grid = Find<ui::DbGrid>(form, "DBGrid1")->Model();
  // Column 1 holds the name. The row comes from the grid's current index, so this checks that the
  // grid's selection followed the data set and not just that LEROY is listed.
  EXPECT_EQ(grid.data(grid.index(Find<ui::DbGrid>(form, "DBGrid1")->currentIndex().row(), 1)).toString(),
            "LEROY");
  // Browse state means that walking the records left no edit pending on the member.
  EXPECT_EQ(form->Dbf1().State(), data::DataSetState::Browse);

  // "Initialiser" sets the captions back; the next list shows it.
  QTest::mouseClick(Find<ToolbarIcon>(form, "ToolInitialiser"), Qt::LeftButton);
  SettleEvents();
  Trigger("Imprimerlaliste1");
  const Texts all = OnlyPreview().Texts();
  // The leading blank belongs to the caption as it is after a reset, and Holds needs it.
  EXPECT_TRUE(Holds(all, " TOUTES CEINTURES"));
  EXPECT_TRUE(Holds(all, "MARTIN"));
}

// Uses a real PreviewWindow, not the scripted one, because the subject is the page count that
// grows while the window is open.
TEST_F(ReportCommandsTest, ALongListsPreviewOpensAtItsFirstPageAndCountsTheOthersWhileOpen) {
  std::vector<Record> members;
  // Starting at 100 keeps the numbers at three digits, MEMBRE100 to MEMBRE189, so order by name
  // equals order of entry.
  for (int n = 0; n < 90; ++n) members.push_back({{"NOM", "MEMBRE" + std::to_string(100 + n)}, {"SAISON", "2006"}});
  Start(members);
  std::unique_ptr<pages::Document> list = reports::LayMemberList(form->Dbf1(), form->ListCaptions(),
                                                                   reports::LoadReportPictures(dir.path()));
  ui::PreviewWindow window(*list, form->Printer(), dialogs);
  window.show();
  // The premise of the test: if the document were already complete here, nothing would be left to
  // count while the window is open.
  ASSERT_FALSE(list->Complete());
  const auto* count = Find<QLabel>(&window, "PageCountLabel");
  // Pages are laid out as events are processed. The bound of 500 rounds turns a stalled layout
  // into a failure on the next line instead of an endless loop.
  for (int i = 0; i < 500 && !list->Complete(); ++i) QApplication::processEvents();
  ASSERT_TRUE(list->Complete());
  const int pages = list->KnownPageCount();
  EXPECT_GE(pages, 3);
  EXPECT_EQ(count->text(), QStringLiteral("Page 1 sur %1").arg(pages));
  window.LastPage();
  // One arg() call replaces both %1 marks, so with 3 pages this reads "Page 3 sur 3".
  EXPECT_EQ(count->text(), QStringLiteral("Page %1 sur %1").arg(pages));
  EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(ReportCommandsTest, TheAssociationWindowPrintsItsSheetTitledWithItsSeason) {
  {
    // The name is written straight into the association table, and the block ends the file
    // object's life before Start opens the same table.
    association::AlpFile file;
    ASSERT_EQ(file.Open(dir / association::kAssociationTableFile, false, false), association::AlpResult::kOk);
    std::vector<uint8_t> data(file.DataLength());
    // Next loads the record into the buffer first, so Update writes back the other fields as they
    // were and changes field 1 alone.
    ASSERT_EQ(file.Next(data), association::AlpResult::kOk);
    file.PutField(1, std::string("Dojo du Doubs"), data);
    ASSERT_EQ(file.Update(data), association::AlpResult::kOk);
  }
  // The season's first year is the clock's at start-up, kept while the program runs on.
  struct Day {
    double startsAt;
    double printsAt;
    const char* title;
  };
  // The first case starts one second before the new year and prints after it, and the title still
  // says 2026. The second starts after midnight and says 2027. The age sheet, by contrast, follows
  // the clock at each print.
  const Day days[] = {
      {platform::EncodeDate(2026, 12, 31) + platform::EncodeTime(23, 59, 59), platform::EncodeDate(2027, 1, 1),
       "SAISON 2026 - 2027"},
      {platform::EncodeDate(2027, 1, 1), platform::EncodeDate(2027, 1, 1), "SAISON 2027 - 2028"},
  };
  for (const Day& day : days) {
    SCOPED_TRACE(day.title);
    // The windows of the previous round are released before the tables are seeded and opened
    // again.
    windows.reset();
    now = day.startsAt;
    Start({});
    now = day.printsAt;
    Find<QPushButton>(windows->associationWindow.get(), "Button5")->click();
    ui::ShownPreview sheet = OnlyPreview();
    EXPECT_EQ(sheet.pageCount, 1);
    EXPECT_TRUE(Holds(sheet.Texts(), day.title));
    EXPECT_TRUE(Holds(sheet.Texts(), "Dojo du Doubs"));
  }
  QWidget& window = *windows->associationWindow;

  Find<QLineEdit>(&window, "EditEXAMEN")->setText("20a6");
  Find<QPushButton>(&window, "Button5")->click();
  // OnlyPreview cleared the list in the last round, so an empty list means that the bad year
  // stopped the sheet before any preview.
  EXPECT_TRUE(dialogs.previews().empty());
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8("'20a6' n'est pas une valeur entière correcte."));
}

}  // namespace
}  // namespace app
