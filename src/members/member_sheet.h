// The member sheet: a plain-text summary of the member shown, one labelled line per box, built
// from the texts the boxes show. Lines end in CR LF except the last one (the results memo).
// Texts are ANSI (Windows-1252): the euro sign after the amounts is the byte 128.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "members/box_texts.h"

namespace members {

inline constexpr char kEuroSign = '\x80';

// The sheet of the member whose box texts are `boxes`: 37 lines, the contacts and results memos
// keeping their own line breaks; the category and the belt in capitals.
std::string BuildMemberSheet(const BoxTexts& boxes);

// "<surname> <first name>.txt", the bare name the sheet is saved under.
std::string SheetFileName(std::string_view surname, std::string_view firstName);

// True when `name` can be a bare file name: no path separator, colon, other character that
// file names may not hold (<>"|?* and control characters), and not empty.
bool IsBareFileName(std::string_view name);

// Writes `sheet` (already Windows-1252) into `folder`/SheetFileName(...), replacing a file of
// that name. Throws MemberError "Impossible de créer le fichier %s" when the name is not a bare
// file name or the file cannot be written; a refused name writes nothing.
std::filesystem::path SaveMemberSheet(const std::filesystem::path& folder, std::string_view surname,
                                      std::string_view firstName, std::string_view sheet);

}  // namespace members
