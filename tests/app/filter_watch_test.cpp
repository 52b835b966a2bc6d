// A filter shown in the member window while another workstation appends, edits and deletes
// members: within the refresh interval the grid shows what `tatamix-admin dump --filter`
// lists, on a table big enough for the filtered walk's pass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "dbf/dataset/dbf_dataset.h"
#include "main_window_start.h"
#include "members/member_views.h"
#include "support/child_process.h"
#include "support/find.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "ui/db_grid.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

using support::Find;

constexpr int kMembers = 400;
const char* const kCategories[] = {"Pupilles", "Benjamins", "Minimes", "Cadets"};

class FilterWatchTest : public ::testing::Test {
 protected:
  FilterWatchTest() {
    CreateIndexedStartUpTables(dir.path());
    std::vector<MemberRecord> members;
    for (int i = 1; i <= kMembers; ++i)
      members.push_back({{"NOM", "MEMBRE" + std::to_string(1000 + i)}, {"CATEGORIE", kCategories[i % 4]}});
    SeedMembers(dir.path(), members);
  }
  ~FilterWatchTest() override { windows.reset(); }

  int GridRows() const { return Find<ui::DbGrid>(form, "DBGrid1")->Model().rowCount(); }

  // The members `tatamix-admin dump --filter` lists for the Pupilles.
  int DumpedPupilles() const {
    testing_support::Run run = testing_support::RunProgram(
        TATAMIX_ADMIN, {"dump", "--data", dir.path().string(), "--filter", "CATEGORIE ='Pupilles'"}, dir.path() / "err");
    EXPECT_EQ(run.status, 0) << run.err;
    return static_cast<int>(testing_support::Lines(run.out).size());
  }

  // Processes events until the grid shows `rows` rows, at most 2.5 s (the window looks every
  // second); the rows shown then.
  int WaitForRows(int rows) const {
    QElapsedTimer timer;
    timer.start();
    while (GridRows() != rows && timer.elapsed() < 2500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return GridRows();
  }

  testing_support::TempDir dir;
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
};

// Another workstation's change: a view of its own in a child process.
void Elsewhere(const std::filesystem::path& folder, const std::function<void(dbf::DbfDataset&)>& change) {
  ASSERT_EQ(testing_support::RunInChild([&] {
              dbf::DbfDataset view;
              members::ConfigureMemberView(view, folder);
              view.Open();
              change(view);
              view.Close();
            }),
            0);
}

void GoTo(dbf::DbfDataset& view, const std::string& nom) {
  for (view.First(); !view.Eof(); view.Next())
    if (view.FieldByName("NOM").Text() == nom) return;
  throw std::runtime_error(nom + " not found");
}

TEST_F(FilterWatchTest, AppendsEditsAndDeletesElsewhereShowWithinTheRefreshInterval) {
  StartMainWindow(dialogs, errors, dir.path(), windows, form);
  Find<QAction>(form, "Pupilles")->trigger();
  SettleEvents();
  ASSERT_EQ(GridRows(), kMembers / 4);
  struct Change {
    const char* what;
    int delta;  // Pupilles gained
    std::function<void(dbf::DbfDataset&)> change;
  };
  const Change changes[] = {
      {"appends a Pupille", 1,
       [](dbf::DbfDataset& v) {
         v.Append();
         v.FieldByName("NOM").SetText("AAAAA");
         v.FieldByName("CATEGORIE").SetText("Pupilles");
         v.Post();
       }},
      {"makes a Benjamin a Pupille", 1,
       [](dbf::DbfDataset& v) {
         GoTo(v, "MEMBRE1001");
         v.Edit();
         v.FieldByName("CATEGORIE").SetText("Pupilles");
         v.Post();
       }},
      {"makes a Pupille a Cadet", -1,
       [](dbf::DbfDataset& v) {
         GoTo(v, "MEMBRE1004");
         v.Edit();
         v.FieldByName("CATEGORIE").SetText("Cadets");
         v.Post();
       }},
      {"deletes a Pupille", -1,
       [](dbf::DbfDataset& v) {
         GoTo(v, "MEMBRE1008");
         v.Delete();
       }},
      {"appends a Cadet", 0,
       [](dbf::DbfDataset& v) {
         v.Append();
         v.FieldByName("NOM").SetText("ZZZZZ");
         v.FieldByName("CATEGORIE").SetText("Cadets");
         v.Post();
       }},
  };
  int expected = kMembers / 4;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Elsewhere(dir.path(), c.change);
    expected += c.delta;
    EXPECT_EQ(WaitForRows(expected), expected);
    EXPECT_EQ(DumpedPupilles(), expected);
  }
  EXPECT_TRUE(dialogs.boxes().empty());
}

}  // namespace
}  // namespace app
