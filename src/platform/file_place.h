// Putting a finished file under its final name without ever replacing another one, and
// making such names durable. A new table set is written under a scratch folder and then
// given its real names, so a crash or a full disk never leaves a half-written table in the
// data folder, and two programs creating the same table cannot overwrite each other.
#pragma once

#include <filesystem>

namespace platform {

// Gives the file `from` the name `to` (same file system) and removes the name `from`.
// Returns false, changing nothing, when `to` exists already. Throws FileError otherwise.
bool PlaceNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes the file's data, or a folder's list of names, to the disk. Throws FileError.
void SyncPath(const std::filesystem::path& path);

}  // namespace platform
