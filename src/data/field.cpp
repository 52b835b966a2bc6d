// Field objects: typed access, the French display and edit texts, and text validation.
#include "data/field.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "data/data_set.h"
#include "data/messages.h"
#include "platform/locale.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace data {

// Compares whole names without regard to ASCII case; the length test also keeps b[i] within
// bounds.
bool SameFieldName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (platform::AsciiUpper(a[i]) != platform::AsciiUpper(b[i])) return false;
  }
  return true;
}

// Numbers definitions from 1 in the order they are added, overwriting any fieldNo the caller had
// set.
FieldDef& FieldDefs::Add(FieldDef def) {
  def.fieldNo = Count() + 1;
  defs_.push_back(std::move(def));
  return defs_.back();
}

// With duplicate names the first definition added wins; an unknown name gives nullptr.
const FieldDef* FieldDefs::Find(std::string_view name) const {
  for (const FieldDef& def : defs_) {
    if (SameFieldName(def.name, name)) return &def;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Field

Field::Field(DataSet& dataset, std::string name, FieldType type, int size, FieldKind kind)
    : dataset_(&dataset), name_(std::move(name)), type_(type), size_(size), kind_(kind) {}

// Width in characters. The 19 of a DateTime is a date's 10 and a time's 8 with one character
// between them.
int Field::DisplayWidth() const {
  if (IsStringType(type_)) return size_;
  if (IsIntegerType(type_) || IsFloatType(type_)) return 15;
  if (type_ == FieldType::Date) return 10;
  if (type_ == FieldType::Time) return 8;
  if (type_ == FieldType::DateTime) return 19;
  if (type_ == FieldType::Boolean) return 4;
  return 10;
}

// Calculated fields are refused here whatever the dataset allows, because only the Data kind
// passes.
bool Field::CanModify() const {
  return !readOnly_ && kind_ == FieldKind::Data && dataset_->CanModify();
}

bool Field::GetData(Value& out) const {
  return dataset_->ReadFieldData(*this, out);
}

void Field::SetData(const Value* value) {
  dataset_->WriteFieldData(*this, value);
}

// The result of GetData can be ignored: v starts out null and stays so when there is no value.
// StringField and BlobField override this, and the typed readers below all go through it.
Value Field::GetValue() const {
  Value v;
  GetData(v);
  return v;
}

void Field::RaiseTypeMismatch(const char* wanted) const {
  RaiseError(Message::FieldTypeMismatch, {DisplayName(), wanted, FieldTypeName(type_)});
}

// Goes through the virtual GetValue, so for a blob field this reads the whole blob, and a blob of
// length zero counts as null.
bool Field::IsNull() const {
  return data::IsNull(GetValue());
}

Value Field::AsValue() const {
  return GetValue();
}

namespace {

std::string FormatDateTimeValue(FieldType type, double v) {
  if (type == FieldType::Date) return platform::FormatDate(v);
  if (type == FieldType::Time) return platform::FormatTime(v);
  return platform::FormatDateTime(v);
}

}  // namespace

// Has no field type to go by, so a DateTime comes out with both date and time. Field::AsString
// knows the type and gives a Date field the date alone.
std::string ValueText(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? kTrueText : kFalseText; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return platform::FormatFloat(d); }
    std::string operator()(DateTime d) const { return platform::FormatDateTime(d.value); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

std::string Field::AsString() const {
  Value v = GetValue();
  struct Visitor {
    // Carried along because a DateTime value does not tell whether it belongs to a Date, a Time or
    // a DateTime field.
    FieldType type;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? kTrueText : kFalseText; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return platform::FormatFloat(d); }
    std::string operator()(DateTime d) const { return FormatDateTimeValue(type, d.value); }
    std::string operator()(std::string s) const { return s; }
  };
  return std::visit(Visitor{type_}, std::move(v));
}

// Converts whatever the field holds; null gives 0, so callers that must tell the two apart need
// IsNull. A double is rounded with halves away from zero (2.5 gives 3, -2.5 gives -3), while a
// DateTime is floored to its day (1.75 gives 1, -0.25 gives -1). Text that does not parse raises.
int64_t Field::AsInteger() const {
  Value v = GetValue();
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(std::llround(*d));
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* t = std::get_if<DateTime>(&v)) return static_cast<int64_t>(std::floor(t->value));
  if (auto* s = std::get_if<std::string>(&v)) {
    auto parsed = platform::ParseInteger(*s);
    if (!parsed) RaiseError(Message::InvalidIntegerValue, {*s, DisplayName()});
    return *parsed;
  }
  return 0;
}

// Null gives 0 here as well. Integers beyond 2^53 in magnitude may lose their last digits in the
// double.
double Field::AsFloat() const {
  Value v = GetValue();
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto* t = std::get_if<DateTime>(&v)) return t->value;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    auto parsed = platform::ParseFloat(*s);
    if (!parsed) RaiseError(Message::InvalidFloatValue, {*s, DisplayName()});
    return *parsed;
  }
  return 0;
}

