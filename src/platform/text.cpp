/*
 * Small text helpers with no shared state, each result depending on the arguments alone. SplitLine
 * cuts a line at its separators and cleans each piece with TrimLine; both return views into the
 * caller's buffer, which must outlive them. The other string functions return strings of their
 * own.
 */
#include "platform/text.h"

#include <string.h>

namespace platform {

std::string SystemErrorText(int code) {
  const char* text = strerrordesc_np(code);
  return text ? text : "system error " + std::to_string(code);
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::string_view TrimLine(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string_view> SplitLine(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = line.find(separator);
    // Without a separator left, `at` is npos and substr takes the whole rest. "a;;b" gives "a", ""
    // and "b"; an empty line gives one empty part.
    parts.push_back(TrimLine(line.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    line.remove_prefix(at + 1);
  }
}

std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size());
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool conversion = pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd');
    if (conversion && next != args.end()) {
      // The argument is copied without being scanned, so a "%s" inside it stays as text.
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace platform
