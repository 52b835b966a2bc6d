// The whole-table commands through the real main window: backup, count, the exports after a
// filter, the copy to the clipboard, emptying; the answers and pickers scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <fstream>
#include <iterator>
#include <map>

#include "app/main_window.h"
#include "app/status_bar.h"
#include "app/user_settings.h"
#include "association/association_schema.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "dbf/index/index_file.h"
#include "main_window_start.h"
#include "members/member_backup.h"
#include "members/member_schema.h"
#include "members/member_table_check.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "platform/file_faults.h"
#include "support/find.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {

using support::Find;
namespace {

namespace fs = std::filesystem;

// Two Pupilles, one Benjamins and one member with no category. DUPONT is stored last but comes
// first by name, which lets a test see that the view went back to its first row.
const std::vector<MemberRecord> kClub = {
    {{"NOM", "MARTIN"}, {"PRENOM", "Paul"}, {"CATEGORIE", "Benjamins"}, {"RESULTATS", "Coupe 2019"}},
    {{"NOM", "DURAND"}, {"PRENOM", "Eva"}, {"CATEGORIE", "Pupilles"}},
    {{"NOM", "ROBERT"}, {"PRENOM", "Lucie"}},
    {{"NOM", "DUPONT"}, {"PRENOM", "Marc"}, {"CATEGORIE", "Pupilles"}},
};

// Binary mode keeps the bytes as they are, so that files can be compared exactly. A file that
// cannot be opened gives an empty string rather than an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Each test gets its own data folder, tables and main window, so it may add members or empty the
// table freely.
class TableCommandsTest : public ::testing::Test {
 protected:
  TableCommandsTest() {
    // The order matters: the tables must exist before members are added, and the members be there
    // before the window opens and reads them.
    CreateIndexedStartUpTables(data.path());
    SeedMembers(data.path(), kClub);
    StartMainWindow(dialogs, errors, data.path(), windows, form);
  }
  ~TableCommandsTest() override {
    // An ASSERT that fails leaves the test early, perhaps with a fault plan still installed; it is
    // removed before the windows close so that their file work does not meet it.
    platform::ClearFaultPlan();
    windows.reset();
  }

  void Trigger(const char* entry) {
    // Answers and paths must be queued before this call, since the command asks its questions
    // while it runs. Events are then settled so that the grid and status can be read at once.
    Find<QAction>(form, entry)->trigger();
    SettleEvents();
  }
  // Counts the rows the grid shows, so a filter lowers it even though the table keeps its members.
  int GridRows() const { return Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(); }
  QString Status() const { return Find<StatusBar>(form, "StatusBar1")->text(); }
  // The texts of the boxes shown since the last call.
  std::vector<std::pair<ui::BoxKind, QString>> TakeBoxes() {
    // Copied out before Clear, which also forgets the pickers; a test that checks those has to do
    // so before calling this.
    std::vector<std::pair<ui::BoxKind, QString>> out;
    for (const ui::ShownBox& box : dialogs.boxes()) out.emplace_back(box.kind, box.text);
    dialogs.Clear();
    return out;
  }
  // The export named `file` written through entry `entry` into `folder`.
  void Export(const char* entry, const fs::path& folder, const char* file) {
    dialogs.PickNext(QString::fromStdString((folder / file).string()));
    Trigger(entry);
  }
  // Names of the members in an export file, as the lines holding them.
  static int Mentions(const std::string& text, const char* name) {
    // Counts occurrences, not lines: a name written twice on one line counts as 2. The search
    // resumes one character after each match.
    int n = 0;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) ++n;
    return n;
  }

  testing_support::TempDir data;
  testing_support::TempDir elsewhere;
  // Declared before errors, which is built from it, and before windows, so it outlives both.
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  std::unique_ptr<Windows> windows;
  // Points into windows without owning it, and dangles once windows is reset.
  MainWindow* form = nullptr;
};

