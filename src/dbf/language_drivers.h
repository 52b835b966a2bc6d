// Language drivers: the one-byte ID (or dBase VII name) a table uses to name the code page
// and locale of its text, the choice of a driver for a new table, the process-wide code
// page settings, and text conversion between code pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

struct LanguageDriver {
  int codePage = 0;       // 0: unused ID
  uint32_t locale = 0;    // Windows locale identifier
  const char* suffix = "";  // two or three letters of dBase VII driver names; "" for none
};

// The entry of `id` (every ID has one; unused ones are all zero).
const LanguageDriver& LanguageDriverById(uint8_t id);
// ID 0 and 0x05-0x5D are dBase drivers; the others FoxPro drivers.
bool IsFoxProDriver(uint8_t id);

// The driver of a code page (0 = any) and locale; prefers the dBase family unless
// `isFoxPro` and a FoxPro driver matches. 0 when none matches.
uint8_t FindLanguageDriver(int codePage, uint32_t locale, bool isFoxPro);
// As table creation does it: with `codePage`, then again with any code page.
uint8_t FindLanguageDriverForCreate(int codePage, uint32_t locale, bool isFoxPro);
// dBase VII driver name ("DBWINUS0", "FOXDEWIN", "BGDB868"); empty when no suffix.
std::string LanguageDriverName(int codePage, uint32_t locale, bool isFoxPro);
// The ID a driver name stands for; 0 when none.
uint8_t LanguageDriverFromName(std::string_view name);
// The code page a dBase VII table's driver name (header bytes 32..63) names; 0 when none.
int CodePageFromDriverName(std::string_view name);

// Process-wide code-page settings.
struct DbfGlobals {
  int DefaultOpenCodePage;    // the ANSI code page (1252)
  int DefaultCreateCodePage;  // the ANSI code page (1252)
  uint32_t DefaultCreateLocale;  // the user's locale (0x040C)
  std::vector<int> InstalledCodePages;
  std::string ComputerName;   // at most 261 characters
};
DbfGlobals& Globals();

// Converts `length` bytes (-1: up to the terminating zero) of `source` from one code page
// to another into `dest`, writing at most `length` bytes. Equal code pages copy. Returns
// the bytes written (the length, for single-byte code pages). Characters without a place in the target become '?'; an unknown code page
// copies unchanged.
int32_t TranslateString(int fromCodePage, int toCodePage, const char* source, int32_t length, char* dest);
// The same for whole strings (the result may differ in length for multi-byte code pages).
std::string TranslateString(int fromCodePage, int toCodePage, std::string_view source);

}  // namespace dbf
