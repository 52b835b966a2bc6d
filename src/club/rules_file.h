// The club's rules files (Grades.regles, Pieces.regles): text a user may edit, read whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace club {

// The text of `path`, or nothing when there is no such file. Otherwise, when it cannot be
// used, `*why` says why ("is not a file", "is far too large for a rules file", "cannot be
// read") and the text is empty: a rules file is a few kilobytes, and anything far larger is
// not read in.
std::optional<std::string> ReadRulesFile(const std::filesystem::path& path, std::string* why);

}  // namespace club
