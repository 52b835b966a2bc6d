/*
 * Checks the byte-level text helpers: filling %s and %d from a list of strings, upper-casing, and
 * trimming. Bytes outside ASCII have to pass through untouched, since the strings may be ANSI.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Text, FillPlaceholdersPutsArgumentsInOrderAndKeepsWhatHasNone) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> args;
    const char* filled;
  };
  const Case cases[] = {
      {"Champ '%s' non trouv\xE9", {"NOM"}, "Champ 'NOM' non trouv\xE9"},
      {"Image trop grande (%d x %d pixels)", {"640", "480"}, "Image trop grande (640 x 480 pixels)"},
      {"\"%s\": %s", {"a.txt"}, "\"a.txt\": %s"},  // a missing value shows
      {"%s", {"50%d off"}, "50%d off"},           // arguments are not read again
      {"100 % et %", {"x"}, "100 % et %"},        // lone percent signs stay
      {"sans", {"x", "y"}, "sans"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillPlaceholders(c.pattern, c.args), c.filled) << c.pattern;
}

TEST(Text, CaseAndTrimTouchOnlyAsciiAndBlanks) {
  EXPECT_EQ(AsciiUpper("membres.mdx"), "MEMBRES.MDX");
  // The brace is the character right after z in ASCII, so it catches an upper bound that is one
  // too far.
  EXPECT_EQ(AsciiUpper("\xE9t\xE9 z{"), "\xE9T\xE9 Z{");  // ANSI letters are the locale's job
  EXPECT_EQ(AsciiUpper('q'), 'Q');
  EXPECT_EQ(Trim(" \tNOM + PRENOM\t "), "NOM + PRENOM");
  EXPECT_EQ(Trim(" \t "), "");
}
