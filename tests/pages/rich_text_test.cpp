// Reading the rich text a results memo may hold, as one table of cases: what each input
// prints, run by run. A run reads text{flags/size[/family][/#colour]}; paragraphs are
// separated by " | " and start with their alignment (L, C, R).
#include <gtest/gtest.h>

#include <cstdio>

#include "pages/rich_text.h"
#include "platform/numbers.h"

namespace {

using pages::Align;
using pages::ParseRichText;

// Turns the parsed paragraphs into one line to compare with the table. Flags come in the order b,
// i, u, so bold italic text x at 15 points gives x{bi/15}.
std::string Describe(const std::vector<pages::RichParagraph>& paragraphs) {
  std::string out;
  for (const auto& p : paragraphs) {
    // Works for empty paragraphs too: each one adds at least its alignment letter, so `out` is
    // empty only before the first.
    if (!out.empty()) out += " | ";
    out += p.align == Align::kLeft ? "L " : p.align == Align::kCentre ? "C " : "R ";
    for (const auto& run : p.runs) {
      // Up to six significant digits, so whole sizes print as 10 and half points as 8.5.
      const std::string size = platform::FormatGeneral(run.font.points, 6);
      out += run.text + "{" + (run.font.bold ? "b" : "") + (run.font.italic ? "i" : "") +
             (run.font.underline ? "u" : "") + "/" + size;
      // Family and colour are printed only when they differ from Arial and black, which keeps the
      // common case down to {/10}.
      if (run.font.family != "Arial") out += "/" + run.font.family;
      if (!(run.colour == pages::kBlack)) {
        // The longest text, such as /#ff0000, takes 8 characters and the closing zero.
        char colour[16];
        std::snprintf(colour, sizeof colour, "/#%02x%02x%02x", run.colour.red, run.colour.green, run.colour.blue);
        out += colour;
      }
      out += "}";
    }
  }
  return out;
}

struct Case {
  const char* name;
  // A std::string, not a pointer, because the nesting case builds its input by concatenation.
  std::string input;
  const char* printed;
};

const Case kCases[] = {
    {"plain text, every kind of line break", "Ligne 1\r\nLigne 2\nLigne 3\r", "L Ligne 1{/10} | L Ligne 2{/10} | L Ligne 3{/10}"},
    {"plain text keeps braces and backslashes", "{pas rtf} \\b x", "L {pas rtf} \\b x{/10}"},
    {"plain text keeps its empty lines", "a\n\nb", "L a{/10} | L  | L b{/10}"},
    {"what a rich-text box writes",
     "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
     "{\\*\\generator Riched20 10.0.19041;}\\viewkind4\\uc1 \r\n\\pard\\f0\\fs20 Bonjour\\par\r\n}\r\n",
     "L Bonjour{/10}"},
    {"bold, italic, underline on and off",
     "{\\rtf1 a\\b b\\b0 c\\i d\\i0\\ul e\\ulnone f\\ul g\\ul0 h}",
     "L a{/10}b{b/10}c{/10}d{i/10}e{u/10}f{/10}g{u/10}h{/10}"},
    {"sizes in half points", "{\\rtf1\\fs28 a\\fs17 b\\fs0 c}", "L a{/14}bc{/8.5}"},
    {"colour table, auto colour, colour past the table",
     "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\\cf1 r\\cf2 g\\cf0 k\\cf9 x}",
     "L r{/10/#ff0000}g{/10/#008000}kx{/10}"},
    {"fonts by number, default font, Windows-1252 names",
     "{\\rtf1\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Verdana;}{\\f2 Caf\\'e9;}}a\\f0 b\\f2 c\\f7 d}",
     "L a{/10/Verdana}b{/10/Times New Roman}cd{/10/Café}"},
    {"Windows-1252 characters", "{\\rtf1 caf\\'e9 \\'80 \\'9c\\'C9}", "L café € œÉ{/10}"},
    {"Unicode characters and their stand-ins",
     "{\\rtf1 \\u8364?\\u-3?\\uc2 \\u233ab\\uc0\\u238 !\\u55357\\u56832 }",
     "L €\xEF\xBF\xBD\xC3\xA9\xC3\xAE!\xF0\x9F\x98\x80{/10}"},
    {"a stand-in that is a control word or \\'hh", "{\\rtf1 \\u233\\'e9x\\u234\\tab y}", "L éxêy{/10}"},
    {"groups keep their state", "{\\rtf1 a{\\b\\fs30 b{\\i c}d}e}", "L a{/10}b{b/15}c{bi/15}d{b/15}e{/10}"},
    {"\\plain goes back to the box's font", "{\\rtf1\\b\\i\\fs40{\\colortbl;\\red1\\green2\\blue3;}\\cf1 a\\plain b}",
     "L a{bi/20/#010203}b{/10}"},
    {"destinations and unknown words are skipped",
     "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\*\\unknown y{z}}x{\\pict\\pngblip 89504e47}"
     "\\lang1036\\sl240\\slmult1 w}",
     "L xw{/10}"},
    {"paragraph alignment lasts until \\pard", "{\\rtf1\\qc a\\par b\\par\\pard c\\qr\\par\\ql d}",
     "C a{/10} | C b{/10} | R c{/10} | L d{/10}"},
    {"escaped braces, backslash, non-breaking blank", "{\\rtf1 \\{x\\}\\\\\\~y\\-z}", "L {x}\\\xC2\xA0yz{/10}"},
    {"line breaks and tabs inside a paragraph", "{\\rtf1 a\\line b\\tab c}", "L a\xE2\x80\xA8" "b\tc{/10}"},
    {"the file's own line breaks are not text", "{\\rtf1 a\r\nb\\\r\nc}", "L ab{/10} | L c{/10}"},
    {"empty paragraphs stay", "{\\rtf1 a\\par\\par b\\par}", "L a{/10} | L  | L b{/10}"},
    {"binary data is not text", "{\\rtf1 a\\bin3 {}\\b}", "L ab{/10}"},
    {"truncated inside \\'hh", "{\\rtf1 abc\\'4", "L abc{/10}"},
    {"truncated inside a control word", "{\\rtf1 abc\\fs", "L abc{/10}"},
    {"unbalanced closing braces end the text", "{\\rtf1 a}}b}", "L a{/10}"},
    {"huge numbers are clamped", "{\\rtf1\\fs99999999999999999999 a\\cf-5 b\\uc99999\\u65 c}", "L abA{/1638}"},
    {"nesting past the limit is skipped, the rest prints",
     "{\\rtf1 a" + std::string(1000, '{') + "b" + std::string(1000, '}') + "c}", "L ac{/10}"},
    {"blanks before {\\rtf", "  \r\n{\\rtf1 x}", "L x{/10}"},
};

TEST(RichText, EachInputPrintsAsRead) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The default font has to be Arial, 10 points, without flags, or every {/10} in the table
    // would print differently. EXPECT lets the remaining cases run after a mismatch.
    EXPECT_EQ(Describe(ParseRichText(c.input, pages::Font{})), c.printed);
  }
}

// The caller's font, colour and alignment are the starting state for both kinds of input, plain
// and rich.
TEST(RichText, BaseFontColourAndAlignmentApplyWhereTheTextSetsNone) {
  pages::Font base;
  base.family = "Courier New";
  base.points = 12;
  base.bold = true;
  const auto plain = ParseRichText("x", base, pages::Rgb{1, 2, 3}, Align::kRight);
  EXPECT_EQ(Describe(plain), "R x{b/12/Courier New/#010203}");
  // \pard returns to the caller's alignment, here right, and not to left. \b0 switches off the
  // inherited bold for y alone; family, size and colour stay.
  const auto rich = ParseRichText("{\\rtf1 x\\par\\pard\\b0 y}", base, pages::Rgb{1, 2, 3}, Align::kRight);
  EXPECT_EQ(Describe(rich), "R x{b/12/Courier New/#010203} | R y{/12/Courier New/#010203}");
}

}  // namespace
