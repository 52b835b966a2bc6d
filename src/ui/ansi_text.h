// Program strings are ANSI (Windows-1252); Qt shows UTF-16. Every 1252 byte is one character.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace ui {

inline QString FromAnsi(std::string_view ansi) { return QString::fromStdString(platform::AnsiToUtf8(ansi)); }
inline std::string ToAnsi(const QString& text) { return platform::Utf8ToAnsi(text.toStdString()); }

// A memo's CR LF line breaks as a text box shows them (LF), and back.
QString MemoToBox(std::string_view ansi);
std::string BoxToMemo(const QString& text);

}  // namespace ui
