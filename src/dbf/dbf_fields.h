// Field definitions of a table: the dBase type letter, size and precision, the place of
// the field in the record, and the dataset field type each letter presents as.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dbf/dbf_common.h"
#include "platform/field_type.h"

namespace dbf {

// The shared field types, under the ft names the engine's code reads best with.
using FieldType = platform::FieldType;
inline constexpr FieldType ftUnknown = FieldType::Unknown;
inline constexpr FieldType ftString = FieldType::String;
inline constexpr FieldType ftSmallint = FieldType::Smallint;
inline constexpr FieldType ftInteger = FieldType::Integer;
inline constexpr FieldType ftWord = FieldType::Word;
inline constexpr FieldType ftBoolean = FieldType::Boolean;
inline constexpr FieldType ftFloat = FieldType::Float;
inline constexpr FieldType ftCurrency = FieldType::Currency;
inline constexpr FieldType ftBCD = FieldType::BCD;
inline constexpr FieldType ftDate = FieldType::Date;
inline constexpr FieldType ftTime = FieldType::Time;
inline constexpr FieldType ftDateTime = FieldType::DateTime;
inline constexpr FieldType ftBytes = FieldType::Bytes;
inline constexpr FieldType ftVarBytes = FieldType::VarBytes;
inline constexpr FieldType ftAutoInc = FieldType::AutoInc;
inline constexpr FieldType ftBlob = FieldType::Blob;
inline constexpr FieldType ftMemo = FieldType::Memo;
inline constexpr FieldType ftGraphic = FieldType::Graphic;
inline constexpr FieldType ftFmtMemo = FieldType::FmtMemo;
inline constexpr FieldType ftParadoxOle = FieldType::ParadoxOle;
inline constexpr FieldType ftDBaseOle = FieldType::DBaseOle;
inline constexpr FieldType ftTypedBinary = FieldType::TypedBinary;
inline constexpr FieldType ftCursor = FieldType::Cursor;
inline constexpr FieldType ftFixedChar = FieldType::FixedChar;
inline constexpr FieldType ftWideString = FieldType::WideString;
inline constexpr FieldType ftLargeint = FieldType::Largeint;

// A decoded field value as the dataset framework holds it:
//   ftString, ftFixedChar, ftWideString: std::string (the file's bytes, no conversion)
//   ftSmallint, ftWord, ftInteger, ftAutoInc: int32_t      ftLargeint: int64_t
//   ftFloat, ftCurrency: double                            ftBoolean: bool
//   ftDate: int32_t days, 1 January 0001 = day 1           ftDateTime: double milliseconds
//   on that scale (day d at d * 86400000)                  ftMemo, ftBlob, ftDBaseOle: int32_t block
using FieldValue = std::variant<std::string, int32_t, int64_t, double, bool>;

// Day number of 30 December 1899, the zero date, on the dataset's date scale.
constexpr int32_t kZeroDateDays = 693594;
constexpr double kMSecsPerDay = 86400000.0;
// The dataset's scales from and to platform date-times (days since 30/12/1899).
int32_t DateTimeToDays(double dateTime);  // the date part only
double DaysToDateTime(int32_t days);
double DateTimeToMSecs(double dateTime);
double MSecsToDateTime(double msecs);

class DbfFieldDef {
 public:
  DbfFieldDef() = default;
  DbfFieldDef(std::string name, char nativeType, int32_t size, int32_t precision = 0);

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name) { fieldName_ = std::move(name); }

  // The dataset type; ftUnknown for a letter the engine does not know.
  FieldType GetFieldType() const { return fieldType_; }
  // From a dataset type (table creation): picks the letter for `version` and, when `size`
  // is 0, the default size and precision. Throws DbfError "Cannot create field ..." for a
  // type DBF cannot store.
  void SetFieldType(FieldType type, DbfVersion version);

  // The dBase type letter, upper case. Setting it fixes the dataset type and forces sizes.
  char NativeFieldType() const { return nativeType_; }
  void SetNativeFieldType(char letter);

