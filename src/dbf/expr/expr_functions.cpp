// Routines of the DBF word set. Each reads its arguments from its node's argument buffers
// and writes into the node's result buffer: fixed-size values at the write position, texts
// appended. None of them allocates once the buffers have grown to their working size.
#include "dbf/expr/expr_functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "dbf/expr/expr_collation.h"
#include "platform/regional.h"

namespace dbf {
namespace {

using VK = ValueKind;

// --- sums ---

template <typename A, typename B>
void AddFloat(EvalNode& n) {
  n.result->Put(static_cast<double>(n.Arg<A>(0)) + static_cast<double>(n.Arg<B>(1)));
}

void AddInteger(EvalNode& n) {
  // 32-bit sum that wraps on overflow.
  auto sum = static_cast<uint32_t>(n.Arg<int32_t>(0)) + static_cast<uint32_t>(n.Arg<int32_t>(1));
  n.result->Put(static_cast<int32_t>(sum));
}

template <typename A, typename B>
void AddLarge(EvalNode& n) {
  auto sum = static_cast<uint64_t>(static_cast<int64_t>(n.Arg<A>(0))) +
             static_cast<uint64_t>(static_cast<int64_t>(n.Arg<B>(1)));
  n.result->Put(static_cast<int64_t>(sum));
}

// --- comparisons ---

enum class Cmp { Eq, Lt, Gt, Le, Ge };

// Turns a three-way result into the byte 0 or 1 that booleans are stored as; the operator is
// settled when the template is instantiated.
template <Cmp op>
uint8_t Judge(int c) {
  switch (op) {
    case Cmp::Eq: return c == 0;
    case Cmp::Lt: return c < 0;
    case Cmp::Gt: return c > 0;
    case Cmp::Le: return c <= 0;
    case Cmp::Ge: return c >= 0;
  }
  return 0;
}

template <Cmp op, bool ignoreCase>
void CompareStrings(EvalNode& n) {
  n.result->Put(Judge<op>(CompareAnsiTexts(n.ArgText(0), n.ArgText(1), ignoreCase)));
}

// Integers meet integers as 64-bit integers and floats as floats; a NaN compares false.
template <Cmp op, typename A, typename B, typename Common>
void CompareNumbers(EvalNode& n) {
  // Common has to hold both kinds: an int32_t meeting an int64_t is compared as int64_t. With a
  // float on either side both become double, which is exact for integers up to 2^53.
  auto a = static_cast<Common>(n.Arg<A>(0));
  auto b = static_cast<Common>(n.Arg<B>(1));
  bool r = false;
  switch (op) {
    case Cmp::Eq: r = a == b; break;
    case Cmp::Lt: r = a < b; break;
    case Cmp::Gt: r = a > b; break;
    case Cmp::Le: r = a <= b; break;
    case Cmp::Ge: r = a >= b; break;
  }
  n.result->Put(static_cast<uint8_t>(r));
}

// --- logic: both operands are always evaluated (they are in the list before us) ---

void Not(EvalNode& n) { n.result->Put(static_cast<uint8_t>(n.Arg<uint8_t>(0) == 0)); }
void And(EvalNode& n) { n.result->Put(static_cast<uint8_t>(n.Arg<uint8_t>(0) != 0 && n.Arg<uint8_t>(1) != 0)); }
void Or(EvalNode& n) { n.result->Put(static_cast<uint8_t>(n.Arg<uint8_t>(0) != 0 || n.Arg<uint8_t>(1) != 0)); }

// --- STR ---

int32_t Clamp(int32_t v) { return std::clamp(v, 0, kMaxStrWidth); }

// Fixed notation with `decimals` places, '.' as the point, from the value's 18 significant
// digits rounded half up at the last place kept; values of 10^18 and more in the general
// form (mantissa, 'E', exponent).
size_t FormatFixed18(double v, int32_t decimals, char* out, size_t cap) {
  if (std::isnan(v)) return static_cast<size_t>(std::snprintf(out, cap, "NAN"));
  if (std::isinf(v)) return static_cast<size_t>(std::snprintf(out, cap, v < 0 ? "-INF" : "INF"));
  char sci[64];
  if (std::fabs(v) >= 1e18) {
    // 14 places after the point give 15 significant digits. -2.5e20 comes as
    // "-2.50000000000000e+20"; the mantissa loses its trailing zeros, then a bare point if one is
    // left, and the result is "-2.5E20".
    auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 14);
    std::string_view s(sci, static_cast<size_t>(r.ptr - sci));
    size_t epos = s.find('e');
    std::string_view m = s.substr(0, epos);
    while (m.size() > 1 && m.back() == '0') m.remove_suffix(1);
    if (!m.empty() && m.back() == '.') m.remove_suffix(1);
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a '+' before the exponent has to be stepped over.
    std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    return static_cast<size_t>(
        std::snprintf(out, cap, "%.*sE%d", static_cast<int>(m.size()), m.data(), exponent));
  }
  bool negative = v < 0;
  char digits[18];
  int point = 1;  // digits before the decimal point
  if (v == 0) {
    std::memset(digits, '0', sizeof digits);
  } else {
    auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 17);
    std::string_view s(sci, static_cast<size_t>(r.ptr - sci));
    size_t nd = 0;
    for (char c : s.substr(0, s.find('e')))
      if (c != '.' && nd < sizeof digits) digits[nd++] = c;
    size_t epos = s.find('e');
    int exponent = 0;
    std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    // The exponent of 123.4 is 2, so three digits stand before the point. For 0.00123 it is -3 and
    // point becomes -2, meaning that two zeros follow the point before the first digit.
    point = exponent + 1;
  }
  // Lay the digits out over the integer places and `decimals` fraction places; slot 0 takes
  // a carry out of the highest place.
  const int intLen = std::max(point, 1);
  const int len = 1 + intLen + decimals;
  // Room for the carry slot, the integer places (18 at most, since |v| is below 10^18) and the
  // decimals. This holds only while the caller has clamped decimals to kMaxStrWidth, as StrFloat
  // does.
  char place[1 + 20 + kMaxStrWidth];
  std::memset(place, '0', static_cast<size_t>(len));
  int roundDigit = 0;
  // With 0.125 and two decimals, point is 0 and place starts as "0000": digits 1 and 2 land in
  // slots 2 and 3, and the 5 becomes roundDigit. Later digits are dropped, and a place the digits
  // do not reach keeps its zero.
  for (int j = 0; j < 18; ++j) {
    int e = point - 1 - j;  // power of ten of digit j
    if (e >= 0)
      place[1 + intLen - 1 - e] = digits[j];
    else if (-e <= decimals)
      place[1 + intLen + (-e - 1)] = digits[j];
    else if (-e == decimals + 1)
      roundDigit = digits[j] - '0';
  }
  // Adds one at the last place and carries leftwards through nines: 0.125 goes on to "0.13", and
  // 9.5 without decimals turns the slots "09" into "10". Slot 0 starts as zero, so the carry stops
  // there at the latest.
  if (roundDigit >= 5) {
    for (int i = len - 1; i >= 0; --i) {
      if (place[i] == '9') {
        place[i] = '0';
      } else {
        ++place[i];
        break;
      }
    }
  }
  // A negative value that rounds to nothing prints without its sign: -0.4 with no decimals gives
  // "0", not "-0".
  bool zero = std::all_of(place, place + len, [](char c) { return c == '0'; });
  size_t n = 0;
  if (negative && !zero && n < cap) out[n++] = '-';
  int first = place[0] == '0' ? 1 : 0;
  for (int i = first; i < 1 + intLen && n < cap; ++i) out[n++] = place[i];
  if (decimals > 0 && n < cap) out[n++] = '.';
  for (int i = 1 + intLen; i < len && n < cap; ++i) out[n++] = place[i];
  return n;
}