TEST_F(TableCommandsTest, BackupWritesANewSetEachTimeWithoutAskingAndNamesItsFolder) {
  const fs::path folder = elsewhere / "Sauvegarde";
  fs::create_directories(folder);
  auto done = [](const fs::path& set) {
    // The expected message ends with ten spaces, which QString(10, ' ') supplies.
    return Utf8("Le fichier Tatamix a été copié sur ") + QString::fromStdString(set.string()) + QString(10, ' ');
  };
  dialogs.PickNext(QString::fromStdString(folder.string()));
  Trigger("Sauvegarderlefichier1");
  // Checked before TakeBoxes, which clears the recorded pickers.
  ASSERT_EQ(dialogs.pickers().size(), 1u);
  EXPECT_EQ(dialogs.pickers()[0].kind, ui::PickerKind::Folder);
  EXPECT_EQ(dialogs.pickers()[0].caption, "Choisissez le dossier de sauvegarde");
  EXPECT_EQ(dialogs.pickers()[0].start, "");
  // When no set is found the folder itself stands in, so the comparisons below fail instead of
  // reading an empty optional.
  const fs::path first = members::LatestBackupSet(folder).value_or(folder);
  // The whole list is compared, so a question asked on the way would fail the test as well.
  EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<ui::BoxKind, QString>>{{ui::BoxKind::Information, done(first)}}));
  for (const char* name : {"Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"})
    EXPECT_EQ(ReadFile(first / name), ReadFile(data / name)) << name;

  // A member added since: the second backup is a set of its own, with no question.
  form->Dbf1().Append();
  form->Dbf1().FieldByName("NOM").SetText("ZOLA");
  // Posting changes the files in the data folder, so the second set can match them only if it was
  // copied anew.
  form->Dbf1().Post();
  dialogs.PickNext(QString::fromStdString(folder.string()));
  Trigger("Sauvegarderlefichier1");
  const fs::path second = members::LatestBackupSet(folder).value_or(folder);
  EXPECT_NE(second, first);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<ui::BoxKind, QString>>{{ui::BoxKind::Information, done(second)}}));
  for (const char* name : {"Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"})
    EXPECT_EQ(ReadFile(second / name), ReadFile(data / name)) << name;
  // The folder holds exactly the two sets: the first was not replaced and nothing else was left
  // beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  // Cancelled: nothing shown.
  dialogs.PickNext(std::nullopt);
  Trigger("Sauvegarderlefichier1");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(TableCommandsTest, BackupWhileThisWindowEditsAMemberCopiesTheMemberAsStored) {
  const fs::path folder = elsewhere.path();
  form->Dbf1().First();
  form->Dbf1().Edit();
  // Never posted, so the new first name exists only in the dataset's buffer while the backup runs.
  form->Dbf1().FieldByName("PRENOM").SetText("Pas encore");
  dialogs.PickNext(QString::fromStdString(folder.string()));
  Trigger("Sauvegarderlefichier1");
  ASSERT_EQ(TakeBoxes().at(0).first, ui::BoxKind::Information);
  const fs::path set = members::LatestBackupSet(folder).value_or(folder);
  EXPECT_EQ(ReadFile(set / "Tatamix.dbf"), ReadFile(data / "Tatamix.dbf"));
  // The comparison above would also pass if the backup had first written the open edit to the
  // table; this shows that it did not.
  EXPECT_EQ(ReadFile(set / "Tatamix.dbf").find("Pas encore"), std::string::npos);
  // Drops the edit before the window is closed.
  form->Dbf1().Cancel();
}

// Another workstation's edit, claimed and left open, does not stop the backup: it copies the
// member as stored, at once.
TEST_F(TableCommandsTest, BackupWhileAnotherWorkstationLeavesAnEditOpenCopiesTheMemberAsStored) {
  // A second dataset on the same folder plays the other workstation.
  dbf::DbfDataset elsewhereView;
  members::ConfigureMemberView(elsewhereView, data.path());
  elsewhereView.Open();
  elsewhereView.First();
  // Claims the member; the text set next stays in this dataset until Post.
  elsewhereView.Edit();
  elsewhereView.FieldByName("PRENOM").SetText("Ailleurs");
  const fs::path folder = elsewhere.path();
  dialogs.PickNext(QString::fromStdString(folder.string()));
  Trigger("Sauvegarderlefichier1");
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, ui::BoxKind::Information) << boxes[0].second.toStdString();
  const fs::path set = members::LatestBackupSet(folder).value_or(folder);
  EXPECT_EQ(ReadFile(set / "Tatamix.dbf"), ReadFile(data / "Tatamix.dbf"));
  EXPECT_EQ(ReadFile(set / "Tatamix.dbf").find("Ailleurs"), std::string::npos);
  // The edit can still be posted after the backup, which therefore left the other workstation's
  // claim alone.
  elsewhereView.Post();
}

