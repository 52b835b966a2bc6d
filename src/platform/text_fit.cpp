/*
 * Fits UTF-8 text to a target one character at a time and stops at the first that can neither stay
 * nor be replaced. FitTextToCodePages hands FitText a test built on CodePageHolds, which converts
 * the character to a code page and back. RefusedCharacterMessage turns a refused character into
 * the sentence for the user.
 */
#include "platform/text_fit.h"

#include <unicode/utf8.h>

#include <cstdio>
#include <vector>

#include "platform/codepage.h"

namespace platform {
namespace {

// The stand-in of a character the target lacks; null when it has none.
const char* StandIn(char32_t c) {
  switch (c) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: case 0x02BC: return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: case 0x00AB: case 0x00BB: return "\"";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x0153: return "oe";
    case 0x0152: return "OE";
    case 0x20AC: return "EUR";
    case 0x00A0: case 0x2007: case 0x2009: case 0x202F: return " ";
    default: return nullptr;
  }
}

}  // namespace

std::string RefusedCharacterMessage(char32_t c) {
  return "Le caractère « " + Utf8Of(c) + " » (" + CodePointName(c) +
         ") ne peut pas être enregistré dans ce fichier : tapez-le autrement";
}

std::string Utf8Of(char32_t c) {
  char bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  // U8_APPEND sets `error` for a value that is no valid character, such as a surrogate. The empty
  // string returned then makes CodePageHolds answer false.
  U8_APPEND(reinterpret_cast<uint8_t*>(bytes), length, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
  return error ? std::string() : std::string(bytes, static_cast<size_t>(length));
}

std::string CodePointName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

FittedText FitText(std::string_view utf8, const std::function<bool(char32_t)>& holds) {
  FittedText out;
  out.text.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c = 0;
    // U8_NEXT moves `at` past the sequence it read, so the loop has no step of its own, and gives
    // a negative `c` for malformed bytes.
    U8_NEXT(bytes, at, length, c);
    if (c < 0) {
      out.refused = 0xFFFD;
      return out;
    }
    const auto character = static_cast<char32_t>(c);
    // ASCII is in every code page a table uses.
    if (c < 0x80 || holds(character)) {
      out.text.append(utf8.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
    } else if (const char* standIn = StandIn(character)) {
      out.text += standIn;
    } else {
      out.refused = character;
      return out;
    }
  }
  return out;
}

bool CodePageHolds(int codePage, char32_t c) {
  const std::string utf8 = Utf8Of(c);
  if (utf8.empty()) return false;
  const std::string bytes = FromUtf8(codePage, utf8);
  return ToUtf8(codePage, bytes) == utf8;
}

FittedText FitTextToCodePages(std::string_view utf8, std::initializer_list<int> codePages) {
  const std::vector<int> pages(codePages);
  return FitText(utf8, [&pages](char32_t c) {
    // One page that lacks the character is enough to replace or refuse it, since the text passes
    // through them all. An empty list holds everything.
    for (int page : pages)
      if (!CodePageHolds(page, c)) return false;
    return true;
  });
}

}  // namespace platform
