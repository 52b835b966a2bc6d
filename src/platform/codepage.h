// Code pages, through ICU. The program behaves as on a French Windows whatever the
// machine's locale: ANSI code page 1252, OEM code page 850.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kAnsiCodePage = 1252;
constexpr int kOemCodePage = 850;

// True when text in `codePage` can be converted (ICU knows a converter for it).
bool IsCodePageInstalled(int codePage);
// The code pages of the language-driver world that this system can convert, ascending.
const std::vector<int>& InstalledCodePages();

// Converts bytes from one code page to another; characters without a place in the target
// become '?'. Equal code pages copy. Throws std::invalid_argument for an unknown code page.
std::string ConvertCodePage(int fromCodePage, int toCodePage, std::string_view bytes);

// Between a code page and UTF-8 / UTF-16.
std::string ToUtf8(int codePage, std::string_view bytes);
std::string FromUtf8(int codePage, std::string_view utf8);
std::u16string ToUtf16(int codePage, std::string_view bytes);
std::string FromUtf16(int codePage, std::u16string_view text);

// Convenience for the program's own (ANSI) strings.
inline std::string AnsiToUtf8(std::string_view bytes) { return ToUtf8(kAnsiCodePage, bytes); }
inline std::string Utf8ToAnsi(std::string_view utf8) { return FromUtf8(kAnsiCodePage, utf8); }

}  // namespace platform
