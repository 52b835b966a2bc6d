// The backup of the member table: three exact copies, a failure that names the file and
// leaves the earlier backup whole, and the hold that keeps other holders still meanwhile.
#include "members/member_backup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <thread>

#include "dbf/dataset/dbf_dataset.h"
#include "dbf/index/table_indexes.h"
#include "members/data_folder.h"
#include "members/member_messages.h"
#include "members/member_schema.h"
#include "members/member_table_check.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "platform/file_faults.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
// The order counts: BackupResult lists its files in this order, and Contents returns the bytes in
// it, so two folders can be compared element by element.
constexpr const char* kNames[] = {"Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Appends `count` members through a view of its own, which is gone again on return, so the caller
// finds no lock left behind. The surnames restart at MEMBRE0 on each call, so later calls add
// duplicates, which the table accepts. With resultsBytes at 0 the RESULTATS text stays empty.
void AddMembers(const fs::path& folder, int count, size_t resultsBytes = 0) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, folder);
  view.Open();
  for (int i = 0; i < count; ++i) {
    view.Append();
    view.FieldByName("NOM").SetText("MEMBRE" + std::to_string(i));
    if (resultsBytes > 0) view.FieldByName("RESULTATS").SetText(std::string(resultsBytes, 'r'));
    view.Post();
  }
}

// Starts every test from five members with 600 bytes of RESULTATS text each. The record counts
// expected further down build on that five: 5 + 3 = 8 after one added batch, 5 + 4 = 9 after
// another.
struct MemberBackupTest : ::testing::Test {
  MemberBackupTest() {
    members::CreateDataFolder(data.path());
    AddMembers(data.path(), 5, 600);
  }
  // The fault plan is installed through a free function and outlives the test body, so it is
  // cleared here too. Otherwise a test that ends early would pass its fault on to the next one.
  ~MemberBackupTest() override { platform::ClearFaultPlan(); }

  // The backup in `folder` opens and passes the member table check.
  static void ExpectSound(const fs::path& folder, int32_t records) {
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, folder);
    view.SetReadOnly(true);
    view.Open();
    EXPECT_EQ(view.GetDbfFile()->RecordCount(), records);
    const members::TableVerdict verdict = members::VerifyMemberTable(*view.GetDbfFile());
    EXPECT_EQ(verdict.state, members::TableState::kSound) << verdict.Summary();
  }
  static std::vector<std::string> Contents(const fs::path& folder) {
    std::vector<std::string> out;
    for (const char* name : kNames) out.push_back(ReadFile(folder / name));
    return out;
  }
  // Counts each directory entry, not just the three known names, so a leftover temporary copy or a
  // stray subfolder raises the number.
  static size_t FilesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  testing_support::TempDir data;
  testing_support::TempDir target;
};

TEST_F(MemberBackupTest, CopiesTheThreeFilesExactlyAndReplacesThemTheNextTime) {
  const members::BackupResult result = members::BackUpMemberTable(data.path(), target.path());
  ASSERT_EQ(result.files, (std::vector<fs::path>{target / kNames[0], target / kNames[1], target / kNames[2]}));
  EXPECT_EQ(Contents(target.path()), Contents(data.path()));
  ExpectSound(target.path(), 5);

  // Growing the source makes the second backup differ from the first. Had it stayed the same,
  // files that were never replaced would still compare equal.
  AddMembers(data.path(), 3, 2000);
  members::BackUpMemberTable(data.path(), target.path());
  EXPECT_EQ(Contents(target.path()), Contents(data.path()));
  EXPECT_EQ(FilesIn(target.path()), 3u);
  ExpectSound(target.path(), 8);
}

