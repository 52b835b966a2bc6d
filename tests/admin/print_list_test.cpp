// tatamix-admin print --report list: the members dump lists, in its order, under the captions
// given, read back from the PDF by pdftotext; and the refusals, which write nothing.
#include <gtest/gtest.h>

#include <regex>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
using admin_test::RunProgram;

// Every test gets its own temporary folder, data and PDF path, so a PDF found at the end of a test
// can only have been written by that test.
class PrintList : public ::testing::Test {
 protected:
  void SetUp() override {
    auto init = Admin({"init", "--data", Data(), "--demo", "70"}, dir_.path());
    ASSERT_EQ(init.status, 0) << init.err;
    // The bare print command is only a probe: its status is ignored and only its error text
    // decides, since a build that does not know the command cannot run any of these tests.
    auto probe = Admin({"print"}, dir_.path());
    if (probe.err.find("unknown command") != std::string::npos) GTEST_SKIP() << "built without the GUI";
  }
  std::string Data() const { return (dir_ / "data").string(); }
  std::string Pdf() const { return (dir_ / "liste.pdf").string(); }

  // The surnames dump lists for `filter`, in its order.
  std::vector<std::string> Surnames(const std::string& filter) {
    std::vector<std::string> args{"dump", "--data", Data()};
    // An empty filter leaves the option out altogether, so dump lists the whole table instead of
    // being handed an empty expression.
    if (!filter.empty()) args.insert(args.end(), {"--filter", filter});
    auto dump = Admin(args, dir_.path());
    // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    EXPECT_EQ(dump.status, 0) << dump.err;
    std::vector<std::string> names;
    // The raw string needs its own delimiter "re" because the pattern contains )" which would
    // otherwise end it. The capture stops at the next quote.
    static const std::regex kNom(R"re("NOM":"([^"]*)")re");
    for (const std::string& line : Lines(dump.out)) {
      std::smatch m;
      if (std::regex_search(line, m, kNom)) names.push_back(m.str(1));
    }
    return names;
  }

  // The text of each page of the PDF written.
  std::vector<std::string> Pages() {
    auto text = RunProgram("pdftotext", {Pdf(), "-"}, dir_.path() / "pdftotext.err");
    EXPECT_EQ(text.status, 0) << text.err;
    std::vector<std::string> pages;
    // pdftotext ends each page with a form feed, so "A\fB\f" gives "A" and "B". Whatever follows
    // the last feed is dropped, and output without a feed gives no page at all.
    size_t start = 0;
    for (size_t feed; (feed = text.out.find('\f', start)) != std::string::npos; start = feed + 1)
      pages.push_back(text.out.substr(start, feed - start));
    return pages;
  }

  testing_support::TempDir dir_;
};

TEST_F(PrintList, ListsTheSelectionInSurnameOrderUnderTheCaptionsGiven) {
  struct Case {
    std::vector<std::string> options;
    std::string filter;
    const char* season;
    const char* selection;
  } cases[] = {
      {{}, "", "TOUTES SAISONS", "TOUTES CEINTURES"},
      {{"--season-caption", "SAISON 2007 - 2008", "--belt-caption", "CATÉGORIES PUPILLES"},
       "CATEGORIE='Pupilles'", "SAISON 2007 - 2008", "CATÉGORIES PUPILLES"},
      {{"--belt-caption", "CEINTURES "}, "CEINTURES='Nobody'", "TOUTES SAISONS", "CEINTURES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    std::vector<std::string> args{"print", "--report", "list", "--data", Data(), "--pdf", Pdf()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    if (!c.filter.empty()) args.insert(args.end(), {"--filter", c.filter});
    auto run = Admin(args, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> pages = Pages();
    // The page count the command reports is held against the number of pages pdftotext finds in
    // the file itself.
    EXPECT_EQ(run.out, "{\"file\":\"" + Pdf() + "\",\"pages\":" + std::to_string(pages.size()) + "}\n");

    const std::vector<std::string> names = Surnames(c.filter);
    // Only the filter made to match nobody may give an empty list. If another filter matched
    // nobody by mistake, the order check below would pass without comparing anything.
    EXPECT_EQ(names.empty(), c.filter == "CEINTURES='Nobody'");
    // The 70 demo members must overflow one page, so that the search below really crosses from one
    // page to the next.
    if (c.filter.empty()) {
      EXPECT_GT(pages.size(), 1u);
    }
    // An empty selection still prints one page, which must carry the captions too.
    if (names.empty()) {
      EXPECT_EQ(pages.size(), 1u);
    }
    // A cursor that only moves forward: a name of 6 bytes found at 120 sets the next search to
    // start at 126, and a page without the next name moves it to the start of the following page.
    // A name out of order therefore runs off the last page, and two members with the same surname
    // need two occurrences.
    size_t page = 0, at = 0;
    for (const std::string& name : names) {
      while (page < pages.size() && pages[page].find(name, at) == std::string::npos) ++page, at = 0;
      ASSERT_LT(page, pages.size()) << name << " missing or out of order";
      at = pages[page].find(name, at) + name.size();
    }
    // The captions repeat on each page, while the title must stand on the first and on no other.
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_NE(pages[i].find(c.season), std::string::npos) << "page " << i + 1;
      EXPECT_NE(pages[i].find(c.selection), std::string::npos) << "page " << i + 1;
      EXPECT_EQ(pages[i].find("Liste des adhérents") != std::string::npos, i == 0) << "page " << i + 1;
    }
  }
}

TEST_F(PrintList, RefusalsSayWhyAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--report", "list", "--filter", "NOM = = (", "--pdf", Pdf()}, "brackets"},
      {{"--report", "card", "--filter", "NOM='X'", "--pdf", Pdf()}, "are for --report list"},
      {{"--report", "list", "--belt-caption", "--pdf", Pdf()}, "--belt-caption"},
  };
  for (const Case& c : cases) {
    // The data folder is given in each case, so that the refusal comes from the options under
    // test. In the last case --belt-caption is followed directly by another option instead of a
    // caption.
    std::vector<std::string> args{"print", "--data", Data()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = Admin(args, dir_.path());
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(Pdf())) << c.message;
  }
}

// print runs in a helper beside tatamix-admin (or in the installed libexec folder). A
// tatamix-admin copied away from it says so in one line and writes nothing; the other
// commands, which never load Qt, still run.
TEST_F(PrintList, AProgramWithoutItsHelperSaysSoAndTheOtherCommandsStillRun) {
  const std::filesystem::path alone = dir_ / "alone" / "tatamix-admin";
  // copy_file does not create folders, so the parent has to exist first.
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(TATAMIX_ADMIN, alone);
  auto print = RunProgram(alone.string(), {"print", "--data", Data(), "--report", "belts", "--pdf", Pdf()},
                          dir_.path() / "alone.err");
  // Status 3 tells a program that cannot do the work from one refusing its command line, which
  // ends with 2.
  EXPECT_EQ(print.status, 3);
  EXPECT_NE(print.err.find("the print helper tatamix-print is missing"), std::string::npos) << print.err;
  EXPECT_NE(print.err.find("reinstall tatamix"), std::string::npos) << print.err;
  EXPECT_EQ(Lines(print.err).size(), 1u) << print.err;
  EXPECT_FALSE(std::filesystem::exists(Pdf()));
  auto check = RunProgram(alone.string(), {"check", "--data", Data()}, dir_.path() / "alone.err");
  EXPECT_EQ(check.status, 0) << check.err;
}

}  // namespace
