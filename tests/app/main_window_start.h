// The program started over a data folder as the launcher starts it, the main window shown
// and active: shared by the tests that drive the real window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/error_handler.h"
#include "ui/dialogs.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "association/alp_table.h"
#include "association/association_schema.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "dbf/index/index_file.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "support/program_member_table.h"

namespace app {

// Lets the queued work of the last change run (the automatic edit).
inline void SettleEvents() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// What start-up opens, created empty in `folder`: the member table and the association table.
inline void CreateStartUpTables(const std::filesystem::path& folder) {
  testing_support::CreateMemberTable(folder, false);
  EXPECT_EQ(association::CreateAssociationFile(folder / association::kAssociationTableFile),
            association::AlpResult::kOk);
}

// The empty member table in `folder` with its production index (tag NOM, surname order), and
// the empty association table.
inline void CreateIndexedStartUpTables(const std::filesystem::path& folder) {
  testing_support::CreateMemberTable(folder);
  EXPECT_EQ(association::CreateAssociationFile(folder / association::kAssociationTableFile),
            association::AlpResult::kOk);
}

// A member as the texts of its fields (ANSI), by field name.
using MemberRecord = std::map<std::string, std::string>;

// Members appended to the member table in `folder` before a window opens it, through a view of
// its own.
inline void SeedMembers(const std::filesystem::path& folder, const std::vector<MemberRecord>& records) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, folder);
  view.Open();
  for (const MemberRecord& record : records) {
    view.Append();
    for (const auto& [field, text] : record) view.FieldByName(field).SetText(text);
    view.Post();
  }
  view.Close();
}

// Start-up as the launcher sets it up over `folder`, without the splash wait.
// `clock` stands for the system's (date-time values).
inline StartUpOptions LauncherOptions(const std::filesystem::path& folder, std::function<double()> clock = {}) {
  StartUpOptions options;
  options.dataFolder = folder;
  options.clock = std::move(clock);
  options.openTables = OpenMemberTables;
  options.splashWait = [](std::chrono::milliseconds) {};
  return options;
}

// Start-up over `folder` (its tables already there), without the splash wait; fails the
// test when start-up does.
inline void StartMainWindow(ui::Dialogs& dialogs, ui::ErrorHandler& errors, const std::filesystem::path& folder,
                            std::unique_ptr<Windows>& windows, MainWindow*& form, std::function<double()> clock = {}) {
  windows = StartUp(dialogs, errors, LauncherOptions(folder, std::move(clock)));
  ASSERT_NE(windows, nullptr);
  form = windows->mainWindow.get();
  form->show();
  QApplication::setActiveWindow(form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  SettleEvents();
}

}  // namespace app
