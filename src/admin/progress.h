// Progress of a command that may run long (init --demo, export, backup, reindex, print,
// check), as one line on standard error: drawn only when standard error is a terminal and the
// work has taken a second, redrawn five times a second by a thread of its own (so work without
// steps to report still shows it is alive), and wiped when done, so that the terminal keeps the
// result alone and a pipe or a log never sees it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "exports/desktop.h"

namespace admin {

class TerminalProgress : public exports::ProgressWindow {
 public:
  // `what` names the work ("init", "export"); `total` the steps, 0 when unknown.
  explicit TerminalProgress(std::string what, int64_t total = 0);
  // The same on descriptor `fd`, drawn when `terminal`, after `delay` (tests).
  TerminalProgress(std::string what, int64_t total, int fd, bool terminal, std::chrono::milliseconds delay);
  // Wipes the line and stops the thread.
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Set(int64_t done) { done_ = done; }
  void SetTotal(int64_t total) { total_ = total; }

  // The export component's progress window.
  void Show(const std::string&, const std::string&, int, int, uint32_t total) override { SetTotal(total); }
  void SetPosition(uint32_t position) override { Set(position); }
  void Hide() override {}

 private:
  void Run(std::chrono::milliseconds delay);
  void Write(const std::string& text) const;

  const std::string what_;
  const int fd_;
  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> total_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool drawn_ = false;
  std::thread ticker_;
};

}  // namespace admin
