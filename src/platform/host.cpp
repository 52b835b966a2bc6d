/*
 * Reads the computer name and the default data folder from the system and the environment.
 */
#include "platform/host.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string ComputerName() {
  char name[262] = {};
  // One byte is held back so that a cut-off name still ends in zero.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  std::string s(name);
  if (s.size() > 261) s.resize(261);
  return s;
}

std::optional<std::filesystem::path> DefaultDataFolder() {
  if (const char* data = std::getenv("TATAMIX_DATA"); data && *data) return std::filesystem::path(data);
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / "Tatamix";
  return std::nullopt;
}

}  // namespace platform
