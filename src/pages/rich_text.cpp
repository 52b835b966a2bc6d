// RTF reading for the rich-text boxes. The reader is a single pass over the bytes with a stack
// of group states; every read is checked against the end, numbers are clamped, and a group
// nested past kMaxRichTextDepth is skipped whole, so no input costs more than its length.
#include "pages/rich_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/codepage.h"

namespace pages {
namespace {

constexpr int kWindows1252 = 1252;
constexpr size_t kMaxFontName = 255;

// Windows-1252 byte → UTF-8, converted once.
const std::array<std::string, 256>& Cp1252() {
  // A function-local static is built on the first call, so later bytes cost only an array lookup.
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = platform::ToUtf8(kWindows1252, std::string(1, static_cast<char>(b)));
    return t;
  }();
  return table;
}

// Appends `cp` as UTF-8 in one to four bytes; U+2014 becomes E2 80 94. Surrogates and values past
// U+10FFFF have no valid encoding and become U+FFFD.
void AppendCodePoint(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Where the content of a group goes: into the paragraphs, nowhere, or into the font or colour
// table.
enum class Destination { kText, kSkip, kFontTable, kColourTable };

// The formatting in force inside one group. An opening brace copies it and the closing brace drops
// the copy, so changes made in a group end with it.
struct State {
  Font font;
  FontClass fontClass = FontClass::kUnknown;
  Rgb colour;
  Align align = Align::kLeft;
  int unicodeSkip = 1;  // \ucN: characters that stand in for each \uN
  Destination destination = Destination::kText;
};

struct FontEntry {
  std::string name;
  FontClass fontClass = FontClass::kUnknown;
};

// The words that open a destination whose content is not text of the document.
bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {
      "stylesheet", "info",     "pict",          "object",       "header",    "headerl",  "headerr",
      "headerf",    "footer",   "footerl",       "footerr",      "footerf",   "footnote", "listtable",
      "listoverridetable", "revtbl", "rsidtbl",   "generator",    "xmlnstbl",  "filetbl",  "themedata",
      "colorschememapping", "latentstyles", "datastore", "fldinst", "nonshppict", "annotation",
      "atnid",      "atnauthor", "bkmkstart",    "bkmkend",      "template",  "userprops", "docvar"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Turns one RTF text into paragraphs. Read walks the bytes, the control handlers change the top
// State, and Text sends characters to the destination named there. The input is held as a view, so
// it must outlive the reader, and Read moves the result out, so a reader serves one call.
class Reader {
 public:
  Reader(std::string_view in, const Font& base, Rgb colour, Align align) : in_(in) {
    base_.font = base;
    base_.colour = colour;
    base_.align = align;
    baseColour_ = colour;
  }

  std::vector<RichParagraph> Read() {
    // Everything up to the first brace is not RTF (IsRichText allowed blanks there).
    while (pos_ < in_.size() && in_[pos_] != '{') ++pos_;
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        CloseGroup();
        if (stack_.empty() && skippedDepth_ == 0) break;  // the document's own group ended
      } else if (skippedDepth_ > 0 || stack_.empty()) {
        if (c == '\\' && pos_ < in_.size()) ++pos_;  // an escaped brace must not count
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        // Line breaks of the file are not text.
      } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        // Control characters carry nothing.
      } else {
        if (SkippingFallback()) continue;
        // Both forms are passed on: the UTF-8 for output, the raw byte so that the tables can
        // recognise their ';' separator.
        Text(Cp1252()[static_cast<unsigned char>(c)], c);
      }
    }
    // Text without a closing \par still becomes a paragraph, while a text ending in \par gets no
    // empty one after it.
    if (!current_.runs.empty()) EndParagraph();
    return std::move(paragraphs_);
  }

 private:
  State& Top() { return stack_.back(); }

