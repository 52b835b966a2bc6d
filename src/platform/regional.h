// The fixed French regional settings the program runs with, whatever the machine says:
// comma as decimal separator, no thousands grouping in the general number format,
// dates dd/MM/yyyy, times HH:mm:ss. Date-times are counted in days since 30/12/1899
// (the fraction is the time of day), as the table formats and the expression language do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr char kDecimalSeparator = ',';
constexpr char kDateSeparator = '/';
constexpr char kTimeSeparator = ':';
constexpr const char* kShortDateFormat = "dd/MM/yyyy";
constexpr const char* kLongTimeFormat = "HH:mm:ss";

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

bool IsValidDate(int year, int month, int day);
// Days since 30/12/1899 for a valid date.
double EncodeDate(int year, int month, int day);
// Date-times a calendar date exists for: 01/01/0001 to 31/12/9999 (not NaN nor infinite).
bool IsValidDateTime(double dateTime);
// Both throw std::range_error for a value IsValidDateTime refuses (read from a damaged file).
Date DecodeDate(double dateTime);
// Seconds since midnight as a fraction of a day.
double EncodeTime(int hour, int minute, int second, int millisecond = 0);
void DecodeTime(double dateTime, int& hour, int& minute, int& second, int& millisecond);
// Julian day number (the count dBase stores in binary date-times) and back.
int64_t DateTimeToJulianDay(double dateTime);
double JulianDayToDateTime(int64_t julianDay);

// "62,8575", "1E20", "-0,5": the general format with up to 15 significant digits.
std::string FormatFloat(double value);
// Fixed notation with `decimals` places and the comma: FormatFixed(1.5, 2) = "1,50".
std::string FormatFixed(double value, int decimals);
// "dd/MM/yyyy", "HH:mm:ss", and both ("dd/MM/yyyy HH:mm:ss", time left out at midnight).
std::string FormatDate(double dateTime);
std::string FormatTime(double dateTime);
std::string FormatDateTime(double dateTime);

// Parsers of the program's text conversions. Surrounding blanks are allowed; anything else
// that does not fit gives nullopt.
std::optional<double> ParseFloat(std::string_view text);  // comma decimal, optional exponent
std::optional<int64_t> ParseInteger(std::string_view text);  // decimal or $hex
// "d/m/yyyy" (two-digit years: 00-49 → 20xx, 50-99 → 19xx); also an optional time after a blank.
std::optional<double> ParseDate(std::string_view text);
std::optional<double> ParseDateTime(std::string_view text);

// Today's date (local time) and the current time as date-time values.
double Now();
double Today();

}  // namespace platform
