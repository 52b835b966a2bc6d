/*
 * Overwrites an exporter's target, style, formats and its web page, rich text and spreadsheet
 * option groups with fixed values. Each group is reached through a reference, so the assignments
 * land in the exporter itself. No setting is read first, so whatever a caller wants different has
 * to be set after the call.
 */
#include "exports/program_settings.h"

namespace exports {

void ApplyProgramSettings(CustomExport& e) {
  e.ExportType = ExportType::xtClipboard;
  e.ExportStyle = ExportStyle::xsFile;
  e.DateFormat = "dd/MM/yyyy";
  e.TimeFormat = "hh:mm";
  e.DateTimeFormat = "hh:mm dd/MM/yyyy";
  e.TruncateSymbol = "...";
  e.SetRowNumberFormat("%d");
  e.Options = ExportOptionSet{ExportOption::xoFooterLine, ExportOption::xoHeaderLine, ExportOption::xoShowHeader,
                              ExportOption::xoUseAlignments};

  HTMLOptions& h = e.HTML;
  h.Template = HTMLColorTemplate::ctCustom;
  h.Options = HTMLOptionSet{HTMLOption::hoShowGridLines, HTMLOption::hoBoldHeaders, HTMLOption::hoAutoLink,
                            HTMLOption::hoOddRowColoring, HTMLOption::hoDisplayTitle};
  h.Extension = HTMLExtension::exHTM;
  h.Title.clear();
  HTMLColors& c = h.CustomColors;
  c.Background = clWhite;
  c.DefaultLink = clRed;
  c.VisitedLink = clAqua;
  c.ActiveLink = clBlue;
  c.DefaultText = clBlack;
  c.DefaultFontFace = "Arial,Helvetica";
  c.TableFontColor = clBlack;
  c.TableFontFace = "Arial,Helvetica";
  c.TableBackground = 16777167;  // 0xFFFFCF
  c.TableOddBackground = clWhite;
  c.HeaderBackground = 3368601;  // 0x336699
  c.HeadersFontColor = clWhite;

  Font font;  // MS Sans Serif, 8 points, window-text colour, default character set
  RTFOptions& r = e.DOC_RTF;
  // RTFTemplateColors takes its colours from CustomSettings only under rtCustom; another template
  // would replace the font colours and the fills set below.
  r.Template = RTFColorTemplate::rtCustom;
  r.Options = RTFOptionSet{RTFOption::roOddRowColoring};
  r.CustomSettings.TableBackground = clWhite;
  r.CustomSettings.TableOddBackground = clWhite;
  r.CustomSettings.HeaderBackground = clWhite;
  r.CustomSettings.DefaultFont = font;
  r.CustomSettings.HeaderFont = BoldFont(font);
  r.CustomSettings.TableFont = font;
  // RtfCellEdge scales this by 100 ÷ pixels per inch: at 96 the first cell ends at 1458.
  r.CellWidth = 1400;
  // Rich text margins are in twips, 1440 to the inch, so 1000 is about 0.69 inch.
  r.TopMargin = 1000;
  r.BottomMargin = 101;
  r.LeftMargin = 1000;
  r.RightMargin = 562;

  ExcelOptions& x = e.EXCEL;
  x.Options = ExcelOptionSet{ExcelOption::reSetMargins, ExcelOption::reUseBorders};
  x.ExcelVersion = ExcelVersion::xls50;
  x.ColumnWidth = 20;
  x.Protected = false;
  x.Header.clear();
  // &P is the spreadsheet's code for the page number.
  x.Footer = "&P";
  x.DefaultFont = font;
  x.HeaderFont = BoldFont(font);
  x.TableFont = font;
  x.TopMargin = x.BottomMargin = x.LeftMargin = x.RightMargin = 0.3;
}

}  // namespace exports