TEST_F(TableCommandsTest, ABackupThatFailsNamesTheFileAndReasonAndKeepsTheEarlierBackup) {
  struct Case {
    const char* what;
    const char* reason;
  };
  // The reason is the text expected within the error message; the name also serves as the
  // folder's, so each case has its own.
  const Case cases[] = {
      {"full", "plus de place sur le disque"},
      {"read-only", "le support est en lecture seule"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = elsewhere / c.what;
    // A small file system of 1 << 20 bytes, 1 MiB, that can be turned read-only later. It lasts
    // until the end of the round.
    auto mount = std::make_unique<testing_support::ScratchMount>(folder, 1 << 20);
    dialogs.PickNext(QString::fromStdString(folder.string()));
    // This first backup succeeds and is the earlier one that the failure must not touch.
    Trigger("Sauvegarderlefichier1");
    TakeBoxes();
    const fs::path set = members::LatestBackupSet(folder).value_or(folder);
    const std::vector<std::string> earlier = {ReadFile(set / "Tatamix.dbf"), ReadFile(set / "Tatamix.dbt"),
                                              ReadFile(set / "Tatamix.mdx")};
    form->Dbf1().Append();
    // A different name each round, ZOLA1 then ZOLA2. The new member makes the table differ from
    // the earlier set, so a set overwritten by the failed backup would show.
    form->Dbf1().FieldByName("NOM").SetText("ZOLA" + std::to_string(++round));
    form->Dbf1().FieldByName("RESULTATS").SetText(std::string(3000, 'r'));
    form->Dbf1().Post();

    if (std::string(c.what) == "full") {
      // The disk is full from the first write of a copy on.
      platform::FaultPlan plan;
      // With repeat and every operation covered, the fault starts at the first one and goes on, so
      // trying again cannot succeed.
      plan.at = 1;
      plan.action = platform::FaultAction::DiskFull;
      plan.ops = platform::kFaultAllOps;
      plan.repeat = true;
      platform::InstallFaultPlan(plan);
    } else if (!mount->MakeReadOnly()) {
      // Printed by hand because GTEST_SKIP would end the whole test; continue gives up this case
      // alone.
      std::printf("[ SKIPPED  ] the read-only folder: a tmpfs cannot be mounted here\n");
      continue;
    }
    dialogs.PickNext(QString::fromStdString(folder.string()));
    Trigger("Sauvegarderlefichier1");
    // Removed before the checks, which read the sets back from disk.
    platform::ClearFaultPlan();
    const auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, ui::BoxKind::Error);
    // A full disk stops the first copy; a read-only medium the set's folder.
    const fs::path named = std::string(c.what) == "full" ? folder / "Tatamix.dbf" : folder;
    EXPECT_TRUE(boxes[0].second.startsWith(Utf8("La sauvegarde n'a pas pu se faire : ") +
                                           QString::fromStdString(named.string()) + " ("))
        << boxes[0].second.toStdString();
    // Where no file system could be mounted the refusal may be worded otherwise, so the reason is
    // compared only for a real mount or for the injected full disk.
    if (mount->Mounted() || std::string(c.what) == "full") {
      EXPECT_TRUE(boxes[0].second.contains(Utf8(c.reason))) << boxes[0].second.toStdString();
    }
    EXPECT_TRUE(boxes[0].second.endsWith(Utf8("La sauvegarde précédente de ce dossier est restée intacte.")));
    // The failed attempt must not count as the latest set.
    EXPECT_EQ(members::LatestBackupSet(folder), set);
    EXPECT_EQ((std::vector<std::string>{ReadFile(set / "Tatamix.dbf"), ReadFile(set / "Tatamix.dbt"),
                                        ReadFile(set / "Tatamix.mdx")}),
              earlier);
    // One entry, the earlier set: the failure leaves no half-written folder behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

TEST_F(TableCommandsTest, CountWritesTheMembersTheFilterLetsThroughAndAZeroCountLeavesTheStatus) {
  const QString question = Utf8("Compter le nombre d' enregistrements ?         ");
  dialogs.AnswerNext(true);
  Trigger("Compterlatable1");
  EXPECT_EQ(Status(), "4 enregistrements");
  EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<ui::BoxKind, QString>>{{ui::BoxKind::Question, question}}));

  Trigger("Pupilles");
  // Moves off the first member so that the return to it can be seen after the count.
  form->Dbf1().Last();
  dialogs.AnswerNext(true);
  Trigger("Compterlatable1");
  // DURAND and DUPONT are the two Pupilles of kClub.
  EXPECT_EQ(Status(), "2 enregistrements");
  EXPECT_EQ(form->Dbf1().FieldByName("NOM").Text(), "DUPONT");  // back on the first

  Trigger("Veterans");
  dialogs.AnswerNext(true);
  Trigger("Compterlatable1");
  // No member is in this category, so the text is still the one from the count before.
  EXPECT_EQ(Status(), "2 enregistrements");

  // No: moved to the first member, nothing counted.
  Trigger("Supprimerlefiltre1");
  form->Dbf1().Last();
  dialogs.AnswerNext(false);
  Trigger("Compterlatable1");
  // Without the filter a count would have given 4, so the old 2 shows that none was made.
  EXPECT_EQ(Status(), "2 enregistrements");
  EXPECT_EQ(form->Dbf1().FieldByName("NOM").Text(), "DUPONT");
}

