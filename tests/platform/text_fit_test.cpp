#include "platform/text_fit.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

using namespace platform;

struct FitCase {
  const char* typed;
  const char* forOem850;   // through 1252 then 850, as the member table stores it
  const char* forAnsiOnly; // through 1252 alone
};

// Text pasted from a word processor into boxes bound to the member table.
const FitCase kFitCases[] = {
    {"L’ADOUR", "L'ADOUR", "L’ADOUR"},
    {"‘oui’ ‚x‛ ʼ", "'oui' 'x' '", "‘oui’ ‚x' '"},
    {"lefèvre-œil ŒUVRE", "lefèvre-oeil OEUVRE", "lefèvre-œil ŒUVRE"},
    {"“Judo” „club‟", "\"Judo\" \"club\"", "“Judo” „club\""},
    {"« Karaté »", "« Karaté »", "« Karaté »"},  // both pages have the guillemets
    {"2010–2012 — fin ‐ −", "2010-2012 - fin - -", "2010–2012 — fin - -"},
    {"etc…", "etc...", "etc…"},
    {"12,50 €", "12,50 EUR", "12,50 €"},
    {"n°\u00A03\u202F!", "n°\u00A03 !", "n°\u00A03 !"},  // 850 and 1252 hold the no-break space
    {"ÉÀÇÜ äöß ñ", "ÉÀÇÜ äöß ñ", "ÉÀÇÜ äöß ñ"},
    {"", "", ""},
};

TEST(FitText, CharactersTheCodePagesLackTakeTheirStandIns) {
  for (const FitCase& c : kFitCases) {
    FittedText oem = FitTextToCodePages(c.typed, {kAnsiCodePage, kOemCodePage});
    EXPECT_TRUE(oem.ok()) << c.typed;
    EXPECT_EQ(oem.text, c.forOem850) << c.typed;
    // What is left converts to the table's bytes without a single "?".
    EXPECT_EQ(FromUtf8(kOemCodePage, oem.text).find('?'), std::string::npos) << c.typed;
    FittedText ansi = FitTextToCodePages(c.typed, {kAnsiCodePage});
    EXPECT_TRUE(ansi.ok()) << c.typed;
    EXPECT_EQ(ansi.text, c.forAnsiOnly) << c.typed;
  }
}

TEST(FitText, ACharacterWithoutAStandInIsNamedAndStopsTheText) {
  struct Refusal {
    const char* typed;
    char32_t refused;
    const char* fittedBefore;
  };
  const Refusal refusals[] = {
      {"Łódź", U'Ł', ""},
      {"Jérôme 李", U'李', "Jérôme "},
      {"Ÿ", U'Ÿ', ""},  // in 1252, not in 850
      {"a\xFF" "b", U'\uFFFD', "a"},  // not UTF-8
      {"L’Œil 😀", U'😀', "L'OEil "},
  };
  for (const Refusal& r : refusals) {
    FittedText fitted = FitTextToCodePages(r.typed, {kAnsiCodePage, kOemCodePage});
    EXPECT_FALSE(fitted.ok()) << r.typed;
    EXPECT_EQ(fitted.refused, r.refused) << r.typed;
    EXPECT_EQ(fitted.text, r.fittedBefore) << r.typed;
  }
  EXPECT_EQ(CodePointName(U'Ł'), "U+0141");
  EXPECT_EQ(CodePointName(U'😀'), "U+1F600");
  EXPECT_EQ(Utf8Of(U'Ł'), "Ł");
}

TEST(FitText, AskingTheTargetOnlyAboutCharactersOutsideAscii) {
  std::u32string asked;
  FittedText fitted = FitText("Aé’z", [&asked](char32_t c) {
    asked += c;
    return c == U'é';
  });
  EXPECT_EQ(fitted.text, "Aé'z");
  EXPECT_EQ(asked, U"é’");
}
