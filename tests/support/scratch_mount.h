// A small file system of its own for a test: a tmpfs of a chosen size mounted on a folder,
// to fill it up or turn it read-only. Mounting needs root; where it cannot be had, Mounted()
// is false and the test says so and skips. A folder made read-only without a mount
// (chmod) stops everyone but root.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace testing_support {

class ScratchMount {
 public:
  ScratchMount(const std::filesystem::path& folder, unsigned long bytes) : folder_(folder) {
    std::filesystem::create_directories(folder);
    const std::string command = "mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs " +
                                Quote(folder.string()) + " >/dev/null 2>&1";
    mounted_ = geteuid() == 0 && std::system(command.c_str()) == 0;
  }
  ~ScratchMount() {
    if (mounted_) std::system(("umount -l " + Quote(folder_.string()) + " >/dev/null 2>&1").c_str());
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool Mounted() const { return mounted_; }
  // From now on nothing in the folder can change; false when that cannot be had.
  bool MakeReadOnly() {
    if (mounted_)
      return std::system(("mount -o remount,ro " + Quote(folder_.string()) + " >/dev/null 2>&1").c_str()) == 0;
    return geteuid() != 0 && ::chmod(folder_.c_str(), 0555) == 0;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace testing_support
