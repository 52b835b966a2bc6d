/*
 * Formats a date-time by a pattern of letters, with French day and month names. The value is split
 * once into calendar and clock parts, then Append walks the pattern, measuring each run of a
 * letter and writing the matching part. Letters that stand for a whole format call Append again
 * with that format. Characters without a meaning are copied as they are.
 */
#include "exports/date_time_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/regional.h"
#include "platform/text.h"

namespace exports {
namespace {

constexpr const char* kShortDays[] = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
constexpr const char* kLongDays[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
// Accented letters are single bytes. The literal is broken after \xE9 because a following "c"
// would be read as another hexadecimal digit of the escape.
constexpr const char* kShortMonths[] = {"janv.", "f\xE9vr.", "mars", "avr.", "mai", "juin",
                                        "juil.", "ao\xFBt", "sept.", "oct.", "nov.", "d\xE9" "c."};
constexpr const char* kLongMonths[] = {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin",
                                       "juillet", "ao\xFBt", "septembre", "octobre", "novembre", "d\xE9" "cembre"};
constexpr const char* kLongDateFormat = "dddd d mmmm yyyy";
constexpr const char* kShortTimeFormat = "hh:nn";
constexpr const char* kLongTimeFormat = "hh:nn:ss";

struct Parts {
  int year, month, day, weekday, hour, minute, second, millisecond;
};

Parts Split(double dateTime) {
  Parts p{};
  platform::Date d = platform::DecodeDate(dateTime);
  p.year = d.year;
  p.month = d.month;
  p.day = d.day;
  // 30/12/1899 (day 0) was a Saturday.
  long long days = static_cast<long long>(std::floor(dateTime));
  // Gives 0 for Sunday, matching the name tables: day 0 gives 6, Saturday, and day 1 gives 0. The
  // second modulo keeps days before 1899-12-30 in range: day -8 gives -2, then 5, Friday.
  p.weekday = static_cast<int>(((days + 6) % 7 + 7) % 7);
  platform::DecodeTime(dateTime, p.hour, p.minute, p.second, p.millisecond);
  return p;
}

void Number(std::string& out, int value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", digits, value);
  out += buf;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (platform::AsciiUpper(s[i]) != platform::AsciiUpper(prefix[i])) return false;
  return true;
}

void Append(std::string& out, std::string_view pattern, const Parts& p, int depth);

void Append(std::string& out, std::string_view pattern, const Parts& p, int depth) {
  if (depth > 2) return;  // nested formats (ddddd, c, t) go at most two levels deep
  char last = ' ';
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    char token = platform::AsciiUpper(c);
    if (token >= 'A' && token <= 'Z') {
      // An "m" whose last preceding letter was an hour means minutes. In "hh:mm" the colon leaves
      // `last` alone, so "mm" is minutes; in "dd/mm" it is the month.
      if (token == 'M' && last == 'H') token = 'N';
      last = token;
    }
    size_t count = 1;
    auto runOf = [&](char ch) {
      while (i + count < pattern.size() && platform::AsciiUpper(pattern[i + count]) == ch) ++count;
    };
    switch (token) {
      case 'Y':
        runOf('Y');
        if (count <= 2) Number(out, p.year % 100, 2);
        else Number(out, p.year, 4);
        break;
      case 'M':
        runOf('M');
        if (count == 1) Number(out, p.month, 1);
        else if (count == 2) Number(out, p.month, 2);
        else if (count == 3) out += kShortMonths[p.month - 1];
        else out += kLongMonths[p.month - 1];
        break;
      case 'N':
        // Uses the letter actually written, because minutes may come from "n" or from a
        // reinterpreted "m".
        runOf(platform::AsciiUpper(c));
        Number(out, p.minute, count >= 2 ? 2 : 1);
        break;
      case 'D':
        runOf('D');
        if (count == 1) Number(out, p.day, 1);
        else if (count == 2) Number(out, p.day, 2);
        else if (count == 3) out += kShortDays[p.weekday];
        else if (count == 4) out += kLongDays[p.weekday];
        else if (count == 5) Append(out, platform::kShortDateFormat, p, depth + 1);
        else Append(out, kLongDateFormat, p, depth + 1);
        break;
      case 'H':
        runOf('H');
        Number(out, p.hour, count >= 2 ? 2 : 1);
        break;
      case 'S':
        runOf('S');
        Number(out, p.second, count >= 2 ? 2 : 1);
        break;
      case 'Z':
        runOf('Z');
        // Three or more letters pad to three digits and fewer do not pad: 12 milliseconds give
        // "012" for "zzz" and "12" for "z".
        Number(out, p.millisecond, count >= 3 ? 3 : 1);
        break;
      case 'T':
        runOf('T');
        Append(out, count >= 2 ? kLongTimeFormat : kShortTimeFormat, p, depth + 1);
        break;
      case 'C':
        Append(out, platform::kShortDateFormat, p, depth + 1);
        // At exactly midnight the time is left out and only the date appears.
        if (p.hour || p.minute || p.second || p.millisecond) {
          out += ' ';
          Append(out, kLongTimeFormat, p, depth + 1);
        }
        break;
      case 'A':
        if (StartsWithNoCase(pattern.substr(i), "am/pm")) {
          out += p.hour < 12 ? "am" : "pm";
          // Steps over the whole marker, so its "m" letters are not read as months.
          count = 5;
        } else if (StartsWithNoCase(pattern.substr(i), "a/p")) {
          out += p.hour < 12 ? "a" : "p";
          count = 3;
        } else if (StartsWithNoCase(pattern.substr(i), "ampm")) {
          count = 4;  // the French settings have no AM/PM designators
        } else {
          out += c;
        }
        break;
      case '/':
        out += platform::kDateSeparator;
        break;
      case ':':
        out += platform::kTimeSeparator;
        break;
      case '\'':
      case '"': {
        // Quoted text is copied literally up to the same kind of quote. For 'h' the end is 2, one
        // character is copied and three are consumed. Without a closing quote the rest of the
        // pattern is literal.
        size_t end = pattern.find(c, i + 1);
        if (end == std::string_view::npos) end = pattern.size();
        out.append(pattern.substr(i + 1, end - i - 1));
        count = end < pattern.size() ? end - i + 1 : end - i;
        break;
      }
      default:
        out += c;
    }
    i += count;
  }
}

}  // namespace

std::string FormatDateTimePattern(std::string_view pattern, double dateTime) {
  std::string out;
  Append(out, pattern, Split(dateTime), 0);
  return out;
}

}  // namespace exports
