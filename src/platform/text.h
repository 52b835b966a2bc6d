// Text helpers every layer's messages and names use. Bytes outside ASCII are left alone:
// names in files are ASCII, and the case of accented ANSI letters belongs to locale.h.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

char AsciiUpper(char c);
std::string AsciiUpper(std::string_view s);

// The system's English text for an errno value ("No space left on device"), whatever the
// desktop's language: the engines' messages around it are English too, and strerror would
// follow LC_MESSAGES.
std::string SystemErrorText(int code);

// Without the blanks and tabs at both ends.
std::string Trim(std::string_view s);

// A line of a text file the user may edit: without the blanks, tabs and carriage return at
// both ends, and its fields between `separator`s, each trimmed likewise.
std::string_view TrimLine(std::string_view s);
std::vector<std::string_view> SplitLine(std::string_view line, char separator);

// `pattern` with each %s or %d replaced, in order, by the next of `args`. A conversion left
// without an argument stays as written, so a missing value shows instead of vanishing.
std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace platform