// Plain numbers are taken as a day count with the time as fraction, the same scale AsFloat
// returns. A boolean has no such reading and raises; null gives a default DateTime.
DateTime Field::AsDateTime() const {
  Value v = GetValue();
  if (auto* t = std::get_if<DateTime>(&v)) return *t;
  if (auto* d = std::get_if<double>(&v)) return DateTime{*d};
  if (auto* i = std::get_if<int64_t>(&v)) return DateTime{static_cast<double>(*i)};
  if (auto* s = std::get_if<std::string>(&v)) {
    auto parsed = platform::ParseDateTime(*s);
    if (!parsed) RaiseError(Message::InvalidDateTime, {*s});
    return DateTime{*parsed};
  }
  if (std::holds_alternative<bool>(v)) RaiseTypeMismatch("DateTime");
  return DateTime{};
}

bool Field::AsBoolean() const {
  Value v = GetValue();
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    if (platform::AnsiCompare(*s, kTrueText, true) == 0) return true;
    // Empty text reads as false without an error; any other text that is neither of the two words
    // raises. Null also ends as false, at the bottom.
    if (s->empty() || platform::AnsiCompare(*s, kFalseText, true) == 0) return false;
    RaiseError(Message::InvalidBoolValue, {*s, DisplayName()});
  }
  if (std::holds_alternative<DateTime>(v)) RaiseTypeMismatch("Boolean");
  return false;
}

void Field::SetValue(const Value& value) {
  // Null is turned aside here, so the PutValue overrides below need no case for it; in most of
  // them it would end as a type mismatch.
  if (data::IsNull(value)) {
    Clear();
    return;
  }
  PutValue(value);
}

void Field::SetAsString(std::string_view text) {
  PutText(text);
}
void Field::SetAsInteger(int64_t value) {
  // PutValue of the field's own kind converts and checks: 12 becomes the text "12" in a string
  // field, and is tested against the range in an integer field.
  PutValue(Value{value});
}
void Field::SetAsFloat(double value) {
  PutValue(Value{value});
}
void Field::SetAsDateTime(DateTime value) {
  PutValue(Value{value});
}
void Field::SetAsBoolean(bool value) {
  PutValue(Value{value});
}
// Stores null. The number, date and boolean kinds also come here for empty text, whereas a string
// field stores an empty string.
void Field::Clear() {
  SetData(nullptr);
}

std::string Field::GetText(bool /*display*/) const {
  return AsString();
}

bool Field::IsValidChar(char /*c*/) const {
  return true;
}

namespace {

// ---------------------------------------------------------------------------------------
// Field kinds

class StringField : public Field {
 public:
  StringField(DataSet& d, std::string n, FieldType t, int s, FieldKind k) : Field(d, std::move(n), t, s, k) {}

