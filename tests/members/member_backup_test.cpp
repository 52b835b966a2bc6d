// The backup of the member table: sets of three exact copies in dated folders, a failure that
// names the file and leaves the earlier sets whole, the oldest sets removed, and the hold that
// keeps other holders still meanwhile.
#include "members/member_backup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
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
#include "support/child_process.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
// The order matters: results are compared with the data file, the memo file and the index file in
// this order, and tests pick them by index.
constexpr const char* kNames[] = {"Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"};

// Reads the bytes unchanged, so two files can be compared exactly. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each member goes through the program's own view and is posted singly, so the data, memo and
// index files grow as in normal use. The numbering restarts at MEMBRE0 on each call, so a second
// call adds repeated surnames; a resultsBytes of 0 leaves RESULTATS empty.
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

struct MemberBackupTest : ::testing::Test {
  // Each test starts with a fresh data folder of 5 members, each with 600 bytes of RESULTATS, and
  // an empty target folder. The record counts expected later build on that 5.
  MemberBackupTest() {
    members::CreateDataFolder(data.path());
    AddMembers(data.path(), 5, 600);
  }
  // An installed fault plan outlives the block that set it, so it is cleared here even when an
  // assertion leaves a test early.
  ~MemberBackupTest() override { platform::ClearFaultPlan(); }

  // The backup in `folder` opens and passes the member table check.
  static void ExpectSound(const fs::path& folder, int32_t records) {
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, folder);
    // Read-only opening keeps the check from changing the set it is checking.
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
  // The last complete set of `folder`; fails the test when there is none.
  static fs::path Latest(const fs::path& folder) {
    std::optional<fs::path> set = members::LatestBackupSet(folder);
    EXPECT_TRUE(set.has_value()) << "no backup set in " << folder;
    // When there is no set, the folder itself is returned, so the test records the failure and
    // goes on instead of reading an empty optional.
    return set.value_or(folder);
  }
  // Counts files and folders alike, without descending, so it serves both for the sets in a target
  // folder and for the files in one set.
  static size_t FilesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  testing_support::TempDir data;
  testing_support::TempDir target;
};

TEST_F(MemberBackupTest, EachBackupIsANewDatedSetOfExactCopiesAndTheOldestGo) {
  const members::BackupResult result = members::BackUpMemberTable(data.path(), target.path());
  EXPECT_EQ(result.folder.parent_path(), target.path());
  // rfind with position 0 matches only at the start, so this checks the prefix of the set's name.
  EXPECT_EQ(result.folder.filename().string().rfind("Tatamix-20", 0), 0u) << result.folder;
  ASSERT_EQ(result.files, (std::vector<fs::path>{result.folder / kNames[0], result.folder / kNames[1],
                                                 result.folder / kNames[2]}));
  EXPECT_EQ(Latest(target.path()), result.folder);
  EXPECT_EQ(Contents(result.folder), Contents(data.path()));
  ExpectSound(result.folder, 5);

  // Sets named in one second get a number, and sort after the first of that second.
  AddMembers(data.path(), 3, 2000);
  members::BackupOptions named;
  // Reusing the first set's name forces the clash of two backups in one second without depending
  // on the clock. The second set must then take the suffix -2.
  named.setName = result.folder.filename().string();
  const fs::path second = members::BackUpMemberTable(data.path(), target.path(), named).folder;
  EXPECT_EQ(second, target / (named.setName + "-2"));
  EXPECT_EQ(Latest(target.path()), second);
  EXPECT_EQ(Contents(second), Contents(data.path()));
  EXPECT_EQ(FilesIn(second), 3u);
  ExpectSound(second, 8);
  ExpectSound(result.folder, 5);

  // Only the newest sets stay; other names in the folder are never touched.
  std::ofstream(target / "Tatamix-notes.txt") << "keep";
  // Makes two sets more than are kept, with seconds from 10 up. Their 2099 names sort after the
  // two sets made above, so those go first, then 000010 and 000011, and 000012 is the oldest one
  // left.
  for (int day = 10; day < 10 + members::kKeptBackups + 2; ++day) {
    named.setName = "Tatamix-20990101-0000" + std::to_string(day);
    members::BackUpMemberTable(data.path(), target.path(), named);
  }
  const std::vector<fs::path> sets = members::BackupSets(target.path());
  ASSERT_EQ(sets.size(), static_cast<size_t>(members::kKeptBackups));
  EXPECT_EQ(sets.back(), target / named.setName);
  EXPECT_EQ(sets.front(), target / "Tatamix-20990101-000012");
  EXPECT_TRUE(fs::exists(target / "Tatamix-notes.txt"));
}

