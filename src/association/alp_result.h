// The association engine's result codes, their English messages (one table, alp_result.cpp)
// and the exception the dataset raises with them.
#pragma once

#include <stdexcept>
#include <string>

namespace association {

enum class AlpResult {
  kOk = 0,
  kUnsupportedFormat = 1,
  kCannotOpen = 2,
  kCannotClose = 3,
  kInvalidFile = 4,
  kInvalidHandle = 5,
  kInvalidFileName = 6,
  kFileNotFound = 7,
  kCannotSeek = 8,
  kCannotRead = 9,
  kCannotWrite = 10,
  kBeginOfFile = 11,
  kEndOfFile = 12,
  kBufferEmpty = 13,
  kInvalidFieldDescriptor = 14,
  kInvalidIndexDescriptor = 15,
  kRecordDeleted = 16,
  kTableLocked = 17,
};

// The message of a code ("Invalid file"); an unknown code gives "Unknown error".
const char* ResultMessage(AlpResult result);
inline int ResultCode(AlpResult result) { return static_cast<int>(result); }

// An engine failure as callers see it: the code and its message.
class ALPException : public std::runtime_error {
 public:
  explicit ALPException(AlpResult result) : std::runtime_error(ResultMessage(result)), result_(result) {}
  AlpResult result() const { return result_; }

 private:
  AlpResult result_;
};

// Throws ALPException unless `result` is kOk.
inline void Check(AlpResult result) {
  if (result != AlpResult::kOk) throw ALPException(result);
}

}  // namespace association
