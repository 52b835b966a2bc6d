// The help, the man page and the README describe the same commands and options: the program's
// own help is the reference, and each document must name every command with its synopsis and
// every option of it, so a new option cannot ship undocumented.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using admin_test::Admin;
using admin_test::Lines;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Dashes as a man page writes them.
std::string ManText(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

struct Usage {
  std::string name, synopsis;
  std::vector<std::string> options;
};

// Every command as `tatamix-admin --help` lists it, with its synopsis and options.
std::vector<Usage> CommandsFromHelp(const fs::path& scratch) {
  std::vector<Usage> commands;
  bool listing = false;
  for (const std::string& line : Lines(Admin({"--help"}, scratch).out)) {
    if (line == "Commands:") listing = true;
    else if (line.empty()) listing = false;
    else if (listing) commands.push_back({line.substr(2, line.find(' ', 2) - 2), "", {}});
  }
  for (Usage& c : commands) {
    const auto help = Admin({c.name, "--help"}, scratch);
    EXPECT_EQ(help.status, 0) << c.name;
    bool options = false;
    for (const std::string& line : Lines(help.out)) {
      if (line.rfind("usage: tatamix-admin ", 0) == 0) c.synopsis = line.substr(21);
      if (line == "Options:") options = true;
      else if (line.empty()) options = false;
      else if (options && line.rfind("  --", 0) == 0) c.options.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return commands;
}

// Every part of `text` from a `heading` to the next `next` (or the end), joined: a command
// may be documented as one entry or as one per subcommand.
std::string Sections(const std::string& text, const std::string& heading, const std::string& next) {
  std::string joined;
  for (size_t start = text.find(heading); start != std::string::npos; start = text.find(heading, start + 1)) {
    const size_t end = text.find(next, start + 1);
    joined += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return joined;
}

TEST(UsageDocuments, HelpManPageAndReadmeNameTheSameCommandsAndOptions) {
  testing_support::TempDir dir;
  const std::vector<Usage> commands = CommandsFromHelp(dir.path());
  ASSERT_GE(commands.size(), 9u);
  const std::string readme = Slurp(fs::path(TATAMIX_SOURCE_DIR) / "README.md");
  const std::string man = Slurp(fs::path(TATAMIX_SOURCE_DIR) / "packaging/man/tatamix-admin.1.in");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(man.empty());
  for (const Usage& c : commands) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.synopsis.empty());
    const std::string entry = Sections(readme, "\n`tatamix-admin " + c.name + " ", "\n`tatamix-admin ") +
                              Sections(readme, "\n`tatamix-admin " + c.name + "`", "\n`tatamix-admin ");
    EXPECT_FALSE(entry.empty()) << "the README has no entry for " << c.name;
    const std::string page =
        Sections(man, "\n.BR " + c.name + " ", "\n.TP") + Sections(man, "\n.BI " + c.name + " ", "\n.TP");
    EXPECT_FALSE(page.empty()) << "the man page has no entry for " << c.name;
    for (const std::string& option : c.options) {
      EXPECT_NE(entry.find(option), std::string::npos) << option << " missing from the README's entry";
      EXPECT_NE(page.find(ManText(option)), std::string::npos) << option << " missing from the man page's entry";
    }
  }
  // The sections a reader looks for.
  for (const char* section : {".SH EXIT STATUS", ".SH ENVIRONMENT", ".SH EXAMPLES"})
    EXPECT_NE(man.find(section), std::string::npos) << section;
  for (const char* variable : {"TATAMIX_DATA", "HOME", "QT_QPA_PLATFORM", "TATAMIX_FAULT"})
    EXPECT_NE(man.find(".B " + std::string(variable) + "\n"), std::string::npos) << variable;
}

// The completion asks the program, so it offers every command and each command's options.
TEST(UsageDocuments, BashCompletesTheCommandsAndTheirOptions) {
  if (!fs::exists("/bin/bash")) GTEST_SKIP() << "no bash";
  testing_support::TempDir dir;
  const fs::path script = fs::path(TATAMIX_SOURCE_DIR) / "packaging/completion/tatamix-admin";
  auto complete = [&](const std::string& words, int cword) {
    const std::string program = "source " + admin_test::Quote(script.string()) + "; COMP_WORDS=(" + words +
                                "); COMP_CWORD=" + std::to_string(cword) +
                                "; _tatamix_admin; printf '%s\\n' \"${COMPREPLY[@]}\"";
    return admin_test::RunProgram("/bin/bash", {"-c", program}, dir / "bash.err",
                                  {"PATH=" + fs::path(TATAMIX_ADMIN).parent_path().string() + ":/usr/bin:/bin"});
  };
  const auto commands = complete("tatamix-admin ''", 1);
  ASSERT_EQ(commands.status, 0) << commands.err;
  for (const Usage& c : CommandsFromHelp(dir.path())) {
    EXPECT_NE(("\n" + commands.out).find("\n" + c.name + "\n"), std::string::npos) << c.name << " in " << commands.out;
    const auto options = complete("tatamix-admin " + c.name + " --", 2);
    for (const std::string& option : c.options)
      EXPECT_NE(("\n" + options.out).find("\n" + option + "\n"), std::string::npos) << option << " in " << options.out;
  }
  EXPECT_EQ(complete("tatamix-admin ch", 1).out, "check\ncheckin\n");
}

}  // namespace