// Runs the same backup under one fault at a time, over a good earlier set and a table that has
// since grown. After each fault the earlier set must still be the latest, byte for byte.
TEST_F(MemberBackupTest, AFailureAnywhereNamesTheFileAndLeavesTheEarlierBackupWhole) {
  const fs::path first = members::BackUpMemberTable(data.path(), target.path()).folder;
  const std::vector<std::string> earlier = Contents(first);
  AddMembers(data.path(), 4, 3000);
  struct Case {
    const char* copy;  // the target whose temporary copy faults
    unsigned ops;
    platform::FaultAction action;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"Tatamix.dbf", platform::kFaultWrite, platform::FaultAction::DiskFull, ENOSPC, "plus de place sur le disque"},
      {"Tatamix.dbt", platform::kFaultWrite, platform::FaultAction::ShortWrite, ENOSPC, "plus de place sur le disque"},
      {"Tatamix.mdx", platform::kFaultWrite, platform::FaultAction::Fail, ENOSPC, "plus de place sur le disque"},
      {"Tatamix.dbt", platform::kFaultSync, platform::FaultAction::Fail, EIO, "cannot flush"},
      {"Tatamix.dbf", platform::kFaultSync, platform::FaultAction::Fail, EIO, "cannot flush"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.copy) + " op " + std::to_string(c.ops));
    platform::FaultPlan plan;
    // The first matching operation faults. The suffix and the operation mask limit the match to
    // one kind of change on one of the copies.
    plan.at = 1;
    plan.action = c.action;
    plan.ops = c.ops;
    plan.fileSuffix = c.copy;
    platform::InstallFaultPlan(plan);
    try {
      members::BackUpMemberTable(data.path(), target.path());
      ADD_FAILURE() << "the backup went through";
    } catch (const members::BackupError& e) {
      // The error names the file directly in the chosen folder, not the temporary copy that
      // faulted nor a path inside a dated set.
      EXPECT_EQ(e.file(), target / c.copy);
      EXPECT_EQ(e.code(), c.code);
      // The message is in the ANSI code page, so it is converted before it is searched for
      // accented UTF-8 text.
      const std::string text = platform::AnsiToUtf8(members::BackupFailureText(e));
      EXPECT_NE(text.find((target / c.copy).string()), std::string::npos) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
      EXPECT_NE(text.find("La sauvegarde précédente de ce dossier est restée intacte."), std::string::npos);
    }
    // The plan has to go before the checks and before the next case, or later file operations
    // could still meet it.
    platform::ClearFaultPlan();
    EXPECT_EQ(Latest(target.path()), first);
    EXPECT_EQ(Contents(first), earlier);
    EXPECT_EQ(FilesIn(target.path()), 1u);  // no scratch folder left
  }
  // With no fault the same backup succeeds, so the failed attempts left nothing in its way: 5
  // members plus 4 make 9.
  ExpectSound(members::BackUpMemberTable(data.path(), target.path()).folder, 9);
}