// Right-aligns the number in the requested width. Without a width nothing is padded, but the text
// is still cut to 18 characters. STR(3.14159, 8, 2) makes "3.14" and puts four blanks before it.
void StrFloat(EvalNode& n) {
  double v = n.Arg<double>(0);
  bool hasWidth = n.argCount >= 2;
  int32_t width = hasWidth ? Clamp(n.Arg<int32_t>(1)) : 18;
  int32_t decimals = n.argCount >= 3 ? Clamp(n.Arg<int32_t>(2)) : 0;
  char text[1024];
  size_t len = FormatFixed18(v, decimals, text, sizeof text);
  auto w = static_cast<size_t>(width);
  if (hasWidth && len < w) n.result->AppendFill(' ', static_cast<int64_t>(w - len));
  n.result->Append(text, static_cast<int64_t>(std::min(len, w)));
}

// Pads with zeros rather than blanks, and the sign takes one place of the width: STR(-42, 5) gives
// "-0042". A number too long for the width loses its high digits, so STR(1234, 2) gives "34".
void StrInteger(EvalNode& n) {
  // Held in 64 bits so that negating the smallest 32-bit integer does not overflow.
  int64_t v = n.Arg<int32_t>(0);
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, v < 0 ? -v : v);
  auto len = static_cast<int32_t>(r.ptr - digits);
  if (n.argCount < 2) {
    if (v < 0) n.result->Append("-", 1);
    n.result->Append(digits, len);
    return;
  }
  int32_t width = Clamp(n.Arg<int32_t>(1));
  int32_t room = width;
  if (v < 0 && width > 0) {
    n.result->Append("-", 1);
    --room;
  }
  if (room > len) {
    n.result->AppendFill('0', room - len);
    n.result->Append(digits, len);
  } else {
    n.result->Append(digits + (len - room), room);  // the lowest-order digits that fit
  }
  // An integer has no fraction to show, so the decimals are zeros, and they come on top of the
  // width: STR(7, 3, 2) gives "007.00".
  int32_t decimals = n.argCount >= 3 ? Clamp(n.Arg<int32_t>(2)) : 0;
  if (decimals > 0) {
    n.result->Append(".", 1);
    n.result->AppendFill('0', decimals);
  }
}

