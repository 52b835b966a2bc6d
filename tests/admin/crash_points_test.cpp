// Crash and failure points of the table's write paths. Each command is run once to count
// the changes it makes to the files, then once per change with the file layer's plan
// ending the process there (before, after, or halfway through the write, as kill -9 or a
// power cut would) or failing it (as a full disk would). Afterwards the program carries
// on with another add, which must succeed and be listed once; `check` must pass (for an
// append ended by a kill, before any repair; otherwise it may find the damage and
// `reindex` mend it), every member posted before must be listed unchanged in record
// order and in surname order, and the member the command was changing must be whole: as
// before or as after, never a mix. A record rewritten in place (a member's, the
// association's) is also cut at each sector boundary, as a power cut leaves it: its journal
// puts it back whole at the next open.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "admin_run.h"
#include "dbf/dataset/dbf_dataset.h"
#include "platform/file_faults.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string RecNoPrefix(int32_t recNo) { return "{\"_recno\":" + std::to_string(recNo) + ","; }

// The dump line of record `recNo`, or "" when it is not listed.
std::string LineOf(const std::vector<std::string>& lines, int32_t recNo) {
  for (const auto& line : lines)
    if (line.rfind(RecNoPrefix(recNo), 0) == 0) return line;
  return {};
}

// One command that changes record `recNo` of the member table in `dir`.
struct Command {
  const char* name;
  int32_t recNo;
  // Writes stored half (as a power cut leaves them) are played too: a record rewritten in
  // place is journaled first, so the next open puts it back whole.
  bool torn;
  // An append ended by a process kill (a write whole or absent) leaves nothing a walk could
  // show wrongly even before any repair: the next add gives the record its keys. An edit
  // ended between its record and its keys leaves a key that check finds and reindex mends.
  bool soundBeforeRepair;
  // Runs the command with the fault plan `plan` ("" for none); returns the exit status.
  std::function<int(const fs::path& dir, const std::string& plan)> run;
};

// Through the dataset, as the program posts: edits and deletes have no admin command.
std::unique_ptr<dbf::DbfDataset> OpenMembers(const fs::path& dir) {
  auto view = std::make_unique<dbf::DbfDataset>();
  view->SetFilePath(dir.string());
  view->SetTableName("Tatamix.dbf");
  view->IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false}};
  view->Open();
  return view;
}

void GoTo(dbf::DbfDataset& view, int32_t recNo) {
  for (view.First(); !view.Eof(); view.Next())
    if (view.PhysicalRecNo() == recNo) return;
  throw std::runtime_error("record " + std::to_string(recNo) + " not found");
}

// Runs `change` in a child with the plan installed there; a plan's report= file gets the
// count, as tatamix-admin writes it.
int InChild(const std::string& plan, const std::function<void()>& change) {
  return testing_support::RunInChild([&] {
    if (!plan.empty()) platform::InstallFaultPlan(platform::ParseFaultPlan(plan));
    change();
    if (auto at = plan.find("report="); at != std::string::npos)
      std::ofstream(plan.substr(at + 7)) << platform::CountedFileOperations() << "\n";
  });
}

