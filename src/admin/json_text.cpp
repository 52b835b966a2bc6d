/*
 * Writes UTF-8 text as JSON string literals, copying unescaped runs whole and taking the
 * replacement for each other byte from a table built once, on first use.
 */
#include "admin/json_text.h"

#include <array>
#include <cstdio>

namespace admin {
namespace {

struct Escapes {
  std::array<std::array<char, 8>, 0x60> text{};  // indexed by the byte, up to the backslash
  // A length of 0 means the byte needs no escape, which is why the array starts zeroed.
  std::array<unsigned char, 0x60> length{};
  Escapes() {
    for (unsigned c = 0; c < 0x20; ++c) length[c] = static_cast<unsigned char>(
        std::snprintf(text[c].data(), text[c].size(), "\\u%04x", c));
    auto set = [&](unsigned char c, const char* e) {
      length[c] = static_cast<unsigned char>(std::snprintf(text[c].data(), text[c].size(), "%s", e));
    };
    set('\n', "\\n");
    set('\r', "\\r");
    set('\t', "\\t");
    set('"', "\\\"");
    set('\\', "\\\\");
  }
};

const Escapes& Table() {
  static const Escapes escapes;
  return escapes;
}

}  // namespace

std::string_view JsonEscape(unsigned char c) {
  if (c >= 0x60) return {};
  const Escapes& e = Table();
  return std::string_view(e.text[c].data(), e.length[c]);
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  size_t clean = 0;  // start of the run copied as it is
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below 0x20.
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // For a"b the quote at 1 sends out a, then its escape, and the next run starts at 2.
    out.append(utf8, clean, i - clean);
    out += JsonEscape(c);
    clean = i + 1;
  }
  out.append(utf8, clean, utf8.size() - clean);
  out += '"';
}

std::string JsonString(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  AppendJsonString(out, utf8);
  return out;
}

}  // namespace admin