// --- dates and texts ---

void Dtos(EvalNode& n) {
  double d = n.Arg<double>(0);
  // Outside 01/01/0001 .. 31/12/9999 (or not a number) reads as the zero date.
  if (!(d >= -693593.0 && d < 2958466.0)) d = 0;
  // The negated range test above also sends NaN to zero, because NaN fails both comparisons. The
  // range keeps the year to four digits.
  platform::Date date = platform::DecodeDate(d);
  char text[16];
  int len = std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  n.result->Append(text, len);
}

void Substr(EvalNode& n) {
  const char* text = n.ArgText(0);
  auto length = static_cast<int64_t>(std::strlen(text));
  int64_t start = n.Arg<int32_t>(1);
  int64_t count = n.Arg<int32_t>(2);
  // Positions count from 1, and a range not wholly inside the text gives an empty result instead
  // of a shortened one. For 'abcdef', start 3 and count 2 give "cd", while start 5 and count 3
  // would need 4 + 3 = 7 of 6 characters.
  if (start < 1 || count < 0 || start - 1 + count > length) {
    n.result->Append("", 0);
    return;
  }
  n.result->Append(text + start - 1, count);
}

// Copies the text and then changes the copy in place, so the argument stays as it was. ASCII
// letters only: accented characters of the code page pass through unchanged.
template <bool upper>
void ChangeCase(EvalNode& n) {
  const char* text = n.ArgText(0);
  auto length = static_cast<int64_t>(std::strlen(text));
  n.result->Append(text, length);
  char* out = n.result->Position() - length;
  for (int64_t i = 0; i < length; ++i) {
    char c = out[i];
    if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
  }
}

// --- registration ---

void AddOperator(ExpressList& w, std::string_view name, std::string_view sig, VK result, ExprFunc f, int prec) {
  w.Add(Function::MakeOperator(name, sig, result, f, prec));
}

template <Cmp op>
void AddComparison(ExpressList& w, std::string_view name, std::string_view sig, bool ignoreCase) {
  ExprFunc f = nullptr;
  if (sig == "SS") f = ignoreCase ? CompareStrings<op, true> : CompareStrings<op, false>;
  else if (sig == "FF") f = CompareNumbers<op, double, double, double>;
  else if (sig == "FI") f = CompareNumbers<op, double, int32_t, double>;
  else if (sig == "II") f = CompareNumbers<op, int32_t, int32_t, int64_t>;
  else if (sig == "IF") f = CompareNumbers<op, int32_t, double, double>;
  else if (sig == "LL") f = CompareNumbers<op, int64_t, int64_t, int64_t>;
  else if (sig == "LF") f = CompareNumbers<op, int64_t, double, double>;
  else if (sig == "LI") f = CompareNumbers<op, int64_t, int32_t, int64_t>;
  else if (sig == "FL") f = CompareNumbers<op, double, int64_t, double>;
  else if (sig == "IL") f = CompareNumbers<op, int32_t, int64_t, int64_t>;
  AddOperator(w, name, sig, VK::vkBoolean, f, kPrecedenceCompare);
}

}  // namespace

