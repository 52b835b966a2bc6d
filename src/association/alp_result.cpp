/*
 * Turns an engine result code into the English text that ALPException carries. Check throws that
 * exception for a code other than kOk, so the text chosen here is what its what() returns.
 */
#include "association/alp_result.h"

namespace association {

// The returned pointers are string literals, so callers may keep them. The switch has no default
// label, which lets a compiler warn when an enumerator is added without a message.
const char* ResultMessage(AlpResult result) {
  switch (result) {
    case AlpResult::kOk: return "";
    case AlpResult::kUnsupportedFormat: return "Unsupported file format";
    case AlpResult::kCannotOpen: return "Cannot open file";
    case AlpResult::kCannotClose: return "Cannot close file";
    case AlpResult::kInvalidFile: return "Invalid file";
    case AlpResult::kInvalidHandle: return "Invalid handle";
    case AlpResult::kInvalidFileName: return "Invalid file name";
    case AlpResult::kFileNotFound: return "File not found";
    case AlpResult::kCannotSeek: return "Cannot seek";
    case AlpResult::kCannotRead: return "Cannot read file";
    case AlpResult::kCannotWrite: return "Cannot write file";
    case AlpResult::kBeginOfFile: return "At the begin of file";
    case AlpResult::kEndOfFile: return "At the end of file";
    case AlpResult::kBufferEmpty: return "Buffer is empty";
    case AlpResult::kInvalidFieldDescriptor: return "Invalid field descriptor";
    case AlpResult::kInvalidIndexDescriptor: return "Invalid index descriptor";
    case AlpResult::kRecordDeleted: return "Record deleted";
    case AlpResult::kTableLocked: return "Table is locked by another user; try again";
  }
  // Reached only by a value outside the enumerators, such as an integer cast to AlpResult.
  return "Unknown error";
}

}  // namespace association
