#!/usr/bin/env python3
"""Names every call under src/ that would make the program follow the C library's locale.

Qt's start-up gives the process the desktop's locale (setlocale(LC_ALL, "")): printf's %f
and strtod then take a comma on a French desktop, strerror answers in its language, isalpha
and toupper follow its character set, strftime and strcoll its calendar and collation.
Numbers go through src/platform/numbers.h, error texts through platform::SystemErrorText.
Usage: locale_free_check.py SRC_DIR   (exit status 1 and one line per call found)
"""
import pathlib
import re
import sys

CALLS = re.compile(
    r"\b(?:std::)?(?:strto(?:d|f|ld)|atof|sto(?:d|f|ld)|sscanf|strerror|strftime|strcoll|strxfrm|localeconv|"
    r"setlocale|is(?:alpha|digit|space|upper|lower|alnum|punct|xdigit|print|graph|cntrl|blank)|to(?:upper|lower))\s*\("
    r"|std::locale\b|\bimbue\s*\("
    r"|printf\s*\([^;]*\"[^\"]*%[-+ #0-9.*]*[fFeEgGaA]")
# The one place that names them on purpose, in its comments and its use of the C library.
ALLOWED = {"platform/numbers.h", "platform/numbers.cpp"}


def code_of(line):
    """The line without its // comment (outside string literals)."""
    out, quoted = [], False
    for i, c in enumerate(line):
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        if not quoted and line.startswith("//", i):
            break
        out.append(c)
    return "".join(out)


def main():
    src = pathlib.Path(sys.argv[1])
    found = 0
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.relative_to(src).as_posix() in ALLOWED:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if CALLS.search(code_of(line)):
                print(f"{path.relative_to(src)}:{number}: {line.strip()}")
                found += 1
    if found:
        print(f"locale-free check: {found} calls follow the process locale (see platform/numbers.h)")
        return 1
    print("locale-free check: no call under src follows the process locale")
    return 0


if __name__ == "__main__":
    sys.exit(main())
