/*
 * Converts between command-line text, the compact forms used inside the program and JSON. Dates
 * are held as eight digits: DateOption strips the hyphens on the way in and DateJson puts them
 * back on the way out. Text that fails a check ends in a UsageError, while Today and TimeNow read
 * the platform clock and share Digits for their zero padding.
 */
#include "admin/attendance_support.h"

#include "club/grade_rules.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace admin::attendance {

int32_t MemberOption(const std::string& text) {
  // The length and digit tests run first, so std::stoll only sees one to ten digits and cannot
  // overflow; 2147483648 passes them and is stopped by the upper bound, which keeps the cast
  // exact.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(text) < 1 || std::stoll(text) > 2147483647)
    throw UsageError("--member takes a record number, not \"" + text + "\"");
  return static_cast<int32_t>(std::stoll(text));
}

std::string DateOption(const std::string& text, const char* option) {
  std::string compact;
  // "2026-09-01" becomes "20260901"; any other shape leaves compact empty for IsDate to judge.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-')
    compact = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
  if (!club::IsDate(compact)) throw UsageError(std::string(option) + " takes a date YYYY-MM-DD, not \"" + text + "\"");
  return compact;
}

namespace {
// `n` in `width` digits, zeros on the left, written into `out`.
void Digits(int n, int width, char* out) {
  // Fills from the right, so 7 in two digits gives "07"; no terminator is written.
  for (int i = width - 1; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
}
}  // namespace

std::string Today() {
  const platform::Date d = platform::DecodeDate(platform::Today());
  char text[9] = {};
  Digits(d.year, 4, text);
  Digits(d.month, 2, text + 4);
  Digits(d.day, 2, text + 6);
  return std::string(text, 8);
}

std::string TimeNow() {
  int h = 0, m = 0, s = 0, ms = 0;
  platform::DecodeTime(platform::Now(), h, m, s, ms);
  char text[6] = {0, 0, ':', 0, 0, 0};
  Digits(h, 2, text);
  Digits(m, 2, text + 3);
  return std::string(text, 5);
}

std::string DateJson(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return "null";
  return JsonString(yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2));
}

std::string PresenceJson(int cp, const club::PresenceRow& r) {
  return "{\"row\":" + std::to_string(r.row) + ",\"member\":" + std::to_string(r.member) + ",\"name\":" +
         JsonString(platform::ToUtf8(cp, r.fingerprint.surname) + " " + platform::ToUtf8(cp, r.fingerprint.firstName)) +
         ",\"class\":" + JsonString(r.className) + ",\"date\":" + DateJson(r.day) + ",\"time\":" + JsonString(r.time) +
         "}";
}

}  // namespace admin::attendance
