/*
 * Answers from the system and the environment, with a fallback where a lookup fails: an empty
 * computer name, or the current folder without HOME.
 */
#include "platform/host.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {

std::string ComputerName() {
  char name[262] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  std::string s(name);
  if (s.size() > 261) s.resize(261);
  return s;
}

std::filesystem::path DefaultDataFolder() {
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / "Tatamix";
}

std::filesystem::path TemporaryFileName(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path dir = std::filesystem::temp_directory_path();
  for (;;) {
    // The process id keeps concurrent processes apart, the atomic counter threads and repeated
    // calls within one.
    auto candidate = dir / (prefix + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".tmp");
    if (!std::filesystem::exists(candidate)) return candidate;
  }
}

}  // namespace platform
