// Text on its way into a file whose code page lacks some of its characters. Text pasted from
// a word processor is full of typographic signs (’ “ ” – — … œ €) that a DOS code page has no
// place for; converted as they are they would become a silent "?". Here a character the
// target cannot hold takes its usual stand-in, and a character without one is named so the
// caller can refuse the text instead of damaging it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

struct FittedText {
  std::string text;      // UTF-8, stand-ins in place; what was fitted up to a refusal
  char32_t refused = 0;  // the first character that can be neither held nor replaced; 0 when none

  bool ok() const { return refused == 0; }
};

// Fits `utf8` to what `holds` says the target keeps: a character it holds stays; otherwise
// ’ ‘ ‚ ʼ become ', “ ” „ « » become ", – — ‒ ― ‐ − become -, … becomes ..., œ Œ become oe OE,
// € becomes EUR and the non-breaking and thin spaces a blank. Bytes that are not UTF-8 are
// refused as U+FFFD.
FittedText FitText(std::string_view utf8, const std::function<bool(char32_t)>& holds);

// True when `c` survives a round trip through `codePage` (throws std::invalid_argument for a
// code page that is not installed).
bool CodePageHolds(int codePage, char32_t c);

// The text fitted to every code page it goes through on its way to the file.
FittedText FitTextToCodePages(std::string_view utf8, std::initializer_list<int> codePages);

// What the boxes and tatamix-admin say when `c` is refused (French, UTF-8).
std::string RefusedCharacterMessage(char32_t c);

// `c` as UTF-8, and as "U+XXXX" for messages.
std::string Utf8Of(char32_t c);
std::string CodePointName(char32_t c);

}  // namespace platform
