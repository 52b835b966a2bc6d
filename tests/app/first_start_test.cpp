// The program's own start: its command line, and the first start in a folder without tables,
// run through the real start-up and message loop with scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/windows.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/data_folder.h"
#include "members/member_views.h"
#include "modal.h"
#include "support/files.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::WriteFile;

// One command line and what should come of it. When `error` is set, only the message is checked
// and the other fields are ignored.
struct ArgumentsCase {
  std::vector<std::string> args;  // after the program name
  const char* data;               // the --data folder, or null
  bool version;
  bool help;
  std::vector<std::string> left;  // what stays for Qt
  const char* error;              // part of the UsageError, or null
};

TEST(ProgramArguments, TakesItsOwnOptionsAndLeavesQtsAlone) {
  // A lone "--" is consumed as well: the case with "-reverse" leaves nothing else for Qt. Qt's own
  // options keep their values and their order.
  const ArgumentsCase cases[] = {
      {{}, nullptr, false, false, {}, nullptr},
      {{"--version"}, nullptr, true, false, {}, nullptr},
      {{"--help"}, nullptr, false, true, {}, nullptr},
      {{"--data", "/srv/club"}, "/srv/club", false, false, {}, nullptr},
      {{"--data=club"}, "club", false, false, {}, nullptr},
      {{"-platform", "offscreen", "--data", "d", "-style", "fusion"}, "d", false, false,
       {"-platform", "offscreen", "-style", "fusion"}, nullptr},
      {{"-h"}, nullptr, false, true, {}, nullptr},
      {{"--data=d", "-reverse", "--", }, "d", false, false, {"-reverse"}, nullptr},
      {{"--data"}, nullptr, false, false, {}, "--data needs a value"},
      {{"--data="}, nullptr, false, false, {}, "--data needs a folder"},
      {{"--data", "a", "--data", "b"}, nullptr, false, false, {}, "--data given twice"},
      // Refused before Qt sees them: Qt would abort on some without a display.
      {{"--bogus"}, nullptr, false, false, {}, "unknown option --bogus"},
      {{"-bogus"}, nullptr, false, false, {}, "unknown option -bogus"},
      {{"--version=2"}, nullptr, false, false, {}, "--version takes no value"},
      {{"club"}, nullptr, false, false, {}, "unexpected argument club"},
  };
  for (const ArgumentsCase& c : cases) {
    // The strings must all be in place before pointers to them are taken, because growing the
    // vector could move them. The null at the end mirrors a real argv and is not counted in argc.
    std::vector<std::string> storage = {"tatamix"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(storage));
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    if (c.error != nullptr) {
      try {
        // Reaching the next line means nothing was thrown, which is itself the failure. After an
        // expected refusal there is no result to compare, so the loop moves on.
        TakeProgramArguments(argc, argv.data());
        ADD_FAILURE() << "no error";
      } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
      continue;
    }
    // Works in place: it removes its own options from argv and lowers argc. For "-platform
    // offscreen --data d -style fusion", argc goes from 7 to 5, the program name and the four
    // words for Qt.
    ProgramArguments taken = TakeProgramArguments(argc, argv.data());
    EXPECT_EQ(taken.dataFolder.has_value(), c.data != nullptr);
    if (c.data != nullptr && taken.dataFolder) {
      EXPECT_EQ(*taken.dataFolder, fs::path(c.data));
    }
    EXPECT_EQ(taken.version, c.version);
    EXPECT_EQ(taken.help, c.help);
    std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
    EXPECT_EQ(left, c.left);
    // The terminating null has to move up with the shorter list, since argv readers may rely on
    // it.
    EXPECT_EQ(argv[argc], nullptr);
  }
}

// Sets an environment variable for one scope, or unsets it with nullptr.
class ScopedEnvironment {
 public:
  // The old value is copied into a string because the pointer from getenv may not survive the
  // setenv that follows. Only the pointer to the name is kept, so the name must outlive the
  // object.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // An empty `old_` means the variable did not exist before, so it is removed rather than set to
  // an empty value. Nested objects undo their changes in reverse order.
  ~ScopedEnvironment() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ProgramArguments, TheDataFolderIsAbsoluteAndHomesTatamixByDefault) {
  // Keeps a value from the environment of the test run out of the default case.
  ScopedEnvironment noData("TATAMIX_DATA", nullptr);
  EXPECT_EQ(ChosenDataFolder({}), fs::path(qEnvironmentVariable("HOME").toStdString()) / "Tatamix");
  EXPECT_FALSE(DataFolderNamed({}));
  ProgramArguments relative;
  relative.dataFolder = "club/../partage";
  // The result is absolute and free of "..", and "club" need not exist for that. Paths compare
  // element by element, so an unreduced "club/../partage" would not be equal.
  EXPECT_EQ(ChosenDataFolder(relative), fs::current_path() / "partage");
  EXPECT_TRUE(DataFolderNamed(relative));
  {
    ScopedEnvironment data("TATAMIX_DATA", "/srv/club");
    EXPECT_EQ(ChosenDataFolder({}), fs::path("/srv/club"));
    // A folder counts as named whether it came from the option or from the variable.
    EXPECT_TRUE(DataFolderNamed({}));
    EXPECT_EQ(ChosenDataFolder(relative), fs::current_path() / "partage");  // --data first
  }
  // Without HOME the program says so rather than creating ./Tatamix.
  ScopedEnvironment noHome("HOME", nullptr);
  // The inner scope has ended, so TATAMIX_DATA is unset again and neither source is left. An
  // explicit --data still works without HOME.
  EXPECT_THROW(ChosenDataFolder({}), UsageError);
  EXPECT_EQ(ChosenDataFolder(relative), fs::current_path() / "partage");
}