TEST_F(MemberBackupTest, AFailureAnywhereNamesTheFileAndLeavesTheEarlierBackupWhole) {
  members::BackUpMemberTable(data.path(), target.path());
  const std::vector<std::string> earlier = Contents(target.path());
  // The source must change after the snapshot in `earlier`. Then a single target file replaced
  // before the failure shows up as a difference.
  AddMembers(data.path(), 4, 3000);
  // The temporary copies carry the process id in their names, so the fault plan needs it to match
  // them.
  const std::string pid = std::to_string(::getpid());
  struct Case {
    const char* copy;  // the target whose temporary copy faults
    unsigned ops;
    platform::FaultAction action;
    int code;
    const char* reason;
  };
  // Each file and several kinds of operation get a turn. The cases on the .dbt and .mdx matter
  // most: the .dbf comes before them, yet its target must still hold the earlier bytes when a
  // later copy fails.
  const Case cases[] = {
      {"Tatamix.dbf", platform::kFaultWrite, platform::FaultAction::DiskFull, ENOSPC, "plus de place sur le disque"},
      {"Tatamix.dbt", platform::kFaultWrite, platform::FaultAction::ShortWrite, ENOSPC, "plus de place sur le disque"},
      {"Tatamix.mdx", platform::kFaultWrite, platform::FaultAction::Fail, ENOSPC, "plus de place sur le disque"},
      {"Tatamix.dbt", platform::kFaultSync, platform::FaultAction::Fail, EIO, "cannot flush"},
      {"Tatamix.mdx", platform::kFaultSetSize, platform::FaultAction::Fail, ENOSPC, "plus de place sur le disque"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.copy) + " op " + std::to_string(c.ops));
    platform::FaultPlan plan;
    plan.at = 1;
    plan.action = c.action;
    plan.ops = c.ops;
    // With process id 4321 and the .dbt case this is "Tatamix.dbt.4321.tmp", so reads of the
    // source and the other two copies run undisturbed.
    plan.fileSuffix = std::string(c.copy) + "." + pid + ".tmp";
    platform::InstallFaultPlan(plan);
    try {
      members::BackUpMemberTable(data.path(), target.path());
      ADD_FAILURE() << "the backup went through";
    } catch (const members::BackupError& e) {
      // The error names the final target, not the temporary copy that faulted, since that is the
      // name the user knows.
      EXPECT_EQ(e.file(), target / c.copy);
      EXPECT_EQ(e.code(), c.code);
      // The message comes in ANSI, while the literals in this source are UTF-8. Without the
      // conversion the accented sentence below would not be found.
      const std::string text = platform::AnsiToUtf8(members::BackupFailureText(e));
      EXPECT_NE(text.find((target / c.copy).string()), std::string::npos) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
      EXPECT_NE(text.find("La sauvegarde précédente de ce dossier est restée intacte."), std::string::npos);
    }
    // Cleared before the folder is read back, and before the next round or the closing backup, so
    // that none of them meets a leftover fault.
    platform::ClearFaultPlan();
    EXPECT_EQ(Contents(target.path()), earlier);
    EXPECT_EQ(FilesIn(target.path()), 3u);  // no temporary copy left
  }
  // The same source and target work once the faults are gone: 5 + 4 = 9 records.
  members::BackUpMemberTable(data.path(), target.path());
  ExpectSound(target.path(), 9);
}

TEST_F(MemberBackupTest, AReadOnlyOrFullFileSystemIsReportedAndTheEarlierBackupStays) {
  const fs::path folder = target / "cle";
  testing_support::ScratchMount mount(folder, 64 * 1024);
  // Without a mount an ordinary user can go on, because the read-only half also accepts a
  // permission error. Root is not stopped by folder permissions, so for root there would be
  // nothing to test.
  if (!mount.Mounted() && geteuid() == 0) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  members::BackUpMemberTable(data.path(), folder);
  const std::vector<std::string> earlier = Contents(folder);

  if (mount.Mounted()) {
    // The 20 × 2000 = 40,000 bytes of text must fit beside the earlier backup, which stays in
    // place until the new copies are complete.
    AddMembers(data.path(), 20, 2000);  // more than the 64 KB left beside the earlier backup
    try {
      members::BackUpMemberTable(data.path(), folder);
      ADD_FAILURE() << "the backup went through";
    } catch (const members::BackupError& e) {
      EXPECT_EQ(e.code(), ENOSPC) << e.what();
      // Just the folder is checked, because which of the three copies meets the full disk depends
      // on their sizes.
      EXPECT_EQ(e.file().parent_path(), folder);
    }
    EXPECT_EQ(Contents(folder), earlier);
    EXPECT_EQ(FilesIn(folder), 3u);
  } else {
    std::printf("[ SKIPPED  ] the full file system: a tmpfs cannot be mounted without root\n");
  }

  ASSERT_TRUE(mount.MakeReadOnly());
  try {
    members::BackUpMemberTable(data.path(), folder);
    ADD_FAILURE() << "the backup went through";
  } catch (const members::BackupError& e) {
    // EROFS comes from a file system mounted read-only, EACCES from a folder without write
    // permission. The two message texts accepted below match these two ways.
    EXPECT_TRUE(e.code() == EROFS || e.code() == EACCES) << e.what();
    EXPECT_EQ(e.file(), folder / "Tatamix.dbf");
    const std::string text = platform::AnsiToUtf8(members::BackupFailureText(e));
    EXPECT_TRUE(text.find("lecture seule") != std::string::npos || text.find("accès refusé") != std::string::npos)
        << text;
  }
  EXPECT_EQ(Contents(folder), earlier);
}

TEST_F(MemberBackupTest, RefusesAMissingFolderAMissingFileAndTheDataFolderItself) {
  struct Case {
    std::function<void()> prepare;
    fs::path folder;
    fs::path file;
    int code;
  };
  // The order matters: the last case deletes the index from the source, so the cases that need a
  // complete source come first. A bad folder is reported under the folder's own path, a missing
  // source file under the file's path.
  const Case cases[] = {
      {[] {}, target / "absent", target / "absent", ENOENT},
      {[] {}, data.path(), data.path(), EINVAL},
      {[&] { fs::remove(data / "Tatamix.mdx"); }, target.path(), data / "Tatamix.mdx", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    c.prepare();
    try {
      members::BackUpMemberTable(data.path(), c.folder);
      ADD_FAILURE() << "the backup went through";
    } catch (const members::BackupError& e) {
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.code(), c.code);
    }
    // "absent" would count as an entry here, so this also proves that a missing target folder is
    // not created.
    EXPECT_EQ(FilesIn(target.path()), 0u);
  }
}

