/*
 * Checks conversions between the ANSI, OEM and UTF-8 forms of French text, the list of installed
 * code pages, and French comparison and upper-casing. Bytes outside ASCII are mostly written as
 * escapes, so that the expected code page is explicit.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/locale.h"

using namespace platform;

TEST(CodePage, FrenchTextBetweenAnsiOemAndUtf8) {
  // The literal is split after \xE7 because a hex escape takes in every hex digit that follows,
  // and the "a" of "aise" is one.
  const std::string ansi = "Fran\xE7" "aise \xC9" "l\xE8ve";  // Française Élève in 1252
  const std::string oem = ConvertCodePage(kAnsiCodePage, kOemCodePage, ansi);
  EXPECT_EQ(oem, "Fran\x87" "aise \x90" "l\x8Ave");
  EXPECT_EQ(ConvertCodePage(kOemCodePage, kAnsiCodePage, oem), ansi);
  EXPECT_EQ(ToUtf8(kAnsiCodePage, ansi), "Française Élève");
  EXPECT_EQ(FromUtf8(kOemCodePage, "Française"), "Fran\x87" "aise");
}

TEST(CodePage, EuroHasNoPlaceInOem850) {
  EXPECT_EQ(ConvertCodePage(kAnsiCodePage, kOemCodePage, "\x80"), "?");
  EXPECT_EQ(ToUtf8(kAnsiCodePage, "\x80"), "€");
}

TEST(CodePage, InstalledListHoldsTheDriverCodePages) {
  const auto& pages = InstalledCodePages();
  for (int cp : {437, 850, 852, 866, 1250, 1251, 1252, 10000})
    EXPECT_NE(std::find(pages.begin(), pages.end(), cp), pages.end()) << cp;
  EXPECT_FALSE(IsCodePageInstalled(12345));
  // An unknown code page throws instead of returning the text unconverted.
  EXPECT_THROW(ConvertCodePage(12345, 1252, "a"), std::invalid_argument);
}

TEST(Locale, FrenchComparison) {
  // Together these two give the order eleve, ELEVE, élève.
  EXPECT_LT(AnsiCompare("eleve", "\xE9l\xE8ve", false), 0);
  EXPECT_GT(AnsiCompare("\xE9l\xE8ve", "ELEVE", false), 0);  // an accent weighs more than case
  EXPECT_EQ(AnsiCompare("DUPONT", "dupont", true), 0);
  EXPECT_NE(AnsiCompare("DUPONT", "dupont", false), 0);
  EXPECT_EQ(AnsiUpperCase("s\xE9nior"), "S\xC9NIOR");
}