// Compared as a whole set, so a missing file and a stray one both fail the test.
const std::set<std::string> kFourFiles = {"Tatamix.db", "Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"};

// Starts the program on a temporary folder and notes what it showed. The start-up changes the
// current folder of the whole process, so the fixture remembers the former one and goes back to
// it.
class FirstStartTest : public ::testing::Test {
 protected:
  FirstStartTest() : previous_(fs::current_path()) {}
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time `dir` goes. The error_code form is used because an exception leaving a destructor would
  // end the program.
  ~FirstStartTest() override {
    std::error_code ec;
    fs::current_path(previous_, ec);
  }

  // Runs the program on `folder`; once the main window is up, notes what it shows and quits.
  int Run(const fs::path& folder, bool named = false) {
    // The hooks drop the splash delay and stand in for the user. `shown` runs inside the message
    // loop: it copies what the tests need into the fixture, then quit() lets RunProgram return its
    // exit code. If the start fails earlier, the hook never runs and `shown` stays false.
    ProgramHooks hooks;
    hooks.splashWait = [](std::chrono::milliseconds) {};
    hooks.shown = [this](Windows& windows) {
      shown = true;
      mainVisible = windows.mainWindow->isVisible();
      firstSurname = windows.mainWindow->findChild<QLineEdit*>("EditNOM")->text().trimmed();
      currentFolder = fs::current_path();
      QApplication::quit();
    };
    return RunProgram(dialogs, errors, folder, hooks, named);
  }

  // Creates a data folder with a single member. The view is closed before the program opens the
  // same tables.
  static void Seed(const fs::path& folder, const char* surname) {
    members::CreateDataFolder(folder);
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, folder);
    view.Open();
    view.Append();
    view.FieldByName("NOM").SetText(surname);
    view.Post();
    view.Close();
  }

  testing_support::TempDir dir;
  ui::ScriptedDialogs dialogs;
  // Built over `dialogs`, which therefore has to be declared above it.
  ui::ErrorHandler errors{dialogs};
  bool shown = false;
  bool mainVisible = false;
  QString firstSurname;
  fs::path currentFolder;

 private:
  fs::path previous_;
};

TEST_F(FirstStartTest, YesInAFolderWithoutTablesCreatesTheFourFilesAndShowsTheMainWindow) {
  const fs::path folder = dir / "Tatamix";  // not there yet, as on a new account
  // The answer must be queued before Run, which does not return until the program has ended.
  dialogs.AnswerNext(true);
  EXPECT_EQ(Run(folder), 0);

  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Question);
  // The question names the folder, so the user sees where the files would go.
  EXPECT_TRUE(dialogs.boxes()[0].text.contains(QString::fromStdString(folder.string())));
  EXPECT_EQ(FileNames(folder), kFourFiles);  // and nothing of the scratch work
  EXPECT_TRUE(shown);
  EXPECT_TRUE(mainVisible);
  EXPECT_EQ(firstSurname, "");
  EXPECT_EQ(currentFolder, folder);
}

// The library's "filesystem error: cannot create directories: ..." reaches the user in French.
TEST_F(FirstStartTest, AFirstStartInAReadOnlyFolderSaysWhyInFrench) {
  const fs::path parent = dir / "lecture";
  testing_support::ScratchMount mount(parent, 1 << 20);
  if (!mount.MakeReadOnly()) GTEST_SKIP() << "no read-only folder here: needs root to mount a tmpfs, or not root";
  const fs::path folder = parent / "Tatamix";
  dialogs.AnswerNext(true);
  // Yes is answered, then creating the folder fails: the first box is the question, the second the
  // reason, and the exit code is 1.
  EXPECT_EQ(Run(folder), 1);
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  const QString text = dialogs.boxes()[1].text;
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("Impossible de créer les fichiers de Tatamix"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Impossible de créer le dossier « %1 » : ").arg(
      QString::fromStdString(folder.string()))))
      << text.toStdString();
  EXPECT_FALSE(text.contains("filesystem error")) << text.toStdString();
  // Neither the library's wording nor the system's English reason may show through.
  EXPECT_FALSE(text.contains("Read-only")) << text.toStdString();
  EXPECT_FALSE(shown);
}