TEST_F(MemberBackupTest, AReadOnlyOrFullFileSystemIsReportedAndTheEarlierBackupStays) {
  const fs::path folder = target / "cle";
  testing_support::ScratchMount mount(folder, 64 * 1024);
  // Without a mount, only a user other than root can go on, since the later read-only step then
  // depends on permissions, which do not hold root back.
  if (!mount.Mounted() && geteuid() == 0) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  const fs::path first = members::BackUpMemberTable(data.path(), folder).folder;
  const std::vector<std::string> earlier = Contents(first);

  if (mount.Mounted()) {
    AddMembers(data.path(), 20, 2000);  // more than the 64 KB left beside the earlier backup
    try {
      members::BackUpMemberTable(data.path(), folder);
      ADD_FAILURE() << "the backup went through";
    } catch (const members::BackupError& e) {
      EXPECT_EQ(e.code(), ENOSPC) << e.what();
      // Which of the three copies fills the disk depends on their sizes, so only the folder of the
      // reported file is checked.
      EXPECT_EQ(e.file().parent_path(), folder);
    }
    EXPECT_EQ(Latest(folder), first);
    EXPECT_EQ(Contents(first), earlier);
    EXPECT_EQ(FilesIn(folder), 1u);
  } else {
    std::printf("[ SKIPPED  ] the full file system: a tmpfs cannot be mounted without root\n");
  }

  // This step runs with or without a mount. A read-only mount answers EROFS and a folder without
  // write permission EACCES, so both codes and both messages are accepted below.
  ASSERT_TRUE(mount.MakeReadOnly());
  try {
    members::BackUpMemberTable(data.path(), folder);
    ADD_FAILURE() << "the backup went through";
  } catch (const members::BackupError& e) {
    EXPECT_TRUE(e.code() == EROFS || e.code() == EACCES) << e.what();
    // The failure is reported on the folder itself, not on one of the copies.
    EXPECT_EQ(e.file(), folder);
    const std::string text = platform::AnsiToUtf8(members::BackupFailureText(e));
    EXPECT_TRUE(text.find("lecture seule") != std::string::npos || text.find("accès refusé") != std::string::npos)
        << text;
  }
  EXPECT_EQ(Contents(Latest(folder)), earlier);
}

TEST_F(MemberBackupTest, RefusesAMissingFolderAMissingFileAndTheDataFolderItself) {
  struct Case {
    std::function<void()> prepare;
    fs::path folder;
    fs::path file;
    int code;
  };
  // The cases run in order on the same folders, and the last one deletes the index file, so a case
  // that needs a complete table has to come before it.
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
    // A refusal leaves the target folder empty, which also shows that the absent folder was not
    // created on the way.
    EXPECT_EQ(FilesIn(target.path()), 0u);
  }
}