TEST_F(TableCommandsTest, FilteredExportsWriteTheCategoryAndOnlySomeShowEveryoneAfter) {
  Trigger("Pupilles");
  ASSERT_EQ(GridRows(), 2);
  struct Case {
    const char* entry;
    // The name picked in the dialog. The file is written under another one: the extension is in
    // capitals, and "Tatamix_dbf.tab" even becomes "Tatamix_dbf.TXT".
    const char* given;
    const char* written;
    // 2 when the filter stays on the grid after the export, 4 when the grid goes back to everyone.
    int gridRowsAfter;
    const char* message;
  };
  const Case cases[] = {
      {"FormatTXT1", "Tatamix.txt", "Tatamix.TXT", 2, "La table a bien été enregistrée au format TXT !      "},
      {"FormatRTF1", "Tatamix.rtf", "Tatamix.RTF", 2, "La table a bien été enregistrée au format RTF !      "},
      {"FormatDOC1", "Tatamix.doc", "Tatamix.DOC", 2, "La table a bien été enregistrée au format DOC !      "},
      {"FormatHTM1", "Tatamix.htm", "Tatamix.HTM", 4, "La table a bien été enregistrée au format HTM !      "},
      {"FichierCSV1", "Tatamix_dbf.csv", "Tatamix_dbf.CSV", 4, "Le fichier a bien été enregistré au format CSV !      "},
      {"FormatDIF1", "Tatamix.dif", "Tatamix.DIF", 4, "La table a bien été enregistrée au format DIF !      "},
      {"FichierTAB1", "Tatamix_dbf.tab", "Tatamix_dbf.TXT", 4, "La table a bien été enregistrée au format TAB !      "},
      {"FichierXLS1", "Tatamix.xls", "Tatamix.XLS", 4, "La table a bien été enregistrée au format XLS !      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The filter is not chosen again for the cases that end with 4 rows. From the CSV case on the
    // grid already shows everyone, yet the export must still write the two Pupilles alone.
    if (c.gridRowsAfter == 2) Trigger("Pupilles");
    Export(c.entry, elsewhere.path(), c.given);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<ui::BoxKind, QString>>{{ui::BoxKind::Information, Utf8(c.message)}}));
    const std::string text = ReadFile(elsewhere / c.written);
    // Exactly once: 0 would mean a member left out, 2 one written twice.
    EXPECT_EQ(Mentions(text, "DUPONT"), 1);
    EXPECT_EQ(Mentions(text, "DURAND"), 1);
    EXPECT_EQ(Mentions(text, "MARTIN"), 0);
    EXPECT_EQ(Mentions(text, "ROBERT"), 0);
    EXPECT_EQ(GridRows(), c.gridRowsAfter);
  }
}

