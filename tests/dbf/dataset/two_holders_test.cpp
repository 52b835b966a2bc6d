// Two holders of one table: two views in one process, and two processes. Edits lock the
// record at once for the other holder, appends from both interleave without loss, and each
// sees what the other posted after a refresh.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "dataset_fixture.h"

using dataset_test::TableFixture;

namespace {

class TwoHolders : public TableFixture {
 protected:
  // Two views open over a table of members A and B.
  std::pair<std::unique_ptr<dbf::DbfDataset>, std::unique_ptr<dbf::DbfDataset>> TwoOpenViews() {
    CreateTable();
    AddMembers({{"A", "", 1}, {"B", "", 2}});
    auto one = View();
    auto two = View();
    one->Open();
    two->Open();
    return {std::move(one), std::move(two)};
  }
};

// Names of the visible records, walking from the first.
std::multiset<std::string> Names(dbf::DbfDataset& view) {
  std::multiset<std::string> names;
  for (view.First(); !view.Eof(); view.Next()) names.insert(view.FieldByName("NOM").AsString());
  return names;
}

void Append(dbf::DbfDataset& view, const std::string& name) {
  view.Append();
  view.FieldByName("NOM").SetAsString(name);
  view.Post();
}

void ExpectLockedAtOnce(dbf::DbfDataset& view) {
  auto start = std::chrono::steady_clock::now();
  try {
    view.Edit();
    ADD_FAILURE() << "the record was not locked";
  } catch (const dbf::DbfError& e) {
    EXPECT_STREQ(e.what(), "Record locked.");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(view.State(), data::DataSetState::Browse);
}

// Runs `body` in a forked process, which ends with the status it returns (2 when it throws).
template <typename Body>
pid_t ForkHolder(Body body) {
  pid_t child = fork();
  if (child != 0) return child;
  int status = 2;
  try {
    status = body();
  } catch (...) {
  }
  _exit(status);
}

void ExpectHolderSucceeded(pid_t child) {
  ASSERT_GE(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(TwoHolders, TwoViewsLockEditsAndSeeEachOthersAppends) {
  auto [one, two] = TwoOpenViews();
  one->Edit();
  one->FieldByName("VILLE").SetAsString("NICE");
  ExpectLockedAtOnce(*two);
  two->Next();
  two->Edit();  // another record is free
  two->Cancel();
  one->Post();
  two->First();
  EXPECT_EQ(two->FieldByName("VILLE").AsString(), "NICE");  // seen at the next fetch
  two->Edit();
  two->Cancel();

  for (int i = 0; i < 50; ++i) {
    Append(*one, "ONE " + std::to_string(i));
    Append(*two, "TWO " + std::to_string(i));
  }
  one->Refresh();
  two->Refresh();
  auto seenByOne = Names(*one);
  EXPECT_EQ(seenByOne.size(), 102u);
  EXPECT_EQ(seenByOne, Names(*two));
  EXPECT_EQ(seenByOne.count("TWO 49"), 1u);
  EXPECT_EQ(one->RecordCount(), 102);
  // The positions stay independent.
  one->Last();
  two->First();
  EXPECT_EQ(one->FieldByName("NOM").AsString(), "TWO 49");
  EXPECT_EQ(two->FieldByName("NOM").AsString(), "A");

  // A holder that opened before the other's appends does not close with a stale count.
  auto early = View();
  early->Open();
  Append(*one, "LATE");
  early->Close();
  std::string header = dbf_test::ReadAll(Table()).substr(4, 4);
  EXPECT_EQ(static_cast<uint8_t>(header[0]) | static_cast<uint8_t>(header[1]) << 8, 103);
}

TEST_F(TwoHolders, TwoProcessesLockEditsAndInterleaveAppends) {
  CreateTable();
  AddMembers({{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
  constexpr int kAppends = 150;
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t child = ForkHolder([&] {
    auto view = View();
    view->Open();
    view->Edit();  // holds record 1
    char c = 'L';
    if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1) return 4;
    view->Cancel();
    for (int i = 0; i < kAppends; ++i) Append(*view, "CHILD " + std::to_string(i));
    if (read(toChild[0], &c, 1) != 1) return 4;  // the parent has finished its appends
    view->Refresh();
    auto names = Names(*view);
    int parents = 0;
    for (const auto& n : names) parents += n.rfind("PARENT ", 0) == 0;
    return parents == kAppends && names.size() == 3u + 2 * kAppends ? 0 : 3;
  });
  ASSERT_GE(child, 0);

  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  auto view = View();
  view->Open();
  ExpectLockedAtOnce(*view);
  view->Next();
  view->Edit();
  view->Cancel();
  c = 'G';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  for (int i = 0; i < kAppends; ++i) Append(*view, "PARENT " + std::to_string(i));
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  ExpectHolderSucceeded(child);

  view->Refresh();
  auto names = Names(*view);
  EXPECT_EQ(names.size(), 3u + 2 * kAppends);
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size());  // nothing overwritten
  EXPECT_EQ(distinct.count("CHILD " + std::to_string(kAppends - 1)), 1u);
  EXPECT_EQ(view->RecordCount(), 3 + 2 * kAppends);
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

}  // namespace

namespace {

// An edit that only shows a record leaves it free; the first change locks it and reloads
// what the other holder stored; a refused claim leaves the edit as it was.
TEST_F(TwoHolders, ShowingARecordLocksItOnlyAtTheFirstChange) {
  auto [shows, edits] = TwoOpenViews();

  shows->PrepareEdit();
  EXPECT_EQ(shows->State(), data::DataSetState::Edit);
  EXPECT_FALSE(shows->EditClaimed());
  edits->Edit();  // free while it is only shown
  edits->FieldByName("VILLE").SetAsString("NICE");

  // The shown record's claim meets the other holder's lock: refused, nothing changes.
  EXPECT_THROW(shows->FieldByName("VILLE").SetAsString("PAU"), dbf::DbfError);
  EXPECT_EQ(shows->State(), data::DataSetState::Edit);
  EXPECT_FALSE(shows->EditClaimed());
  EXPECT_EQ(shows->FieldByName("VILLE").AsString(), "");
  edits->Post();

  // Claiming now reloads what was stored before the change is applied.
  shows->FieldByName("NOM").SetAsString("AA");
  EXPECT_TRUE(shows->EditClaimed());
  EXPECT_EQ(shows->FieldByName("VILLE").AsString(), "NICE");
  ExpectLockedAtOnce(*edits);
  shows->Post();
  edits->Refresh();
  EXPECT_EQ(edits->FieldByName("NOM").AsString(), "AA");
  EXPECT_EQ(edits->FieldByName("VILLE").AsString(), "NICE");

  // Cancelling an edit that never claimed leaves no lock behind, and Edit claims at once.
  shows->PrepareEdit();
  shows->Cancel();
  edits->Edit();
  edits->Cancel();
  shows->PrepareEdit();
  shows->Edit();
  EXPECT_TRUE(shows->EditClaimed());
  ExpectLockedAtOnce(*edits);
  shows->Cancel();
}

TEST_F(TwoHolders, AViewNoticesWhatAnotherHolderChanged) {
  CreateTable();
  AddMembers({{"A", "", 1}});
  auto watcher = View();
  auto other = View();
  watcher->Open();
  other->Open();
  EXPECT_FALSE(watcher->ChangedElsewhere());

  // Its own posts are not news.
  watcher->Edit();
  watcher->FieldByName("VILLE").SetAsString("NICE");
  watcher->Post();
  EXPECT_FALSE(watcher->ChangedElsewhere());

  Append(*other, "B");
  EXPECT_TRUE(watcher->ChangedElsewhere());
  EXPECT_FALSE(watcher->ChangedElsewhere());  // told once

  // An edit elsewhere changes neither the record count nor, within the day, the date.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  other->First();
  other->Edit();
  other->FieldByName("VILLE").SetAsString("PAU");
  other->Post();
  EXPECT_TRUE(watcher->ChangedElsewhere());
  watcher->Refresh();
  EXPECT_EQ(Names(*watcher), (std::multiset<std::string>{"A", "B"}));
}

// A second process edits and appends while this one shows the record: nothing is locked.
TEST_F(TwoHolders, AnotherProcessEditsTheRecordThisOneShows) {
  CreateTable();
  AddMembers({{"A", "", 1}});
  auto shows = View();
  shows->Open();
  shows->PrepareEdit();
  ExpectHolderSucceeded(ForkHolder([&] {
    auto view = View();
    view->Open();
    view->Edit();
    view->FieldByName("VILLE").SetAsString("NICE");
    view->Post();
    Append(*view, "B");
    return 0;
  }));
  shows->FieldByName("NOM").SetAsString("AA");  // claims: reloads the other's city
  EXPECT_EQ(shows->FieldByName("VILLE").AsString(), "NICE");
  shows->Post();
  EXPECT_TRUE(shows->ChangedElsewhere());
}

}  // namespace
