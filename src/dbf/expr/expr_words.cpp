/*
 * Builds the words an expression can contain and keeps them in a table sorted by name. An operand
 * word pairs a copy routine with the address of its value, and the routine moves that value into
 * the node's result buffer. Constants store the value themselves, while variables keep a pointer
 * to storage that must outlive them. Functions and operators take their argument limit from the
 * signature's length. Table lookups, insertions and removals all start from the same binary
 * search, so they depend on the sorted order.
 */
#include "dbf/expr/expr_words.h"

#include <algorithm>
#include <cstring>

#include "dbf/expr/expr_messages.h"

namespace dbf {

namespace operand_routines {

// Fixed-size values go at the write position without moving it; texts are appended.
void CopyFloat(EvalNode& node) { node.result->Put(*static_cast<const double*>(node.valueRef)); }
// The node's valueRef is untyped, so each routine must be paired with a word whose ValueRef()
// points to exactly the type it casts to; here that is a single byte.
void CopyBoolean(EvalNode& node) { node.result->Put(*static_cast<const uint8_t*>(node.valueRef)); }
void CopyInteger(EvalNode& node) { node.result->Put(*static_cast<const int32_t*>(node.valueRef)); }
void CopyString(EvalNode& node) {
  // valueRef is the address of a text pointer, not of the characters, hence the extra dereference.
  // Copying stops at the first zero byte.
  const char* text = *static_cast<const char* const*>(node.valueRef);
  node.result->Append(text, static_cast<int64_t>(std::strlen(text)));
}
void CopyFloatVariable(EvalNode& node) { node.result->Put(*static_cast<const double*>(node.valueRef)); }
void CopyDateTimeVariable(EvalNode& node) { node.result->Put(*static_cast<const double*>(node.valueRef)); }
void CopyIntegerVariable(EvalNode& node) { node.result->Put(*static_cast<const int32_t*>(node.valueRef)); }
void CopyLargeIntVariable(EvalNode& node) { node.result->Put(*static_cast<const int64_t*>(node.valueRef)); }
void CopyStringVariable(EvalNode& node) {
  const char* text = *static_cast<const char* const*>(node.valueRef);
  int32_t fixed = node.lengthRef ? *node.lengthRef : -1;
  if (!text) {
    // Appending nothing still writes the terminator, so a null text reads as an empty string and
    // not as whatever the buffer held before.
    node.result->Append("", 0);
    return;
  }
  // A fixed length counts bytes and ignores terminators: with 5, five bytes are copied even if the
  // third is zero, so the storage must hold that many.
  if (fixed >= 0)
    node.result->Append(text, fixed);
  else
    node.result->Append(text, static_cast<int64_t>(std::strlen(text)));
}

}  // namespace operand_routines

using namespace operand_routines;

// Lower-casing applies to literals too: the name of a string constant loses its case, while its
// separately stored value keeps it.
ExprWord::ExprWord(std::string_view name, ExprFunc func) : name_(AsciiLowerCase(name)), func_(func) {}

Constant::Constant(std::string_view name, ExprFunc func, dbf::ValueKind kind) : ExprWord(name, func), kind_(kind) {
  operand_ = true;
}

FloatConstant::FloatConstant(std::string_view name, double value)
    : Constant(name, CopyFloat, ValueKind::vkFloat), value_(value) {}

// text_ points into value_, which works because value_ is declared first and so is built first.
// The pointer stays good since words cannot be copied and value_ is not modified afterwards.
StringConstant::StringConstant(std::string_view name, std::string_view value)
    : Constant(name, CopyString, ValueKind::vkString), value_(value), text_(value_.c_str()) {}

BooleanConstant::BooleanConstant(std::string_view name, bool value)
    : Constant(name, CopyBoolean, ValueKind::vkBoolean), value_(value ? 1 : 0) {}

// The name is the value in decimal, so 42 is named "42".
IntegerConstant::IntegerConstant(int32_t value)
    : Constant(std::to_string(value), CopyInteger, ValueKind::vkInteger), value_(value) {}

Variable::Variable(std::string_view name, ExprFunc func, dbf::ValueKind kind) : ExprWord(name, func), kind_(kind) {
  operand_ = true;
}

FloatVariable::FloatVariable(std::string_view name, const double* value)
    : Variable(name, CopyFloatVariable, ValueKind::vkFloat), value_(value) {}

DateTimeVariable::DateTimeVariable(std::string_view name, const double* value)
    : Variable(name, CopyDateTimeVariable, ValueKind::vkDateTime), value_(value) {}

IntegerVariable::IntegerVariable(std::string_view name, const int32_t* value)
    : Variable(name, CopyIntegerVariable, ValueKind::vkInteger), value_(value) {}

LargeIntVariable::LargeIntVariable(std::string_view name, const int64_t* value)
    : Variable(name, CopyLargeIntVariable, ValueKind::vkLargeInt), value_(value) {}

StringVariable::StringVariable(std::string_view name, const char* const* text, int32_t fixedLength)
    : Variable(name, CopyStringVariable, ValueKind::vkString), text_(text), fixedLength_(fixedLength) {}

// Applies the same null and fixed-length rules as CopyStringVariable, reading the caller's current
// text at each call.
std::string StringVariable::TextValue() const {
  const char* text = *text_;
  if (!text) return {};
  if (fixedLength_ >= 0) return std::string(text, static_cast<size_t>(fixedLength_));
  return std::string(text);
}

Function::Function(std::string_view name, std::string_view help, std::string_view signature, int minArgs,
                   dbf::ValueKind result, ExprFunc func, bool isOperator, int precedence)
    : ExprWord(name, func),
      isOperator_(isOperator),
      precedence_(precedence),
      minArgs_(minArgs),
      maxArgs_(static_cast<int>(signature.size())),
      help_(help),
      signature_(signature),
      result_(result) {
  // An EvalNode has just kMaxArgs argument buffers, so a longer signature could not be evaluated.
  // A signature "SII" with minArgs 2 accepts two or three arguments.
  if (signature.size() > static_cast<size_t>(kMaxArgs)) throw ParserException(expr_messages::kTooManyArguments);
}

std::unique_ptr<Function> Function::MakeFunction(std::string_view name, std::string_view help,
                                                 std::string_view signature, int minArgs, dbf::ValueKind result,
                                                 ExprFunc func) {
  // The constructor is private, which std::make_unique cannot reach, so the object is created with
  // new here.
  return std::unique_ptr<Function>(new Function(name, help, signature, minArgs, result, func, false, 0));
}

std::unique_ptr<Function> Function::MakeOperator(std::string_view name, std::string_view signature,
                                                 dbf::ValueKind result, ExprFunc func, int precedence) {
  // Minimum and maximum both equal the signature's length, so "FF" takes exactly two arguments.
  return std::unique_ptr<Function>(new Function(name, {}, signature, static_cast<int>(signature.size()), result,
                                                func, true, precedence));
}

// Gives the index of the first word whose name is not less than `name`: the first overload if the
// name exists, otherwise the place where it would be inserted, which may be the end.
size_t ExpressList::LowerBound(std::string_view name) const {
  auto it = std::lower_bound(words_.begin(), words_.end(), name,
                             [](const std::unique_ptr<ExprWord>& w, std::string_view n) {
                               return CompareNames(w->Name(), n) < 0;
                             });
  return static_cast<size_t>(it - words_.begin());
}

ExprWord* ExpressList::Add(std::unique_ptr<ExprWord> word) {
  size_t at = LowerBound(word->Name());
  // Taken before the move empties `word`. It stays valid as the table grows, because the vector
  // relocates the owning pointers and not the words.
  ExprWord* raw = word.get();
  words_.insert(words_.begin() + static_cast<std::ptrdiff_t>(at), std::move(word));
  return raw;
}

ExprWord* ExpressList::Find(std::string_view name) const {
  size_t at = LowerBound(name);
  // The search may land on the next larger name or the end, so both must be ruled out before this
  // counts as a match.
  if (at < words_.size() && CompareNames(words_[at]->Name(), name) == 0) return words_[at].get();
  return nullptr;
}

// Overloads are told apart by address, since their names are equal. With A, B and C registered in
// that order, the table holds C, B, A: the successor of B is A, and A has none.
ExprWord* ExpressList::NextOverload(const ExprWord* word) const {
  for (size_t i = LowerBound(word->Name()); i < words_.size(); ++i) {
    if (CompareNames(words_[i]->Name(), word->Name()) != 0) break;
    if (words_[i].get() == word) {
      if (i + 1 < words_.size() && CompareNames(words_[i + 1]->Name(), word->Name()) == 0)
        return words_[i + 1].get();
      return nullptr;
    }
  }
  return nullptr;
}

std::unique_ptr<ExprWord> ExpressList::Extract(const ExprWord* word) {
  for (size_t i = LowerBound(word->Name()); i < words_.size(); ++i) {
    if (CompareNames(words_[i]->Name(), word->Name()) != 0) break;
    if (words_[i].get() == word) {
      // Ownership leaves the slot before the erase, so the word survives removal and the caller
      // decides when it is destroyed. The remaining words keep their order.
      std::unique_ptr<ExprWord> out = std::move(words_[i]);
      words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(i));
      return out;
    }
  }
  return nullptr;
}

}  // namespace dbf
