/*
 * Classifies the characters of a numeric field and writes a value back in the same form. Reading
 * trims blanks, then tries empty, asterisks, dot form and comma form in that order, and the first
 * match wins. Writing gives up decimals before it gives up the number.
 */
#include "platform/numeric_text.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace platform {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// [sign] digits ',' digits, a digit on at least one side: what "%.*f" gives with a comma.
bool IsCommaDecimal(std::string_view s) {
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  const size_t comma = s.find(',');
  // The size test refuses a lone comma, once any sign is gone; ",5" and "5," both pass.
  if (comma == std::string_view::npos || s.size() == 1) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != comma && !IsAsciiDigit(s[i])) return false;
  return true;
}

}  // namespace

NumericReading ReadNumericText(std::string_view raw) {
  const std::string_view text = TrimBlanks(raw);
  if (text.empty()) return {NumericKind::kEmpty, 0};
  // all_of is true of an empty range, so the empty test has to come first.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == '*'; })) return {NumericKind::kOverflow, 0};
  if (auto value = ParseDotDecimal(text)) return {NumericKind::kNumber, *value};
  if (IsCommaDecimal(text)) {
    std::string dotted(text);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    if (auto value = ParseDotDecimal(dotted)) return {NumericKind::kCommaDecimal, *value};
  }
  return {NumericKind::kInvalid, 0};
}

std::string FormatNumericText(double value, int width, int decimals) {
  if (value == 0) value = 0;  // no "-0.00"
  // With 1234.567, width 6 and 2 decimals, "1234.57" is one character too long, so "1234.6" is
  // written.
  for (int p = std::max(decimals, 0); p >= 0; --p) {
    const std::string text = FormatFixedPoint(value, p);
    if (!text.empty() && static_cast<int>(text.size()) <= width)
      return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
  }
  return std::string(static_cast<size_t>(std::max(width, 0)), '*');
}

}  // namespace platform
