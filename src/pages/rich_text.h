// The text a rich-text box prints: the RTF such a box keeps (as the results memo may hold it)
// or plain text, as paragraphs of styled runs. Only what a box of this kind writes is read:
// font and colour tables, bold, italic, underline, size, colour, font, paragraph alignment,
// paragraphs and line breaks, `\'hh` characters in Windows-1252 and `\uN` characters. Other
// control words are skipped, and so are destinations ({\*\...}, pictures, style sheets).
// Hostile input is bounded: no read past the end, nesting past kMaxRichTextDepth is skipped.
#pragma once

#include "pages/report_page.h"

#include <string>
#include <string_view>
#include <vector>

namespace pages {

inline constexpr int kMaxRichTextDepth = 64;

// The family class an RTF font table gives a font (\froman, \fswiss, \fmodern...): what the
// renderer may draw a font with when its own name is not installed.
enum class FontClass { kUnknown, kRoman, kSwiss, kModern };

struct RichRun {
  std::string text;  // UTF-8
  Font font;
  FontClass fontClass = FontClass::kUnknown;
  Rgb colour = kBlack;
  friend bool operator==(const RichRun&, const RichRun&) = default;
};

struct RichParagraph {
  std::vector<RichRun> runs;  // adjacent runs never share a style
  Align align = Align::kLeft;
  friend bool operator==(const RichParagraph&, const RichParagraph&) = default;
};

// True when `text` starts as RTF does ("{\rtf", blanks before it allowed).
bool IsRichText(std::string_view text);

// `text` as paragraphs. RTF is read as above, with `base` and `colour` where it sets no font
// or colour and `align` for paragraphs it does not align; any other text is plain UTF-8 text
// printed as it is, one paragraph per line (CR LF, LF or CR). Never throws on bad input.
std::vector<RichParagraph> ParseRichText(std::string_view text, const Font& base, Rgb colour = kBlack,
                                         Align align = Align::kLeft);

}  // namespace pages
