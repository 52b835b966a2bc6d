// The operators and functions of the DBF expression language, registered in a fixed order:
// among overloads of one name the last registered is tried first, so the order decides
// which message a failed argument check reports.
#pragma once

#include "dbf/expr/expr_words.h"

namespace dbf {

// Empties `words` and registers the whole DBF word set. The string comparisons ignore case
// when `ignoreCase` is set (the choice is fixed into the words here).
void RegisterDbfWords(ExpressList& words, bool ignoreCase, char argSeparator = ',');

// Precedences: lower numbers bind tighter.
constexpr int kPrecedencePlus = 40;
constexpr int kPrecedenceCompare = 80;
constexpr int kPrecedenceNot = 85;
constexpr int kPrecedenceAnd = 90;
constexpr int kPrecedenceOr = 100;

// Widths and decimal counts of STR are clamped to this, so a wild argument cannot ask for
// gigabytes of blanks.
constexpr int32_t kMaxStrWidth = 255;

}  // namespace dbf
