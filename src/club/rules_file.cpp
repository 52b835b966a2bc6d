/*
 * Reads a user-edited rules file whole and tells three outcomes apart: no such file, a file that
 * cannot be used, and its text.
 */
#include "club/rules_file.h"

#include <fstream>
#include <iterator>

namespace club {

std::optional<std::string> ReadRulesFile(const std::filesystem::path& path, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  why->clear();
  if (!std::filesystem::is_regular_file(path, ec)) {
    *why = "is not a file";
    return std::string();
  }
  if (std::filesystem::file_size(path, ec) > (1u << 20) && !ec) {
    *why = "is far too large for a rules file";
    return std::string();
  }
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), {});
  // A failed open sets the stream's fail state without end of file, and so ends up here.
  if (!in && !in.eof()) {
    *why = "cannot be read";
    return std::string();
  }
  return text;
}

}  // namespace club
