/*
 * Turns a field type into its display name and sorts types into string, integer, float, date-time
 * and blob groups. The groups do not overlap, and some types, such as Boolean and Bytes, belong to
 * none.
 */
#include "platform/field_type.h"

namespace platform {

const char* FieldTypeName(FieldType type) {
  // Indexed by the enum's number, so the order must match FieldType: Memo is 16 and its name sits
  // at index 16. A new type needs its name at the matching place.
  static const char* const kNames[] = {"Unknown",    "String",     "Smallint", "Integer",     "Word",      "Boolean",
                                       "Float",      "Currency",   "BCD",      "Date",        "Time",      "DateTime",
                                       "Bytes",      "VarBytes",   "AutoInc",  "Blob",        "Memo",      "Graphic",
                                       "FmtMemo",    "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor",    "FixedChar",
                                       "WideString", "Largeint",   "ADT",      "Array",       "Reference", "DataSet"};
  // An int cast to FieldType can lie outside 0 to 29; such a value gets "Unknown" instead of an
  // index past the array.
  auto i = static_cast<int>(type);
  if (i < 0 || i >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return "Unknown";
  return kNames[i];
}

bool IsStringType(FieldType type) {
  return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString;
}

bool IsIntegerType(FieldType type) {
  switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Largeint:
      return true;
    default:
      return false;
  }
}

bool IsFloatType(FieldType type) {
  return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD;
}

bool IsDateTimeType(FieldType type) {
  return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

bool IsBlobType(FieldType type) {
  switch (type) {
    case FieldType::Blob:
    case FieldType::Memo:
    case FieldType::Graphic:
    case FieldType::FmtMemo:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
      return true;
    default:
      return false;
  }
}

}  // namespace platform
