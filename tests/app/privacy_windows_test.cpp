// The personal-data commands of the Club menu: " Effacer définitivement…" asks first (no by
// default) and erases the member shown; " Données de l'adhérent…" previews the member's copy
// and saves it as JSON; " Anciens adhérents" lists who is past the keeping time, keeps the
// club's choice in the data folder and erases the ticked ones after one question; table files
// other accounts can read are pointed out once per folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <fstream>
#include <iterator>

#include "app/main_window.h"
#include "app/privacy_start.h"
#include "app/privacy_windows.h"
#include "app/user_settings.h"
#include "club/club_fixture.h"
#include "club/encrypted_backup.h"
#include "club/erasure.h"
#include "club/privacy_texts.h"
#include "club/retention.h"
#include "club/rollover.h"
#include "club/season_register.h"
#include "main_window_start.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::Find;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Erased(const fs::path& folder, int32_t recNo) {
  try {
    club::PlanErasure(folder, recNo);
    return false;
  } catch (const club::ClubError&) {
    return true;
  }
}

class PrivacyWindows : public ::testing::Test {
 protected:
  void SetUp() override { club_test::MakeClub(folder_, 6, 2020); }
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
  ui::ScriptedDialogs dialogs_;
};

TEST_F(PrivacyWindows, FormerMembersKeepTheClubsChoiceAndEraseTheTickedOnesAfterOneQuestion) {
  FormerMembersWindow window(folder_, dialogs_, 2026);
  auto* list = Find<QTreeWidget>(&window, "ListeAnciens");
  auto* seasons = Find<QSpinBox>(&window, "EditSAISONS");
  EXPECT_EQ(seasons->value(), 3);
  ASSERT_EQ(list->topLevelItemCount(), 6);  // all of 2020, six seasons ago
  EXPECT_EQ(list->topLevelItem(1)->text(0), "MEMBRE0002 Jérôme");
  EXPECT_EQ(list->topLevelItem(1)->text(2), "2020");
  // The names are read whole, past the check box.
  EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(list->topLevelItem(1)->text(0)));

  seasons->setValue(6);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(club::ReadRetentionSettings(folder_).seasons, 6);  // every workstation's choice
  seasons->setValue(3);
  ASSERT_EQ(list->topLevelItemCount(), 6);

  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  list->topLevelItem(4)->setCheckState(0, Qt::Checked);
  dialogs_.AnswerNext(false);
  Find<QPushButton>(&window, "ButtonEffacer")->click();
  EXPECT_FALSE(Erased(folder_, 2));
  EXPECT_FALSE(window.Erased());
  ASSERT_FALSE(dialogs_.boxes().empty());
  EXPECT_TRUE(dialogs_.boxes().back().text.contains("2 fiche(s)")) << dialogs_.boxes().back().text.toStdString();

  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  list->topLevelItem(4)->setCheckState(0, Qt::Checked);
  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonEffacer")->click();
  EXPECT_TRUE(dialogs_.Exhausted());
  EXPECT_TRUE(window.Erased());
  EXPECT_TRUE(Erased(folder_, 2));
  EXPECT_TRUE(Erased(folder_, 5));
  EXPECT_FALSE(Erased(folder_, 3));
  EXPECT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(club::SeasonRegister::Exists(folder_) ? club::SeasonRegister(folder_, false, false).Rows().size() : 0u,
            0u);
}

