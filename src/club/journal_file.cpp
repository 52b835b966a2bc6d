/*
 * Writes a journal's bytes aside from offset 0, then lets PlaceNew decide whether the name was
 * free.
 */
#include "club/journal_file.h"

#include "platform/file.h"
#include "platform/file_place.h"

namespace club {

bool PlaceJournal(const std::filesystem::path& path, std::string_view text) {
  platform::AsideFile aside(path);
  aside.Stream().WriteAt(text.data(), text.size(), 0);
  return aside.PlaceNew();
}

}  // namespace club