void RegisterDbfWords(ExpressList& w, bool ignoreCase, char argSeparator) {
  w.Clear();
  w.Add(std::make_unique<LeftBracket>());
  w.Add(std::make_unique<RightBracket>());
  w.Add(std::make_unique<Comma>(argSeparator));

  // The string sum has no routine: linking dissolves it into a concatenation.
  AddOperator(w, "+", "SS", VK::vkString, nullptr, kPrecedencePlus);
  // The nine pairs of number kinds: a float on either side gives a float, otherwise a 64-bit
  // operand gives a 64-bit sum, and two 32-bit integers stay 32-bit and wrap.
  AddOperator(w, "+", "FF", VK::vkFloat, AddFloat<double, double>, kPrecedencePlus);
  AddOperator(w, "+", "FI", VK::vkFloat, AddFloat<double, int32_t>, kPrecedencePlus);
  AddOperator(w, "+", "IF", VK::vkFloat, AddFloat<int32_t, double>, kPrecedencePlus);
  AddOperator(w, "+", "II", VK::vkInteger, AddInteger, kPrecedencePlus);
  AddOperator(w, "+", "FL", VK::vkFloat, AddFloat<double, int64_t>, kPrecedencePlus);
  AddOperator(w, "+", "IL", VK::vkLargeInt, AddLarge<int32_t, int64_t>, kPrecedencePlus);
  AddOperator(w, "+", "LF", VK::vkFloat, AddFloat<int64_t, double>, kPrecedencePlus);
  AddOperator(w, "+", "LL", VK::vkLargeInt, AddLarge<int64_t, int64_t>, kPrecedencePlus);
  AddOperator(w, "+", "LI", VK::vkLargeInt, AddLarge<int64_t, int32_t>, kPrecedencePlus);

  for (const char* sig : {"SS", "FF", "FI", "II", "IF", "LL", "LF", "LI", "FL", "IL"}) {
    AddComparison<Cmp::Eq>(w, "=", sig, ignoreCase);
    AddComparison<Cmp::Lt>(w, "<", sig, ignoreCase);
    AddComparison<Cmp::Gt>(w, ">", sig, ignoreCase);
    AddComparison<Cmp::Le>(w, "<=", sig, ignoreCase);
    AddComparison<Cmp::Ge>(w, ">=", sig, ignoreCase);
  }

  // NOT binds looser than the comparisons and tighter than AND, so NOT a = b AND c reads as (NOT
  // (a = b)) AND c.
  AddOperator(w, "NOT", "B", VK::vkBoolean, Not, kPrecedenceNot);
  AddOperator(w, "AND", "BB", VK::vkBoolean, And, kPrecedenceAnd);
  AddOperator(w, "OR", "BB", VK::vkBoolean, Or, kPrecedenceOr);

  // Two overloads under one name, told apart by the kind of the first argument. Width and decimals
  // are optional, so both routines look at argCount before reading them.
  w.Add(Function::MakeFunction("STR", "Converts a number to text: STR(number[, width[, decimals]])", "FII", 1,
                               VK::vkString, StrFloat));
  w.Add(Function::MakeFunction("STR", "Converts a number to text: STR(number[, width[, decimals]])", "III", 1,
                               VK::vkString, StrInteger));
  w.Add(Function::MakeFunction("DTOS", "Converts a date to text yyyymmdd: DTOS(date)", "D", 1, VK::vkString, Dtos));
  w.Add(Function::MakeFunction("SUBSTR", "Part of a text: SUBSTR(text, start, count)", "SII", 3, VK::vkString,
                               Substr));
  w.Add(Function::MakeFunction("UPPERCASE", "Text in upper case: UPPERCASE(text)", "S", 1, VK::vkString,
                               ChangeCase<true>));
  w.Add(Function::MakeFunction("LOWERCASE", "Text in lower case: LOWERCASE(text)", "S", 1, VK::vkString,
                               ChangeCase<false>));
  w.Add(Function::MakeFunction("UPPER", "Text in upper case: UPPER(text)", "S", 1, VK::vkString, ChangeCase<true>));
  w.Add(Function::MakeFunction("LOWER", "Text in lower case: LOWER(text)", "S", 1, VK::vkString, ChangeCase<false>));
}

}  // namespace dbf
