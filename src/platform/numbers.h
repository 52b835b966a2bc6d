// Numbers as text with the dot, whatever the process locale. Qt's start-up calls
// setlocale(LC_ALL, "") from the desktop's settings, so on a French desktop printf's %f and
// strtod use the comma: a numeric field, an index key or a JSON number written through them
// would hold "80,00", which other readers take as garbage. Every number the program writes to
// or reads from a file goes through these (std::to_chars / std::from_chars), and the regional
// layer builds its fixed French formats on them; nothing else in the program may depend on
// LC_NUMERIC, LC_TIME, LC_COLLATE or LC_CTYPE (classification is ASCII, collation is ICU's).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// printf's "%.*f": fixed notation, `decimals` places (0..60), '.' as the point; "inf"/"nan"
// for those values.
std::string FormatFixedPoint(double value, int decimals);
// printf's "%.*e": d.ddde±XX with `decimals` digits after the point.
std::string FormatScientific(double value, int decimals);
// printf's "%.*g" with `precision` significant digits.
std::string FormatGeneral(double value, int precision);

// A whole text as a finite number: optional sign ('+' or '-'), digits with an optional '.'
// and fraction, optional exponent. No blanks, no other characters, no "inf"/"nan".
std::optional<double> ParseDotDecimal(std::string_view text);

// The longest number at the start of `text` after leading blanks, as strtod reads one
// (sign, digits, '.', exponent), with `decimalSeparator` standing for the point. Sets
// `used` to the characters read, 0 when no number starts there.
std::optional<double> ParseLeadingDecimal(std::string_view text, char decimalSeparator, size_t* used = nullptr);

constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// Blank, tab, line feed, vertical tab, form feed, carriage return: isspace in the C locale.
constexpr bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// While it lives, the calling thread's C library formats numbers in the C locale (uselocale),
// whatever the process locale: for a library we link that prints its numbers with printf
// (libxlsxwriter writes a cell's 50.91 as "50,91" on a French desktop). Other threads and the
// rest of the locale are untouched.
class CNumbersInThisThread {
 public:
  CNumbersInThisThread();
  ~CNumbersInThisThread();
  CNumbersInThisThread(const CNumbersInThisThread&) = delete;
  CNumbersInThisThread& operator=(const CNumbersInThisThread&) = delete;

 private:
  void* c_ = nullptr;       // locale_t
  void* earlier_ = nullptr;  // locale_t
};

}  // namespace platform