  // A brace ends any pending fallback skip. Inside a group that is too deep, further braces are
  // only counted, so that the matching closing brace can be found without storing states.
  void OpenGroup() {
    pendingSkip_ = 0;
    if (skippedDepth_ > 0 || static_cast<int>(stack_.size()) >= kMaxRichTextDepth) {
      ++skippedDepth_;
      return;
    }
    State next = stack_.empty() ? base_ : Top();
    // In {\fonttbl{\f0 Arial;}{\f1 Courier;}} each font has its own group, so an entry still being
    // collected is finished before the next one opens.
    if (next.destination == Destination::kFontTable) FinishFont();
    stack_.push_back(next);
  }

  void CloseGroup() {
    pendingSkip_ = 0;
    // Groups that were only counted have no State on the stack, so they must be closed before
    // anything is popped.
    if (skippedDepth_ > 0) {
      --skippedDepth_;
      return;
    }
    if (stack_.empty()) return;
    const Destination closing = Top().destination;
    if (closing == Destination::kFontTable) FinishFont();
    stack_.pop_back();
    // The default font applies once the table that names it was read.
    if (closing == Destination::kFontTable && !stack_.empty() && Top().destination != Destination::kFontTable)
      ApplyDefaultFont();
  }

  // A \uN is followed by `unicodeSkip` characters for readers without Unicode: drop them.
  bool SkippingFallback() {
    if (pendingSkip_ <= 0) return false;
    --pendingSkip_;
    return true;
  }

