// dump --filter in surname order reads only the records that passed the index check's pass,
// then reads them again. Its output must be what the program's own filtered walk gives: the
// same records in the same order, each written exactly as the unfiltered dump writes it;
// and a record another workstation changes or adds during the walk is shown as it is then.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "admin_run.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;

// The record numbers the program's filtered view walks in surname order.
std::vector<int32_t> ViewWalk(const std::string& data, const std::string& filter, bool deleted) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, data);
  view.SetReadOnly(true);
  view.Open();
  view.SetShowDeleted(deleted);
  view.SetFilter(platform::FromUtf8(platform::kAnsiCodePage, filter));
  view.SetFiltered(true);
  std::vector<int32_t> walk;
  for (view.First(); !view.Eof(); view.Next()) walk.push_back(view.PhysicalRecNo());
  return walk;
}

// Each line of a dump by its record number.
std::map<int32_t, std::string> LinesByRecNo(const std::string& out) {
  std::map<int32_t, std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    int32_t n = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "{\"_recno\":%d,", &n), 1) << line;
    lines[n] = line + "\n";
  }
  return lines;
}

std::string Expected(const std::vector<int32_t>& walk, const std::map<int32_t, std::string>& lines) {
  std::string text;
  for (int32_t n : walk) text += lines.at(n);
  return text;
}

// Changes record `recNo` through the program's view, as another workstation would.
void OnRecord(const std::string& data, int32_t recNo, const std::function<void(dbf::DbfDataset&)>& change) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, data);
  view.Open();
  for (view.First(); !view.Eof() && view.PhysicalRecNo() != recNo; view.Next()) {
  }
  ASSERT_FALSE(view.Eof()) << recNo;
  change(view);
}

void DeleteRecord(const std::string& data, int32_t recNo) {
  OnRecord(data, recNo, [](dbf::DbfDataset& view) { view.Delete(); });
}

TEST(DumpFilterWalk, GivesTheViewsRecordsInItsOrderForEveryKindOfFilter) {
  testing_support::TempDir dir;
  const std::string data = (dir / "data").string();
  ASSERT_EQ(Admin({"init", "--data", data, "--demo", "60"}, dir.path()).status, 0);
  for (const char* name : {"NOM=AARON", "NOM=MARTIN", "NOM=MARTIN", "NOM=ZOLA"}) {
    auto added = Admin({"add", "--data", data, name, "CATEGORIE=Pupilles", "CONTACTS=l1\r\nl2 \xC3\xA9t\xC3\xA9"},
                       dir.path());
    ASSERT_EQ(added.status, 0) << added.err;
  }
  // A deleted Pupille and a deleted other: shown with --deleted only.
  std::vector<int32_t> pupilles = ViewWalk(data, "CATEGORIE='Pupilles'", false);
  ASSERT_GE(pupilles.size(), 3u);
  DeleteRecord(data, pupilles[1]);
  DeleteRecord(data, ViewWalk(data, "NOT CATEGORIE='Pupilles'", false).front());

  struct Case {
    const char* filter;
    bool deleted;
  };
  const Case cases[] = {
      {"CATEGORIE='Pupilles'", false},   // a few
      {"CATEGORIE='Pupilles'", true},    // a few and a deleted one
      {"NOT CATEGORIE='Pupilles'", false},  // most
      {"NOT CATEGORIE='Pupilles'", true},
      {"CATEGORIE='S\xC3\xA9niors'", false},  // accents in the filter's text
      {"CATEGORIE='Personne'", false},        // none
      {"NOT NOM='~'", true},                  // every record, deleted ones too
      {"NOM>='M'", false},               // on the key itself
      {"NOM='AARON'", false},            // the member with a memo of several lines
  };
  for (bool deleted : {false, true}) {
    std::vector<std::string> all = {"dump", "--data", data};
    if (deleted) all.push_back("--deleted");
    auto whole = Admin(all, dir.path());
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::map<int32_t, std::string> lines = LinesByRecNo(whole.out);
    for (const Case& c : cases) {
      if (c.deleted != deleted) continue;
      std::vector<std::string> args = all;
      args.insert(args.end(), {"--filter", c.filter});
      auto run = Admin(args, dir.path());
      ASSERT_EQ(run.status, 0) << c.filter << ": " << run.err;
      const std::vector<int32_t> walk = ViewWalk(data, c.filter, deleted);
      EXPECT_EQ(run.out, Expected(walk, lines)) << c.filter << (deleted ? " --deleted" : "");
    }
  }
  EXPECT_TRUE(Admin({"dump", "--data", data, "--filter", "NOM>='M'"}, dir.path()).out.find("AARON") ==
              std::string::npos);
}

TEST(DumpFilterWalk, SeesRecordsChangedAndAddedByAnotherWorkstationDuringTheWalk) {
  testing_support::TempDir dir;
  const std::string data = (dir / "data").string();
  ASSERT_EQ(Admin({"init", "--data", data, "--demo", "2000"}, dir.path()).status, 0);
  const char* filter = "NOT CATEGORIE='Pupilles'";
  std::vector<int32_t> before = ViewWalk(data, filter, false);
  ASSERT_GT(before.size(), 1000u);

  // Far more text than a pipe holds: after the first line, dump waits in the middle of its walk.
  std::string command = admin_test::Quote(TATAMIX_ADMIN) + " dump --data " + admin_test::Quote(data) +
                        " --filter " + admin_test::Quote(filter);
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[8192];
  ASSERT_NE(std::fgets(buffer, sizeof buffer, pipe), nullptr);
  out += buffer;
  // Near the end of the surname order: one that passed no longer does, one added that passes.
  const int32_t leaving = before[before.size() - 2];
  OnRecord(data, leaving, [](dbf::DbfDataset& view) {
    view.Edit();
    view.FieldByName("CATEGORIE").SetText("Pupilles");
    view.Post();
  });
  auto added = Admin({"add", "--data", data, "NOM=ZZZ ARRIVE PENDANT LE DUMP", "CATEGORIE=Cadets"}, dir.path());
  EXPECT_EQ(added.status, 0) << added.err;
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0);

  std::vector<int32_t> after = ViewWalk(data, filter, false);
  std::vector<int32_t> expected = before;
  expected.erase(expected.end() - 2);
  ASSERT_EQ(after.size(), expected.size() + 1);
  expected.push_back(after.back());
  EXPECT_EQ(after, expected);  // the added member walks last
  auto whole = Admin({"dump", "--data", data}, dir.path());
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(out, Expected(expected, LinesByRecNo(whole.out)));
}

}  // namespace
