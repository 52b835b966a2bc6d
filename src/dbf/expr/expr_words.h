// Words of the expression language: constants, variables, brackets, the comma, functions
// and operators, and the word table that finds them by name. Names are stored in lower
// case and matched ignoring ASCII case. Overloads share a name: the one registered last
// is found first and the others follow it in reverse order of registration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/expr/expr_support.h"

namespace dbf {

class ExprWord {
 public:
  ExprWord(std::string_view name, ExprFunc func);
  virtual ~ExprWord() = default;
  ExprWord(const ExprWord&) = delete;
  ExprWord& operator=(const ExprWord&) = delete;

  const std::string& Name() const { return name_; }
  ExprFunc Func() const { return func_; }
  // Constants and variables: their routine copies their value.
  bool IsOperand() const { return operand_; }

  virtual bool IsOperatorWord() const { return false; }
  virtual std::string TextValue() const { return {}; }
  virtual int32_t FixedLength() const { return -1; }
  virtual bool CanChange() const { return false; }
  virtual dbf::ValueKind ValueKind() const { return ValueKind::vkUnknown; }
  virtual int MinArgCount() const { return 0; }
  virtual int MaxArgCount() const { return 0; }
  virtual std::string HelpText() const { return {}; }
  virtual std::string ArgSignature() const { return {}; }
  virtual const int32_t* LengthRef() const { return nullptr; }
  virtual const void* ValueRef() const { return nullptr; }
  virtual bool IsCallable() const { return false; }

 protected:
  bool operand_ = false;

 private:
  std::string name_;
  ExprFunc func_;
};

// --- constants ---

class Constant : public ExprWord {
 public:
  Constant(std::string_view name, ExprFunc func, dbf::ValueKind kind);
  dbf::ValueKind ValueKind() const override { return kind_; }

 private:
  dbf::ValueKind kind_;
};

class FloatConstant : public Constant {
 public:
  // `name` is the literal as written.
  FloatConstant(std::string_view name, double value);
  const void* ValueRef() const override { return &value_; }

 private:
  double value_;
};

class StringConstant : public Constant {
 public:
  // `name` is the token (quotes included), `value` the text.
  StringConstant(std::string_view name, std::string_view value);
  std::string TextValue() const override { return value_; }
  const void* ValueRef() const override { return &text_; }
  int32_t Length() const { return static_cast<int32_t>(value_.size()); }

 private:
  std::string value_;
  const char* text_;
};

class BooleanConstant : public Constant {
 public:
  BooleanConstant(std::string_view name, bool value);
  const void* ValueRef() const override { return &value_; }

 private:
  uint8_t value_;
};

class IntegerConstant : public Constant {
 public:
  explicit IntegerConstant(int32_t value);
  const void* ValueRef() const override { return &value_; }

 private:
  int32_t value_;
};

// --- variables: the value lives with whoever defined the variable ---

class Variable : public ExprWord {
 public:
  Variable(std::string_view name, ExprFunc func, dbf::ValueKind kind);
  bool CanChange() const override { return true; }
  dbf::ValueKind ValueKind() const override { return kind_; }

 private:
  dbf::ValueKind kind_;
};

class FloatVariable : public Variable {
 public:
  FloatVariable(std::string_view name, const double* value);
  const void* ValueRef() const override { return value_; }

 private:
  const double* value_;
};

class DateTimeVariable : public Variable {
 public:
  DateTimeVariable(std::string_view name, const double* value);
  const void* ValueRef() const override { return value_; }

 private:
  const double* value_;
};

class IntegerVariable : public Variable {
 public:
  IntegerVariable(std::string_view name, const int32_t* value);
  const void* ValueRef() const override { return value_; }

 private:
  const int32_t* value_;
};

class LargeIntVariable : public Variable {
 public:
  LargeIntVariable(std::string_view name, const int64_t* value);
  const void* ValueRef() const override { return value_; }