  // Reads what follows a backslash: a single symbol, or letters with an optional signed number and
  // one blank as delimiter. A missing number stays empty, so each word can choose its own default.
  void ControlWord() {
    if (pos_ >= in_.size()) return;
    const char first = in_[pos_];
    if (!IsLetter(first)) {
      ++pos_;
      ControlSymbol(first);
      return;
    }
    const size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    std::optional<int64_t> param;
    bool negative = false;
    // A minus belongs to the word only when a digit follows; otherwise it stays in the input and
    // is read as text.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    if (pos_ < in_.size() && IsDigit(in_[pos_])) {
      int64_t value = 0;
      while (pos_ < in_.size() && IsDigit(in_[pos_])) {
        // Clamping at every digit keeps the next multiplication far from overflow, however long
        // the number is.
        value = std::min<int64_t>(value * 10 + (in_[pos_] - '0'), 1'000'000'000);
        ++pos_;
      }
      param = negative ? -value : value;
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    if (word == "bin") {
      // Binary data of the given length follows: it is not text, whatever its bytes.
      const int64_t length = std::max<int64_t>(param.value_or(0), 0);
      // The length comes from the input, so it is limited to the bytes left; pos_ can then never
      // pass the end.
      pos_ += static_cast<size_t>(std::min<int64_t>(length, static_cast<int64_t>(in_.size() - pos_)));
      return;
    }
    if (word == "u") {
      if (SkippingFallback()) return;
      int64_t unit = param.value_or(0);
      // RTF writes the unit as a signed 16-bit number, so values above 32767 arrive negative:
      // -3913 becomes 61623.
      if (unit < 0) unit += 65536;
      Unicode(static_cast<uint32_t>(std::clamp<int64_t>(unit, 0, 65535)));
      pendingSkip_ = Top().unicodeSkip;
      return;
    }
    if (SkippingFallback()) return;
    Word(word, param);
  }

  void ControlSymbol(char symbol) {
    switch (symbol) {
      case '\\':
      case '{':
      case '}':
        if (SkippingFallback()) return;
        Text(std::string(1, symbol), symbol);
        return;
      case '\'': {
        const int high = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
        const int low = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
        // Nothing is consumed here, so the character after the quote is read again as ordinary
        // input.
        if (high < 0) return;
        if (low < 0) {
          ++pos_;  // half a character: dropped
          return;
        }
        // The whole escape is consumed before the fallback test, because \'e9 counts as one
        // character to skip, not as four.
        pos_ += 2;
        if (SkippingFallback()) return;
        // For \'e9 this is 14 * 16 + 9 = 233, which the Windows-1252 table turns into é.
        const auto byte = static_cast<unsigned char>(high * 16 + low);
        Text(Cp1252()[byte], static_cast<char>(byte));
        return;
      }
      case '*':
        // Marks the whole group as skipped, and inner groups inherit that by copying the State.
        // The table words below keep kSkip, so they cannot switch it back on.
        Top().destination = Destination::kSkip;
        return;
      case '~':
        if (SkippingFallback()) return;
        Text("\u00A0", ' ');
        return;
      case '_':
        if (SkippingFallback()) return;
        Text("-", '-');
        return;
      case '\r':
      case '\n':
        if (SkippingFallback()) return;
        Paragraph();
        return;
      default:  // \- (optional hyphen), \| and the rest print nothing
        // The result does not matter: the symbol prints nothing, but it still uses up one fallback
        // character.
        SkippingFallback();
        return;
    }
  }

  // Words that open a destination are handled first, then those inside skipped groups and tables,
  // and only then formatting. The order keeps a \b or \par in a table from touching the document.
  void Word(std::string_view word, std::optional<int64_t> param) {
    State& s = Top();
    // A switch without a number means on: \b gives 1 and sets bold, \b0 clears it.
    const int64_t n = param.value_or(1);
    if (word == "fonttbl") {
      s.destination = s.destination == Destination::kSkip ? Destination::kSkip : Destination::kFontTable;
      return;
    }
    if (word == "colortbl") {
      s.destination = s.destination == Destination::kSkip ? Destination::kSkip : Destination::kColourTable;
      return;
    }
    if (IsSkippedDestination(word)) {
      s.destination = Destination::kSkip;
      return;
    }
    if (s.destination == Destination::kSkip) return;
    if (s.destination == Destination::kFontTable) {
      FontTableWord(word, param);
      return;
    }
    if (s.destination == Destination::kColourTable) {
      const auto component = static_cast<uint8_t>(std::clamp<int64_t>(param.value_or(0), 0, 255));
      // colourSet_ tells black given in numbers from an entry left empty. In
      // ";\red255\green0\blue0;" entry 0 is empty and falls back to the base colour, and entry 1
      // is red.
      if (word == "red") colour_.red = component, colourSet_ = true;
      if (word == "green") colour_.green = component, colourSet_ = true;
      if (word == "blue") colour_.blue = component, colourSet_ = true;
      return;
    }
    if (word == "deff") {
      // Only the number is kept, because \deff normally stands ahead of the font table; CloseGroup
      // applies it once the names are known.
      defaultFont_ = static_cast<int>(std::clamp<int64_t>(n, 0, 1'000'000));
    } else if (word == "par") {
      Paragraph();
    } else if (word == "line") {
      // U+2028 breaks the line without ending the paragraph, so the text stays in the same
      // RichParagraph.
      Text("\u2028", '\n');
    } else if (word == "tab") {
      Text("\t", '\t');
    } else if (word == "pard") {
      // Resets the alignment alone; font and colour are left to \plain.
      s.align = base_.align;
    } else if (word == "ql" || word == "qj") {
      // Justified text is set flush left, as Align has no value for it.
      s.align = Align::kLeft;
    } else if (word == "qc") {
      s.align = Align::kCentre;
    } else if (word == "qr") {
      s.align = Align::kRight;
    } else if (word == "plain") {
      const State reset = PlainState();
      s.font = reset.font;
      s.fontClass = reset.fontClass;
      s.colour = reset.colour;
    } else if (word == "b") {
      s.font.bold = n != 0;
    } else if (word == "i") {
      s.font.italic = n != 0;
    } else if (word == "ul") {
      s.font.underline = n != 0;
    } else if (word == "ulnone") {
      s.font.underline = false;
    } else if (word == "fs") {
      // Half points; a size of 0 or less keeps the current one.
      if (n > 0) s.font.points = static_cast<double>(std::min<int64_t>(n, 3276)) / 2;
    } else if (word == "cf") {
      s.colour = ColourAt(n);
    } else if (word == "f") {
      ApplyFont(s, n);
    } else if (word == "uc") {
      s.unicodeSkip = static_cast<int>(std::clamp<int64_t>(n, 0, 16));
    } else if (word == "emdash") {
      Text("\u2014", '-');
    } else if (word == "endash") {
      Text("\u2013", '-');
    } else if (word == "bullet") {
      Text("\u2022", '*');
    } else if (word == "lquote") {
      Text("\u2018", '\'');
    } else if (word == "rquote") {
      Text("\u2019", '\'');
    } else if (word == "ldblquote") {
      Text("\u201C", '"');
    } else if (word == "rdblquote") {
      Text("\u201D", '"');
    }
    // Every other word (page set-up, languages, spacing...) changes nothing printed here.
  }

  // A new \f first closes the entry before it, so a table also reads correctly when its fonts have
  // no groups of their own.
  void FontTableWord(std::string_view word, std::optional<int64_t> param) {
    if (word == "f") {
      FinishFont();
      fontIndex_ = static_cast<int>(std::clamp<int64_t>(param.value_or(0), 0, 1'000'000));
    } else if (word == "froman") {
      fontEntry_.fontClass = FontClass::kRoman;
    } else if (word == "fswiss") {
      fontEntry_.fontClass = FontClass::kSwiss;
    } else if (word == "fmodern") {
      fontEntry_.fontClass = FontClass::kModern;
    }
  }

  // Stores the collected name, trimmed of blanks, under its number and clears the entry. It may be
  // called repeatedly: with fontIndex_ at -1 nothing is stored. A nameless entry is dropped, so
  // later uses of its number keep the font in force.
  void FinishFont() {
    if (fontIndex_ >= 0) {
      std::string name = fontEntry_.name;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      while (!name.empty() && name.front() == ' ') name.erase(name.begin());
      if (!name.empty() && fonts_.size() < 4096) fonts_[fontIndex_] = FontEntry{name, fontEntry_.fontClass};
    }
    fontIndex_ = -1;
    fontEntry_ = FontEntry{};
  }

  void ApplyFont(State& s, int64_t index) {
    auto it = fonts_.find(static_cast<int>(std::clamp<int64_t>(index, 0, 1'000'000)));
    if (it == fonts_.end()) return;
    s.font.family = it->second.name;
    s.fontClass = it->second.fontClass;
  }

  void ApplyDefaultFont() {
    if (defaultFont_ < 0) return;
    // The groups around the table were opened before its names were known, so every State on the
    // stack is updated, not just the top one.
    for (State& s : stack_) ApplyFont(s, defaultFont_);
  }

  // What \plain returns to: the caller's base formatting, with the document's default font over it
  // when the table holds one.
  State PlainState() {
    State reset = base_;
    if (defaultFont_ >= 0) ApplyFont(reset, defaultFont_);
    return reset;
  }

  // Colour table entry `index`; 0, an empty entry or one past the table: the base colour.
  Rgb ColourAt(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(colours_.size())) return baseColour_;
    return colours_[static_cast<size_t>(index)].value_or(baseColour_);
  }