TEST_F(TableCommandsTest, TheSaveDialogProposesTheNameInTheDataFolderThenInTheLastFolderAndCancelWritesNothing) {
  dialogs.PickNext(std::nullopt);
  Trigger("FormatTXT1");
  ASSERT_EQ(dialogs.pickers().size(), 1u);
  EXPECT_EQ(dialogs.pickers()[0].kind, ui::PickerKind::Save);
  // No export has been made yet, so the data folder is proposed.
  EXPECT_EQ(dialogs.pickers()[0].start, QString::fromStdString((data / "Tatamix.txt").string()));
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_FALSE(fs::exists(data / "Tatamix.TXT"));

  const fs::path folder = elsewhere / "exports";
  fs::create_directories(folder);
  Export("FichierTAB1", folder, "liste.tab");
  EXPECT_TRUE(fs::exists(folder / "liste.TXT"));
  // Forgets the earlier pickers, so that at(0) below is the one opened next.
  dialogs.Clear();
  dialogs.PickNext(std::nullopt);
  Trigger("FichierCSV1");
  // The folder is shared between the formats: a TAB export set it and the CSV dialog proposes it.
  EXPECT_EQ(dialogs.pickers().at(0).start, QString::fromStdString((folder / "Tatamix_dbf.csv").string()));
}

// The last export's folder outlives the run, in the user's settings file: the next run
// proposes it, and once that folder is gone the data folder again.
TEST(UserSettingsTest, TheNextRunProposesTheLastExportFolderWhileItIsThere) {
  testing_support::TempDir data, elsewhere;
  CreateIndexedStartUpTables(data.path());
  SeedMembers(data.path(), kClub);
  // The config folder is not created here, so saving the settings has to create it.
  const fs::path settingsFile = elsewhere / "config" / "Tatamix.conf";
  const fs::path folder = elsewhere / "exports";
  fs::create_directories(folder);
  // One run: exports through CSV to `pick` (or cancels) and says what the dialog proposed.
  auto run = [&](std::optional<fs::path> pick) {
    // Declared first and so destroyed last: the windows reach the settings through the pointer in
    // options until they close. Leaving the lambda ends the run, and the next call reads the file
    // again.
    UserSettings settings(settingsFile);
    ui::ScriptedDialogs dialogs;
    ui::ErrorHandler errors{dialogs};
    StartUpOptions options = LauncherOptions(data.path());
    options.settings = &settings;
    std::unique_ptr<Windows> windows = StartUp(dialogs, errors, options);
    // A text that matches none of the expected paths, so a failed start shows up in the
    // comparison.
    if (windows == nullptr) return QString("no window");
    dialogs.PickNext(pick ? std::optional<QString>(QString::fromStdString(pick->string())) : std::nullopt);
    Find<QAction>(windows->mainWindow.get(), "FichierCSV1")->trigger();
    SettleEvents();
    return dialogs.pickers().empty() ? QString() : dialogs.pickers()[0].start;
  };
  // The proposal dates from before the pick, so the first run still names the data folder.
  EXPECT_EQ(run(folder / "liste.csv"), QString::fromStdString((data / "Tatamix_dbf.csv").string()));
  EXPECT_TRUE(fs::exists(folder / "liste.CSV"));
  EXPECT_TRUE(fs::exists(settingsFile));
  // A new run that knows the folder only from the settings file. It cancels, so it writes no
  // export.
  EXPECT_EQ(run(std::nullopt), QString::fromStdString((folder / "Tatamix_dbf.csv").string()));
  fs::remove_all(folder);
  // The settings still name the removed folder, so the dialog has to check that it exists and fall
  // back.
  EXPECT_EQ(run(std::nullopt), QString::fromStdString((data / "Tatamix_dbf.csv").string()));
}

