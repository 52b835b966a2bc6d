// The progress line: drawn on a terminal only, with the steps done and the share, and wiped at
// the end so that the terminal keeps the result alone.
#include "admin/progress.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace admin {
namespace {

// What arrived on `fd` until it holds `wanted` (or 5 s passed).
std::string ReadUntil(int fd, const std::string& wanted, std::string& seen) {
  for (int i = 0; i < 500 && seen.find(wanted) == std::string::npos; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) seen.append(buffer, static_cast<size_t>(n));
  }
  return seen;
}

std::string Drain(int fd, std::string& seen) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<size_t>(n));
  return seen;
}

TEST(TerminalProgress, ATerminalSeesTheStepsAndTheLineIsWipedAtTheEnd) {
  int pipe_[2];
  ASSERT_EQ(pipe(pipe_), 0);
  std::string seen;
  {
    TerminalProgress progress("tatamix-admin check", 200, pipe_[1], true, std::chrono::milliseconds(0));
    progress.Set(50);
    ReadUntil(pipe_[0], "50/200 (25 %)", seen);
    EXPECT_NE(seen.find("\rtatamix-admin check: 50/200 (25 %), 0 s\x1b[K"), std::string::npos) << seen;
    progress.SetTotal(0);
    progress.Set(70);
    ReadUntil(pipe_[0], "check: 70,", seen);
    EXPECT_NE(seen.find("check: 70, "), std::string::npos) << seen;
  }
  Drain(pipe_[0], seen);
  EXPECT_EQ(seen.substr(seen.size() - 4), "\r\x1b[K");
  close(pipe_[0]);
  close(pipe_[1]);
}

TEST(TerminalProgress, NothingReachesAPipeOrAFileOrAQuickCommand) {
  int pipe_[2];
  ASSERT_EQ(pipe(pipe_), 0);
  std::string seen;
  {
    TerminalProgress notTerminal("tatamix-admin init", 10, pipe_[1], false, std::chrono::milliseconds(0));
    notTerminal.Set(5);
    TerminalProgress quick("tatamix-admin init", 10, pipe_[1], true, std::chrono::hours(1));
    quick.Set(5);
  }
  Drain(pipe_[0], seen);
  EXPECT_EQ(seen, "");
  close(pipe_[0]);
  close(pipe_[1]);
}

}  // namespace
}  // namespace admin
