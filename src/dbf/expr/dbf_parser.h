// The expression language bound to one table: any field name in an expression reads that
// field of the record being examined. Serves record filters (the first result byte decides)
// and index keys (string or numeric results, at most 100 bytes).
//
// Per record: EvaluateRecord(recordImage) refreshes the field variables from the image
// and runs the compiled list; nothing is looked up or allocated on that path.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/expr/expr_parser.h"

namespace dbf {

// One field of the table as an expression variable: its value is refreshed from each
// record image before evaluation.
class FieldVar {
 public:
  FieldVar(const DbfFile& file, const DbfFieldDef& def, int fieldIndex);
  virtual ~FieldVar() = default;
  FieldVar(const FieldVar&) = delete;
  FieldVar& operator=(const FieldVar&) = delete;

  // The address the expression variable reads (for texts: the address of the text address).
  virtual const void* ValueRef() const = 0;
  virtual dbf::ValueKind ValueKind() const = 0;
  // Takes the field's value from `record` (RecordSize bytes).
  virtual void Refresh(const uint8_t* record) = 0;

  const std::string& FieldName() const { return name_; }
  FieldType DataType() const { return type_; }
  int32_t Offset() const { return offset_; }
  int32_t Size() const { return size_; }

 protected:
  const DbfFile& file_;
  int fieldIndex_;
  std::string name_;
  FieldType type_;
  int32_t offset_;
  int32_t size_;
};

class StringFieldVar : public FieldVar {
 public:
  using FieldVar::FieldVar;
  const void* ValueRef() const override { return &text_; }
  dbf::ValueKind ValueKind() const override { return ValueKind::vkString; }
  const char* Text() const { return text_; }

 protected:
  const char* text_ = nullptr;
};

// The field's bytes in place inside the record: untrimmed, not terminated, not converted.
class RawStringFieldVar : public StringFieldVar {
 public:
  using StringFieldVar::StringFieldVar;
  void Refresh(const uint8_t* record) override { text_ = reinterpret_cast<const char*>(record) + offset_; }
};

// A copy without trailing blanks (at least one character kept, so a blank field reads as
// one blank), zero-terminated, converted from the table's code page to the ANSI one.
class AnsiStringFieldVar : public StringFieldVar {
 public:
  AnsiStringFieldVar(const DbfFile& file, const DbfFieldDef& def, int fieldIndex);
  void Refresh(const uint8_t* record) override;

 private:
  std::vector<char> buffer_;           // Size + 1 bytes
  const std::array<uint8_t, 256>* map_;  // byte conversion; none when no conversion is needed
  int fromCodePage_;
  bool multiByte_;
};

// Numbers and dates decoded as the table file decodes them; a blank field reads as 0.
class IntegerFieldVar : public FieldVar {
 public:
  using FieldVar::FieldVar;
  const void* ValueRef() const override { return &value_; }
  dbf::ValueKind ValueKind() const override { return ValueKind::vkInteger; }
  void Refresh(const uint8_t* record) override;

 private:
  int32_t value_ = 0;
  FieldValue decoded_{int32_t{0}};
};

class LargeIntFieldVar : public FieldVar {
 public:
  using FieldVar::FieldVar;
  const void* ValueRef() const override { return &value_; }
  dbf::ValueKind ValueKind() const override { return ValueKind::vkLargeInt; }
  void Refresh(const uint8_t* record) override;

 private:
  int64_t value_ = 0;
  FieldValue decoded_{int64_t{0}};
};

class FloatFieldVar : public FieldVar {
 public:
  using FieldVar::FieldVar;
  const void* ValueRef() const override { return &value_; }
  dbf::ValueKind ValueKind() const override { return ValueKind::vkFloat; }
  void Refresh(const uint8_t* record) override;

 private:
  double value_ = 0;
  FieldValue decoded_{0.0};
};

// Days since 30/12/1899 with the time as fraction; blank or invalid gives 0.
class DateTimeFieldVar : public FieldVar {
 public:
  using FieldVar::FieldVar;
  const void* ValueRef() const override { return &value_; }
  dbf::ValueKind ValueKind() const override { return ValueKind::vkDateTime; }
  void Refresh(const uint8_t* record) override;

 private:
  double value_ = 0;
  FieldValue decoded_{0.0};
};

class DbfParser : public CustomExpressionParser {
 public:
  static constexpr int32_t kMaxResultLength = 100;

  // Over `file` (may be null until SetDbfFile), both switches on.
  explicit DbfParser(const DbfFile* file);
  ~DbfParser() override;

  const DbfFile* GetDbfFile() const { return file_; }
  // Discards the prepared expression, which belonged to the previous table.
  void SetDbfFile(const DbfFile* file);

  // String comparisons ignore case (default on).
  bool IgnoreCase() const { return ignoreCase_; }
  // String fields are read in place, untrimmed (default on); off: trimmed ANSI copies.
  bool RawStrings() const { return rawStrings_; }
  // A change rebuilds the word table and discards the prepared expression: set the
  // switches just before Prepare.
  void SetIgnoreCase(bool on);
  void SetRawStrings(bool on);

  // Compiles `expression` for the table, replacing the previous one. A text that is one
  // field name is not compiled (simple field mode). Throws DbfError "Index based on unknown
  // field", "Field ... is an invalid field type", "Index result for ... too long", or the
  // parser's own errors; afterwards nothing is prepared.
  void Prepare(std::string_view expression);

  // Evaluates the prepared expression on a record image (RecordSize bytes). Returns the
  // result: a text (for a single raw string field: the field inside `record`, not
  // terminated), or a value of ResultKind. Valid until the next call.
  const char* EvaluateRecord(const uint8_t* record);
  // A filter accepts the record when the first result byte is non-zero.
  bool Accepts(const uint8_t* record) { return *EvaluateRecord(record) != 0; }

  dbf::ValueKind ResultKind() const override;
  // Bytes of the result: 1 boolean, 4 integer, 8 float, date-time and 64-bit integer, and
  // for a text its length on a blank record (a single field: its size).
  int32_t ResultLength() const { return resultLength_; }
  const std::string& ExpressionText() const { return expressionText_; }
  bool SimpleFieldMode() const { return simpleField_; }
  const std::vector<std::pair<std::string, std::unique_ptr<FieldVar>>>& FieldVars() const { return fieldVars_; }

  // Index keys: 'C' for a text result, 'N' for a number; DbfError "Invalid index type: can
  // only be string or float." for any other kind.
  char KeyType() const;
  // 'C': ResultLength; 'N': 12 in MDX files, 8 in NDX files.
  int32_t KeyLength(bool mdx) const;
  // A 'C' key of record `record` into `dest` (ResultLength bytes): the result's bytes,
  // blanks after a zero byte that ends the text early.
  void StringKey(const uint8_t* record, char* dest);

 protected:
  void RegisterWords() override;
  void ResolveUnknownName(std::string_view name) override;

 private:
  void DefineField(std::string_view name, const DbfFieldDef& def);
  void ClearExpression();

  const DbfFile* file_;
  bool ignoreCase_ = true;
  bool rawStrings_ = true;
  std::vector<std::pair<std::string, std::unique_ptr<FieldVar>>> fieldVars_;
  std::string expressionText_;
  int32_t resultLength_ = 0;
  bool simpleField_ = false;
  dbf::ValueKind simpleKind_ = ValueKind::vkUnknown;
  std::vector<uint8_t> blankRecord_;
};

}  // namespace dbf
