// The process-wide fault plan of the file layer. The count is atomic so that counting
// costs next to nothing when no plan is installed; the plan itself is read under a mutex
// only once one is.
#include "platform/file_faults.h"

#include "platform/file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

// mutex guards plan; active and count are atomic so that the path without a plan takes no lock.
struct FaultState {
  std::mutex mutex;
  FaultPlan plan;
  std::atomic<bool> active{false};
  std::atomic<uint64_t> count{0};
  std::string reportPath;
};

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

FaultState& State() {
  static FaultState state;
  return state;
}

[[maybe_unused]] void WriteReport() {
  FaultState& state = State();
  if (state.reportPath.empty()) return;
  if (FILE* out = std::fopen(state.reportPath.c_str(), "w")) {
    std::fprintf(out, "%llu\n", static_cast<unsigned long long>(state.count.load()));
    std::fclose(out);
  }
}

// The plan of TATAMIX_FAULT, taken once before the first counted operation, in builds made
// for testing only.
void LoadEnvironmentOnce() {
#ifdef TATAMIX_FAULT_INJECTION
  static std::once_flag once;
  // Threads that arrive during the first load wait here, so none gets past it with the plan half
  // set.
  std::call_once(once, [] {
    const char* text = std::getenv("TATAMIX_FAULT");
    if (text == nullptr || *text == '\0') return;
    FaultState& state = State();
    try {
      std::lock_guard lock(state.mutex);
      state.plan = ParseFaultPlan(text);
      state.count = 0;
      state.active = true;
      // ParseFaultPlan only checks that the report item has a path; the path itself is picked out
      // here, as it belongs to the process and not to the plan.
      for (const std::string& item : Split(text, ','))
        if (item.rfind("report=", 0) == 0) state.reportPath = item.substr(7);
      // state was constructed before this registration, so it is destroyed only after WriteReport
      // has run.
      if (!state.reportPath.empty()) std::atexit(WriteReport);
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "TATAMIX_FAULT: %s\n", e.what());
      _exit(2);
    }
  });
#endif
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void InstallFaultPlan(const FaultPlan& plan) {
  // The environment's plan is loaded first; otherwise the first counted operation would load it
  // later and overwrite the plan installed here.
  LoadEnvironmentOnce();
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  state.plan = plan;
  state.count = 0;
  state.active = true;
}

void ClearFaultPlan() {
  LoadEnvironmentOnce();
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  state.plan = FaultPlan{};
  state.count = 0;
  state.active = false;
}

// Without an active plan this counts every checked operation; with one, only those that match its
// operations and file suffix. Installing or clearing a plan restarts it at zero.
uint64_t CountedFileOperations() { return State().count.load(); }

// Reads comma-separated items such as "at=3,action=short,ops=write+sync". Empty items are skipped,
// a repeated key overrides the earlier one, and anything unknown throws std::invalid_argument.
FaultPlan ParseFaultPlan(const std::string& text) {
  FaultPlan plan;
  for (const std::string& item : Split(text, ',')) {
    if (item.empty()) continue;
    auto eq = item.find('=');
    std::string key = item.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    if (key == "at") {
      char* stop = nullptr;
      unsigned long long n = std::strtoull(value.c_str(), &stop, 10);
      // The empty check is needed because strtoull would stop at the terminator of an empty value
      // and pass it as 0; the stop check refuses trailing text, as in "3x".
      if (value.empty() || *stop != '\0') throw std::invalid_argument("\"at\" needs a number, not \"" + value + "\"");
      plan.at = n;
    } else if (key == "action") {
      if (value == "fail") plan.action = FaultAction::Fail;
      else if (value == "short") plan.action = FaultAction::ShortWrite;
      else if (value == "full") plan.action = FaultAction::DiskFull;
      else if (value == "exit-before") plan.action = FaultAction::ExitBefore;
      else if (value == "exit-after") plan.action = FaultAction::ExitAfter;
      else if (value == "exit-torn") plan.action = FaultAction::ExitTorn;
      else throw std::invalid_argument("unknown action \"" + value + "\"");
    } else if (key == "ops") {
      // Starts from no operations, so the listed ones replace the plan's default instead of adding
      // to it.
      plan.ops = 0;
      for (const std::string& op : Split(value, '+')) {
        if (op == "write") plan.ops |= kFaultWrite;
        else if (op == "setsize") plan.ops |= kFaultSetSize;
        else if (op == "sync") plan.ops |= kFaultSync;
        else if (op == "all") plan.ops |= kFaultAllOps;
        else throw std::invalid_argument("unknown operation \"" + op + "\"");
      }
    } else if (key == "file") {
      plan.fileSuffix = value;
    } else if (key == "torn") {
      char* stop = nullptr;
      long long n = std::strtoll(value.c_str(), &stop, 10);
      if (value.empty() || *stop != '\0' || n < 0)
        throw std::invalid_argument("\"torn\" needs a byte count, not \"" + value + "\"");
      plan.tornBytes = n;
    } else if (key == "repeat") {
      plan.repeat = true;
    } else if (key == "report") {
      if (value.empty()) throw std::invalid_argument("\"report\" needs a path");
    } else {
      throw std::invalid_argument("unknown item \"" + item + "\"");
    }
  }
  return plan;
}

