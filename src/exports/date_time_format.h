// Date-time texts by a format pattern of the platform's kind ("dd/MM/yyyy", "hh:mm"):
// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh,
// n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, / and :, quoted literals. French names, in
// the ANSI code page. Letters are not case-sensitive.
#pragma once

#include <string>
#include <string_view>

namespace exports {

std::string FormatDateTimePattern(std::string_view pattern, double dateTime);

}  // namespace exports
