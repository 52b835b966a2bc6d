// The register's journals (a re-registration's, an import's) put in place whole.
#pragma once

#include <filesystem>
#include <string_view>

namespace club {

// Puts `text` in place as the journal `path`: written aside under an unguessable hidden name,
// never through a link a user planted, flushed, then renamed only where no journal is, and
// the folder flushed. Returns false, leaving nothing, when a journal is there already.
// Throws platform::FileError (nothing left either).
bool PlaceJournal(const std::filesystem::path& path, std::string_view text);

}  // namespace club
