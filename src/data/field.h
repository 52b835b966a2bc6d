// Field definitions (what a dataset's storage offers) and field objects (what callers and
// controls read and write). Texts follow the program's French settings: floats in the
// general format with the comma ("62,8575"), dates dd/MM/yyyy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/value.h"

namespace data {

class DataSet;

// One column of the dataset's storage, as the storage describes it.
struct FieldDef {
  std::string name;
  FieldType type = FieldType::Unknown;
  int size = 0;       // characters for strings, 0 for fixed-size types
  int precision = 0;  // decimals where the storage has them
  bool required = false;
  bool readOnly = false;  // e.g. autoincrement
  bool hidden = false;    // never becomes a default field
  int fieldNo = 0;        // 1-based position in the definitions
};

// The definitions in storage order. Names compare ignoring (ASCII) case.
class FieldDefs {
 public:
  FieldDef& Add(FieldDef def);  // numbers it; the caller keeps names unique
  void Clear() { defs_.clear(); }
  int Count() const { return static_cast<int>(defs_.size()); }
  const FieldDef& operator[](int i) const { return defs_[static_cast<size_t>(i)]; }
  FieldDef& operator[](int i) { return defs_[static_cast<size_t>(i)]; }
  const FieldDef* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  auto begin() const { return defs_.begin(); }
  auto end() const { return defs_.end(); }

 private:
  std::vector<FieldDef> defs_;
};

bool SameFieldName(std::string_view a, std::string_view b);

enum class FieldKind { Data, Calculated };

// A field of a dataset. Reads give the value of the dataset's current record (null when
// there is none); writes need edit or insert state and mark the record modified.
class Field {
 public:
  virtual ~Field() = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const std::string& FieldName() const { return name_; }
  FieldType DataType() const { return type_; }
  FieldKind Kind() const { return kind_; }
  int Size() const { return size_; }
  int FieldNo() const { return fieldNo_; }  // 1-based definition number, 0 when calculated or unbound
  int Index() const { return index_; }      // position among the dataset's fields
  DataSet& OwnerDataSet() const { return *dataset_; }

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  // Convert string values between the program's code page and the storage's (default on).
  bool Transliterate() const { return transliterate_; }
  void SetTransliterate(bool value) { transliterate_ = value; }
  const std::string& DisplayLabel() const { return displayLabel_; }
  void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
  // The label when set, else the field name.
  const std::string& DisplayName() const { return displayLabel_.empty() ? name_ : displayLabel_; }
  // Characters a control shows: the size for strings, 10 for dates, 15 for numbers, ...
  int DisplayWidth() const;

  // True when the dataset can be modified and the field is not read-only.
  bool CanModify() const;
  bool IsBlob() const { return IsBlobType(type_); }

  bool IsNull() const;
  Value AsValue() const;
  std::string AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  DateTime AsDateTime() const;
  bool AsBoolean() const;

  // Setters convert to the field's type; text that does not convert raises the framework's
  // message (InvalidDate, InvalidFloatValue, ...) and stores nothing. An empty text on a
  // non-string field stores null. Strings longer than the field are cut to its size.
  void SetValue(const Value& value);
  void SetAsString(std::string_view text);
  void SetAsInteger(int64_t value);
  void SetAsFloat(double value);
  void SetAsDateTime(DateTime value);
  void SetAsBoolean(bool value);
  void Clear();

  // The text a control shows while browsing, and the one it edits.
  std::string DisplayText() const { return GetText(true); }
  std::string Text() const { return GetText(false); }
  void SetText(std::string_view text) { SetAsString(text); }

  // Whether a typed character can be part of this field's text (digits for numbers, ...).
  virtual bool IsValidChar(char c) const;

 protected:
  Field(DataSet& dataset, std::string name, FieldType type, int size, FieldKind kind);

  // The raw stored value of the current record, and writing one (nullptr = null).
  bool GetData(Value& out) const;
  void SetData(const Value* value);

  virtual Value GetValue() const;
  virtual void PutValue(const Value& value) = 0;  // converts, validates, stores
  virtual void PutText(std::string_view text) = 0;
  virtual std::string GetText(bool display) const;

  [[noreturn]] void RaiseTypeMismatch(const char* wanted) const;

 private:
  friend class DataSet;

  DataSet* dataset_;
  std::string name_;
  FieldType type_;
  int size_;
  FieldKind kind_;
  int fieldNo_ = 0;
  int index_ = -1;
  int calcIndex_ = -1;
  bool readOnly_ = false;
  bool visible_ = true;
  bool required_ = false;
  bool transliterate_ = true;
  std::string displayLabel_;
};

// Creates the field object for `type` (string, integer, float, date-time, boolean or blob).
std::unique_ptr<Field> CreateField(DataSet& dataset, std::string name, FieldType type, int size,
                                   FieldKind kind = FieldKind::Data);

// The boolean texts of the French settings.
constexpr const char* kTrueText = "Vrai";
constexpr const char* kFalseText = "Faux";

// A value as a text field stores it: the boolean texts above, numbers and date-times as the
// regional settings write them, null as "".
std::string ValueText(const Value& value);

}  // namespace data