  void Unicode(uint32_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate_ = unit;
      return;
    }
    uint32_t cp = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (highSurrogate_ == 0) return;
      cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
    }
    highSurrogate_ = 0;
    std::string utf8;
    AppendCodePoint(utf8, cp);
    // The raw '?' stands for a character outside the byte set, so it is never taken for the ';' of
    // a table.
    Text(utf8, '?');
  }

  // `utf8` is document text; `raw` is the byte as the tables read it.
  void Text(const std::string& utf8, char raw) {
    State& s = Top();
    switch (s.destination) {
      case Destination::kSkip:
        return;
      case Destination::kFontTable:
        if (raw == ';') FinishFont();
        else if (fontIndex_ >= 0 && fontEntry_.name.size() < kMaxFontName) fontEntry_.name += utf8;
        return;
      case Destination::kColourTable:
        if (raw == ';') {
          // An empty entry is pushed too, since \cfN selects by position and leaving it out would
          // shift the later colours.
          if (colours_.size() < 4096) colours_.push_back(colourSet_ ? std::optional<Rgb>(colour_) : std::nullopt);
          colour_ = Rgb{};
          colourSet_ = false;
        }
        return;
      case Destination::kText:
        break;
    }
    current_.align = s.align;
    if (!current_.runs.empty()) {
      RichRun& last = current_.runs.back();
      // Equal formatting extends the last run, so "caf" followed by \'e9 is one run and not two
      // pieces shaped apart.
      if (last.font == s.font && last.colour == s.colour && last.fontClass == s.fontClass) {
        last.text += utf8;
        return;
      }
    }
    current_.runs.push_back(RichRun{utf8, s.font, s.fontClass, s.colour});
  }

  // A \par with no text before it yields a paragraph without runs, which keeps blank lines. The
  // alignment in force at the \par wins over the one its text was given.
  void Paragraph() {
    if (Top().destination != Destination::kText) return;
    current_.align = Top().align;
    EndParagraph();
  }

  void EndParagraph() {
    // The moved-from paragraph is replaced by a fresh one, so no text or alignment carries over.
    paragraphs_.push_back(std::move(current_));
    current_ = RichParagraph{};
  }

  std::string_view in_;
  size_t pos_ = 0;
  State base_;
  Rgb baseColour_;
  // One State for each open group, innermost last; empty before the first brace and after the
  // document's own group closes.
  std::vector<State> stack_;
  // Number of open groups beyond the depth limit; while it is above 0 their content is ignored.
  int skippedDepth_ = 0;
  int pendingSkip_ = 0;
  uint32_t highSurrogate_ = 0;
  std::map<int, FontEntry> fonts_;
  // Number of the font being collected; -1 between entries, when text in the table is ignored.
  int fontIndex_ = -1;
  FontEntry fontEntry_;
  // Stays -1 until \deff is seen, and then the caller's base font remains in force.
  int defaultFont_ = -1;
  std::vector<std::optional<Rgb>> colours_;
  Rgb colour_;
  bool colourSet_ = false;
  std::vector<RichParagraph> paragraphs_;
  RichParagraph current_;
};

