/*
 * Converts numbers, dates and times to and from text in the French form. A date-time is a double:
 * whole days since 30/12/1899, plus the time of day as a fraction. Calendar dates pass through a
 * day count from 1970, shifted by a fixed offset. Decoding, and the date and time formatting built
 * on it, throws std::range_error outside years 1 to 9999, while the parsers return nullopt for
 * text they refuse. Numbers are formatted and parsed with a dot by the locale-independent
 * functions, and the separator is exchanged here.
 */
#include "platform/regional.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <cstdio>
#include <ctime>

#include "platform/numbers.h"

namespace platform {
namespace {

constexpr int64_t kJulianDayOfZero = 2415019;  // 30/12/1899

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last, where it shifts no other month.
  y -= m <= 2;
  // Division truncates towards zero; the adjustment makes it round down, so yoe stays within
  // 0..399 for negative years too.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

Date CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. On the last day of an era, doe = 146096
  // becomes 145999, which still gives year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March = 0, so 10 and 11 are January and February, for which the next line adds
  // the year back.
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return Date{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Comes to -25569, so 01/01/1970 is encoded as 25569.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // days 1970 → 1899-12-30 (negative)

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Takes at most maxDigits digits off the front of `s` and leaves the rest to the caller: "123/"
// read with 2 gives 12, and the "3" left over then fails the separator test. Without a digit, `s`
// and `out` are unchanged.
bool ReadNumber(std::string_view& s, int& out, int maxDigits) {
  int n = 0, digits = 0;
  while (!s.empty() && IsAsciiDigit(s.front()) && digits < maxDigits) {
    n = n * 10 + (s.front() - '0');
    s.remove_prefix(1);
    ++digits;
  }
  if (digits == 0) return false;
  out = n;
  return true;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int limit = days[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= limit;
}

// Does not check its arguments: a date from outside goes through IsValidDate first, as in
// ParseDate.
double EncodeDate(int year, int month, int day) {
  return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                             kEpochOffset);
}

namespace {

// 01/01/0001 and the day after 31/12/9999, in days since 30/12/1899.
constexpr double kFirstDay = -693593.0;
// Exclusive, so that any time of day on 31/12/9999 is still accepted.
constexpr double kEndDay = 2958466.0;

void RequireValid(double dateTime) {
  if (!IsValidDateTime(dateTime))
    throw std::range_error("a stored date-time (" + std::to_string(dateTime) +
                           ") lies outside 01/01/0001 to 31/12/9999: the file holding it is damaged");
}

}  // namespace

// NaN fails both comparisons and is refused, which keeps it from the integer conversions in the
// decoders.
bool IsValidDateTime(double dateTime) { return dateTime >= kFirstDay && dateTime < kEndDay; }

Date DecodeDate(double dateTime) {
  RequireValid(dateTime);
  // The small addition lifts a value that rounding left just under a whole day: 44999.9999999995
  // counts as day 45000.
  auto days = static_cast<int64_t>(std::floor(dateTime + 1e-9));
  return CivilFromDays(days + kEpochOffset);
}

double EncodeTime(int hour, int minute, int second, int millisecond) {
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

void DecodeTime(double dateTime, int& hour, int& minute, int& second, int& millisecond) {
  RequireValid(dateTime);
  // Time runs forward from the day below, for negative values too: -1.25 is 18:00 on day -2, that
  // is 28/12/1899.
  double fraction = std::fabs(dateTime - std::floor(dateTime));
  auto ms = static_cast<int64_t>(std::llround(fraction * 86400000.0));
  // Rounding to the millisecond can reach a full day; the cap keeps the hour at 23 at most.
  if (ms >= 86400000) ms = 86400000 - 1;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  millisecond = static_cast<int>(ms % 1000);
}

int64_t DateTimeToJulianDay(double dateTime) {
  return static_cast<int64_t>(std::floor(dateTime + 1e-9)) + kJulianDayOfZero;
}

double JulianDayToDateTime(int64_t julianDay) { return static_cast<double>(julianDay - kJulianDayOfZero); }

std::string FormatFloat(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  std::string s = FormatScientific(value, 14);  // d.dddddddddddddde±XX: 15 significant digits
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  auto e = s.find('e');
  // from_chars refuses a leading '+', so it is skipped; a '-' is kept.
  const char* exponentText = s.c_str() + e + 1 + (s[e + 1] == '+' ? 1 : 0);
  int exponent = 0;
  std::from_chars(exponentText, s.c_str() + s.size(), exponent);
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  // 1e15 gives "1E15" and 0.000001 gives "1E-6"; 0.00001 is still written out as "0,00001".
  if (exponent >= 15 || exponent < -5) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += kDecimalSeparator + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    out = "0";
    out += kDecimalSeparator;
    // For 0.00012 the exponent is -4: three zeros, then "12", give "0,00012".
    out += std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    // 1234.5 has digits "12345" and exponent 3, so four digits go before the separator; 1200 has
    // only "12" and is padded with two zeros.
    auto intLen = static_cast<size_t>(exponent + 1);
    if (digits.size() <= intLen) {
      out = digits + std::string(intLen - digits.size(), '0');
    } else {
      out = digits.substr(0, intLen) + kDecimalSeparator + digits.substr(intLen);
    }
  }
  return negative ? "-" + out : out;
}

std::string FormatFixed(double value, int decimals) {
  std::string s = FormatFixedPoint(value, decimals);
  for (char& c : s)
    if (c == '.') c = kDecimalSeparator;
  // A small negative value can round to zero: -0.004 with 2 decimals gives "-0,00", which loses
  // its sign here.
  if (s == "-0" || (s.rfind("-0,", 0) == 0 && s.find_first_not_of("-0,") == std::string::npos)) s.erase(0, 1);
  return s;
}

std::string FormatDate(double dateTime) {
  Date d = DecodeDate(dateTime);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

std::string FormatTime(double dateTime) {
  int h, m, s, ms;
  DecodeTime(dateTime, h, m, s, ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
  return buf;
}

std::string FormatDateTime(double dateTime) {
  std::string out = FormatDate(dateTime);
  double fraction = dateTime - std::floor(dateTime);
  // Midnight is written as the date alone, and ParseDateTime reads such text back as midnight.
  if (fraction > 1e-9) out += " " + FormatTime(dateTime);
  return out;
}

std::optional<double> ParseFloat(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.empty()) return std::nullopt;
  std::string c;
  c.reserve(s.size());
  for (char ch : s) {
    if (ch == kDecimalSeparator)
      c += '.';
    else if (ch == '.')
      return std::nullopt;  // the French settings know only the comma
    else if (IsAsciiDigit(ch) || ch == '+' || ch == '-' || ch == 'e' || ch == 'E')
      c += ch;
    else
      return std::nullopt;
  }
  // The loop checks only which characters occur; their order is settled here, so "1-2" gets this
  // far and is refused.
  return ParseDotDecimal(c);
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char ch : s) {
    int digit;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f')
      digit = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F')
      digit = ch - 'A' + 10;
    else
      return std::nullopt;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (v > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
  }
  if (!negative && v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  // Negated while unsigned, because the magnitude of INT64_MIN does not fit in int64_t.
  return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

std::optional<double> ParseDate(std::string_view text) {
  std::string_view s = Trim(text);
  int day, month, year;
  if (!ReadNumber(s, day, 2) || s.empty() || s.front() != kDateSeparator) return std::nullopt;
  s.remove_prefix(1);
  if (!ReadNumber(s, month, 2)) return std::nullopt;
  if (s.empty()) {
    Date today = DecodeDate(Today());
    year = today.year;
  } else {
    if (s.front() != kDateSeparator) return std::nullopt;
    s.remove_prefix(1);
    size_t before = s.size();
    if (!ReadNumber(s, year, 4)) return std::nullopt;
    // The number of digits typed decides, not the value: "49" is 2049 and "50" is 1950, but "0049"
    // stays year 49.
    if (before - s.size() <= 2) year += year < 50 ? 2000 : 1900;
  }
  if (!s.empty() || !IsValidDate(year, month, day)) return std::nullopt;
  return EncodeDate(year, month, day);
}

std::optional<double> ParseDateTime(std::string_view text) {
  std::string_view s = Trim(text);
  auto blank = s.find(' ');
  auto date = ParseDate(s.substr(0, blank));
  if (!date) return std::nullopt;
  if (blank == std::string_view::npos) return date;
  // Minutes and seconds may be left out: "01/02/2024 14" is 14:00:00.
  std::string_view t = Trim(s.substr(blank));
  int h = 0, m = 0, sec = 0;
  if (!ReadNumber(t, h, 2)) return std::nullopt;
  if (!t.empty() && t.front() == kTimeSeparator) {
    t.remove_prefix(1);
    if (!ReadNumber(t, m, 2)) return std::nullopt;
    if (!t.empty() && t.front() == kTimeSeparator) {
      t.remove_prefix(1);
      if (!ReadNumber(t, sec, 2)) return std::nullopt;
    }
  }
  if (!t.empty() || h > 23 || m > 59 || sec > 59) return std::nullopt;
  return *date + EncodeTime(h, m, sec);
}

// Local time in whole seconds; Today, and the year ParseDate supplies for "5/3", follow from it.
double Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec);
}

double Today() { return std::floor(Now()); }

}  // namespace platform
