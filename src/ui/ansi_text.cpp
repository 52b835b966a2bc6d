/*
 * Converts memo texts between ANSI with CR LF breaks and the LF breaks of a text box.
 */
#include "ui/ansi_text.h"

namespace ui {

QString MemoToBox(std::string_view ansi) {
  QString text = FromAnsi(ansi);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Runs after the pairs are replaced; otherwise each CR LF would become two breaks.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string BoxToMemo(const QString& text) {
  QString out = text;
  out.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Every break is a lone LF by now, so none turns into CR CR LF.
  out.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return ToAnsi(out);
}

}  // namespace ui
