// tatamix-admin export over a member table in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "admin/command_line.h"
#include "admin/export_command.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "exports/member_fixture.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "support/temp_dir.h"

namespace export_test {
namespace {

// Each test gets a fresh member table in its own temporary folder and calls the export command
// inside the test process, so a relative path in the arguments resolves against the current folder
// of the test itself. SetUp writes the rows of ThreeMembers(), and the tests compare the exported
// files with golden files of the same three members.
struct ExportCommand : ::testing::Test {
  testing_support::TempDir dir;
  std::ostringstream out, err;

  // The table is built in two steps: DbfFile lays down an empty structure, then a DbfDataset set
  // up by ConfigureMemberView appends the rows. The inner block ends the exclusive use of the file
  // before the dataset opens it.
  void SetUp() override {
    {
      dbf::DbfFile file(dir / members::kMemberTableFile);
      file.SetMode(dbf::pmExclusiveCreate);
      file.SetDbfVersion(dbf::dvBase4);
      file.Open();
      file.CreateStructure(members::MemberFieldDefs(), 512);
      file.Close();
    }
    dbf::DbfDataset dbf1;
    members::ConfigureMemberView(dbf1, dir.path());
    dbf1.Open();
    MemorySource fixture = ThreeMembers();
    for (const auto& row : fixture.rows) {
      dbf1.Append();
      // Fixture cells are matched to fields by position, so the order of kExportFields and the
      // order of the fixture's seven cells must agree. A cell without text is skipped and its
      // field stays as Append left it.
      for (int i = 0; i < 7; ++i)
        if (row[static_cast<size_t>(i)].text)
          dbf1.FieldByName(members::kExportFields[i]).SetAsString(*row[static_cast<size_t>(i)].text);
      // Filled so that a format writing one column too many differs from its golden file.
      dbf1.FieldByName("VILLE").SetAsString("LYON");  // not exported
      dbf1.Post();
    }
    dbf1.Close();
  }
  // Both streams are emptied first, so a test that runs several commands sees the output of the
  // last one alone.
  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return admin::RunCommand(admin::kExportCommand, args, out, err);
  }
};

TEST_F(ExportCommand, RelativeDataFolderIsTakenFromTheCurrentFolder) {
  const auto before = std::filesystem::current_path();
  // The process moves to the parent of the table's folder, which makes the folder's bare name a
  // valid relative path. The old folder is put back before the first assertion, because a failed
  // ASSERT returns at once and would leave later tests in the wrong place.
  std::filesystem::current_path(dir.path().parent_path());
  const int status = Run({"--type", "csv", "--data", dir.path().filename().string(), "--out", "x.csv"});
  std::filesystem::current_path(before);
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_EQ(ReadFile(dir.path().parent_path() / "x.CSV"), ReadGolden("members.csv"));
  // The export landed beside the test's own folder, not in it, so it is removed here.
  std::filesystem::remove(dir.path().parent_path() / "x.CSV");
}

TEST_F(ExportCommand, WritesTheProgramsFileUnderTheTypesExtension) {
  const std::string data = dir.path().string();
  // The format may be the first word, as here, or the value of --type, as in the loop below. The
  // extension given is replaced by the one of the type: Tatamix_dbf.tab is written as
  // Tatamix_dbf.TXT, and the status line names the file really made.
  ASSERT_EQ(Run({"tab", "--data", data, "--out", (dir / "Tatamix_dbf.tab").string()}), 0) << err.str();
  EXPECT_EQ(out.str(), "{\"table\":\"" + (dir / "Tatamix.dbf").string() + "\",\"file\":\"" +
                           (dir / "Tatamix_dbf.TXT").string() + "\",\"format\":\"tab\",\"records\":3}\n");
  EXPECT_EQ(ReadFile(dir / "Tatamix_dbf.TXT"), ReadGolden("members.tab"));

  const std::pair<const char*, const char*> formats[] = {{"html", "members.htm"}, {"txt", "members.txt"},
                                                         {"csv", "members.csv"},  {"rtf", "members.rtf"},
                                                         {"doc", "members.rtf"},  {"dif", "members.dif"},
                                                         {"sylk", "members.slk"}};
  for (auto [format, golden] : formats) {
    ASSERT_EQ(Run({"--type", format, "--data", data, "--out", (dir / "out").string()}), 0) << err.str();
    // The tail "records":3} with its newline is 13 characters long, so finding it at size - 13
    // means the line ends there. A missing count gives npos and fails too.
    EXPECT_EQ(out.str().find("\"records\":3"), out.str().size() - 13) << out.str();
  }
  ASSERT_EQ(Run({"xls", "--data", data, "--out", (dir / "Tatamix.xls").string()}), 0) << err.str();
  EXPECT_EQ(ReadFile(dir / "Tatamix.XLS"), ReadGolden("members.xls.hex"));
  // A name without an extension gets one: s becomes s.SLK.
  ASSERT_EQ(Run({"sylk", "--data", data, "--out", (dir / "s").string()}), 0);
  EXPECT_EQ(ReadFile(dir / "s.SLK"), ReadGolden("members.slk"));
}

TEST_F(ExportCommand, WithoutOutTheFileGoesToTheCurrentFolderUnderTheProgramsName) {
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  int rc = Run({"csv", "--data", dir.path().string()});
  std::filesystem::current_path(here);
  ASSERT_EQ(rc, 0) << err.str();
  EXPECT_EQ(ReadFile(dir / "Tatamix_dbf.CSV"), ReadGolden("members.csv"));
}

// A folder given as --out gets the program's file name in it, never "DIR.CSV" beside it or a
// nameless "DIR/.CSV" in it.
TEST_F(ExportCommand, AFolderAsOutGetsTheProgramsFileNameInIt) {
  const std::filesystem::path folder = dir / "exports";
  std::filesystem::create_directory(folder);
  // The loop variable hides the fixture's stream of the same name; here out is the argument. The
  // second pass meets the file left by the first, so an existing export must not make the command
  // fail.
  for (const std::string& out : {folder.string(), folder.string() + "/"}) {
    SCOPED_TRACE(out);
    ASSERT_EQ(Run({"csv", "--data", dir.path().string(), "--out", out}), 0) << err.str();
    EXPECT_EQ(ReadFile(folder / "Tatamix_dbf.CSV"), ReadGolden("members.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "exports.CSV"));
    EXPECT_FALSE(std::filesystem::exists(folder / ".CSV"));
  }
}

TEST_F(ExportCommand, AFilterSelectsTheMembersAndAnEmptyResultStillWritesTheTable) {
  const std::string data = dir.path().string();
  ASSERT_EQ(Run({"csv", "--data", data, "--out", (dir / "f.csv").string(), "--filter", "CATEGORIE='S\u00e9niors'"}), 0)
      << err.str();
  EXPECT_EQ(out.str().substr(out.str().size() - 13), "\"records\":1}\n");
  std::vector<std::string> golden = Lines(ReadGolden("members.csv"));
  // One record gives two lines: golden[0] is the heading and golden[2] the second member, the one
  // the filter keeps.
  EXPECT_EQ(Lines(ReadFile(dir / "f.CSV")), (std::vector<std::string>{golden[0], golden[2]}));

  // A filter that matches nobody is no error: the status is 0 and a page without members is
  // written.
  ASSERT_EQ(Run({"html", "--data", data, "--out", (dir / "f.htm").string(), "--filter", "NOM='NOBODY'"}), 0)
      << err.str();
  EXPECT_EQ(ReadFile(dir / "f.HTM"), ReadGolden("empty.htm"));
}

TEST_F(ExportCommand, BadArgumentsAndMissingTablesFailWithOneLine) {
  const std::string data = dir.path().string();
  // Bad usage exits 2, a table or folder that is not there 3.
  const std::pair<std::vector<std::string>, int> bad[] = {
      {{}, 2},
      {{"pdf", "--data", data}, 2},
      {{"csv", "--data"}, 2},
      {{"csv", "--data", data, "--data", data}, 2},
      {{"csv", "--filter", "NOM=", "--data", data}, 2},
      {{"csv", "--filter", "NOM='DAU", "--data", data}, 2},
      {{"csv", "--colour", "red", "--data", data}, 2},
      {{"csv", "extra", "--data", data}, 2},
      {{"csv", "--data", (dir / "nowhere").string()}, 3},
      {{"csv", "--data", data, "--out", (dir / "no" / "x.csv").string()}, 3},
      {{"csv", "--data", data, "--out", (dir / "no").string() + "/"}, 2},  // no folder, no file name
  };
  // Each refusal leaves standard output empty, so a caller reading it never takes a failure for a
  // status line. The message must start with the program's name, which rfind from position 0
  // checks, and be a single line.
  for (const auto& [args, status] : bad) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(Run(args), status);
    EXPECT_TRUE(out.str().empty());
    const std::string message = err.str();
    EXPECT_EQ(message.rfind("tatamix-admin: ", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  // Two of the cases name this folder; the command must not create it to make room for its file.
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
  // These two are run again for their wording, since the loop checks just the status and the shape
  // of the message.
  Run({"csv", "--data", (dir / "nowhere").string()});
  EXPECT_NE(err.str().find("file not found"), std::string::npos) << err.str();
  Run({"csv", "--data", data, "--out", (dir / "no" / "x.csv").string()});
  EXPECT_NE(err.str().find("Cannot create the export file"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace export_test
