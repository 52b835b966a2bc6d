// Field types and the values that travel between fields, datasets and their callers.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/field_type.h"

namespace data {

using FieldType = platform::FieldType;
using DateTime = platform::DateTime;
using platform::FieldTypeName;
using platform::IsBlobType;
using platform::IsDateTimeType;
using platform::IsFloatType;
using platform::IsIntegerType;
using platform::IsStringType;

// One field value; monostate is null. Strings are ANSI (Windows-1252) bytes.
using Value = std::variant<std::monostate, bool, int64_t, double, DateTime, std::string>;

inline bool IsNull(const Value& value) {
  return std::holds_alternative<std::monostate>(value);
}

}  // namespace data
