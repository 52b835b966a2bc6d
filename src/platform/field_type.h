// The field types every layer shares (table engines, datasets, exports) and the date-time
// that travels with them.
#pragma once

namespace platform {

// The numbering is fixed: the association engine's private format stores these ordinals and
// the table engine's messages print them.
enum class FieldType : int {
  Unknown = 0,
  String = 1,
  Smallint = 2,
  Integer = 3,
  Word = 4,
  Boolean = 5,
  Float = 6,
  Currency = 7,
  BCD = 8,
  Date = 9,
  Time = 10,
  DateTime = 11,
  Bytes = 12,
  VarBytes = 13,
  AutoInc = 14,
  Blob = 15,
  Memo = 16,
  Graphic = 17,
  FmtMemo = 18,
  ParadoxOle = 19,
  DBaseOle = 20,
  TypedBinary = 21,
  Cursor = 22,
  FixedChar = 23,
  WideString = 24,
  Largeint = 25,
  ADT = 26,
  Array = 27,
  Reference = 28,
  DataSet = 29,
};

// The name of a field type as messages show it ("String", "Float", ...).
const char* FieldTypeName(FieldType type);

bool IsStringType(FieldType type);    // String, FixedChar, WideString
bool IsIntegerType(FieldType type);   // Smallint, Integer, Word, AutoInc, Largeint
bool IsFloatType(FieldType type);     // Float, Currency, BCD
bool IsDateTimeType(FieldType type);  // Date, Time, DateTime
bool IsBlobType(FieldType type);      // Blob, Memo, Graphic, FmtMemo, ParadoxOle, DBaseOle, TypedBinary

// A date-time as the program counts it: days since 30/12/1899, the fraction the time of day.
struct DateTime {
  double value = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

}  // namespace platform