  int32_t Size() const { return size_; }
  void SetSize(int32_t size);
  int32_t Precision() const { return precision_; }
  void SetPrecision(int32_t precision);
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }

  // Position within the record; byte 0 is the deletion flag, so the first field is at 1.
  int32_t Offset() const { return offset_; }
  void SetOffset(int32_t offset) { offset_ = offset; }
  // File position of the next-value counter of a '+' field, and its last known value.
  int32_t AutoIncOffset() const { return autoIncOffset_; }
  void SetAutoIncOffset(int32_t offset) { autoIncOffset_ = offset; }
  int32_t NextAutoInc() const { return nextAutoInc_; }
  void SetNextAutoInc(int32_t next) { nextAutoInc_ = next; }
  bool IsLockField() const { return isLockField_; }
  void SetIsLockField(bool lock) { isLockField_ = lock; }

  // N/F without decimals present as ftFloat when set (default), else as integers.
  bool UseFloatFields() const { return useFloatFields_; }
  void SetUseFloatFields(bool use);

  // Optional property values (dBase VII), Size bytes each, in record encoding.
  bool HasDefault() const { return hasDefault_; }
  bool HasMin() const { return hasMin_; }
  bool HasMax() const { return hasMax_; }
  const uint8_t* DefaultValue() const { return values_.data(); }
  const uint8_t* MinValue() const { return values_.data() + size_; }
  const uint8_t* MaxValue() const { return values_.data() + 2 * static_cast<size_t>(size_); }
  // Stores a property value (cut or zero-padded to Size) and sets its flag.
  void SetDefaultValue(const uint8_t* bytes, size_t length);
  void SetMinValue(const uint8_t* bytes, size_t length);
  void SetMaxValue(const uint8_t* bytes, size_t length);

  // Type letters whose value lives in the memo file.
  bool IsMemo() const { return nativeType_ == 'M' || nativeType_ == 'B' || nativeType_ == 'G'; }
  // Types stored in binary rather than as text: I, +, O, @.
  bool IsBinary() const;

 private:
  void UpdateFieldType();
  void ForceSizes();
  void ResizeValues();
  void StoreValue(int slot, const uint8_t* bytes, size_t length);

  std::string fieldName_;
  FieldType fieldType_ = ftUnknown;
  char nativeType_ = 0;
  int32_t size_ = 0;
  int32_t precision_ = 0;
  bool required_ = false;
  int32_t offset_ = 0;
  int32_t autoIncOffset_ = 0;
  int32_t nextAutoInc_ = 0;
  bool isLockField_ = false;
  bool useFloatFields_ = true;
  bool hasDefault_ = false;
  bool hasMin_ = false;
  bool hasMax_ = false;
  std::vector<uint8_t> values_;  // default, min, max: 3 x Size bytes
};

// The field definitions of one table, in file order.
class DbfFieldDefs {
 public:
  DbfFieldDefs() = default;

  DbfVersion Version() const { return version_; }
  void SetVersion(DbfVersion version) { version_ = version; }
  bool UseFloatFields() const { return useFloatFields_; }
  void SetUseFloatFields(bool use);

  int Count() const { return static_cast<int>(items_.size()); }
  const DbfFieldDef& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
  DbfFieldDef& operator[](int i) { return items_[static_cast<size_t>(i)]; }
  // Appends a copy (taking this collection's UseFloatFields) and returns it.
  DbfFieldDef& Add(const DbfFieldDef& def);
  // Appends a definition of a dBase type letter.
  DbfFieldDef& Add(std::string name, char nativeType, int32_t size, int32_t precision = 0);
  void Clear() { items_.clear(); }
  // Case-insensitive lookup; -1 when absent.
  int IndexOf(std::string_view name) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<DbfFieldDef> items_;
  DbfVersion version_ = dvBase4;
  bool useFloatFields_ = true;
};

}  // namespace dbf
