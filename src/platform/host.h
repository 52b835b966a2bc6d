// Facts about the machine the program runs on.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The computer name, at most 261 characters.
std::string ComputerName();

// The program's data folder, ~/Tatamix.
std::filesystem::path DefaultDataFolder();

// A fresh temporary file name in the system's temporary folder.
std::filesystem::path TemporaryFileName(const std::string& prefix);

}  // namespace platform
