// Shared by the fuzz targets: a scratch folder for the process and whole-file writes. Each
// input becomes a real file, so the readers run through the same file layer as the program.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// One folder per process under /dev/shm when it exists (inputs are rewritten thousands of
// times a second), removed at exit.
inline const std::filesystem::path& ScratchDir() {
  // Never destroyed: the handler registered at exit runs after the statics made before it
  // are gone, and would find an empty path.
  static const std::filesystem::path* const dir = [] {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path d = base / ("tatamix_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return new std::filesystem::path(d);
  }();
  return *dir;
}

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();  // the scratch folder is full: nothing below would mean anything
}

// An input the reader refused, as it should; shown when TATAMIX_FUZZ_VERBOSE is set, to see
// how deep a corpus entry gets.
inline void Refused(const std::exception& e) {
  static const bool verbose = std::getenv("TATAMIX_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fuzz