 private:
  const int64_t* value_;
};

// `text` is the address of a text address; with a fixed length (>= 0) exactly that many
// bytes are copied, else the text up to its zero byte.
class StringVariable : public Variable {
 public:
  StringVariable(std::string_view name, const char* const* text, int32_t fixedLength);
  std::string TextValue() const override;
  int32_t FixedLength() const override { return fixedLength_; }
  const int32_t* LengthRef() const override { return &fixedLength_; }
  const void* ValueRef() const override { return text_; }

 private:
  const char* const* text_;
  int32_t fixedLength_;
};

// --- punctuation ---

class LeftBracket : public ExprWord {
 public:
  LeftBracket() : ExprWord("(", nullptr) {}
  dbf::ValueKind ValueKind() const override { return ValueKind::vkLeftBracket; }
};

class RightBracket : public ExprWord {
 public:
  RightBracket() : ExprWord(")", nullptr) {}
  dbf::ValueKind ValueKind() const override { return ValueKind::vkRightBracket; }
};

class Comma : public ExprWord {
 public:
  explicit Comma(char separator) : ExprWord(std::string_view(&separator, 1), nullptr) {}
  dbf::ValueKind ValueKind() const override { return ValueKind::vkComma; }
};

// --- functions and operators ---

class Function : public ExprWord {
 public:
  // A function proper: precedence 0, arguments from `minArgs` to the signature's length.
  static std::unique_ptr<Function> MakeFunction(std::string_view name, std::string_view help,
                                                std::string_view signature, int minArgs,
                                                dbf::ValueKind result, ExprFunc func);
  // An operator: as many arguments as its signature has letters.
  static std::unique_ptr<Function> MakeOperator(std::string_view name, std::string_view signature,
                                                dbf::ValueKind result, ExprFunc func, int precedence);

  bool IsOperatorWord() const override { return isOperator_; }
  dbf::ValueKind ValueKind() const override { return result_; }
  int MinArgCount() const override { return minArgs_; }
  int MaxArgCount() const override { return maxArgs_; }
  std::string HelpText() const override { return help_; }
  std::string ArgSignature() const override { return signature_; }
  bool IsCallable() const override { return true; }
  int Precedence() const { return precedence_; }

 private:
  // Throws ParserException "Too many arguments" for a signature longer than 6 letters.
  Function(std::string_view name, std::string_view help, std::string_view signature, int minArgs,
           dbf::ValueKind result, ExprFunc func, bool isOperator, int precedence);

  bool isOperator_;
  int precedence_;
  int minArgs_;
  int maxArgs_;
  std::string help_;
  std::string signature_;
  dbf::ValueKind result_;
};

// The word table: owns its words, sorted by name.
class ExpressList {
 public:
  ExpressList() = default;
  ExpressList(const ExpressList&) = delete;
  ExpressList& operator=(const ExpressList&) = delete;

  // Inserts in front of any words of the same name.
  ExprWord* Add(std::unique_ptr<ExprWord> word);
  // The first word with that name, or none.
  ExprWord* Find(std::string_view name) const;
  // The word after `word` in the table when it has the same name, else none.
  ExprWord* NextOverload(const ExprWord* word) const;
  // Takes `word` out of the table and hands it back; none when it is not in the table.
  std::unique_ptr<ExprWord> Extract(const ExprWord* word);
  void Clear() { words_.clear(); }
  size_t Count() const { return words_.size(); }
  const ExprWord* At(size_t i) const { return words_[i].get(); }

 private:
  size_t LowerBound(std::string_view name) const;

  std::vector<std::unique_ptr<ExprWord>> words_;
};

// The routines of the operand classes, for tests that recognise them.
namespace operand_routines {
void CopyFloat(EvalNode& node);
void CopyString(EvalNode& node);
void CopyBoolean(EvalNode& node);
void CopyInteger(EvalNode& node);
void CopyFloatVariable(EvalNode& node);
void CopyDateTimeVariable(EvalNode& node);
void CopyIntegerVariable(EvalNode& node);
void CopyLargeIntVariable(EvalNode& node);
void CopyStringVariable(EvalNode& node);
}  // namespace operand_routines

}  // namespace dbf