class CrashPoints : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = new testing_support::TempDir;
    auto run = Admin({"init", "--data", (*base_ / "data").string(), "--demo", "24"}, base_->path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  static void TearDownTestSuite() {
    delete base_;
    base_ = nullptr;
  }

  fs::path Fresh(const std::string& name) {
    fs::path dir = dir_ / name;
    fs::create_directories(dir);
    for (const char* ext : {".dbf", ".dbt", ".mdx"})
      fs::copy_file(*base_ / "data" / ("Tatamix" + std::string(ext)), dir / ("Tatamix" + std::string(ext)));
    return dir;
  }
  std::vector<std::string> Dump(const fs::path& dir, bool recordOrder) {
    std::vector<std::string> args = {"dump", "--data", dir.string()};
    if (recordOrder) args.push_back("--record-order");
    auto run = Admin(args, dir_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return Lines(run.out);
  }
  // check passes, or reports and reindex mends it.
  void CheckOrRepair(const fs::path& dir) {
    auto check = Admin({"check", "--data", dir.string()}, dir_.path());
    if (check.status == 0) return;
    EXPECT_EQ(check.status, 1) << check.err;
    auto reindex = Admin({"reindex", "--data", dir.string()}, dir_.path());
    ASSERT_EQ(reindex.status, 0) << reindex.err;
    check = Admin({"check", "--data", dir.string()}, dir_.path());
    EXPECT_EQ(check.status, 0) << check.out;
  }
  // The table after an interrupted or failed command, and after the next add (the
  // program carries on): every other member as before, in both orders, the next add's
  // member once, and record `recNo` as `before` or as `after` ("" = not listed).
  void ExpectWhole(const fs::path& dir, int32_t recNo, const std::string& before, const std::string& after,
                   bool soundBeforeRepair) {
    auto next = Admin({"add", "--data", dir.string(), "NOM=SUIVANT"}, dir_.path());
    if (!soundBeforeRepair && next.status == 3 && next.err.find("nothing was added") != std::string::npos) {
      // An index a torn write damaged stops the add before it writes: reindex comes first.
      auto reindex = Admin({"reindex", "--data", dir.string()}, dir_.path());
      ASSERT_EQ(reindex.status, 0) << reindex.err;
      next = Admin({"add", "--data", dir.string(), "NOM=SUIVANT"}, dir_.path());
    }
    ASSERT_EQ(next.status, 0) << next.err;
    if (soundBeforeRepair) {
      auto check = Admin({"check", "--data", dir.string()}, dir_.path());
      EXPECT_EQ(check.status, 0) << check.out;
    }
    CheckOrRepair(dir);
    std::vector<std::string> records, surnames;
    int nextSeen = 0;
    for (const auto& line : Dump(dir, true)) {
      if (line.find("\"NOM\":\"SUIVANT\"") != std::string::npos) ++nextSeen;
      else records.push_back(line);
    }
    for (const auto& line : Dump(dir, false))
      if (line.find("\"NOM\":\"SUIVANT\"") == std::string::npos) surnames.push_back(line);
    EXPECT_EQ(nextSeen, 1) << "the next add's member is not listed once";
    EXPECT_EQ(Sorted(records), Sorted(surnames)) << "the orders list different members";
    std::string now = LineOf(records, recNo);
    EXPECT_TRUE(now == before || now == after) << "record " << recNo << " is neither as before nor as after:\n"
                                               << now;
    std::vector<std::string> others, expected;
    for (const auto& line : records)
      if (line.rfind(RecNoPrefix(recNo), 0) != 0) others.push_back(line);
    for (const auto& line : baseline_)
      if (line.rfind(RecNoPrefix(recNo), 0) != 0) expected.push_back(line);
    EXPECT_EQ(others, expected) << "members posted before changed or went missing";
  }

  // Counts the command's changes of files, then ends it at each one in turn.
  void RunEveryCrashPoint(const Command& command) {
    baseline_ = Dump(*base_ / "data", true);
    fs::path counted = Fresh(std::string(command.name) + "-count");
    ASSERT_EQ(command.run(counted, "at=0,ops=all,report=" + (counted / "count").string()), 0);
    int points = std::stoi(ReadAll(counted / "count"));
    ASSERT_GT(points, 2);
    const std::string before = LineOf(baseline_, command.recNo);
    const std::string after = LineOf(Dump(counted, true), command.recNo);
    ASSERT_NE(before, after);
    for (int point = 1; point <= points; ++point) {
      for (const char* action : {"exit-before", "exit-after", "exit-torn"}) {
        if (!command.torn && std::string(action) == "exit-torn") continue;
        SCOPED_TRACE(std::string(command.name) + " ended " + action + " change " + std::to_string(point) + " of " +
                     std::to_string(points));
        fs::path dir = Fresh(std::string(command.name) + "-" + action + "-" + std::to_string(point));
        int status = command.run(dir, "at=" + std::to_string(point) + ",action=" + action + ",ops=all");
        EXPECT_EQ(status, platform::kFaultExitStatus);
        ExpectWhole(dir, command.recNo, before, after, command.soundBeforeRepair && std::string(action) != "exit-torn");
        if (HasFatalFailure() || HasFailure()) return;
      }
    }
  }

  // Fails each change in turn: the command reports the error and leaves the table as it
  // was, or (a change after the member was stored) succeeds.
  void RunEveryFailurePoint(const Command& command) {
    baseline_ = Dump(*base_ / "data", true);
    fs::path counted = Fresh(std::string(command.name) + "-count");
    ASSERT_EQ(command.run(counted, "at=0,ops=all,report=" + (counted / "count").string()), 0);
    int points = std::stoi(ReadAll(counted / "count"));
    const std::string before = LineOf(baseline_, command.recNo);
    const std::string after = LineOf(Dump(counted, true), command.recNo);
    for (int point = 1; point <= points; ++point) {
      for (const char* action : {"fail", "short", "full"}) {
        SCOPED_TRACE(std::string(command.name) + " " + action + " at change " + std::to_string(point));
        fs::path dir = Fresh(std::string(command.name) + "-" + action + "-" + std::to_string(point));
        int status = command.run(dir, "at=" + std::to_string(point) + ",action=" + action + ",ops=all");
        auto records = Dump(dir, true);
        if (status == 0) {
          EXPECT_EQ(LineOf(records, command.recNo), after);
        } else {
          EXPECT_EQ(LineOf(records, command.recNo), before) << "a failed command left its change";
          // The memo file is as it was to the byte; so is the table but for the header's
          // date of the last update.
          EXPECT_EQ(ReadAll(dir / "Tatamix.dbt"), ReadAll(*base_ / "data" / "Tatamix.dbt"));
          std::string table = ReadAll(dir / "Tatamix.dbf"), old = ReadAll(*base_ / "data" / "Tatamix.dbf");
          ASSERT_EQ(table.size(), old.size());
          EXPECT_EQ(table.substr(4), old.substr(4));
        }
        // A half-stored index page is the index's own case to undo; check finds it.
        ExpectWhole(dir, command.recNo, before, after, command.soundBeforeRepair && std::string(action) != "short");
        if (HasFatalFailure() || HasFailure()) return;
      }
    }
  }

  // Tears the record write of `command` at each sector boundary of the record.
  void RunTornAtEachSectorBoundary(const Command& command);

  testing_support::TempDir dir_;
  std::vector<std::string> baseline_;
  static testing_support::TempDir* base_;
};

testing_support::TempDir* CrashPoints::base_ = nullptr;

// tatamix-admin add, run as users run it: the plan comes from TATAMIX_FAULT.
const Command kAdd{"add", 25, true, true, [](const fs::path& dir, const std::string& plan) {
                     std::vector<std::string> env;
                     if (!plan.empty()) env.push_back("TATAMIX_FAULT=" + plan);
                     auto run = Admin({"add", "--data", dir.string(), "NOM=ZORRO", "PRENOM=Diego",
                                       "CONTACTS=Une longue note qui prend sa place dans le fichier des memos"},
                                      dir, env);
                     if (run.status != 0 && run.status != platform::kFaultExitStatus) {
                       EXPECT_NE(run.err.find("Error while writing occurred"), std::string::npos) << run.err;
                       EXPECT_NE(run.err.find("nothing was changed"), std::string::npos) << run.err;
                     }
                     return run.status;
                   }};

// An edit that moves the member in surname order and replaces a memo.
const Command kEdit{"edit", 7, true, false, [](const fs::path& dir, const std::string& plan) {
                      return InChild(plan, [&] {
                        auto view = OpenMembers(dir);
                        GoTo(*view, 7);
                        view->Edit();
                        view->FieldByName("NOM").SetAsString("AAAAA");
                        view->FieldByName("CONTACTS").SetAsString("Nouvelle note");
                        view->Post();
                      });
                    }};

const Command kDelete{"delete", 12, true, false, [](const fs::path& dir, const std::string& plan) {
                        return InChild(plan, [&] {
                          auto view = OpenMembers(dir);
                          GoTo(*view, 12);
                          view->Delete();
                        });
                      }};

TEST_F(CrashPoints, AnAddEndedAtAnyWriteLeavesEveryMemberAndNoTwin) { RunEveryCrashPoint(kAdd); }

TEST_F(CrashPoints, AnEditEndedAtAnyWriteLeavesTheMemberOldOrNew) { RunEveryCrashPoint(kEdit); }

TEST_F(CrashPoints, ADeleteEndedAtAnyWriteLeavesTheMemberLiveOrDeleted) { RunEveryCrashPoint(kDelete); }

size_t LE16(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// Where a power cut can tear a rewrite of `length` bytes at `start`: each sector boundary
// inside it, as the number of its bytes stored before.
std::vector<size_t> SectorCuts(size_t start, size_t length) {
  std::vector<size_t> cuts;
  for (size_t boundary = (start / 512 + 1) * 512; boundary < start + length; boundary += 512)
    cuts.push_back(boundary - start);
  return cuts;
}

std::vector<fs::path> Journals(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".jnl") found.push_back(entry.path());
  return found;
}

// The member's record is the first write to the table file of an edit or a delete (the memo
// value and the journal come before); it is cut at each sector boundary, as a power cut would
// leave it.
void CrashPoints::RunTornAtEachSectorBoundary(const Command& command) {
  baseline_ = Dump(*base_ / "data", true);
  const std::string old = ReadAll(*base_ / "data" / "Tatamix.dbf");
  const size_t length = LE16(old, 10);
  const size_t start = LE16(old, 8) + static_cast<size_t>(command.recNo - 1) * length;
  const fs::path whole = Fresh(std::string(command.name) + "-whole");
  ASSERT_EQ(command.run(whole, ""), 0);
  const std::string fresh = ReadAll(whole / "Tatamix.dbf").substr(start, length);
  const std::string before = LineOf(baseline_, command.recNo), after = LineOf(Dump(whole, true), command.recNo);
  const std::vector<size_t> cuts = SectorCuts(start, length);
  ASSERT_GE(cuts.size(), 3u);
  for (size_t cut : cuts) {
    SCOPED_TRACE("record torn after " + std::to_string(cut) + " of its " + std::to_string(length) + " bytes");
    const fs::path dir = Fresh(std::string(command.name) + "-torn-" + std::to_string(cut));
    EXPECT_EQ(command.run(dir, "at=1,action=exit-torn,file=Tatamix.dbf,torn=" + std::to_string(cut)),
              platform::kFaultExitStatus);
    // What the cut left: the new record's head over the old one's tail.
    ASSERT_EQ(ReadAll(dir / "Tatamix.dbf").substr(start, length),
              fresh.substr(0, cut) + old.substr(start + cut, length - cut));
    ASSERT_EQ(Journals(dir).size(), 1u);
    ExpectWhole(dir, command.recNo, before, after, false);
    EXPECT_TRUE(Journals(dir).empty());
    if (HasFailure()) return;
  }
}

TEST_F(CrashPoints, AnEditOrADeleteTornAtEachSectorBoundaryOfItsRecordLeavesTheMemberOldOrNew) {
  for (const Command* command : {&kEdit, &kDelete}) {
    SCOPED_TRACE(command->name);
    RunTornAtEachSectorBoundary(*command);
    if (HasFailure()) return;
  }
}

// The association's one record, rewritten by tatamix-admin assoc, torn at each sector
// boundary: the next reader sees all of the old record (its TITRE with its VILLE).
TEST_F(CrashPoints, AnAssociationChangeTornAtEachSectorBoundaryLeavesTheRecordOldOrNew) {
  const fs::path base = *base_ / "data";
  // Shows the record, or changes its first field and its last one (every sector differs).
  auto assoc = [&](const fs::path& dir, const std::string& plan, bool change) {
    std::vector<std::string> env;
    if (!plan.empty()) env.push_back("TATAMIX_FAULT=" + plan);
    std::vector<std::string> args = {"assoc", "--data", dir.string()};
    if (change)
      for (const char* field : {"TITRE=Karaté Club de la Scarpe", "VILLE=Saint-Amand-les-Eaux",
                                "WEBCLUB=https://karate-scarpe.example.fr", "CONTACTS=Le président, le mardi soir"})
        args.push_back(field);
    return Admin(args, dir, env);
  };
  auto copy = [&](const std::string& name) {
    const fs::path dir = Fresh(name);
    fs::copy_file(base / "Tatamix.db", dir / "Tatamix.db");
    return dir;
  };
  const std::string oldFile = ReadAll(base / "Tatamix.db");
  const fs::path whole = copy("assoc-whole");
  ASSERT_EQ(assoc(whole, "", true).status, 0);
  const std::string newFile = ReadAll(whole / "Tatamix.db");
  const std::string before = assoc(copy("assoc-before"), "", false).out, after = assoc(whole, "", false).out;
  ASSERT_NE(before, after);
  // The record's data starts after the header block and the data block's 6-byte header.
  const size_t start = LE16(oldFile, 2) + 6, length = LE16(oldFile, 0);
  const std::vector<size_t> cuts = SectorCuts(start, length);
  ASSERT_EQ(cuts.size(), 3u);
  for (size_t cut : cuts) {
    SCOPED_TRACE("record torn after " + std::to_string(cut) + " of its " + std::to_string(length) + " bytes");
    const fs::path dir = copy("assoc-torn-" + std::to_string(cut));
    EXPECT_EQ(assoc(dir, "at=1,action=exit-torn,file=Tatamix.db,torn=" + std::to_string(cut), true).status,
              platform::kFaultExitStatus);
    ASSERT_EQ(ReadAll(dir / "Tatamix.db").substr(start, length),
              newFile.substr(start, cut) + oldFile.substr(start + cut, length - cut));
    auto shown = assoc(dir, "", false);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, before);
    EXPECT_TRUE(ReadAll(dir / "Tatamix.db") == oldFile);
    EXPECT_TRUE(Journals(dir).empty());
    // And the change made again goes through whole.
    EXPECT_EQ(assoc(dir, "", true).status, 0);
    EXPECT_EQ(assoc(dir, "", false).out, after);
  }
}