TEST_F(FirstStartTest, NoEndsWithoutWritingAnything) {
  const fs::path missing = dir / "Tatamix";
  dialogs.AnswerNext(false);
  // Declining is a normal end, so the exit code is 0 and not 1.
  EXPECT_EQ(Run(missing), 0);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(shown);

  // An existing empty folder stays empty, and only the question was shown.
  dialogs.AnswerNext(false);
  EXPECT_EQ(Run(dir.path()), 0);
  EXPECT_TRUE(FileNames(dir.path()).empty());
  EXPECT_FALSE(shown);
  // The boxes of both runs add up here, one question for each.
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  for (const ui::ShownBox& box : dialogs.boxes()) EXPECT_EQ(box.kind, ui::BoxKind::Question);
}

TEST_F(FirstStartTest, DataOnAnotherFolderOpensThatFoldersMembers) {
  // The other folder is a decoy: opening it by mistake would show DUPONT instead of MARTIN.
  Seed(dir / "home", "DUPONT");
  Seed(dir / "partage", "MARTIN");
  // Kept in named variables because argv points into their characters.
  std::string program = "tatamix", option = "--data", value = (dir / "partage").string();
  char* argv[] = {program.data(), option.data(), value.data(), nullptr};
  int argc = 3;
  EXPECT_EQ(Run(ChosenDataFolder(TakeProgramArguments(argc, argv))), 0);
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_TRUE(shown);
  EXPECT_EQ(firstSurname, "MARTIN");
  EXPECT_EQ(currentFolder, dir / "partage");
}

// A --data folder that is not there is likely a typing slip or a share not mounted: the real
// question box answers no to Return, and nothing is created.
TEST_F(FirstStartTest, AMissingNamedFolderIsAskedAboutAndReturnCreatesNothing) {
  // The parent folder is missing too, so the check further down can show that not even "partage"
  // was created.
  const fs::path missing = dir / "partage" / "Tatamix";
  ui::QtDialogs real;
  QStringList buttons;
  QString text;
  // Set up before the call below, which blocks while the box is open. The callback notes the text
  // and buttons, then presses Return, which takes the default button.
  app_testing::WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    text = box->text();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(PrepareDataFolder(real, missing, true), FolderReadiness::kDeclined);
  EXPECT_TRUE(text.contains(QString::fromStdString(missing.string()))) << text.toStdString();
  EXPECT_TRUE(text.contains("n'existe pas")) << text.toStdString();
  // Sorted because the order of buttons in a message box depends on the platform's style.
  buttons.sort();
  EXPECT_EQ(buttons, QStringList({" Non", " Oui"}));
  EXPECT_FALSE(fs::exists(dir / "partage"));

  // Yes creates the folder and the four files at once, without a second question.
  dialogs.AnswerNext(true);
  EXPECT_EQ(Run(missing, true), 0);
  // One box only: the earlier question went to `real`, not to `dialogs`.
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_TRUE(dialogs.boxes()[0].text.contains("n'existe pas"));
  EXPECT_EQ(FileNames(missing), kFourFiles);
}

TEST_F(FirstStartTest, FilesInTheWayAreReportedAndKept) {
  // The association table without a member table: creating would replace it.
  WriteFile(dir / "Tatamix.db", "the club's details");
  dialogs.AnswerNext(true);
  EXPECT_EQ(Run(dir.path()), 1);
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  EXPECT_EQ(dialogs.boxes()[1].kind, ui::BoxKind::Error);
  EXPECT_TRUE(dialogs.boxes()[1].text.contains(QString::fromUtf8("Tatamix.db » existe déjà")))
      << dialogs.boxes()[1].text.toStdString();
  // The refusal comes before any file is made, so no partial set of tables is left beside the
  // existing one.
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>({"Tatamix.db"}));
  EXPECT_EQ(ReadFile(dir / "Tatamix.db"), "the club's details");
  EXPECT_FALSE(shown);
}

TEST_F(FirstStartTest, AMemberTableThatCannotBeOpenedIsReportedWithoutTheQuestion) {
  WriteFile(dir / "Tatamix.dbf", "not a table");
  // No answer is queued: a member table that is present, even an unreadable one, rules out the
  // offer to create files. Its bytes must come through the failed start unchanged.
  EXPECT_EQ(Run(dir.path()), 1);
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
  EXPECT_EQ(ReadFile(dir / "Tatamix.dbf"), "not a table");
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace app
