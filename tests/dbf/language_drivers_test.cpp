// Language drivers: choosing a driver, driver names both ways, text conversion.
#include "dbf/language_drivers.h"

#include <gtest/gtest.h>

namespace {

// Compares driver lookups with fixed results: from code page and locale to a driver's id or name,
// from an id or name back to the code page, and text carried from one code page to another. An id
// of 0, a code page of 0 or an empty name means that nothing was found. The tests share no data,
// but the last one reads the process-wide defaults and so depends on how these were set up.
TEST(LanguageDrivers, NewTablesGetTheDriverOfTheLocale) {
  struct Case {
    int codePage;
    uint32_t locale;
    bool foxPro;
    uint8_t expected;
  };
  const Case cases[] = {
      {1252, 0x040C, false, 0x0E},  // French: second chance gives code page 850
      {1252, 0x0409, false, 0x37},  // US English
      {850, 0x040C, false, 0x0E},   {437, 0x040C, false, 0x0D},
      {1252, 0x0407, true, 0x61},   {1252, 0x0407, false, 0x61},  // only FoxPro has it
      {850, 0x0407, false, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(dbf::FindLanguageDriverForCreate(c.codePage, c.locale, c.foxPro), c.expected);
  }
  // The plain lookup has no second chance: the same pair that gave 0x0E for a new table finds
  // nothing here.
  EXPECT_EQ(dbf::FindLanguageDriver(1252, 0x040C, false), 0);
  EXPECT_EQ(dbf::LanguageDriverById(0x0E).codePage, 850);
  EXPECT_EQ(dbf::LanguageDriverById(0xFF).codePage, 0);
}

TEST(LanguageDrivers, NamesAndTheirReverse) {
  // A pair can lack a name though a new table gets a driver for it: 1252 with US English gave 0x37
  // above.
  EXPECT_EQ(dbf::LanguageDriverName(1252, 0x0409, false), "");
  EXPECT_EQ(dbf::LanguageDriverName(1252, 0x040C, false), "");
  EXPECT_EQ(dbf::LanguageDriverName(868, 0x0402, false), "BGDB868");
  EXPECT_EQ(dbf::LanguageDriverName(1252, 0x0000, false), "DBWINUS0");
  EXPECT_EQ(dbf::LanguageDriverName(850, 0x040C, false), "DB850FR0");
  EXPECT_EQ(dbf::LanguageDriverName(1252, 0x0407, true), "FOXDEWIN");
  EXPECT_EQ(dbf::LanguageDriverFromName("DB850FR0"), 0x0E);
  EXPECT_EQ(dbf::LanguageDriverFromName("DBWINUS0"), 0x57);
  EXPECT_EQ(dbf::LanguageDriverFromName("FOXDEWIN"), 0x61);
  EXPECT_EQ(dbf::LanguageDriverFromName("BGDB868"), 0x8E);
  EXPECT_EQ(dbf::LanguageDriverFromName("junk"), 0);
  EXPECT_EQ(dbf::LanguageDriverFromName(""), 0);
  // Some names carry the number in three or four digits, as DB850FR0 and DB1250CZ0 do; DBWINUS0
  // and DBHEBREW have no digits and still give a code page.
  EXPECT_EQ(dbf::CodePageFromDriverName("DBWINUS0"), 1252);
  EXPECT_EQ(dbf::CodePageFromDriverName("DBHEBREW"), 1255);
  EXPECT_EQ(dbf::CodePageFromDriverName("DB1250CZ0"), 1250);
  EXPECT_EQ(dbf::CodePageFromDriverName("DB850FR0"), 850);
  EXPECT_EQ(dbf::CodePageFromDriverName("FOXDEWIN"), 1252);
  EXPECT_EQ(dbf::CodePageFromDriverName("FOXDE437"), 437);
  EXPECT_EQ(dbf::CodePageFromDriverName("XYZ"), 0);
  // The explicit length keeps the three zero bytes in the name, which a plain literal would lose.
  EXPECT_EQ(dbf::CodePageFromDriverName(std::string_view("DB\0\0\0", 5)), 0);
}

TEST(LanguageDrivers, TranslateStringBetweenCodePages) {
  char out[16] = {};
  // A length of -1 means up to the terminating zero: 3 characters are translated, and def is not
  // reached.
  EXPECT_EQ(dbf::TranslateString(1252, 1252, "abc\0def", -1, out), 3);
  EXPECT_EQ(std::string(out), "abc");
  EXPECT_EQ(dbf::TranslateString(1252, 850, std::string("\xE9t\xE9")), "\x82t\x82");  // été
  EXPECT_EQ(dbf::TranslateString(850, 1252, std::string("\x82")), "\xE9");
  EXPECT_EQ(dbf::TranslateString(1252, 850, std::string("\x80")), "?");  // no euro in 850
  char e[2] = {'\xE9', 0};
  // With a length given, one byte is translated and the result is 1; it replaces the a left in the
  // buffer by the first call.
  EXPECT_EQ(dbf::TranslateString(1252, 850, e, 1, out), 1);
  EXPECT_EQ(out[0], '\x82');
}

TEST(LanguageDrivers, GlobalsFollowTheFrenchSystem) {
  EXPECT_EQ(dbf::Globals().DefaultOpenCodePage, 1252);
  EXPECT_EQ(dbf::Globals().DefaultCreateCodePage, 1252);
  EXPECT_EQ(dbf::Globals().DefaultCreateLocale, 0x040Cu);
  EXPECT_FALSE(dbf::Globals().InstalledCodePages.empty());
}

}  // namespace
