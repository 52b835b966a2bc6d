// JSON text as the commands write it.
#pragma once

#include <string>
#include <string_view>

namespace admin {

// JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& utf8);
// The same literal appended to `out`.
void AppendJsonString(std::string& out, std::string_view utf8);
// The escape of one byte below 0x20, '"' or '\\' (empty for any other byte).
std::string_view JsonEscape(unsigned char c);

}  // namespace admin