TEST_F(MemberBackupTest, ATableOpenAloneElsewhereIsRefusedAndOneOnAReadOnlyMediumIsCopied) {
  {
    // The inner block ends this exclusive open before the files are copied to the medium below.
    dbf::DbfFile alone(data / members::kMemberTableFile);
    alone.SetMode(dbf::pmExclusiveOpen);  // takes no locks: a copy now could catch it halfway
    alone.Open();
    try {
      members::BackUpMemberTable(data.path(), target.path());
      ADD_FAILURE() << "the backup went through";
    } catch (const members::BackupError& e) {
      EXPECT_EQ(e.code(), EBUSY);
      EXPECT_EQ(e.file(), data / "Tatamix.dbf");
    }
    EXPECT_EQ(FilesIn(target.path()), 0u);
  }

  const fs::path medium = target / "cdrom";
  testing_support::ScratchMount mount(medium, 1 << 20);
  // The medium has to be filled while it is still writable; MakeReadOnly comes after.
  for (const char* name : kNames) fs::copy_file(data / name, medium / name);
  if (!mount.MakeReadOnly()) GTEST_SKIP() << "no read-only medium here: needs root to mount a tmpfs, or not root";
  const fs::path copy = target / "copie";
  fs::create_directories(copy);
  members::BackUpMemberTable(medium, copy);
  EXPECT_EQ(Contents(copy), Contents(medium));
}

TEST_F(MemberBackupTest, AMemberLockedElsewhereIsWaitedForUnlessItIsTheCallersOwnEdit) {
  dbf::DbfDataset other;
  members::ConfigureMemberView(other, data.path());
  other.Open();
  other.First();
  other.Edit();
  other.FieldByName("PRENOM").SetText("En cours");
  // The physical record number is taken, not the position in the view, because the view walks in
  // index order.
  const int32_t editing = other.PhysicalRecNo();

  members::BackupOptions brief;
  // A short limit keeps the refusal quick: the lock is held by this same thread and would not go
  // away during the call.
  brief.waitMilliseconds = 100;
  try {
    members::BackUpMemberTable(data.path(), target.path(), brief);
    ADD_FAILURE() << "the backup went through";
  } catch (const members::BackupError& e) {
    EXPECT_EQ(e.code(), EBUSY);
    EXPECT_EQ(e.file(), data / "Tatamix.dbf");
  }
  EXPECT_EQ(FilesIn(target.path()), 0u);

  // Naming the record tells the backup that its lock belongs to the caller, so the same call that
  // has just failed with EBUSY goes through.
  brief.ownRecord = editing;
  members::BackUpMemberTable(data.path(), target.path(), brief);
  // "En cours" is not posted yet, so the copy is compared with what the table file holds on disk,
  // not with the edit.
  EXPECT_EQ(ReadFile(target / "Tatamix.dbf"), ReadFile(data / "Tatamix.dbf"));
  other.Post();  // the lock of the edit was not disturbed
  ExpectSound(data.path(), 5);
}

TEST_F(MemberBackupTest, WhileHeldNoOtherHolderAppendsOrEditsAndAfterwardsTheyGoOn) {
  dbf::DbfFile table(data / members::kMemberTableFile);
  table.SetMode(dbf::pmReadOnly);
  dbf::TableIndexes::Attach(table);
  table.Open();

  dbf::DbfDataset other;
  members::ConfigureMemberView(other, data.path());
  other.Open();
  ASSERT_TRUE(table.TryHoldStill());
  other.First();
  EXPECT_ANY_THROW(other.Edit());  // the record is locked by the hold
  std::atomic<bool> appended{false};
  // The append needs its own thread, because it waits until the hold is released and that happens
  // on this one.
  std::thread appender([&] {
    other.Append();
    other.FieldByName("NOM").SetText("TARDIF");
    other.Post();
    appended = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(appended.load());
  EXPECT_EQ(fs::file_size(data / "Tatamix.dbf"), ReadFile(data / "Tatamix.dbf").size());
  // The release must come before the join, or this thread would wait for one that is itself
  // waiting for the hold.
  table.ReleaseHold();
  appender.join();
  EXPECT_TRUE(appended.load());
  other.First();
  other.Edit();
  other.Cancel();
  other.Close();
  // The five members of the fixture plus TARDIF; the cancelled edit adds nothing.
  ExpectSound(data.path(), 6);
}

}  // namespace
