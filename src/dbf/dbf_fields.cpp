// Field definitions: which dataset type each dBase letter presents as, and the sizes the
// fixed-size letters force.
#include "dbf/dbf_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/text.h"

namespace dbf {

// Truncation goes toward zero because the fraction is a time of day even before the zero date:
// -1.25 is day -1 at 06:00, giving 693593.
int32_t DateTimeToDays(double dateTime) { return kZeroDateDays + static_cast<int32_t>(std::trunc(dateTime)); }

double DaysToDateTime(int32_t days) { return static_cast<double>(days - kZeroDateDays); }

// The time is taken as a positive fraction and added after the day is shifted, so -1.25 becomes
// 693593.25 days' worth of milliseconds. Rounding removes floating-point residue below a
// millisecond.
double DateTimeToMSecs(double dateTime) {
  double days = std::trunc(dateTime);
  double time = std::fabs(dateTime - days);
  return std::round((days + kZeroDateDays) * kMSecsPerDay + time * kMSecsPerDay);
}

double MSecsToDateTime(double msecs) {
  double days = std::trunc(msecs / kMSecsPerDay);
  double time = (msecs - days * kMSecsPerDay) / kMSecsPerDay;
  double result = days - kZeroDateDays;
  // Before the zero date the time is subtracted, the reverse of DateTimeToMSecs: 693593.25 days
  // gives day -1 and time 0.25, hence -1.25, not -0.75.
  return result < 0 ? result - time : result + time;
}

DbfFieldDef::DbfFieldDef(std::string name, char nativeType, int32_t size, int32_t precision)
    : fieldName_(std::move(name)) {
  // Size and precision are stored directly and the letter comes last, so ForceSizes runs once with
  // all three known.
  size_ = size;
  precision_ = precision;
  SetNativeFieldType(nativeType);
}

void DbfFieldDef::SetNativeFieldType(char letter) {
  nativeType_ = platform::AsciiUpper(letter);
  ForceSizes();
}

// For letters of fixed size the argument is overridden at once. For others a new size can change
// the dataset type and discards stored default, minimum and maximum values.
void DbfFieldDef::SetSize(int32_t size) {
  size_ = size;
  ForceSizes();
}

void DbfFieldDef::SetPrecision(int32_t precision) {
  precision_ = precision;
  ForceSizes();
}

void DbfFieldDef::SetUseFloatFields(bool use) {
  useFloatFields_ = use;
  UpdateFieldType();
}

bool DbfFieldDef::IsBinary() const {
  return nativeType_ == 'I' || nativeType_ == '+' || nativeType_ == 'O' || nativeType_ == '@';
}

void DbfFieldDef::ForceSizes() {
  switch (nativeType_) {
    case 'C':
      // A record holds at most 65535 bytes including its deletion flag, which leaves 65534 for a
      // field.
      size_ = std::clamp<int32_t>(size_, 0, 65534);
      precision_ = 0;
      break;
    case 'N':
    case 'F':
      size_ = std::clamp<int32_t>(size_, 0, 20);
      // Two columns are kept for a leading digit and the decimal point: size 5 allows 3 decimals,
      // as in "1.234".
      precision_ = std::clamp<int32_t>(precision_, 0, std::max<int32_t>(size_ - 2, 0));
      break;
    case 'D': size_ = 8; precision_ = 0; break;
    case 'L': size_ = 1; precision_ = 0; break;
    case 'M':
    case 'B':
    case 'G': size_ = 10; precision_ = 0; break;
    case 'I':
    case '+': size_ = 4; precision_ = 0; break;
    case 'O':
    case '@': size_ = 8; precision_ = 0; break;
    // 'T' keeps its declared size, since DbfFile::SetFieldValue cuts the 14-character date and
    // time text to whatever fits.
    case 'T': precision_ = 0; size_ = std::max<int32_t>(size_, 0); break;
    // ReadFieldDescriptors sets size and precision before the letter, so they pass through here
    // first and must survive unclamped above.
    default: size_ = std::max<int32_t>(size_, 0); precision_ = std::max<int32_t>(precision_, 0); break;
  }
  // The type depends on the sizes just forced, so this must follow the switch.
  UpdateFieldType();
  ResizeValues();
}

void DbfFieldDef::UpdateFieldType() {
  switch (nativeType_) {
    case 'C': fieldType_ = ftString; break;
    case 'N':
    case 'F':
      // The order of the tests matters. Four columns fit 16 bits (at most 9999) and stay
      // ftSmallint even with useFloatFields_ set; nine digits fit 32 bits, ten may not.
      if (precision_ > 0) fieldType_ = ftFloat;
      else if (size_ <= 4) fieldType_ = ftSmallint;
      else if (useFloatFields_) fieldType_ = ftFloat;
      else if (size_ > 9) fieldType_ = ftLargeint;
      else fieldType_ = ftInteger;
      break;
    case 'D': fieldType_ = ftDate; break;
    case 'L': fieldType_ = ftBoolean; break;
    case 'M': fieldType_ = ftMemo; break;
    case 'B': fieldType_ = ftBlob; break;
    case 'G': fieldType_ = ftDBaseOle; break;
    case 'I': fieldType_ = ftInteger; break;
    case '+': fieldType_ = ftAutoInc; break;
    case 'O': fieldType_ = ftFloat; break;
    case '@':
    case 'T': fieldType_ = ftDateTime; break;
    default: fieldType_ = ftUnknown; break;
  }
}

// The stored bytes are encoded for one field width, so a change of size drops all three values and
// their flags. Set the size before the values; pointers from DefaultValue, MinValue and MaxValue
// do not survive it.
void DbfFieldDef::ResizeValues() {
  size_t wanted = 3 * static_cast<size_t>(size_);
  if (values_.size() == wanted) return;
  values_.assign(wanted, 0);
  hasDefault_ = hasMin_ = hasMax_ = false;
}

void DbfFieldDef::StoreValue(int slot, const uint8_t* bytes, size_t length) {
  if (values_.empty()) return;  // a field of size 0 (a damaged descriptor) has no room for one
  uint8_t* target = values_.data() + static_cast<size_t>(slot) * static_cast<size_t>(size_);
  // Clearing first pads a short value and removes the tail of a longer earlier one. Null bytes
  // leave the slot zeroed.
  std::memset(target, 0, static_cast<size_t>(size_));
  if (bytes != nullptr) std::memcpy(target, bytes, std::min(length, static_cast<size_t>(size_)));
}

void DbfFieldDef::SetDefaultValue(const uint8_t* bytes, size_t length) {
  StoreValue(0, bytes, length);
  hasDefault_ = true;
}

void DbfFieldDef::SetMinValue(const uint8_t* bytes, size_t length) {
  StoreValue(1, bytes, length);
  hasMin_ = true;
}

void DbfFieldDef::SetMaxValue(const uint8_t* bytes, size_t length) {
  StoreValue(2, bytes, length);
  hasMax_ = true;
}

void DbfFieldDef::SetFieldType(FieldType type, DbfVersion version) {
  char letter = 0;
  int32_t defaultSize = 0, defaultPrecision = 0;
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: letter = 'C'; break;
    case ftSmallint:
    case ftWord: letter = 'N'; defaultSize = 4; break;
    case ftFloat: letter = 'N'; defaultSize = 18; defaultPrecision = 9; break;
    case ftCurrency: letter = 'N'; defaultSize = 16; defaultPrecision = 2; break;
    case ftLargeint: letter = 'N'; defaultSize = 18; break;
    case ftInteger:
      letter = version == dvBase7 ? 'I' : 'N';
      defaultSize = version == dvBase7 ? 4 : 9;
      break;
    case ftBoolean: letter = 'L'; break;
    case ftDate: letter = 'D'; defaultSize = 8; break;
    case ftDateTime: letter = '@'; defaultSize = 8; break;
    case ftAutoInc: letter = '+'; break;
    case ftBlob: letter = 'B'; break;
    case ftMemo: letter = 'M'; break;
    case ftDBaseOle: letter = 'G'; break;
    // Thrown before any member changes, so the definition stays as it was.
    default: throw DbfError(DbfMessage::kInvalidFieldType, fieldName_, static_cast<int>(type));
  }
  // A size given by the caller wins over the default, and its precision is then kept too. Letters
  // with a forced size get theirs from SetNativeFieldType below.
  if (size_ == 0) {
    size_ = defaultSize;
    precision_ = defaultPrecision;
  }
  SetNativeFieldType(letter);
}

void DbfFieldDefs::SetUseFloatFields(bool use) {
  useFloatFields_ = use;
  for (auto& def : items_) def.SetUseFloatFields(use);
}

DbfFieldDef& DbfFieldDefs::Add(const DbfFieldDef& def) {
  items_.push_back(def);
  // The collection's setting replaces the one the copied definition carried. The returned
  // reference holds only until the next Add, which may move the vector's elements.
  items_.back().SetUseFloatFields(useFloatFields_);
  return items_.back();
}

DbfFieldDef& DbfFieldDefs::Add(std::string name, char nativeType, int32_t size, int32_t precision) {
  return Add(DbfFieldDef(std::move(name), nativeType, size, precision));
}

// Only the searched name is folded to upper case, so stored names must already be upper case, as
// ReadFieldDescriptors and CreateStructure make them. With duplicate names the first wins.
int DbfFieldDefs::IndexOf(std::string_view name) const {
  const std::string upper = platform::AsciiUpper(name);
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].FieldName() == upper) return static_cast<int>(i);
  return -1;
}

}  // namespace dbf
