/*
 * Draws a live counter from a background thread while the working thread only stores numbers in
 * two atomics. Run waits out the delay, then redraws until the destructor sets stop_ under the
 * mutex, wakes it and joins. Without a terminal no thread starts and nothing is written.
 */
#include "admin/progress.h"

#include <unistd.h>

namespace admin {

TerminalProgress::TerminalProgress(std::string what, int64_t total)
    : TerminalProgress(std::move(what), total, STDERR_FILENO, isatty(STDERR_FILENO) == 1, std::chrono::seconds(1)) {}

TerminalProgress::TerminalProgress(std::string what, int64_t total, int fd, bool terminal,
                                   std::chrono::milliseconds delay)
    : what_(std::move(what)), fd_(fd), total_(total) {
  if (terminal) ticker_ = std::thread([this, delay] { Run(delay); });
}

TerminalProgress::~TerminalProgress() {
  if (!ticker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  ticker_.join();
  // Read without the lock, because the join has already ended the thread that sets it.
  if (drawn_) Write("\r\x1b[K");
}

void TerminalProgress::Run(std::chrono::milliseconds delay) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  if (wake_.wait_for(lock, delay, [this] { return stop_; })) return;
  do {
    // Copied once so that the test and the division below use the same total even if SetTotal runs
    // meanwhile; 3 of 8 shows 37 %.
    const int64_t done = done_, total = total_;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    std::string line = "\r" + what_ + ": ";
    if (total > 0)
      line += std::to_string(done) + "/" + std::to_string(total) + " (" + std::to_string(done * 100 / total) + " %)";
    else if (done > 0)
      line += std::to_string(done);
    else
      line += "...";
    line += ", " + std::to_string(seconds.count()) + " s\x1b[K";
    Write(line);
    drawn_ = true;
  } while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; }));
}

void TerminalProgress::Write(const std::string& text) const {
  // A terminal that cannot take the line loses nothing but the line.
  [[maybe_unused]] ssize_t ignored = ::write(fd_, text.data(), text.size());
}

}  // namespace admin
