// The option objects of the export component: web page, rich text, spreadsheet and the
// component's own texts. Defaults are what construction sets; the program's values are
// set by its own configuration.
#pragma once

#include <string>

#include "exports/export_types.h"

namespace exports {

// ---- Web page ---------------------------------------------------------------------------

enum class HTMLColorTemplate { ctStandard, ctBW, ctClassic, ctColorful, ctDark, ctGray, ctMSMoney, ctOlive, ctCustom };
enum class HTMLOption { hoShowGridLines, hoBoldHeaders, hoAutoLink, hoOddRowColoring, hoDisplayTitle };
using HTMLOptionSet = EnumSet<HTMLOption>;
enum class HTMLExtension { exHTM, exHTML };

struct HTMLColors {
  Color Background = clWhite;
  Color DefaultLink = clBlue;
  Color VisitedLink = clNavy;
  Color ActiveLink = clRed;
  Color DefaultText = clBlack;
  std::string DefaultFontFace = "Arial,Helvetica";
  Color TableFontColor = clBlack;
  std::string TableFontFace = "Arial,Helvetica";
  Color TableBackground = clWhite;
  Color TableOddBackground = clSilver;
  Color HeaderBackground = clGray;
  Color HeadersFontColor = clWhite;
};

// The fixed colour set of a template; ctCustom gives `custom` itself.
HTMLColors HTMLTemplateColors(HTMLColorTemplate t, const HTMLColors& custom);

struct HTMLOptions {
  HTMLColorTemplate Template = HTMLColorTemplate::ctStandard;
  HTMLColors CustomColors;
  HTMLOptionSet Options{HTMLOption::hoShowGridLines, HTMLOption::hoBoldHeaders, HTMLOption::hoAutoLink,
                        HTMLOption::hoOddRowColoring, HTMLOption::hoDisplayTitle};
  HTMLExtension Extension = HTMLExtension::exHTML;
  std::string Title;

  HTMLColors Colors() const { return HTMLTemplateColors(Template, CustomColors); }
};

// ---- Rich text --------------------------------------------------------------------------

enum class RTFColorTemplate { rtStandard, rtClassic, rtColorful, rtGray, rtCustom };
enum class RTFOption { roShowGridLines, roOddRowColoring };
using RTFOptionSet = EnumSet<RTFOption>;

struct RTFColors {
  Color TableBackground = clWhite;
  Color TableOddBackground = clSilver;
  Color HeaderBackground = clGray;
  Font DefaultFont;
  Font HeaderFont = BoldFont(Font{});
  Font TableFont;
};

// The six colours of the rich text colour table, in table order.
struct RTFColorTable {
  Color entries[6];
};
// Default, header and table font colours, then header, table and odd-row backgrounds.
RTFColorTable RTFTemplateColors(RTFColorTemplate t, const RTFColors& custom);

struct RTFOptions {
  RTFColorTemplate Template = RTFColorTemplate::rtStandard;
  RTFOptionSet Options{RTFOption::roShowGridLines, RTFOption::roOddRowColoring};
  RTFColors CustomSettings;
  int CellWidth = 1400;
  int TopMargin = 101;  // twips
  int BottomMargin = 101;
  int LeftMargin = 461;
  int RightMargin = 562;
};

// ---- Spreadsheet ------------------------------------------------------------------------

enum class ExcelOption { reCellsAsText, reSetColumnWidths, reSetMargins, reUseBorders };
using ExcelOptionSet = EnumSet<ExcelOption>;
enum class ExcelVersion { xls21, xls30, xls40, xls50 };

struct ExcelOptions {
  ExcelOptionSet Options{ExcelOption::reSetMargins, ExcelOption::reUseBorders};
  exports::ExcelVersion ExcelVersion = exports::ExcelVersion::xls50;
  int ColumnWidth = 20;  // characters
  bool Protected = false;
  std::string Header;
  std::string Footer = "&P";
  Font DefaultFont;
  Font HeaderFont = BoldFont(Font{});
  Font TableFont;
  double TopMargin = 0.3;  // inches
  double BottomMargin = 0.3;
  double LeftMargin = 0.3;
  double RightMargin = 0.3;
  // The last row the sheet may fill, under the readers' 16384 (NativeExcel::kReadersLastRow).
  // Only tests set a smaller one.
  unsigned RowLimit = 65535;
};

// ---- The component's texts --------------------------------------------------------------

struct DocumentFilter {
  std::string HTML = "HTML Documents";
  std::string Excel = "Excel Files";
  std::string Word = "Word Documents";
  std::string Text = "Text Files";
  std::string Comma = "CSV (Comma delimited)";
  std::string Tab = "Text (Tab delimited)";
  std::string RTF = "Rich Text Format";
  std::string DIF = "Data Interchange Format";
  std::string SYLK = "SYLK Files";
};

struct MessagesOptions {
  std::string Caption = "Exporting DataSet";
  std::string Text = "Processing...";
  int Width = 300;
  int Height = 80;
  std::string CopiedToClipboard = "Data was copied to clipboard!";
  std::string CreatedText = "Created:";
  std::string TrueText = "True";
  std::string FalseText = "False";
  std::string ExportCaption = "&Export";
  std::string CancelCaption = "&Cancel";
  std::string SelectFormat = "E&xport formats:";
  std::string ViewOnly = "&View only";
  std::string ExportToFile = "Export &to file";
  std::string SaveTitle = "Save document";
  exports::DocumentFilter DocumentFilter;
};

}  // namespace exports
