/*
 * Exercises injected and real write failures against files in a temporary folder, then compares
 * what the disk holds with what such a failure should leave. A plan is installed through a free
 * function rather than on a File, so it reaches files opened earlier and has to be cleared before
 * the next test. Plans that end the process run in a child, and the parent judges them by exit
 * status and by the bytes left behind. The last test covers the text form of a plan and needs no
 * file.
 */
#include "platform/file_faults.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace platform;
using testing_support::RunInChild;
using testing_support::TempDir;

namespace {

// Reads through a stream of its own instead of a File, so the comparison does not depend on the
// class under test. A file that cannot be opened gives an empty string.
std::string Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ties the plan to a scope, so it is cleared even when a failed assertion or an exception leaves
// the test early.
struct PlanGuard {
  explicit PlanGuard(const FaultPlan& plan) { InstallFaultPlan(plan); }
  ~PlanGuard() { ClearFaultPlan(); }
};

// Turns the outcome into a number: 0 when the body finishes, otherwise the code of the FileError.
// Other exceptions pass through and fail the test.
int ErrorCode(const std::function<void()>& body) {
  try {
    body();
  } catch (const FileError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace

TEST(FileFaults, CountsEveryChangeAndFailsOnlyTheNthWrite) {
  TempDir dir;
  File f = File::Open(dir / "f", Access::ReadWrite, Share::DenyNone, true);
  {
    // With `at` 0 nothing is made to fail; the plan only counts.
    PlanGuard counting({.at = 0, .ops = kFaultAllOps});
    f.WriteAt("ab", 2, 0);
    f.SetSize(4);
    f.Sync();
    char c;
    f.ReadAt(&c, 1, 0);  // reads are not counted
    EXPECT_EQ(CountedFileOperations(), 3u);
  }
  // Counting starts afresh with this plan: "AB" is write 1, "CD" is write 2 and fails, "EF" is
  // write 3 and passes.
  PlanGuard second({.at = 2, .action = FaultAction::Fail});
  f.WriteAt("AB", 2, 0);
  EXPECT_EQ(ErrorCode([&] { f.WriteAt("CD", 2, 2); }), ENOSPC);
  f.WriteAt("EF", 2, 4);  // the plan faults once
  // Bytes 2 and 3 are the zeros SetSize(4) added, untouched by the refused "CD". The explicit
  // length 6 keeps the string from ending at the first zero.
  EXPECT_EQ(Content(dir / "f"), std::string("AB\0\0EF", 6));
}

TEST(FileFaults, FailuresStoreWhatAFullDiskWould) {
  struct Case {
    const char* name;
    FaultPlan plan;
    std::string after;  // the file after writing "123456" at 2 over "abcd", then "Z" at 0
  };
  // Without a fault the file becomes "ab123456", then "Zb123456". The short write stores half of
  // the six bytes, giving "ab123"; the full disk stores only the two that overlay "cd", giving
  // "ab12".
  const Case cases[] = {
      {"fail", {.at = 1, .action = FaultAction::Fail}, "Zbcd"},
      {"short", {.at = 1, .action = FaultAction::ShortWrite}, "Zb123"},
      {"repeat", {.at = 1, .action = FaultAction::Fail, .repeat = true}, "abcd"},
      {"full", {.at = 1, .action = FaultAction::DiskFull}, "Zb12"},  // growth refused, overwrites stored
      {"other file", {.at = 1, .action = FaultAction::Fail, .fileSuffix = ".mdx"}, "Zb123456"},
      {"sync only", {.at = 1, .action = FaultAction::Fail, .ops = kFaultSync}, "Zb123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::ofstream(dir / "t.dbf", std::ios::binary) << "abcd";
    File f = File::Open(dir / "t.dbf", Access::ReadWrite, Share::DenyNone);
    PlanGuard guard(c.plan);
    int first = ErrorCode([&] { f.WriteAt("123456", 6, 2); });
    // The result is ignored because the repeating plan refuses this write as well; the content
    // check below tells the cases apart.
    ErrorCode([&] { f.WriteAt("Z", 1, 0); });
    // Eight bytes is 2 + 6, the size reached only when the first write was stored whole, so a
    // shorter result must come with ENOSPC.
    EXPECT_EQ(first, c.after.size() == 8 ? 0 : ENOSPC);
    EXPECT_EQ(Content(dir / "t.dbf"), c.after);
  }
}

TEST(FileFaults, DiskFullRefusesGrowingTheFileButNotCuttingIt) {
  TempDir dir;
  std::ofstream(dir / "f", std::ios::binary) << "abcdef";
  File f = File::Open(dir / "f", Access::ReadWrite, Share::DenyNone);
  PlanGuard guard({.at = 1, .action = FaultAction::DiskFull, .ops = kFaultAllOps});
  EXPECT_EQ(ErrorCode([&] { f.SetSize(10); }), ENOSPC);
  EXPECT_EQ(ErrorCode([&] { f.SetSize(3); }), 0);
  EXPECT_EQ(ErrorCode([&] { f.Sync(); }), 0);
  EXPECT_EQ(f.Size(), 3u);
}

TEST(FileFaults, ExitsEndTheProcessBeforeAfterOrHalfwayThroughTheWrite) {
  struct Case {
    FaultAction action;
    std::string after;
    // -1 leaves the cut at half the write, here 2 of 4 bytes. A count above the length, such as 9,
    // stores the whole write before the exit.
    int64_t tornBytes = -1;
  };
  const Case cases[] = {
      {FaultAction::ExitBefore, "ab"},
      {FaultAction::ExitAfter, "ab1234"},
      {FaultAction::ExitTorn, "ab12"},
      {FaultAction::ExitTorn, "ab1", 1},
      {FaultAction::ExitTorn, "ab1234", 9},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::ofstream(dir / "f", std::ios::binary) << "ab";
    int status = RunInChild([&] {
      File f = File::Open(dir / "f", Access::ReadWrite, Share::DenyNone);
      // Installed inside the child, so the plan dies with it and the parent needs no guard.
      InstallFaultPlan({.at = 1, .action = c.action, .tornBytes = c.tornBytes});
      f.WriteAt("1234", 4, 2);
      _exit(0);  // not reached when the fault ends the process
    });
    EXPECT_EQ(status, kFaultExitStatus);
    EXPECT_EQ(Content(dir / "f"), c.after);
  }
}

TEST(FileFaults, ARealShortWriteIsAnErrorThatSaysWhatWasStored) {
  TempDir dir;
  auto path = dir / "f";
  int status = RunInChild([&] {
    // A file size limit makes pwrite store part of the bytes, as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is set in the child so that it does not bind the test process. Of 16 bytes 10 fit,
    // and with SIGXFSZ ignored the rest is reported as EFBIG instead of ending the process.
    rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    File f = File::Open(path, Access::ReadWrite, Share::DenyNone, true);
    try {
      f.WriteAt("0123456789abcdef", 16, 0);
    } catch (const FileError& e) {
      // The exit status carries the verdict to the parent: 0 for the right error, 3 for an error
      // with the wrong text or code, 4 for no error.
      _exit(std::string(e.what()).find("10 of 16 bytes") != std::string::npos && e.code() == EFBIG ? 0 : 3);
    }
    _exit(4);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Content(path), "0123456789");
}

TEST(FileFaults, PlansReadFromTheEnvironmentText) {
  FaultPlan plan = ParseFaultPlan("at=7,action=exit-torn,ops=write+setsize,file=.mdx,repeat,report=/tmp/n");
  EXPECT_EQ(plan.at, 7u);
  EXPECT_EQ(plan.action, FaultAction::ExitTorn);
  EXPECT_EQ(plan.ops, kFaultWrite | kFaultSetSize);
  EXPECT_EQ(plan.fileSuffix, ".mdx");
  EXPECT_TRUE(plan.repeat);
  EXPECT_EQ(ParseFaultPlan("action=full").action, FaultAction::DiskFull);
  EXPECT_EQ(plan.tornBytes, -1);
  EXPECT_EQ(ParseFaultPlan("action=exit-torn,torn=512").tornBytes, 512);
  // Reads cannot be chosen as an operation, and -1 is refused as text although it is the value
  // `tornBytes` has when `torn` is absent.
  for (const char* bad : {"at=x", "at=", "action=explode", "ops=write+read", "when=3", "report=", "torn=-1", "torn="}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseFaultPlan(bad), std::invalid_argument);
  }
}