 protected:
  // The counterpart of PutText: stored text is translated towards the program on each read when
  // Transliterate() is set. Values that are not strings pass through unchanged.
  Value GetValue() const override {
    Value raw;
    if (!GetData(raw)) return {};
    auto* s = std::get_if<std::string>(&raw);
    if (!s || !Transliterate()) return raw;
    std::string out;
    OwnerDataSet().Translate(*s, out, false);
    return out;
  }

  void PutValue(const Value& value) override {
    if (auto* s = std::get_if<std::string>(&value)) {
      PutText(*s);
      return;
    }
    // ValueText rather than AsString, since the value is not in the field yet. A DateTime
    // therefore arrives with its time, and is then cut to Size like other text.
    PutText(ValueText(value));
  }

  // Cuts before translating, so Size counts the bytes of the program's text: with Size 5,
  // "Bonjour" is stored as "Bonjo". A Size of 0 sets no limit.
  void PutText(std::string_view text) override {
    // The field holds at most Size characters; longer text is cut, not refused.
    if (Size() > 0 && text.size() > static_cast<size_t>(Size())) text = text.substr(0, static_cast<size_t>(Size()));
    Value v;
    if (Transliterate()) {
      std::string converted;
      OwnerDataSet().Translate(text, converted, true);
      v = std::move(converted);
    } else {
      v = std::string(text);
    }
    SetData(&v);
  }
};

class IntegerField : public Field {
 public:
  IntegerField(DataSet& d, std::string n, FieldType t, int s, FieldKind k) : Field(d, std::move(n), t, s, k) {}

  // Judges one typed character, not the whole number; PutText does that. Control codes such as
  // Backspace (8) must pass for editing to work. The cast keeps accented letters out: where char
  // is signed, 0xE9 is -23 and would count as below 32.
  bool IsValidChar(char c) const override {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || static_cast<unsigned char>(c) < 32;
  }

 protected:
  // Limits are inclusive and given as int64_t, so that a value can be compared before it is
  // narrowed for storage. Integer types not named here get the 32-bit range.
  void Range(int64_t& low, int64_t& high) const {
    switch (DataType()) {
      case FieldType::Smallint:
        low = std::numeric_limits<int16_t>::min();
        high = std::numeric_limits<int16_t>::max();
        break;
      case FieldType::Word:
        low = 0;
        high = std::numeric_limits<uint16_t>::max();
        break;
      case FieldType::Largeint:
        low = std::numeric_limits<int64_t>::min();
        high = std::numeric_limits<int64_t>::max();
        break;
      default:
        low = std::numeric_limits<int32_t>::min();
        high = std::numeric_limits<int32_t>::max();
        break;
    }
  }

  // Numbers and parsed text both pass through here, so no path skips the range test. For a
  // Smallint, 40000 exceeds 32767 and raises, leaving the old value in place.
  void Store(int64_t value) {
    int64_t low, high;
    Range(low, high);
    if (value < low || value > high) {
      RaiseError(Message::FieldRangeError,
                 {std::to_string(value), DisplayName(), std::to_string(low), std::to_string(high)});
    }
    Value v{value};
    SetData(&v);
  }

  void PutValue(const Value& value) override {
    if (auto* i = std::get_if<int64_t>(&value)) return Store(*i);
    // Rounds like AsInteger, so 2.5 is stored as 3 instead of being cut to 2.
    if (auto* d = std::get_if<double>(&value)) return Store(static_cast<int64_t>(std::llround(*d)));
    if (auto* b = std::get_if<bool>(&value)) return Store(*b ? 1 : 0);
    if (auto* s = std::get_if<std::string>(&value)) return PutText(*s);
    RaiseTypeMismatch(FieldTypeName(DataType()));
  }

  void PutText(std::string_view text) override {
    // Empty text means null, not 0: clearing the control removes the value.
    if (text.empty()) return Clear();
    auto parsed = platform::ParseInteger(text);
    if (!parsed) RaiseError(Message::InvalidIntegerValue, {text, DisplayName()});
    Store(*parsed);
  }
};

class FloatField : public Field {
 public:
  FloatField(DataSet& d, std::string n, FieldType t, int s, FieldKind k) : Field(d, std::move(n), t, s, k) {}

