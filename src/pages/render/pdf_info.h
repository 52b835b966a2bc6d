// The author of a finished PDF. Qt's writer has no author: it is added to the file's
// information dictionary and, where the file carries XMP metadata (always for PDF/A, which
// wants both to agree), as its dc:creator. Every object behind an insertion moves, so the
// cross-reference table and its start are shifted to match.
#pragma once

#include <string>
#include <string_view>

namespace pages {

// `pdf` (as Qt's writer leaves it: one classic cross-reference table, an /Info dictionary)
// with `authorUtf8` as its author. Throws std::runtime_error when the file is not of that
// shape, so a change that cannot be made is never half made.
std::string WithPdfAuthor(std::string pdf, std::string_view authorUtf8);

}  // namespace pages
