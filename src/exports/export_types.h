// The vocabulary of the export component: targets, styles, options, error codes, the
// values of one row, fonts and colours. Texts are in the program's ANSI code page (1252).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/field_type.h"

namespace exports {

// A set over a small enumeration whose members count from 0.
template <typename E>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> members) {
    for (E m : members) Include(m);
  }
  constexpr bool Has(E m) const { return (bits_ >> static_cast<unsigned>(m)) & 1u; }
  constexpr void Include(E m) { bits_ |= 1u << static_cast<unsigned>(m); }
  constexpr void Exclude(E m) { bits_ &= ~(1u << static_cast<unsigned>(m)); }
  constexpr void Set(E m, bool on) { on ? Include(m) : Exclude(m); }
  constexpr bool Empty() const { return bits_ == 0; }
  friend constexpr bool operator==(EnumSet, EnumSet) = default;

 private:
  uint32_t bits_ = 0;
};

enum class ExportType { xtHTML, xtExcel, xtWord, xtTXT, xtCSV, xtTAB, xtRTF, xtDIF, xtSYLK, xtClipboard };
enum class ExportStyle { xsFile, xsView };

enum class ExportOption {
  xoClipboardMessage,
  xoExportInvisibles,
  xoFooterLine,
  xoHeaderLine,
  xoRowNumbers,
  xoShowExportDate,
  xoShowHeader,
  xoShowProgress,
  xoSelectedRowsOnly,
  xoTruncate,
  xoUseAlignments,
};
using ExportOptionSet = EnumSet<ExportOption>;
using ExportTypeSet = EnumSet<ExportType>;

// What the run reports to `OnError`; the numbers are the component's codes.
enum class ExportError {
  NoFileName = 0,        // file style with an empty FileName: nothing written
  OverwriteRefused = 1,  // OnFileExist refused; NotExported follows
  NotReady = 2,          // no source, or it is closed: nothing at all happened
  NotExported = 3,       // any failure during the run
};

// Column alignment as a source reports it.
enum class Alignment { None = 0, Left = 1, Right = 2, Center = 3 };

// The value of one column of one row: nullopt is the null value.
using ExportValue = std::optional<std::string>;
using ExportValues = std::vector<ExportValue>;

// Field types decide row values and widths.
using FieldType = platform::FieldType;

// Colours as the platform stores them: red in the low byte, then green, then blue. System
// colours carry 0x80000000 and a colour index in the low byte.
using Color = uint32_t;
constexpr Color clBlack = 0x000000;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clRed = 0x0000FF;
constexpr Color clBlue = 0xFF0000;
constexpr Color clAqua = 0xFFFF00;
constexpr Color clNavy = 0x800000;
constexpr Color clSilver = 0xC0C0C0;
constexpr Color clGray = 0x808080;
constexpr Color clOlive = 0x008080;
constexpr Color clMaroon = 0x000080;
constexpr Color clWindowText = 0x80000008;

enum class FontFamily { DontCare, Roman, Swiss, Modern, Script, Decorative };
// The character set a font asks for; Default is the system's ANSI set.
enum class FontCharset { Ansi, Default, Symbol, ShiftJis, Oem, Other };

struct Font {
  std::string name = "MS Sans Serif";
  int size = 8;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  Color color = clWindowText;
  FontCharset charset = FontCharset::Default;
  FontFamily family = FontFamily::Swiss;  // what the screen's metrics report for the face
};

inline Font BoldFont(Font f) {
  f.bold = true;
  return f;
}

}  // namespace exports