  // Also lets through the decimal separator and the exponent letter, as in 1e5; control codes pass
  // as in IntegerField.
  bool IsValidChar(char c) const override {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == platform::kDecimalSeparator || c == 'e' || c == 'E' ||
           static_cast<unsigned char>(c) < 32;
  }

 protected:
  void Store(double value) {
    Value v{value};
    SetData(&v);
  }

  // Unlike an integer field, this takes no boolean: it raises a type mismatch, as does a DateTime.
  void PutValue(const Value& value) override {
    if (auto* d = std::get_if<double>(&value)) return Store(*d);
    if (auto* i = std::get_if<int64_t>(&value)) return Store(static_cast<double>(*i));
    if (auto* s = std::get_if<std::string>(&value)) return PutText(*s);
    RaiseTypeMismatch(FieldTypeName(DataType()));
  }

  void PutText(std::string_view text) override {
    if (text.empty()) return Clear();
    auto parsed = platform::ParseFloat(text);
    if (!parsed) RaiseError(Message::InvalidFloatValue, {text, DisplayName()});
    Store(*parsed);
  }
};

class DateTimeField : public Field {
 public:
  DateTimeField(DataSet& d, std::string n, FieldType t, int s, FieldKind k) : Field(d, std::move(n), t, s, k) {}

 protected:
  void Store(double value) {
    Value v{DateTime{value}};
    SetData(&v);
  }

  // Takes a double as a day count and keeps its fraction, even for a Date field. An int64_t or a
  // boolean raises a type mismatch.
  void PutValue(const Value& value) override {
    if (auto* t = std::get_if<DateTime>(&value)) return Store(t->value);
    if (auto* d = std::get_if<double>(&value)) return Store(*d);
    if (auto* s = std::get_if<std::string>(&value)) return PutText(*s);
    RaiseTypeMismatch(FieldTypeName(DataType()));
  }

  void PutText(std::string_view text) override {
    if (text.empty()) return Clear();
    std::optional<double> parsed;
    // The field type decides which parser reads the text and which message a failure gives.
    switch (DataType()) {
      case FieldType::Date:
        parsed = platform::ParseDate(text);
        if (!parsed) RaiseError(Message::InvalidDate, {text});
        break;
      case FieldType::Time: {
        // A time alone: parse it behind a fixed date and keep the fraction.
        auto dt = platform::ParseDateTime("30/12/1899 " + std::string(text));
        if (!dt) RaiseError(Message::InvalidTime, {text});
        // Subtracting the floor drops the day and leaves the part of the day: 18:00 is stored as
        // 0.75.
        parsed = *dt - std::floor(*dt);
        break;
      }
      default:
        parsed = platform::ParseDateTime(text);
        if (!parsed) RaiseError(Message::InvalidDateTime, {text});
        break;
    }
    // The dereference relies on RaiseError having thrown in each failed branch above.
    Store(*parsed);
  }
};

class BooleanField : public Field {
 public:
  BooleanField(DataSet& d, std::string n, FieldType t, int s, FieldKind k) : Field(d, std::move(n), t, s, k) {}

 protected:
  // Any integer other than 0 counts as true; a double or a DateTime raises a type mismatch.
  void PutValue(const Value& value) override {
    if (auto* b = std::get_if<bool>(&value)) {
      Value v{*b};
      return SetData(&v);
    }
    if (auto* i = std::get_if<int64_t>(&value)) {
      Value v{*i != 0};
      return SetData(&v);
    }
    if (auto* s = std::get_if<std::string>(&value)) return PutText(*s);
    RaiseTypeMismatch("Boolean");
  }