TEST_F(MemberBackupTest, ATableOpenAloneElsewhereIsRefusedAndOneOnAReadOnlyMediumIsCopied) {
  {
    // The block closes this exclusive holder at its end, so the second half of the test can read
    // the same files.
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
  // The three files must be copied in before the medium is made read-only.
  for (const char* name : kNames) fs::copy_file(data / name, medium / name);
  if (!mount.MakeReadOnly()) GTEST_SKIP() << "no read-only medium here: needs root to mount a tmpfs, or not root";
  const fs::path copy = target / "copie";
  fs::create_directories(copy);
  // The source cannot be written to here, so a backup that had to create or change a file beside
  // the table would fail.
  EXPECT_EQ(Contents(members::BackUpMemberTable(medium, copy).folder), Contents(medium));
}

// An edit claimed elsewhere and left open never stops a backup, which copies the member as
// stored; only a post being written is waited for.
TEST_F(MemberBackupTest, AClaimedEditElsewhereIsCopiedAsStoredAndOnlyAPostInProgressWaits) {
  // This view claims the first record and changes a field, but the new value stays with the view
  // until Post.
  dbf::DbfDataset other;
  members::ConfigureMemberView(other, data.path());
  other.Open();
  other.First();
  other.Edit();
  other.FieldByName("PRENOM").SetText("En cours");
  members::BackupOptions brief;
  // A short wait makes the refusal further down come quickly. The open edit must not use it up,
  // since the first backup here has to succeed.
  brief.waitMilliseconds = 100;
  const fs::path set = members::BackUpMemberTable(data.path(), target.path(), brief).folder;
  EXPECT_EQ(ReadFile(set / "Tatamix.dbf"), ReadFile(data / "Tatamix.dbf"));
  EXPECT_EQ(ReadFile(set / "Tatamix.dbf").find("En cours"), std::string::npos);
  other.Post();  // the claim was not disturbed
  ExpectSound(set, 5);
  ExpectSound(data.path(), 5);

  // A post between its first and last write holds the gate: the backup waits, then gives up.
  dbf::DbfFile posting(data / members::kMemberTableFile);
  posting.SetMode(dbf::pmReadWriteOpen);
  // The indexes are attached before the table is opened.
  dbf::TableIndexes::Attach(posting);
  posting.Open();
  posting.BeginPost();
  try {
    members::BackUpMemberTable(data.path(), target.path(), brief);
    ADD_FAILURE() << "the backup went through";
  } catch (const members::BackupError& e) {
    EXPECT_EQ(e.code(), EBUSY);
    EXPECT_EQ(e.file(), data / "Tatamix.dbf");
  }
  // Only the set made during the open edit is there; the attempt that gave up left no folder
  // behind.
  EXPECT_EQ(FilesIn(target.path()), 1u);
  // Once the post ends, the same call with the same short wait goes through.
  posting.EndPost();
  EXPECT_NO_THROW(members::BackUpMemberTable(data.path(), target.path(), brief));
}

// Three holders share the table: one that takes the hold, one that will try to edit and append,
// and one that claimed a record beforehand. The last two must stay still while the hold lasts and
// finish once it is released.
TEST_F(MemberBackupTest, WhileHeldNoOtherHolderAppendsOrEditsAndAfterwardsTheyGoOn) {
  dbf::DbfFile table(data / members::kMemberTableFile);
  table.SetMode(dbf::pmReadWriteOpen);
  dbf::TableIndexes::Attach(table);
  table.Open();

  dbf::DbfDataset other;
  members::ConfigureMemberView(other, data.path());
  other.Open();
  dbf::DbfDataset claimed;
  members::ConfigureMemberView(claimed, data.path());
  claimed.Open();
  // The claim is on the last record while the other view stands on the first, so the refusal below
  // comes from the hold and not from this claim.
  claimed.Last();
  claimed.Edit();
  claimed.FieldByName("PRENOM").SetText("Plus tard");
  other.First();  // walks in surname order: the hold keeps that order's trees
  ASSERT_TRUE(table.TryHoldStill());
  EXPECT_ANY_THROW(other.Edit());  // a free record is locked by the hold
  std::atomic<bool> posted{false};
  // Post is expected to wait for the hold, so it runs on its own thread; on this one the test
  // could never reach ReleaseHold.
  std::thread poster([&] {
    claimed.Post();
    posted = true;
  });
  std::atomic<bool> appended{false};
  // From here until the join, `other` belongs to this thread, and the main thread leaves it alone.
  std::thread appender([&] {
    other.Append();
    other.FieldByName("NOM").SetText("TARDIF");
    other.Post();
    appended = true;
  });
  const std::string held = ReadFile(data / "Tatamix.dbf");
  // Gives both threads time to try their writes while the hold is in place. Neither flag may be
  // set, and the data file must match the bytes read just before.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(appended.load());
  EXPECT_FALSE(posted.load());  // the claim made before the hold posts only after it
  EXPECT_EQ(ReadFile(data / "Tatamix.dbf"), held);
  // The release has to come before the joins, since both threads are waiting for it.
  table.ReleaseHold();
  appender.join();
  poster.join();
  EXPECT_TRUE(appended.load());
  EXPECT_TRUE(posted.load());
  EXPECT_NE(ReadFile(data / "Tatamix.dbf").find("Plus tard"), std::string::npos);
  other.First();
  // A record refused during the hold can be claimed again; Cancel leaves it as it was, so the
  // table ends with the first 5 members and the appended one.
  other.Edit();
  other.Cancel();
  other.Close();
  ExpectSound(data.path(), 6);
}

}  // namespace