TEST_F(PrivacyWindows, TheMenuErasesTheMemberShownOnlyWhenAskedAndPreviewsItsCopy) {
  club::RunRollover(folder_, {2021, {}, false, {}});
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  StartMainWindow(dialogs_, errors, folder_, windows, form);
  ASSERT_NE(form, nullptr);
  SettleEvents();

  // The copy: the paper previewed, then the JSON saved where the picker says.
  dialogs_.PickNext(QString::fromStdString((dir_ / "copie.json").string()));
  Find<QAction>(form, "Donneesadherent1")->trigger();
  SettleEvents();
  ASSERT_EQ(dialogs_.previews().size(), 1u);
  const std::string json = ReadAll(dir_ / "copie.json");
  EXPECT_NE(json.find("\"NOM\":\"MEMBRE0001\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"Saisons.dbf\":[{"), std::string::npos) << json;

  dialogs_.AnswerNext(false);
  Find<QAction>(form, "Effacerdefinitivement1")->trigger();
  SettleEvents();
  EXPECT_FALSE(Erased(folder_, 1));
  ASSERT_FALSE(dialogs_.boxes().empty());
  EXPECT_TRUE(dialogs_.boxes().back().text.contains("MEMBRE0001")) << dialogs_.boxes().back().text.toStdString();

  dialogs_.AnswerNext(true);
  Find<QAction>(form, "Effacerdefinitivement1")->trigger();
  SettleEvents();
  EXPECT_TRUE(dialogs_.Exhausted());
  EXPECT_TRUE(Erased(folder_, 1));
  const QString done = dialogs_.boxes().back().text;
  EXPECT_TRUE(done.startsWith("MEMBRE0001 ") && done.endsWith(QString::fromUtf8(club::privacy_texts::kErased).mid(2)))
      << done.toStdString();
  // The window no longer shows it.
  EXPECT_NE(form->Dbf1().PhysicalRecNo(), 1);
}

// " Sauvegarder le fichier" with its box ticked: the passphrase asked, one archive written that
// restores to the tables as they are.
TEST_F(PrivacyWindows, TheBackupBoxTickedWritesAnEncryptedArchive) {
  ::setenv("TATAMIX_ARCHIVE_LIMITS", "min", 1);
  const fs::path usb = dir_ / "usb";
  fs::create_directories(usb);
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  StartMainWindow(dialogs_, errors, folder_, windows, form);
  ASSERT_NE(form, nullptr);
  SettleEvents();

  // Cancelled at the passphrase: nothing written.
  dialogs_.PickNext(QString::fromStdString(usb.string()));
  dialogs_.TickNext(true);
  dialogs_.PickNext(std::nullopt);
  Find<QAction>(form, "Sauvegarderlefichier1")->trigger();
  SettleEvents();
  EXPECT_TRUE(fs::is_empty(usb));

  dialogs_.PickNext(QString::fromStdString(usb.string()));
  dialogs_.TickNext(true);
  dialogs_.PickNext(QString::fromUtf8("phrase très secrète"));
  Find<QAction>(form, "Sauvegarderlefichier1")->trigger();
  SettleEvents();
  EXPECT_TRUE(dialogs_.Exhausted());
  std::vector<fs::path> archives;
  for (const auto& entry : fs::directory_iterator(usb)) archives.push_back(entry.path());
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_EQ(archives[0].extension(), ".tmxa");
  EXPECT_TRUE(dialogs_.boxes().back().text.contains(QString::fromStdString(archives[0].string())));
  windows.reset();
  const std::vector<fs::path> restored = club::RestoreEncryptedBackup(archives[0], dir_ / "back", "phrase très secrète");
  EXPECT_GE(restored.size(), 3u);
  for (const fs::path& file : restored) EXPECT_EQ(ReadAll(file), ReadAll(folder_ / file.filename())) << file;
  ::unsetenv("TATAMIX_ARCHIVE_LIMITS");
}

TEST_F(PrivacyWindows, TableFilesOthersCanReadArePointedOutOncePerFolder) {
  ASSERT_EQ(::chmod((folder_ / "Tatamix.dbf").c_str(), 0644), 0);
  UserSettings settings(dir_ / "config" / "Tatamix.conf");
  dialogs_.AnswerNext(true);
  OfferToTightenPermissions(folder_, dialogs_, settings, nullptr);
  EXPECT_TRUE(dialogs_.Exhausted());
  struct stat st {};
  ASSERT_EQ(::stat((folder_ / "Tatamix.dbf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Asked once: loosened again, the folder is not asked about a second time.
  ASSERT_EQ(::chmod((folder_ / "Tatamix.dbf").c_str(), 0644), 0);
  const size_t shown = dialogs_.boxes().size();
  OfferToTightenPermissions(folder_, dialogs_, settings, nullptr);
  EXPECT_EQ(dialogs_.boxes().size(), shown);
}

}  // namespace
}  // namespace app