TEST_F(TableCommandsTest, CopyTablePutsTheRowsOnTheClipboardAndTheNextFileExportStillWritesItsFile) {
  // Emptied first, so the text found afterwards can only come from the copy.
  QApplication::clipboard()->clear();
  dialogs.AnswerNext(true);
  Trigger("Copierlatable1");
  EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<ui::BoxKind, QString>>{
                             {ui::BoxKind::Question, Utf8("Copier la table vers le presse papiers ?         ")}}));
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains("DUPONT") && copied.contains("ROBERT")) << copied.toStdString();

  Export("FormatTXT1", elsewhere.path(), "Tatamix.txt");
  EXPECT_EQ(TakeBoxes().at(0).first, ui::BoxKind::Information);
  EXPECT_EQ(Mentions(ReadFile(elsewhere / "Tatamix.TXT"), "ROBERT"), 1);
  // The export went to its file alone; the copy made before did not leave later exports going to
  // the clipboard.
  EXPECT_EQ(QApplication::clipboard()->text(), copied);

  // No: the clipboard stays as it was.
  QApplication::clipboard()->setText("avant");
  dialogs.AnswerNext(false);
  Trigger("Copierlatable1");
  EXPECT_EQ(QApplication::clipboard()->text(), "avant");
}

TEST_F(TableCommandsTest, AnExportIntoAReadOnlyFolderSaysWhyAndKeepsTheOldFile) {
  const fs::path folder = elsewhere / "lecture";
  testing_support::ScratchMount mount(folder, 1 << 20);
  // Done while the folder can still be written, to have an old file to keep.
  Export("FormatTXT1", folder, "Tatamix.txt");
  TakeBoxes();
  const std::string old = ReadFile(folder / "Tatamix.TXT");
  // A missing file also reads as an empty string, and the last comparison would then hold with no
  // file at all.
  ASSERT_FALSE(old.empty());
  if (!mount.MakeReadOnly()) GTEST_SKIP() << "no read-only folder here: needs root to mount a tmpfs, or not root";
  form->Dbf1().Append();
  form->Dbf1().FieldByName("NOM").SetText("ZOLA");
  // With one more member a new export would differ from the old file, so equal bytes at the end
  // mean it was not rewritten.
  form->Dbf1().Post();

  Export("FormatTXT1", folder, "Tatamix.txt");
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, ui::BoxKind::Error);
  EXPECT_TRUE(boxes[0].second.startsWith(Utf8("La table n'a pas été enregistrée au format TXT : ")))
      << boxes[0].second.toStdString();
  // Either reason is accepted: a read-only mount and a folder without write permission are refused
  // with different errors.
  EXPECT_TRUE(boxes[0].second.contains(Utf8("le support est en lecture seule")) ||
              boxes[0].second.contains(Utf8("accès refusé")))
      << boxes[0].second.toStdString();
  EXPECT_EQ(ReadFile(folder / "Tatamix.TXT"), old);
}