  void PutText(std::string_view text) override {
    // Empty text stores null here, although AsBoolean reads an empty string as false.
    if (text.empty()) return Clear();
    Value v;
    if (platform::AnsiCompare(text, kTrueText, true) == 0)
      v = true;
    else if (platform::AnsiCompare(text, kFalseText, true) == 0)
      v = false;
    else
      RaiseError(Message::InvalidBoolValue, {text, DisplayName()});
    SetData(&v);
  }
};

// Memo and binary values, read and written through the dataset's blob streams.
class BlobField : public Field {
 public:
  BlobField(DataSet& d, std::string n, FieldType t, int s, FieldKind k) : Field(d, std::move(n), t, s, k) {}

 protected:
  // A closed dataset gives null before any stream is asked for. The const_cast is needed because
  // CreateBlobStream takes a mutable field for both modes; this call only reads.
  Value GetValue() const override {
    if (!OwnerDataSet().Active()) return {};
    BlobStreamPtr stream = OwnerDataSet().CreateBlobStream(const_cast<BlobField&>(*this), BlobMode::Read);
    // An empty blob and an absent one are not told apart: both read as null.
    if (!stream || stream->Size() == 0) return {};
    return stream->Bytes();
  }

  void PutValue(const Value& value) override {
    if (auto* s = std::get_if<std::string>(&value)) return PutText(*s);
    RaiseTypeMismatch(FieldTypeName(DataType()));
  }

  void PutText(std::string_view text) override {
    BlobStreamPtr stream = OwnerDataSet().CreateBlobStream(*this, BlobMode::Write);
    // Emptied first, so the new text replaces the former value as a whole. Empty text leaves a
    // blob of length zero, which GetValue then reports as null.
    stream->Clear();
    stream->Write(text);
  }

  // For display, a grid or label gets a short marker instead of the contents; with `display` false
  // the caller gets the real text.
  std::string GetText(bool display) const override {
    if (!display) return AsString();
    // "(Memo)" for an empty value, "(MEMO)" when there is one.
    const char* name = DataType() == FieldType::Memo || DataType() == FieldType::FmtMemo ? "(Memo)"
                       : DataType() == FieldType::Graphic                                ? "(Graphic)"
                                                                                         : "(Blob)";
    return IsNull() ? std::string(name) : platform::AnsiUpperCase(name);
  }
};

// Takes the types no other class here handles. Values are stored as they come, without conversion
// or checks, so the storage must accept the alternative it is given.
class PlainField : public Field {
 public:
  PlainField(DataSet& d, std::string n, FieldType t, int s, FieldKind k) : Field(d, std::move(n), t, s, k) {}

 protected:
  void PutValue(const Value& value) override { SetData(&value); }
  void PutText(std::string_view text) override {
    Value v{std::string(text)};
    SetData(&v);
  }
};

}  // namespace

// The one place where a type is matched to its class. The size is passed on only for strings,
// blobs and plain fields; the others get 0, whatever the caller gave. A type that matches no test
// still gets a field, so the result is not null.
std::unique_ptr<Field> CreateField(DataSet& dataset, std::string name, FieldType type, int size, FieldKind kind) {
  if (IsStringType(type)) return std::unique_ptr<Field>(new StringField(dataset, std::move(name), type, size, kind));
  if (IsIntegerType(type)) return std::unique_ptr<Field>(new IntegerField(dataset, std::move(name), type, 0, kind));
  if (IsFloatType(type)) return std::unique_ptr<Field>(new FloatField(dataset, std::move(name), type, 0, kind));
  if (IsDateTimeType(type)) return std::unique_ptr<Field>(new DateTimeField(dataset, std::move(name), type, 0, kind));
  if (type == FieldType::Boolean)
    return std::unique_ptr<Field>(new BooleanField(dataset, std::move(name), type, 0, kind));
  if (IsBlobType(type)) return std::unique_ptr<Field>(new BlobField(dataset, std::move(name), type, size, kind));
  return std::unique_ptr<Field>(new PlainField(dataset, std::move(name), type, size, kind));
}

}  // namespace data