// The same change failing at each of its writes and flushes (the journal's, the record's):
// it is reported and the record is as before, or it succeeded whole; no journal stays.
TEST_F(CrashPoints, AnAssociationChangeThatFailsAtAnyWriteIsWholeOrNotMade) {
  const fs::path base = *base_ / "data";
  auto run = [&](const fs::path& dir, const std::string& plan, bool change) {
    std::vector<std::string> args = {"assoc", "--data", dir.string()};
    if (change) args.insert(args.end(), {"TITRE=Karaté Club de la Scarpe", "CONTACTS=Le président, le mardi soir"});
    return Admin(args, dir, {"TATAMIX_FAULT=" + plan});
  };
  auto copy = [&](const std::string& name) {
    const fs::path dir = dir_ / name;
    fs::create_directories(dir);
    fs::copy_file(base / "Tatamix.db", dir / "Tatamix.db");
    return dir;
  };
  const fs::path counted = copy("assoc-count");
  ASSERT_EQ(run(counted, "at=0,ops=all,report=" + (counted / "count").string(), true).status, 0);
  const int points = std::stoi(ReadAll(counted / "count"));
  ASSERT_GE(points, 4);  // the journal, its flush and its folder's, the record, its flush
  const std::string before = run(copy("assoc-before"), "at=0", false).out, after = run(counted, "at=0", false).out;
  for (int point = 1; point <= points; ++point) {
    for (const char* action : {"fail", "short"}) {
      SCOPED_TRACE(std::string(action) + " at change " + std::to_string(point) + " of " + std::to_string(points));
      const fs::path dir = copy("assoc-" + std::string(action) + "-" + std::to_string(point));
      auto changed = run(dir, "at=" + std::to_string(point) + ",action=" + action + ",ops=all", true);
      auto shown = run(dir, "at=0", false);
      if (changed.status == 0) {
        EXPECT_EQ(shown.out, after);
      } else {
        EXPECT_EQ(changed.status, 3) << changed.err;
        EXPECT_EQ(shown.out, before);
        EXPECT_TRUE(ReadAll(dir / "Tatamix.db") == ReadAll(base / "Tatamix.db"));
      }
      EXPECT_TRUE(Journals(dir).empty());
    }
  }
}

TEST_F(CrashPoints, AFailedWriteLeavesNothingOfTheCommand) {
  for (const Command* command : {&kAdd, &kEdit, &kDelete}) {
    RunEveryFailurePoint(*command);
    if (HasFailure()) return;
  }
}

}  // namespace
