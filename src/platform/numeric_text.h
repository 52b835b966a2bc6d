// The text of a numeric field in the dBase family (types N and F): a number right-aligned in
// blanks with '.' as the point, blanks alone for null, asterisks where the writer found the
// number too wide. Fields written under a comma-decimal C locale hold "     80,00": read as
// the number meant, and told apart so that check reports them and reindex rewrites them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class NumericKind {
  kEmpty,         // blanks only: null
  kNumber,        // dBase form (a leading '+' and an exponent allowed)
  kCommaDecimal,  // digits with a comma for the point, as a French C locale formats them
  kOverflow,      // asterisks only
  kInvalid,       // anything else
};

struct NumericReading {
  NumericKind kind = NumericKind::kEmpty;
  double value = 0;  // the number for kNumber and kCommaDecimal, else 0
};

// Reads the raw bytes of a numeric field (blanks around the number allowed).
NumericReading ReadNumericText(std::string_view raw);

// `value` in `width` characters: right-aligned, '.' as the point, `decimals` places, fewer
// when the number would not fit, asterisks when even its integer part does not. "-0" is 0.
std::string FormatNumericText(double value, int width, int decimals);

}  // namespace platform
