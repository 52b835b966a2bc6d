// Locale comparison of ANSI texts for the string comparison operators, without heap
// allocation once warmed up (the platform's general comparison allocates on every call).
// Same rules as the platform's: the user's default locale at tertiary strength, full case
// folding first when case is ignored.
#pragma once

namespace dbf {

// Compares two zero-terminated texts in code page 1252: <0, 0, >0.
int CompareAnsiTexts(const char* a, const char* b, bool ignoreCase);

}  // namespace dbf
