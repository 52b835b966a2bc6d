/*
 * Turns an export into one RTF document, sent to the sink piece by piece. The constructor builds
 * the font openings and the three row definitions once; a table row then picks a definition and
 * adds its texts in line_, the buffer that paragraphs share. The font numbers \f0 to \f2 and the
 * colour numbers 0 to 5 used in the pieces are positions in the tables that Preamble writes.
 * Braces opened in one call are closed in another, so the calls must come in order: Preamble,
 * HeaderLines, Captions, Row for the rows, TableEnd, Footer.
 */
#include "exports/rtf_writer.h"

#include <cmath>
#include <cstdio>

namespace exports {
namespace {

const char* FamilyWord(FontFamily f) {
  switch (f) {
    case FontFamily::Swiss: return "fswiss";
    case FontFamily::Modern: return "fmodern";
    case FontFamily::Script: return "fscript";
    case FontFamily::Decorative: return "fdecorative";
    case FontFamily::DontCare: return "fdontcare";
    case FontFamily::Roman: return "froman";
  }
  return "froman";
}

const char* CharsetWord(FontCharset c) {
  switch (c) {
    case FontCharset::Ansi:
    case FontCharset::Default:  // the system's default set is its ANSI set
      return "fcharset0";
    case FontCharset::Symbol: return "fcharset2";
    case FontCharset::ShiftJis: return "fcharset128";
    case FontCharset::Oem: return "fcharset255";
    case FontCharset::Other: return "fcharset1";
  }
  return "fcharset1";
}

// The lowest byte is red: 0x0080FF gives \red255\green128\blue0, an orange.
std::string ColorEntry(Color c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "\\red%u\\green%u\\blue%u;", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
  return buf;
}

// Works on bytes: 0xE9 becomes \'e9, which readers take from the ANSI code page because the
// document starts with \ansi. The unsigned copy matters, since with a signed char no byte would
// compare above 127.
void AppendEscaped(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\r' || c == '\n') {
      // A raw break is no break in RTF: readers would join the lines.
      out += "\\line ";
      // A CR LF pair counts as one break, so its LF is skipped.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += ch;
    } else if (c > 127) {
      out += "\\'";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
}

// The first entry opens the stylesheet group and the second closes it, so these two must stay
// together and in this order.
constexpr const char* kStyleSheet[] = {
    "{\\stylesheet{\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\snext0 Normal;}",
    "{\\*\\cs10 \\additive Default Paragraph Font;}}",
    "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta.}}",
    "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}",
    "{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta.}}",
    "{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta)}}",
    "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}",
    "{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
    "{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}",
    "{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta)}}",
    "{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
};

}  // namespace

std::string RtfFontSpec(const Font& font) {
  std::string s = "\\fs" + std::to_string(font.size * 2);
  if (font.bold) s += "\\b";
  if (font.italic) s += "\\i";
  if (font.underline) s += "\\ul";
  if (font.strikeOut) s += "\\strike";
  return s;
}

std::string RtfEscape(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

// Each edge is computed from k and not by adding up rounded widths, so rounding errors do not pile
// up. With 96 pixels per inch and a cell width of 1400, the edges are 1458 (from 1458.33), 2917
// (from 2916.67) and 4375.
int RtfCellEdge(int k, int pixelsPerInch, int cellWidth) {
  double edge = static_cast<double>(k) * 100.0 / static_cast<double>(pixelsPerInch) * static_cast<double>(cellWidth);
  return static_cast<int>(std::nearbyint(edge));  // the default rounding mode is half to even
}

RtfWriter::RtfWriter(ByteSink& sink, const ExportLayout& layout, const RTFOptions& options)
    : sink_(sink), layout_(layout), options_(options) {
  const RTFColors& s = options_.CustomSettings;
  // The brace opened here is closed by TableRow after the last cell.
  captionsFont_ = " {\\f1" + RtfFontSpec(s.HeaderFont) + "\\cf1\\cgrid0 ";
  tableFont_ = " {\\f2" + RtfFontSpec(s.TableFont) + "\\cf2\\cgrid0 ";
  // A layout without a resolution would make RtfCellEdge divide by zero.
  const int ppi = layout_.pixelsPerInch > 0 ? layout_.pixelsPerInch : 96;
  const char* shadings[3] = {" \\clcbpat3", " \\clcbpat4", " \\clcbpat5"};
  for (int i = 0; i < 3; ++i) {
    std::string& defs = cellDefs_[i];
    defs = "\\trowd\\trgaph108\\trrh260\\trleft0";
    for (int k = 1; k <= layout_.columnCount; ++k) {
      defs += "\\clvertalc";
      if (options_.Options.Has(RTFOption::roShowGridLines))
        defs += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
      defs += shadings[i];
      // \cellx ends a cell's definition, so its borders and shading have to stand before it.
      defs += "\\cltxlrtb\\cellx";
      defs += std::to_string(RtfCellEdge(k, ppi, options_.CellWidth));
    }
    defs += "\\pard\\ri-123\\nowidctlpar\\widctlpar\\intbl\\adjustright";
  }
}

void RtfWriter::Preamble() {
  const RTFColors& s = options_.CustomSettings;
  std::string head = "{\\rtf1\\ansi\\deff0\\deftab720\r\n{\\fonttbl";
  const Font* fonts[3] = {&s.DefaultFont, &s.HeaderFont, &s.TableFont};
  for (int i = 0; i < 3; ++i) {
    head += "{\\f" + std::to_string(i) + "\\" + FamilyWord(fonts[i]->family) + "\\" + CharsetWord(fonts[i]->charset) +
            " " + fonts[i]->name + ";}";
  }
  head += "}\r\n{\\colortbl";
  RTFColorTable colors = RTFTemplateColors(options_.Template, s);
  // No empty entry leads the colour table, so \cf0 is the default font's colour.
  for (Color c : colors.entries) head += ColorEntry(c);
  head += "}\r\n";
  head += "\\margl" + std::to_string(options_.LeftMargin) + "\\margr" + std::to_string(options_.RightMargin) +
          "\\margt" + std::to_string(options_.TopMargin) + "\\margb" + std::to_string(options_.BottomMargin);
  sink_.Write(head);
}

// The leading \par ends the paragraph before, and \plain clears its character settings so that the
// font words start from a known state.
void RtfWriter::Paragraph(const std::string& text) {
  line_ = "\\par \\pard\\plain\\f0";
  line_ += RtfFontSpec(options_.CustomSettings.DefaultFont);
  line_ += "\\cf0 ";
  AppendEscaped(line_, text);
  line_ += "\r\n";
  sink_.Write(line_);
}

void RtfWriter::HeaderLines(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) Paragraph(l);
  std::string s = "\\par \\pard\\plain\\cgrid\r\n";
  for (const char* piece : kStyleSheet) {
    s += piece;
    s += "\r\n";
  }
  sink_.Write(s);
}

// line_ must already hold the row's cell definitions; the texts are added behind them and the
// whole row goes out in one write.
void RtfWriter::TableRow(const ExportRow& cells, const std::string& fontOpen) {
  line_ += fontOpen;
  for (const ExportCell& c : cells) {
    switch (c.alignment) {
      case Alignment::Left: line_ += "\\ql "; break;
      case Alignment::Right: line_ += "\\qr "; break;
      case Alignment::Center: line_ += "\\qc "; break;
      case Alignment::None: break;
    }
    AppendEscaped(line_, c.text);
    line_ += "\\cell ";
  }
  line_ += "}\\pard \\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row}\r\n";
  sink_.Write(line_);
}

void RtfWriter::Captions(const ExportRow& cells) {
  line_ = cellDefs_[0];
  TableRow(cells, captionsFont_);
}

void RtfWriter::Row(const ExportRow& cells, uint32_t index) {
  // With the option on, indexes 1, 3, 5 take the odd fill and the others the table fill.
  const bool odd = options_.Options.Has(RTFOption::roOddRowColoring) && index % 2 == 1;
  line_ = cellDefs_[odd ? 2 : 1];
  TableRow(cells, tableFont_);
}

// The group opened here is the first of the two that Footer closes; the other is the document's,
// opened in Preamble.
void RtfWriter::TableEnd() { sink_.Write("\\pard\\nowidctlpar\\widctlpar\\adjustright {\r\n"); }

void RtfWriter::Footer(const std::vector<std::string>& lines, const std::optional<std::string>& exportDate) {
  for (const std::string& l : lines) Paragraph(l);
  if (exportDate) Paragraph(*exportDate);
  sink_.Write("}}");
}

// ---- Colour templates -------------------------------------------------------------------

RTFColorTable RTFTemplateColors(RTFColorTemplate t, const RTFColors& custom) {
  // The order is fixed by use: 0 to 2 are the text colours of paragraphs, captions and rows, 3 to
  // 5 the caption, table and odd-row fills. The other templates replace all six entries.
  RTFColorTable table{{custom.DefaultFont.color, custom.HeaderFont.color, custom.TableFont.color,
                       custom.HeaderBackground, custom.TableBackground, custom.TableOddBackground}};
  if (t == RTFColorTemplate::rtCustom) return table;
  Color* e = table.entries;
  switch (t) {
    case RTFColorTemplate::rtStandard:
      e[0] = clBlack; e[1] = clWhite; e[2] = clBlack; e[3] = clGray; e[4] = clWhite; e[5] = clSilver;
      break;
    case RTFColorTemplate::rtClassic:
      e[0] = clBlack; e[1] = clWhite; e[2] = clBlack; e[3] = clNavy; e[4] = 0xE0E0E0; e[5] = clWhite;
      break;
    case RTFColorTemplate::rtColorful:
      e[0] = clBlack; e[1] = clWhite; e[2] = clBlack; e[3] = 0x0080FF; e[4] = 0xCCFFFF; e[5] = 0xCCFFCC;
      break;
    case RTFColorTemplate::rtGray:
      e[0] = clBlack; e[1] = clWhite; e[2] = clBlack; e[3] = clGray; e[4] = 0xE0E0E0; e[5] = clSilver;
      break;
    case RTFColorTemplate::rtCustom:
      break;
  }
  return table;
}

}  // namespace exports
