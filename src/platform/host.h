// Facts about the machine the program runs on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The computer name, at most 261 characters.
std::string ComputerName();

// The program's data folder when no --data names one: $TATAMIX_DATA, else $HOME/Tatamix.
// nullopt when neither variable is set (a service account, a cron job without HOME): the
// caller says so rather than creating a Tatamix folder wherever it runs.
std::optional<std::filesystem::path> DefaultDataFolder();

// What to tell the user when DefaultDataFolder() is nullopt.
inline constexpr const char* kNoDataFolder =
    "no data folder: HOME is not set; give --data DIR or set TATAMIX_DATA";

}  // namespace platform