namespace {

// A backup ended at any change of a file (as kill -9 would) leaves the sets it found whole,
// or one more whole set; the next backup clears what it left.
TEST_F(MemberBackupTest, ABackupEndedAtAnyChangeLeavesOnlyWholeSets) {
  const fs::path first = members::BackUpMemberTable(data.path(), target.path()).folder;
  AddMembers(data.path(), 4, 3000);
  // A first run in a child process counts the file changes of one whole backup and hands the
  // number back as its exit status, which has room for values up to 255.
  const int counted = testing_support::RunInChild([&] {
    platform::FaultPlan plan;
    plan.ops = platform::kFaultAllOps;
    platform::InstallFaultPlan(plan);
    members::BackupOptions named;
    // The 2099 name sorts after the first set, so a finished new set is the latest, and the parent
    // knows which folder to delete.
    named.setName = "Tatamix-20990101-000000";
    members::BackUpMemberTable(data.path(), target.path(), named);
    _exit(static_cast<int>(platform::CountedFileOperations()));
  });
  // Removes the set of the counting run, so each later run starts from the first set alone.
  fs::remove_all(target / "Tatamix-20990101-000000");
  ASSERT_GE(counted, 6);  // a write and a flush of each copy at least
  // Goes through each change in turn and ends a child there in three ways: before the change,
  // after it, and partway through it.
  for (int point = 1; point <= counted; ++point) {
    for (platform::FaultAction action :
         {platform::FaultAction::ExitBefore, platform::FaultAction::ExitAfter, platform::FaultAction::ExitTorn}) {
      SCOPED_TRACE("ended at change " + std::to_string(point) + " of " + std::to_string(counted) + ", action " +
                   std::to_string(static_cast<int>(action)));
      const int status = testing_support::RunInChild([&] {
        platform::FaultPlan plan;
        plan.at = static_cast<uint64_t>(point);
        plan.action = action;
        plan.ops = platform::kFaultAllOps;
        platform::InstallFaultPlan(plan);
        members::BackupOptions named;
        named.setName = "Tatamix-20990101-000000";
        members::BackUpMemberTable(data.path(), target.path(), named);
      });
      // A child that finished its backup would exit with another status, so this also proves that
      // the chosen change was reached.
      ASSERT_EQ(status, platform::kFaultExitStatus);
      const fs::path latest = Latest(target.path());
      // Either the first set is still the latest, with its 5 members, or the new one is complete
      // with 5 + 4 = 9. A latest set in any state between these two fails.
      ExpectSound(latest, latest == first ? 5 : 9);
      if (latest != first) {
        EXPECT_EQ(Contents(latest), Contents(data.path()));
      }
      // Deletes the new set if it got that far, which brings the next run back to the same start
      // and the same count of changes.
      fs::remove_all(target / "Tatamix-20990101-000000");
      // Stops at the first failing point, since the later ones would mostly repeat the same
      // messages.
      if (HasFailure()) return;
    }
  }
  // The scratch folders of the ended processes go with the next backup.
  const fs::path next = members::BackUpMemberTable(data.path(), target.path()).folder;
  ExpectSound(next, 9);
  // The first set and the new one are the only entries, so the scratch folders of all the ended
  // children are gone.
  EXPECT_EQ(FilesIn(target.path()), 2u);
}

TEST_F(MemberBackupTest, OtherTablesHandedInAreCopiedIntoTheSameSet) {
  {
    // Builds a second, empty table with the member fields beside the first. The block destroys the
    // handle before the backup opens the file.
    dbf::DbfFile other(data / "Registre.dbf");
    other.SetMode(dbf::pmExclusiveCreate);
    other.SetDbfVersion(dbf::VersionFromTableLevel(members::kMemberTableLevel));
    other.Open();
    other.CreateStructure(members::MemberFieldDefs(), 512);
    other.Close();
  }
  members::BackupOptions options;
  options.tables = {"Tatamix.dbf", "Registre.dbf"};
  const members::BackupResult result = members::BackUpMemberTable(data.path(), target.path(), options);
  // Files are listed table by table in the order given. The second table has a memo file but no
  // index file, and a missing index is no error for it.
  EXPECT_EQ(result.files, (std::vector<fs::path>{result.folder / kNames[0], result.folder / kNames[1],
                                                 result.folder / kNames[2], result.folder / "Registre.dbf",
                                                 result.folder / "Registre.dbt"}));
  for (const fs::path& file : result.files) EXPECT_EQ(ReadFile(file), ReadFile(data / file.filename())) << file;

  options.tables = {"Tatamix.dbf", "Absent.dbf"};
  // One absent table fails the whole backup, although the other table is there, and the count
  // below shows that no partial set stays.
  EXPECT_THROW(members::BackUpMemberTable(data.path(), target.path(), options), members::BackupError);
  EXPECT_EQ(FilesIn(target.path()), 1u);
}

}  // namespace