TEST_F(TableCommandsTest, EmptyingAsksWithNoTheDefaultOffersABackupThenLeavesASoundEmptyTable) {
  // Taken before anything is emptied, to compare afterwards.
  const auto memoSize = fs::file_size(data / "Tatamix.dbt");
  const QString question = Utf8("Effacer le contenu de la table ?         ");
  const QString backUpFirst = Utf8("Voulez-vous d' abord sauvegarder le fichier ?         ");
  dialogs.AnswerNext(false);
  Trigger("Effacerlefichier1");
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  // Read before TakeBoxes, which keeps only the kind and the text of a box.
  EXPECT_TRUE(dialogs.boxes()[0].noByDefault);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<ui::BoxKind, QString>>{{ui::BoxKind::Question, question}}));
  EXPECT_EQ(GridRows(), 4);

  // Yes, then the backup offered first: withdrawing it, or cancelling its folder, empties nothing.
  for (bool cancelPicker : {false, true}) {
    dialogs.AnswerNext(true);
    // False withdraws at the question itself. True accepts the backup but queues no folder, so the
    // picker is cancelled.
    dialogs.AnswerNext(cancelPicker ? ui::Answer::kYes : ui::Answer::kCancel);
    Trigger("Effacerlefichier1");
    EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<ui::BoxKind, QString>>{{ui::BoxKind::Question, question},
                                                                     {ui::BoxKind::Question, backUpFirst}}));
    EXPECT_EQ(GridRows(), 4);
  }

  // Backed up, then emptied.
  dialogs.AnswerNext(true);
  dialogs.AnswerNext(ui::Answer::kYes);
  dialogs.PickNext(QString::fromStdString(elsewhere.path().string()));
  Trigger("Effacerlefichier1");
  std::vector<std::pair<ui::BoxKind, QString>> shown = TakeBoxes();
  // The two questions and then the message of the finished backup; the emptying shows no box of
  // its own.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].first, ui::BoxKind::Information);
  EXPECT_EQ(GridRows(), 0);
  // The entry field follows the table and must not keep the name of a member who is gone.
  EXPECT_EQ(Find<QLineEdit>(form, "EditNOM")->text(), "");
  // Emptying removes the records but leaves the memo file at its size.
  EXPECT_EQ(fs::file_size(data / "Tatamix.dbt"), memoSize);
  {
    const std::optional<fs::path> set = members::LatestBackupSet(elsewhere.path());
    ASSERT_TRUE(set.has_value());
    dbf::DbfDataset backup;
    members::ConfigureMemberView(backup, *set);
    // Opened read-only so that looking at the set does not alter it.
    backup.SetReadOnly(true);
    backup.Open();
    // The four members show that the copy was made before the table was emptied.
    EXPECT_EQ(backup.GetDbfFile()->RecordCount(), 4);
  }

  // No backup wanted: emptied at once.
  SeedMembers(data.path(), {kClub[0]});
  dialogs.AnswerNext(true);
  Trigger("Rafrachirlatable1");
  ASSERT_EQ(GridRows(), 1);
  dialogs.Clear();
  dialogs.AnswerNext(true);
  dialogs.AnswerNext(ui::Answer::kNo);
  Trigger("Effacerlefichier1");
  EXPECT_EQ(GridRows(), 0);
  // Closes the main window's hold on the table before it is opened again; form must not be used
  // from here on.
  windows.reset();
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, data.path());
  view.SetReadOnly(true);
  view.Open();
  EXPECT_EQ(view.GetDbfFile()->RecordCount(), 0);
  // A count of 0 alone could hide a damaged file, so the table's structure is verified as well.
  const members::TableVerdict verdict = members::VerifyMemberTable(*view.GetDbfFile());
  EXPECT_EQ(verdict.state, members::TableState::kSound) << verdict.Summary();
}

TEST_F(TableCommandsTest, RefreshAsksThenShowsWhatAnotherProgramAdded) {
  {
    // The inner block closes this dataset, so the addition is complete before the window
    // refreshes.
    dbf::DbfDataset other;
    members::ConfigureMemberView(other, data.path());
    other.Open();
    other.Append();
    other.FieldByName("NOM").SetText("ZOLA");
    other.Post();
  }
  dialogs.AnswerNext(false);
  Trigger("Rafrachirlatable1");
  // After No the grid may or may not have picked up the new member by itself, so only an upper
  // limit is checked.
  const int before = GridRows();
  dialogs.AnswerNext(true);
  Trigger("Rafrachirlatable1");
  // The four members of kClub and the one added: 4 + 1 = 5.
  EXPECT_EQ(GridRows(), 5);
  EXPECT_LE(before, 5);
  EXPECT_EQ(TakeBoxes().at(0).second, Utf8("Rafraîchir le contenu de la table ?         "));
}

}  // namespace
}  // namespace app
