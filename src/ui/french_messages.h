// Where the windows meet the engines' messages. The table engine, the export writers, the file
// layer and the C++ library speak English (their texts are also the command line's and other
// programs' own); a window shows every one of them in French, saying what happened and what to
// do, from one table of cases.
#pragma once

#include <QString>

namespace ui {

// `message` as a window shows it: an engine text the table knows is put in French (with the
// file names and numbers it carries, and the system's reasons translated); any other text that
// is still English is wrapped in a French sentence that keeps it as a detail; French texts are
// returned as they are.
QString InFrench(const QString& message);

// A reason that goes inside a French sentence of a window ("... : %1."): put in French as
// InFrench does, but an English text the table does not know is kept as it is, between « ».
QString ReasonInFrench(const QString& reason);

// True when `message` reads as English rather than French (words only English uses).
bool LooksEnglish(const QString& message);

}  // namespace ui
