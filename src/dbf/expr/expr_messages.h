// The expression parser's own messages (the engine's messages, unknown fields included,
// are the table engine's). A message that names words is built from a head and a tail.
#pragma once

namespace dbf::expr_messages {

constexpr const char* kTooManyArguments = "Too many arguments";
constexpr const char* kUnequalBrackets = "Unequal brackets";
constexpr const char* kMissingOperatorHead = "Missing operator between '";  // + a
constexpr const char* kMissingOperatorMiddle = "' and '";                   // + b
constexpr const char* kMissingOperatorTail = "'";
constexpr const char* kEmptyBrackets = "Empty brackets ()";
constexpr const char* kMissingOperatorBrackets = "Missing operator between )(";
constexpr const char* kMissingOperatorAfterBracket = "Missing operator between ) and constant/variable";
constexpr const char* kMissingOperatorBeforeBracket = "Missing operator between constant/variable and (";
constexpr const char* kOperandMissing = "Operand/function missing";
constexpr const char* kTooFewArgs = "Function or operand has too few arguments";
constexpr const char* kTypeMismatch = "Argument type mismatch";
constexpr const char* kTooManyArgs = "Function or operand has too many arguments";
constexpr const char* kUnknownVariableHead = "Unknown variable '";  // + name
constexpr const char* kUnknownVariableTail = "' found.";
constexpr const char* kCannotReplace = "Cannot replace variable/function MaxFunctionArg doesn't match";
constexpr const char* kCannotUndefine = "Cannot undefine function/variable while expression present";
// Trees too tall to walk safely.
constexpr const char* kTooComplex = "Expression too complex";
// Number literals, as the run-time library words them: "'" + token + tail.
constexpr const char* kNotIntegerTail = "' is not a valid integer value";
constexpr const char* kNotFloatTail = "' is not a valid floating point value";

}  // namespace dbf::expr_messages
