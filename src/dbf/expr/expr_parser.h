// The general expression parser: turns a text into a flat evaluation list that can be run
// again and again at low cost. Compiling goes text -> tokens -> syntax checks -> tree (by
// precedence) -> overload resolution -> constant folding -> post-order list. The word set
// and the meaning of unknown names come from a derived class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/expr/expr_support.h"
#include "dbf/expr/expr_words.h"

namespace dbf {

class CustomExpressionParser {
 public:
  // Trees taller than this are refused ("Expression too complex"), so that no text can
  // exhaust the stack or take quadratic time.
  static constexpr int kMaxDepth = 400;

  CustomExpressionParser();
  virtual ~CustomExpressionParser();
  CustomExpressionParser(const CustomExpressionParser&) = delete;
  CustomExpressionParser& operator=(const CustomExpressionParser&) = delete;

  // Builds the evaluation list for `text`, replacing any compiled one; an empty text
  // leaves nothing compiled. Throws ParserException (or ConvertError for a number that does
  // not convert, or whatever ResolveUnknownName throws); nothing is compiled then.
  void Compile(std::string_view text);
  // Runs the compiled list once; the value is at ResultBuffer(). Never throws.
  void Evaluate();
  // Kind of the last node of the list; vkUnknown when nothing is compiled.
  virtual dbf::ValueKind ResultKind() const;
  bool Compiled() const { return !list_.empty(); }
  void ClearCompiled();

  // Start of the result: a fixed-size value or a zero-terminated text.
  const char* ResultBuffer() const { return result_.Start(); }
  const DynamicType& Result() const { return result_; }

  // Define a variable reading the value at the given address (owned by the caller). An
  // existing word of that name is replaced, in the compiled list too.
  void AddIntegerVariable(std::string_view name, const int32_t* value);
  void AddLargeIntVariable(std::string_view name, const int64_t* value);
  void AddFloatVariable(std::string_view name, const double* value);
  void AddDateTimeVariable(std::string_view name, const double* value);
  // `text` is the address of the text's address; `fixedLength` -1 for none.
  void AddStringVariable(std::string_view name, const char* const* text, int32_t fixedLength);

  // Rewires compiled nodes from `oldWord` to `newWord`. Throws std::runtime_error when their
  // maximum argument counts differ.
  void ReplaceWord(const ExprWord* oldWord, const ExprWord* newWord);
  // Removes the word `name` (if any), rewiring to `replacement`, which is then inserted.
  // Without a replacement while compiled: std::runtime_error.
  void RemoveWord(std::string_view name, std::unique_ptr<ExprWord> replacement);

  // The tokens of `text` (constants join the compiled expression's constants).
  std::vector<const ExprWord*> Tokenize(std::string_view text);
  // The compiled list as the names of its words in evaluation order, blank separated.
  std::string ListText() const;
  size_t ListSize() const { return list_.size(); }

  ExpressList& Words() { return words_; }
  const ExpressList& Words() const { return words_; }
  bool Optimize() const { return optimize_; }
  void SetOptimize(bool on) { optimize_ = on; }

  char HexChar() const { return hexChar_; }
  char ArgSeparator() const { return argSeparator_; }
  char DecimalSeparator() const { return decimalSeparator_; }

 protected:
  // Fills the word table. Derived classes call it from their constructor.
  virtual void RegisterWords() = 0;
  // Gives a meaning to a name the word table lacks (defining a variable), or throws.
  virtual void ResolveUnknownName(std::string_view name) = 0;

 private:
  struct TreeNode;
  class Builder;

  void DefineVariable(std::unique_ptr<ExprWord> word);
  void CheckSyntax(std::vector<const ExprWord*>& tokens) const;
  void ResolveArguments(TreeNode& node);
  void FoldConstants(std::unique_ptr<TreeNode>& node);
  void LinkList(TreeNode& node, DynamicType* buffer, std::vector<std::unique_ptr<EvalNode>>& list);
  static void Run(const std::vector<std::unique_ptr<EvalNode>>& list);

  char hexChar_ = '$';
  char argSeparator_ = ',';
  char decimalSeparator_ = '.';
  bool optimize_ = true;
  ExpressList words_;
  std::vector<std::unique_ptr<ExprWord>> constants_;
  std::vector<std::unique_ptr<EvalNode>> list_;
  DynamicType result_;
};

}  // namespace dbf
