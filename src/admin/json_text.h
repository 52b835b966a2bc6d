// JSON text as the commands write it.
#pragma once

#include <string>

namespace admin {

// JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& utf8);

}  // namespace admin
