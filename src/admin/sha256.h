// SHA-256 of a byte string, as lower-case hex (binary memo fingerprints in dumps).
#pragma once

#include <string>
#include <string_view>

namespace admin {

std::string Sha256Hex(std::string_view data);

}  // namespace admin
