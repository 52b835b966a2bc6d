// The dataset framework's own texts (French, as the program shows them) and its exception.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace data {

enum class Message {
  DataSetEmpty,         // an operation that needs a record on an empty dataset
  DataSetOpen,          // a property that may only change while closed
  DataSetClosed,        // an operation on a closed dataset
  NotEditing,           // a write outside edit or insert state
  DataSetReadOnly,      // editing a dataset that cannot be modified
  FieldReadOnly,        // %s: field name
  FieldNotFound,        // %s: field name
  FieldRequired,        // %s: field name
  FieldTypeMismatch,    // %s field, %s expected type, %s actual type
  DuplicateFieldName,   // %s: field name
  InvalidDate,          // %s: text
  InvalidTime,          // %s: text
  InvalidDateTime,      // %s: text
  InvalidFloatValue,    // %s text, %s field
  InvalidIntegerValue,  // %s text, %s field
  InvalidInteger,       // %s text (a plain integer conversion outside a field)
  InvalidBoolValue,     // %s text, %s field
  FieldRangeError,      // %s value, %s field, %s minimum, %s maximum
  NotBlobField,         // %s: field name
  CircularDataLink,
  BookmarkNotFound,
  RecordNotFound,
};

// The untranslated pattern of `message` (with %s placeholders).
const char* MessageText(Message message);

// The message with its %s placeholders filled from `args`, in order.
std::string FormatMessage(Message message, std::initializer_list<std::string_view> args = {});

// Failure of a dataset operation; the text is the framework's message (ANSI bytes).
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& text) : std::runtime_error(text) {}
};

[[noreturn]] void RaiseError(Message message, std::initializer_list<std::string_view> args = {});

}  // namespace data
