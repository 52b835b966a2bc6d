// Locales and locale-aware comparison. Windows locale identifiers (LCIDs) are kept as the
// table files store them; ICU collators stand in for the system's comparison.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr uint32_t kUserDefaultLocale = 0x040C;  // French (France)

// ICU locale name for a Windows locale identifier ("fr_FR" for 0x040C); empty when unknown.
std::string IcuLocaleName(uint32_t lcid);
// True when `lcid` names a locale this system can compare in.
bool IsLocaleInstalled(uint32_t lcid);

// Case-sensitive, accent-sensitive comparison in a locale, as the system's plain string
// comparison does: <0, 0, >0. Falls back to code-unit order for an unknown locale.
int CompareInLocale(uint32_t lcid, std::u16string_view a, std::u16string_view b);

// Comparison of program strings in the user's locale, ignoring case when asked (the
// program's "AnsiCompareText" / "AnsiCompareStr"). Arguments are ANSI (code page 1252).
int AnsiCompare(std::string_view a, std::string_view b, bool ignoreCase);

// Upper/lower case of ANSI text with the French locale's rules (é → É).
std::string AnsiUpperCase(std::string_view ansi);
std::string AnsiLowerCase(std::string_view ansi);

}  // namespace platform
