// Deterministic faults in the file layer, for tests of crash and failure safety.
//
// Every change a File makes to a file (WriteAt, SetSize, Sync) is counted process-wide.
// A test installs a plan naming the Nth counted operation and what happens there: it
// fails as a full disk would (nothing or half of it written, FileError ENOSPC), or the
// process ends at once with _exit — before the change, after it, or with half of a write
// done — as kill -9 or a power cut would leave it. Counting alone (at = 0) tells a test
// how many changes an operation makes, so it can then fault each one in turn.
//
// Other processes (tatamix-admin run by a test) take their plan from the environment
// variable TATAMIX_FAULT, read once at the first counted operation (only in builds with the
// CMake option TATAMIX_FAULT_INJECTION, on but in the package):
//   TATAMIX_FAULT="at=N,action=ACTION[,ops=write+setsize+sync][,file=SUFFIX][,torn=BYTES][,repeat][,report=PATH]"
// ACTION is fail, short, full, exit-before, exit-after or exit-torn (torn=BYTES: the write
// stores its first BYTES bytes instead of half, as a power cut between two sectors); ops defaults to
// write; file counts only files whose path ends with SUFFIX; repeat makes every counted
// operation from the Nth on fault; report writes the count to PATH at normal exit.
// A malformed value ends the process with status 2 and a message on standard error.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class FaultAction {
  Fail,        // the operation changes nothing and throws FileError(ENOSPC)
  ShortWrite,  // a write stores its first half, then throws FileError(ENOSPC)
  DiskFull,    // from then on every write or size change that would grow a file stores
               // what fits within the file's present size and throws FileError(ENOSPC);
               // changes inside the file still succeed
  ExitBefore,  // _exit(kFaultExitStatus) before the operation
  ExitAfter,   // the operation completes, then _exit(kFaultExitStatus)
  ExitTorn,    // a write stores its first half, then _exit(kFaultExitStatus)
};

// Counted operations (a bit set).
enum FaultOps : unsigned {
  kFaultWrite = 1u,
  kFaultSetSize = 2u,
  kFaultSync = 4u,
  kFaultAllOps = 7u,
};

// The exit status of a process ended by an Exit* fault.
constexpr int kFaultExitStatus = 86;

struct FaultPlan {
  uint64_t at = 0;  // the 1-based counted operation that faults; 0 only counts
  FaultAction action = FaultAction::Fail;
  unsigned ops = kFaultWrite;
  std::string fileSuffix{};  // count only files whose path ends with this; empty = all
  bool repeat = false;     // fault every counted operation from `at` on
  int64_t tornBytes = -1;  // ExitTorn: bytes of the write stored first; -1 for half
};

// Replaces the plan (also one taken from TATAMIX_FAULT) and resets the count to 0.
void InstallFaultPlan(const FaultPlan& plan);
// Back to no plan, counting everything from 0.
void ClearFaultPlan();
// Operations counted since the plan was installed or cleared.
uint64_t CountedFileOperations();

// Parses a TATAMIX_FAULT value; throws std::invalid_argument naming the bad part.
FaultPlan ParseFaultPlan(const std::string& text);

class File;

// Called by File before each change of `file`: a write of `length` bytes at `position`, or
// a size change to `position` (length 0). Counts it and says whether a fault applies and
// how many bytes of a write to store first; ends the process for ExitBefore.
struct FaultDecision {
  bool fault = false;
  FaultAction action = FaultAction::Fail;
  uint64_t allowed = 0;  // bytes of a write to store before failing or exiting
};
FaultDecision CheckFileFault(unsigned op, const File& file, uint64_t length, uint64_t position);
// Ends the process as a crash would, without running destructors or flushing buffers.
[[noreturn]] void ExitAtFault();

}  // namespace platform