// Called before the file is touched. The caller carries out the allowed part, then throws or exits
// according to the action. For a size change, length is 0 and position is the new size.
FaultDecision CheckFileFault(unsigned op, const File& file, uint64_t length, uint64_t position) {
  LoadEnvironmentOnce();
  FaultState& state = State();
  FaultDecision decision;
  decision.allowed = length;
  if (!state.active.load(std::memory_order_relaxed)) {
    state.count.fetch_add(1, std::memory_order_relaxed);
    return decision;
  }
  // Held until the decision is made, so the number drawn and the plan it is compared with belong
  // together.
  std::lock_guard lock(state.mutex);
  const FaultPlan& plan = state.plan;
  if ((plan.ops & op) == 0) return decision;
  if (!plan.fileSuffix.empty() && !EndsWith(file.Path().string(), plan.fileSuffix)) return decision;
  uint64_t n = ++state.count;
  // Numbering starts at 1, and at = 0 only counts. With at = 3, operations 1 and 2 pass, 3 faults
  // and 4 passes again, unless the plan repeats or the disk is full, which lasts from there on.
  if (plan.at == 0 || n < plan.at) return decision;
  if (n > plan.at && !plan.repeat && plan.action != FaultAction::DiskFull) return decision;

  decision.action = plan.action;
  switch (plan.action) {
    case FaultAction::Fail:
      decision.fault = true;
      decision.allowed = 0;
      break;
    case FaultAction::ShortWrite:
      decision.fault = true;
      decision.allowed = op == kFaultWrite ? length / 2 : 0;
      break;
    case FaultAction::DiskFull:
      if (op == kFaultSync) break;
      // Only growth fails. In a file of 100 bytes, a write of 30 at 90 would end at 120, so 10
      // bytes are allowed; a write starting at or past the end gets none. Truncating still works.
      if (uint64_t fileSize = file.Size(); position + length > fileSize) {
        decision.fault = true;
        decision.allowed = op == kFaultWrite && position < fileSize ? fileSize - position : 0;
      }
      break;
    case FaultAction::ExitBefore:
      // Ends the process, so control does not fall into the next case.
      ExitAtFault();
    case FaultAction::ExitAfter:
      // allowed keeps the full length: the operation is completed first and the caller exits
      // afterwards.
      decision.fault = true;
      break;
    case FaultAction::ExitTorn:
      decision.fault = true;
      // A negative tornBytes means half the write; a count above the length is cut to the length.
      // Size changes and flushes are not carried out at all.
      decision.allowed = op != kFaultWrite      ? 0
                         : plan.tornBytes >= 0 ? std::min<uint64_t>(static_cast<uint64_t>(plan.tornBytes), length)
                                               : length / 2;
      break;
  }
  return decision;
}

// _exit runs no destructors or atexit handlers and flushes no stdio buffers, so the process stops
// much as in a crash and WriteReport does not run.
void ExitAtFault() { _exit(kFaultExitStatus); }

}  // namespace platform
