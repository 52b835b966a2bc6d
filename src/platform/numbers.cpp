#include "platform/numbers.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {
namespace {

// Room for 309 integer digits, the sign, the point, the exponent and the decimals.
std::string Format(double value, std::chars_format format, int precision) {
  precision = std::clamp(precision, 0, 400);
  std::string text(static_cast<size_t>(330 + precision), '\0');
  auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
  text.resize(ec == std::errc() ? static_cast<size_t>(end - text.data()) : 0);
  return text;
}

}  // namespace

std::string FormatFixedPoint(double value, int decimals) { return Format(value, std::chars_format::fixed, decimals); }

std::string FormatScientific(double value, int decimals) {
  return Format(value, std::chars_format::scientific, decimals);
}

std::string FormatGeneral(double value, int precision) {
  return Format(value, std::chars_format::general, std::max(precision, 1));
}

std::optional<double> ParseDotDecimal(std::string_view text) {
  // from_chars reads strtod's syntax in the C locale, less the leading blanks and '+'.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> ParseLeadingDecimal(std::string_view text, char decimalSeparator, size_t* used) {
  if (used) *used = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsAsciiSpace(text[i])) ++i;
  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  size_t mantissa = 0;
  for (; i < n && IsAsciiDigit(text[i]); ++i, ++mantissa) number += text[i];
  if (i < n && text[i] == decimalSeparator) {
    size_t point = i++;
    size_t fraction = 0;
    std::string digits;
    for (; i < n && IsAsciiDigit(text[i]); ++i, ++fraction) digits += text[i];
    if (mantissa + fraction == 0) i = point;  // a point alone is no number
    else if (!digits.empty()) number += (mantissa == 0 ? "0." : ".") + digits;
    mantissa += fraction;
  }
  if (mantissa == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    size_t digits = 0;
    for (; j < n && IsAsciiDigit(text[j]); ++j, ++digits) exponent += text[j];
    if (digits > 0) {  // "5e" reads as 5, as strtod reads it
      number += exponent;
      i = j;
    }
  }
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Out of range: from_chars leaves the value alone, strtod gives ±HUGE_VAL or 0; neither is
  // a number a field can hold.
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  if (used) *used = i;
  return value;
}

CNumbersInThisThread::CNumbersInThisThread() {
  locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (!c) return;  // out of memory: the numbers follow the process locale, as before
  c_ = c;
  earlier_ = uselocale(c);
}

CNumbersInThisThread::~CNumbersInThisThread() {
  if (!c_) return;
  uselocale(static_cast<locale_t>(earlier_));
  freelocale(static_cast<locale_t>(c_));
}

}  // namespace platform