// Splits plain text at CR, LF or CRLF. "a\r\n\r\nb" gives three paragraphs, the middle one without
// runs, and an empty text gives one paragraph without runs.
std::vector<RichParagraph> PlainParagraphs(std::string_view text, const Font& base, Rgb colour, Align align) {
  std::vector<RichParagraph> paragraphs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    RichParagraph p;
    p.align = align;
    if (end > start) p.runs.push_back(RichRun{std::string(text.substr(start, end - start)), base, FontClass::kUnknown, colour});
    paragraphs.push_back(std::move(p));
    if (end == text.size()) break;
    // CRLF is stepped over as one break; taken singly, it would add a blank paragraph after each
    // line.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  // A final line break ends the last line rather than opening an empty one.
  if (paragraphs.size() > 1 && paragraphs.back().runs.empty()) paragraphs.pop_back();
  return paragraphs;
}

}  // namespace

bool IsRichText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  // `i` is at most the size, so substr does not throw; a text that is too short simply compares
  // unequal.
  return text.substr(i, 5) == "{\\rtf";
}

std::vector<RichParagraph> ParseRichText(std::string_view text, const Font& base, Rgb colour, Align align) {
  // Text without the RTF signature is kept literally, so its braces and backslashes are printed as
  // they stand.
  if (!IsRichText(text)) return PlainParagraphs(text, base, colour, align);
  return Reader(text, base, colour, align).Read();
}

}  // namespace pages
